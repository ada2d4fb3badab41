#pragma once
// The choice of what the pocket page carries: the halls (condition sets) and the library's
// machine and sheet files, each a check box, all checked at first. OK needs one hall and one
// file at least.
#include <QDialog>
#include <QStringList>
#include <vector>

class QListWidget;
class QPushButton;

class TPocketDialog : public QDialog
{
    Q_OBJECT
public:
    TPocketDialog(const QStringList& halls, const QStringList& files, QWidget* parent = nullptr);

    std::vector<int> ChosenHalls() const;
    std::vector<int> ChosenFiles() const;

    QListWidget* HallList = nullptr;
    QListWidget* FileList = nullptr;
    QPushButton* OkButton = nullptr;

private:
    void UpdateOk();
};
