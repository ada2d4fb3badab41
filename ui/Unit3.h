#pragma once
// TForm3, the condition-set editor (modeless; created at start and kept hidden).
#include <QDialog>

class TForm1;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(TForm1* owner);
    TForm1* Owner;
};
