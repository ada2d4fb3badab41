// The recovery file: written on SIGTERM and SIGINT and a few seconds after a change, offered
// back at the next start, refused whole when damaged, removed by a normal close.
#include <QFile>
#include <QTest>
#include <csignal>

#include "MainWindowSupport.h"
#include "app/RecoveryFormat.h"
#include "ui/main/TRecovery.h"

namespace
{

const QString RecoveryName = QLatin1StringView(TRecovery::FileName);

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

    // Two files, the second with a Japanese name; the window starts on the first.
    TForm1& Library(TMainWindowFolder& folder)
    {
        folder.WriteFile(QStringLiteral("a.txt"),
                         {MachineLine("Alpha"), MachineLine("Beta"), MachineLine("Gamma")});
        folder.WriteFile(QStringLiteral("b.txt"), {MachineLine("CRみかん畑99")});
        folder.ListFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        return folder.Start();
    }

    // Deletes Beta and ends the window by a signal, as a logout would.
    void KillAfterAnEdit(TMainWindowFolder& folder, int signalNumber)
    {
        TForm1& form = Library(folder);
        bool ended = false;
        form.Recovery()->EndProgram = [&ended] { ended = true; };
        form.PFile()->SelectMachine(0, 1);
        form.BrowserRefresh(0);
        form.DeleteDataMenuClick();
        std::raise(signalNumber);
        QTRY_VERIFY(ended);
        QVERIFY(QFile::exists(folder.Path(RecoveryName)));
        folder.Form.reset();
    }

    QStringList Names(TForm1& form, int file)
    {
        QStringList names;
        for (const std::string& line : form.PFile()->Lines(file))
            names << QString::fromStdString(Cp932ToUtf8(TPFile::LineName(line)));
        return names;
    }

private slots:
    void SignalWritesTheFileAndTheNextStartRestoresIt_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void SignalWritesTheFileAndTheNextStartRestoresIt()
    {
        QFETCH(int, signalNumber);
        TMainWindowFolder folder;
        KillAfterAnEdit(folder, signalNumber);
        // The machine files are as they were; the edit is in the recovery file only.
        QVERIFY(folder.ReadFile(QStringLiteral("a.txt")).contains("Beta"));

        folder.Script().MessageAnswers = {MsgResult::Yes};
        TForm1& form = folder.Start();
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QVERIFY(folder.Script().Messages[0].Text.contains(U("復元しますか")));
        QCOMPARE(Names(form, 0), QStringList({QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
        QCOMPARE(Names(form, 1), QStringList({U("CRみかん畑99")}));
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 2);
        QVERIFY(form.PFile()->Modified());
        QVERIFY(!QFile::exists(folder.Path(RecoveryName)));
        // One undo goes back to the files as read.
        form.Undo1Click();
        QCOMPARE(Names(form, 0), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                              QStringLiteral("Gamma")}));
    }

