#pragma once
// TRecovery: the main window's recovery file, so edits survive an end without the close's
// save. The library is written to "Tsryn.recovery" in the state folder (atomically) when the
// program is told to end by SIGTERM or SIGINT (then it ends) or by the session manager, and a
// few seconds after each change while the library is modified, so a crash loses at most those
// seconds. A start that finds the file offers to restore it and removes it whether restored or
// declined; a file that does not read is reported and left as it is. A normal close removes it.
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

class QSessionManager;
class TForm1;
class TQuitSignals;

class TRecovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int WriteDelayMs = 4000;
    static constexpr const char* FileName = "Tsryn.recovery";

    explicit TRecovery(TForm1& form);
    ~TRecovery() override;

    // The file (OS path): in the form's StateFolder, or beside the settings file without one.
    std::string Path() const;
    // Writes the library now when it is modified (and removes this run's file when it is no
    // longer); false when the write fails (the reason goes to the error output).
    bool Write();
    void Remove();
    // The browser calls it after every refresh: a write follows a few seconds later.
    void Changed();
    // At start, with the library read: the restore question.
    void OfferRestore();

    // What a caught SIGTERM or SIGINT does after the write: ends the event loop (the close's
    // save question is not asked; the recovery file keeps the edits for the next start).
    std::function<void()> EndProgram;

private:
    void SignalCaught(int signalNumber);
    void CommitData(QSessionManager& manager);

    TForm1& FForm;
    TQuitSignals* FSignals = nullptr;
    QTimer FDelay;
    bool FWritten = false; // the file holds this run's edits
};
