#pragma once
// One window per user and settings file. The running program listens on a local socket in the
// user's runtime folder ($XDG_RUNTIME_DIR/tessaryn, mode 0700, and only peers of the same user
// are heard); a second start on the same settings hands its files over, the running program
// adds them and comes forward, and the second start ends. The settings lock (TSettingsLock)
// stays the guard: when the running program does not answer (it hangs), the second start still
// opens no second window.
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    // The socket of `settingsFile`, named by its real path, so two spellings of one file (or
    // a linked folder) meet the same program.
    explicit TSingleInstance(const QString& settingsFile, QObject* parent = nullptr);

    // The running program, holding the settings lock: listens, replacing a socket that a
    // crashed run left behind (the lock says no program owns it). False when the runtime
    // folder is not the user's own or the socket cannot be made; the program still runs.
    bool Listen();
    // The second start: hands `files` (absolute paths) over and waits up to `timeoutMs` for
    // the running program to take them, retrying while it is still starting. False when no
    // program took them: none listens, or it does not answer.
    bool HandOver(const QStringList& files, int timeoutMs = 5000) const;

    QString SocketPath() const { return FSocketPath; }

signals:
    // A second start's files (possibly none): bring the window forward and add them.
    void FilesArrived(const QStringList& files);

private:
    void NewConnection();
    void ReadRequest(QLocalSocket* socket);

    QString FSocketPath; // empty: no private runtime folder
    QLocalServer* FServer = nullptr;
};

// $XDG_RUNTIME_DIR/tessaryn, made with mode 0700 when missing. Empty when the runtime folder
// is missing or this folder is not the user's own with no rights for anyone else.
QString PrivateRuntimeFolder();
