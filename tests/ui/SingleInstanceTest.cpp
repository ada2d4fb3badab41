// One window per user: a second start hands its files to the running program over the local
// socket in the user's runtime folder, and the running window adds them; a program that does
// not answer is never replaced; the folder is private and a stranger's bytes are dropped.
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>

#include "MainWindowSupport.h"
#include "ui/main/TProgramStart.h"
#include "ui/main/TSingleInstance.h"
#include "ui/sheets/TSheetBrowser.h"

namespace
{

// A short runtime folder of the test's own (socket paths are limited to 108 bytes).
class TRuntimeFolder
{
public:
    TRuntimeFolder() : FSaved(qgetenv("XDG_RUNTIME_DIR"))
    {
        chmod(QFile::encodeName(Dir.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", Dir.path().toUtf8());
    }
    ~TRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", FSaved); }
    QTemporaryDir Dir{QStringLiteral("/tmp/tsrXXXXXX")};

private:
    QByteArray FSaved;
};

// HandOver on a thread of its own, as a second program would, while this thread runs the
// running program's event loop.
class TSecondStart
{
public:
    TSecondStart(const QString& settings, const QStringList& files, int timeoutMs = 5000)
        : FThread([this, settings, files, timeoutMs] {
              Taken = TSingleInstance(settings).HandOver(files, timeoutMs);
              Done = true;
          })
    {
    }
    ~TSecondStart() { FThread.join(); }
    std::atomic<bool> Done = false;
    std::atomic<bool> Taken = false;

private:
    std::thread FThread;
};

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    // Another spelling of the same settings file meets the same program; its files arrive
    // as given, and the second start learns they were taken.
    void SecondStartHandsItsFilesOver()
    {
        TRuntimeFolder runtime;
        QTemporaryDir settings;
        const QString file = settings.filePath(QStringLiteral("Tsryn.ini"));
        TSingleInstance running(file);
        QVERIFY(running.Listen());
        QSignalSpy arrived(&running, &TSingleInstance::FilesArrived);
        const QStringList files = {QStringLiteral("/a/機種.txt"), QStringLiteral("/b/c.toml")};
        {
            TSecondStart second(settings.path() + QStringLiteral("/./Tsryn.ini"), files);
            QTRY_VERIFY(second.Done.load());
            QVERIFY(second.Taken.load());
        }
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived[0][0].toStringList(), files);
        // Another settings file is another program.
        QVERIFY(TSingleInstance(settings.filePath(QStringLiteral("other.ini"))).SocketPath() !=
                running.SocketPath());
    }

    // The socket lives in a folder only the user can enter; a folder others may enter is not
    // used at all (nothing listens there, and a second start hands nothing to it).
    void TheSocketFolderIsPrivate()
    {
        TRuntimeFolder runtime;
        TSingleInstance running(runtime.Dir.filePath(QStringLiteral("Tsryn.ini")));
        QVERIFY(running.Listen());
        struct stat info {
        };
        QCOMPARE(
            stat(QFile::encodeName(runtime.Dir.filePath(QStringLiteral("tessaryn"))).constData(),
                 &info),
            0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        QVERIFY(running.SocketPath().startsWith(runtime.Dir.filePath(QStringLiteral("tessaryn/"))));

        TRuntimeFolder open;
        QVERIFY(QDir(open.Dir.path()).mkdir(QStringLiteral("tessaryn")));
        chmod(QFile::encodeName(open.Dir.filePath(QStringLiteral("tessaryn"))).constData(), 0755);
        TSingleInstance exposed(open.Dir.filePath(QStringLiteral("Tsryn.ini")));
        QVERIFY(exposed.SocketPath().isEmpty());
        QVERIFY(!exposed.Listen());
        QVERIFY(!exposed.HandOver({}, 100));
    }

    // A running program that does not answer (its event loop hangs), or none at all: the
    // second start gives up after its time and reports that nothing was taken.
    void NoAnswerIsNoHandOver()
    {
        TRuntimeFolder runtime;
        const QString file = runtime.Dir.filePath(QStringLiteral("Tsryn.ini"));
        QVERIFY(!TSingleInstance(file).HandOver({}, 200));
        TSingleInstance hung(file);
        QVERIFY(hung.Listen());
        QSignalSpy arrived(&hung, &TSingleInstance::FilesArrived);
        QVERIFY(!TSingleInstance(file).HandOver({QStringLiteral("/a.txt")}, 300)); // no events run
        QCOMPARE(arrived.size(), 0);
    }

    // A socket a crashed run left behind is replaced; bytes that are no request of ours are
    // dropped, and the next second start is still served.
    void StaleSocketAndStrangeBytes()
    {
        TRuntimeFolder runtime;
        const QString file = runtime.Dir.filePath(QStringLiteral("Tsryn.ini"));
        TSingleInstance running(file);
        {
            QFile stale(running.SocketPath());
            QVERIFY(QDir().mkpath(QFileInfo(stale).absolutePath()));
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        QVERIFY(running.Listen());
        QSignalSpy arrived(&running, &TSingleInstance::FilesArrived);
        QLocalSocket stranger;
        stranger.connectToServer(running.SocketPath());
        QVERIFY(stranger.waitForConnected(1000));
        stranger.write(QByteArray(64, 'x'));
        stranger.flush();
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(arrived.size(), 0);
        TSecondStart second(file, {QStringLiteral("/a.txt")});
        QTRY_VERIFY(second.Done.load());
        QVERIFY(second.Taken.load());
        QCOMPARE(arrived.size(), 1);
    }

    // The running window adds a second start's machine files and sheet files, as its open
    // commands do, and names a file that is not there.
    void RunningWindowAddsTheFiles()
    {
        TRuntimeFolder runtime;
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha")});
        QVERIFY(QFile::copy(QStringLiteral(TSR_SAMPLES_DIR "/sheets.toml"),
                            folder.Path(QStringLiteral("s.toml"))));
        TProgramStart start(folder.Dir.path().toStdString(),
                            folder.Path(QStringLiteral("Tsryn.ini")));
        QVERIFY(start.AcquireLock());
        TForm1& form = folder.Start();
        start.ServeSecondStarts(form);
        const int sheetFiles = static_cast<int>(form.Controls().Sheets->Files().size());
        {
            TSecondStart second(folder.Path(QStringLiteral("Tsryn.ini")),
                                {folder.Path(QStringLiteral("a.txt")),
                                 folder.Path(QStringLiteral("s.toml")),
                                 folder.Path(QStringLiteral("none.txt"))});
            QTRY_VERIFY(second.Done.load());
            QVERIFY(second.Taken.load());
        }
        QTRY_COMPARE(form.PFile()->FileCount(), 1);
        QCOMPARE(Qs(form.PFile()->Path(0)), folder.Path(QStringLiteral("a.txt")));
        QCOMPARE(static_cast<int>(form.Controls().Sheets->Files().size()), sheetFiles + 1);
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QVERIFY(folder.Script().Messages[0].Text.contains(folder.Path(QStringLiteral("none.txt"))));
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
