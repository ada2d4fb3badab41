#pragma once
// TQuitSignals: SIGTERM (logout, shutdown, kill) and SIGINT (Ctrl+C) as a Qt signal on the UI
// thread. The handler itself does nothing but write the signal's number into a pipe, the one
// thing a handler may safely do; a QSocketNotifier reads it and emits Caught, where the program
// may do anything. While one exists, these two signals no longer end the process by themselves.
#include <QObject>
#include <memory>

class QSocketNotifier;

class TQuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit TQuitSignals(QObject* parent = nullptr);
    ~TQuitSignals() override; // the handlers before it are back

signals:
    void Caught(int signalNumber);

private:
    void ReadPipe();

    int FPipe[2] = {-1, -1};
    int FPreviousWriteEnd = -1;
    QSocketNotifier* FNotifier = nullptr;
    struct Saved;
    std::unique_ptr<Saved> FSaved;
};
