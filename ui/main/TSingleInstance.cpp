/*
 * Passes a list of files from a second start to the running program over a local socket named by a
 * hash of the settings file's real path. HandOver connects, writes one request and blocks for a
 * one-byte answer. On the other side NewConnection checks the peer, and ReadRequest gathers the
 * request over as many reads as it takes, answers and emits FilesArrived. Both sides must agree on
 * the magic, the stream version and the path rule.
 */
#include "ui/main/TSingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A request: the magic, then the files as a QStringList; the answer is one byte.
constexpr quint32 RequestMagic = 0x54535231; // "TSR1"
constexpr char Taken = '\x06';
// A larger request is no second start of ours; its peer is dropped.
constexpr qint64 MaxRequestBytes = 4 * 1024 * 1024;
constexpr int RetryMs = 100;

// The kernel supplies these credentials, not the peer. A failed query counts as another user.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
           peer.uid == getuid();
}

// The result has to be the same before and after the settings file is first written, or two starts
// would miss each other. With /a linked to /b, /a/x.ini gives /b/x.ini in both cases.
QString RealPath(const QString& file)
{
    const QFileInfo info(file);
    QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    // Not made yet (a first start): the real folder and the name.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

} // namespace

QString PrivateRuntimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QByteArray folder = QFile::encodeName(runtime + QStringLiteral("/tessaryn"));
    // An existing folder is fine here because the check below decides. lstat does not follow a
    // link, so a link in the folder's place is refused, as is mode 0750 (0750 & 077 is 050).
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {
    };
    if (lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(folder);
}

TSingleInstance::TSingleInstance(const QString& settingsFile, QObject* parent) : QObject(parent)
{
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return;
    // Sixteen hex digits keep the name short however long the settings path is; a Unix socket
    // address has room for only about a hundred bytes.
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(RealPath(settingsFile)),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    FSocketPath = folder + QLatin1Char('/') + QString::fromLatin1(hash) + QStringLiteral(".sock");
}

bool TSingleInstance::Listen()
{
    if (FSocketPath.isEmpty())
        return false;
    QLocalServer::removeServer(FSocketPath);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::NewConnection);
    return FServer->listen(FSocketPath);
}

void TSingleInstance::NewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
        // Bytes that came before the connect above may give no further readyRead. With nothing
        // there yet, this call just rolls back and waits.
        ReadRequest(socket);
    }
}

void TSingleInstance::ReadRequest(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > MaxRequestBytes) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_0);
    // A rollback puts the bytes read back, so the next readyRead starts again at the magic.
    in.startTransaction();
    quint32 magic = 0;
    in >> magic;
    if (in.status() == QDataStream::Ok && magic != RequestMagic) {
        socket->abort(); // no second start of ours
        return;
    }
    QStringList files;
    in >> files;
    if (in.status() == QDataStream::ReadPastEnd) {
        in.rollbackTransaction(); // the rest is still coming
        return;
    }
    if (!in.commitTransaction()) {
        socket->abort();
        return;
    }
    // Answered before the signal, so that slow work in a receiver does not use up the second
    // start's timeout.
    socket->write(&Taken, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit FilesArrived(files);
}

bool TSingleInstance::HandOver(const QStringList& files, int timeoutMs) const
{
    if (FSocketPath.isEmpty())
        return false;
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << RequestMagic << files;
    }
    // One deadline covers connecting, writing and the answer together; each wait gets only what is
    // left of it.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running program may hold the lock and not listen yet: it is still starting.
    for (;;) {
        socket.connectToServer(FSocketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(RetryMs);
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == Taken;
}
