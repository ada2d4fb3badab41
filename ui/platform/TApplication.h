#pragma once
// The application object. Its default error report: a conversion error (or another error of
// the core) that reaches the event loop is shown in a message box with its text, and the
// program goes on, as the operation in progress simply ends there.
#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of the error in flight (call from a catch block).
    static void ShowCurrentError();
};