    void DeclinedRestoreRemovesTheFile()
    {
        TMainWindowFolder folder;
        KillAfterAnEdit(folder, SIGTERM);
        folder.Script().MessageAnswers = {MsgResult::No};
        TForm1& form = folder.Start();
        QCOMPARE(Names(form, 0), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                              QStringLiteral("Gamma")}));
        QVERIFY(!form.PFile()->Modified());
        QVERIFY(!QFile::exists(folder.Path(RecoveryName)));
    }

    // A recovery file that does not read whole is reported, kept and not used.
    void DamagedFileIsReportedAndKept_data()
    {
        QTest::addColumn<int>("cut");  // bytes cut from the end, or
        QTest::addColumn<int>("flip"); // a byte changed at this place (-1 none)
        QTest::newRow("cut short") << 30 << -1;
        QTest::newRow("a line changed") << 0 << 150;
        QTest::newRow("heading changed") << 0 << 3;
        QTest::newRow("empty") << 100000 << -1;
    }
    void DamagedFileIsReportedAndKept()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        TMainWindowFolder folder;
        KillAfterAnEdit(folder, SIGTERM);
        QByteArray bytes = folder.ReadFile(RecoveryName);
        bytes.chop(std::min<qsizetype>(cut, bytes.size()));
        if (flip >= 0)
            bytes[flip] = static_cast<char>(bytes[flip] ^ 0x01);
        folder.WriteBytes(RecoveryName, bytes.toStdString());

        TForm1& form = folder.Start();
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QVERIFY(folder.Script().Messages[0].Text.contains(folder.Path(RecoveryName)));
        QCOMPARE(folder.Script().Messages[0].Icon, MsgIcon::Warning);
        QCOMPARE(Names(form, 0), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                              QStringLiteral("Gamma")}));
        // Not this run's file: the writes of an unmodified library leave it too.
        QVERIFY(form.Recovery()->Write());
        QCOMPARE(folder.ReadFile(RecoveryName), bytes);
    }

    // A crafted recovery file with a sound checksum: only the lines a machine file could hold
    // come back, and the others are named in the question, escaped.
    void RefusedLinesAreNamedAndNotRestored()
    {
        TMainWindowFolder folder;
        TForm1& first = Library(folder);
        TPFile crafted(folder.SettingsPath(), true);
        crafted.ReplaceFiles({{first.PFile()->Path(0),
                               {MachineLine("Alpha"), "Broken,1,2", MachineLine("Delta", "-5"),
                                MachineLine("Evil\x1b[2J\nZeta"), MachineLine("Alpha", "99.9")}}},
                             -1, -1);
        folder.Form.reset();
        folder.WriteBytes(RecoveryName, FormatRecovery(crafted, folder.SettingsPath(), "0"));

        folder.Script().MessageAnswers = {MsgResult::Yes};
        TForm1& form = folder.Start();
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        const QString& question = folder.Script().Messages[0].Text;
        QVERIFY2(question.contains(U("（1ﾌｧｲﾙ、1機種）")), qPrintable(question));
        QVERIFY(question.contains(U("次の4行は機種ﾃﾞｰﾀとして正しくないので、復元しません。")));
        QVERIFY(question.contains(QStringLiteral("Evil\\x1b[2J\\nZeta")));
        QVERIFY(!question.contains(QChar(0x1b)));
        QCOMPARE(Names(form, 0), QStringList({QStringLiteral("Alpha")}));
        QCOMPARE(form.PFile()->Lines(0)[0], MachineLine("Alpha"));
    }

    // An undo back to what the disk holds leaves no recovery file for a later kill to keep.
    void UndoneEditLeavesNoFile()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        form.Recovery()->EndProgram = [] {};
        form.PFile()->SelectMachine(0, 1);
        form.BrowserRefresh(0);
        form.DeleteDataMenuClick();
        QVERIFY(form.Recovery()->Write());
        QVERIFY(QFile::exists(folder.Path(RecoveryName)));
        form.Undo1Click();
        QVERIFY(!form.PFile()->Modified());
        std::raise(SIGTERM);
        QTRY_VERIFY(!QFile::exists(folder.Path(RecoveryName)));
    }

    void FormatKeepsEveryByteOfPathsAndLines()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        // A path with the format's own separators in it.
        TPFile& lib = *form.PFile();
        lib.ReplaceFiles({{lib.Path(0), lib.Lines(0).Lines()},
                          {Utf8ToCp932("/x/lines 3\n1:y/みかん.txt"), lib.Lines(1).Lines()}},
                         lib.CurrentFile(), lib.CurrentRecord());
        const std::string bytes = FormatRecovery(*form.PFile(), "/s/Tsryn.ini", "7");
        RecoveredLibrary read;
        std::string error;
        QVERIFY2(ParseRecovery(bytes, read, error), error.c_str());
        QCOMPARE(read.SettingsPath, std::string("/s/Tsryn.ini"));
        QCOMPARE(read.LibraryNumber, std::string("7"));
        QCOMPARE(read.Files.size(), size_t(2));
        QCOMPARE(read.Files[1].Path, form.PFile()->Path(1));
        QCOMPARE(read.Files[0].Lines, form.PFile()->Lines(0).Lines());
        QCOMPARE(read.CurrentFile, form.PFile()->CurrentFile());
        QCOMPARE(read.CurrentRecord, form.PFile()->CurrentRecord());
        form.PFile()->MarkSaved();
    }

    // A few seconds after a change the file is there; a normal close removes it.
    void ChangeWritesItLaterAndTheCloseRemovesIt()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        form.PFile()->SelectMachine(0, 0);
        form.BrowserRefresh(0);
        form.DeleteDataMenuClick();
        QVERIFY(!QFile::exists(folder.Path(RecoveryName)));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.Path(RecoveryName)),
                                 TRecovery::WriteDelayMs + 3000);
        folder.Script().MessageAnswers = {MsgResult::No};
        QVERIFY(form.close());
        QVERIFY(!QFile::exists(folder.Path(RecoveryName)));
    }
};

QTEST_MAIN(RecoveryTest)
#include "RecoveryTest.moc"
