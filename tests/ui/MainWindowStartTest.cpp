// The main window's start and close: the settings it reads and writes, the library list, the
// save question with its failure loop, the skipped-lines report and the single-instance guard.
#include <QDir>
#include <QSysInfo>
#include <algorithm>
#include <QSplitter>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "MainWindowSupport.h"
#include "platform/SettingsLocation.h"
#include "ui/main/TProgramStart.h"

namespace
{

// This is compared as the whole message text, half-width katakana included, so a change of wording
// in the window has to be made here too.
const char* const SaveQuestion = "ﾃﾞｰﾀまたはﾗｲﾌﾞﾗﾘが、変更されています。保存しますか？";
// This is only the start of the failure message. The path and the system's reason follow it, so
// the tests match it with startsWith.
const char* const SaveFailed = "保存に失敗しました。";

} // namespace

class MainWindowStartTest : public QObject
{
    Q_OBJECT

private slots:
    void EmptyFolderStartsWithTheDefaultsAndWritesThemAtClose()
    {
        TMainWindowFolder folder;
        TForm1& form = folder.Start();
        QCOMPARE(form.windowTitle(), U("Tessaryn 3.00"));
        QCOMPARE(form.geometry(), QRect(80, 80, 674, 481));
        QCOMPARE(form.Controls().TV->width(), 349);
        QCOMPARE(form.Controls().LV->columnWidth(0), 168);
        QCOMPARE(form.Controls().LV->columnWidth(1), 150);
        QCOMPARE(form.Controls().LV->columnWidth(2), 150);
        QCOMPARE(form.FontSize(), 10);
        QCOMPARE(form.Controls().TV->font().pointSize(), 10);
        QCOMPARE(form.GraphSize(), 7);
        QCOMPARE(form.SimulationDays(), 1000);
        QCOMPARE(form.LibraryNumber(), std::string("0"));
        QCOMPARE(form.PFile()->FileCount(), 0);
        QVERIFY(!form.PFile()->Modified());

        QVERIFY(form.close());
        QVERIFY(folder.Script().Messages.empty());
        const std::pair<const char*, const char*> written[] = {
            {"FontSize", "10"}, {"Graph", "7"},   {"FWidth", "674"}, {"FHeight", "481"},
            {"TVWidth", "349"}, {"LVcol", "168"}, {"LVcol2", "150"}, {"LVcol3", "150"},
            {"LibNo", "0"},     {"fLeft", "80"},  {"fTop", "80"},    {"SimDays", "1000"},
        };
        for (const auto& [key, value] : written)
            QCOMPARE(folder.Setting("size", key), QLatin1StringView(value));
        QVERIFY(folder.Setting("size", "TVHeight") != QStringLiteral("<none>"));
        QCOMPARE(folder.Setting("size", "LKName"), QString());
        TIniFile ini(folder.SettingsPath());
        QVERIFY(ini.ReadSection("FileLib0").empty());
        QVERIFY(!folder.ReadFile(QStringLiteral("Tsryn.ini")).contains("[FileLib0]"));
        // The thirteen keys stand in the order the program reads them.
        std::vector<std::string> keys = ini.ReadSection("size");
        auto at = [&keys](const char* key) {
            return std::find(keys.begin(), keys.end(), key) - keys.begin();
        };
        QVERIFY(at("FontSize") < at("Graph") && at("fTop") < at("SimDays"));
        QVERIFY(at("SimDays") < at("LKName"));
    }

    // Hand-edited values the window cannot use read as the defaults; usable ones are taken.
    void UnusableSettingsValuesReadAsTheDefaults()
    {
        TMainWindowFolder folder;
        folder.WriteSetting("size", "FontSize", "0");
        folder.WriteSetting("size", "Graph", "99");
        folder.WriteSetting("size", "SimDays", "-5");
        folder.WriteSetting("size", "FWidth", "wide");
        folder.WriteSetting("size", "LVcol2", "90");
        TForm1& form = folder.Start();
        QCOMPARE(form.FontSize(), 10);
        QCOMPARE(form.GraphSize(), 7);
        QCOMPARE(form.SimulationDays(), 1000);
        QCOMPARE(form.width(), 674);
        QCOMPARE(form.Controls().LV->columnWidth(1), 90);
    }

    // A window that would open off every screen could never be seen: it opens at the defaults.
    // One larger than its screen is fitted to it, frame and all; one that fits stays where the
    // user left it.
    void WindowOffTheScreenOpensAtTheDefaults_data()
    {
        // The application object already exists when the data functions run, so the screen can be
        // asked for here. Only the last row needs it, to place its corner 10 pixels inside the
        // usable area.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("shown"); // empty: fitted to the screen
        QTest::newRow("fits") << QRect(100, 50, 500, 400) << QRect(100, 50, 500, 400);
        QTest::newRow("right of the screen")
            << QRect(99999, 50, 500, 400) << QRect(80, 80, 674, 481);
        QTest::newRow("above the screen") << QRect(100, -5000, 500, 400) << QRect(80, 80, 674, 481);
        // The default-made QRect is null, which the test body takes as the sign to check the fit
        // to the screen and not an exact rectangle.
        QTest::newRow("taller than the screen") << QRect(100, 50, 500, 99999) << QRect();
        QTest::newRow("wider and taller")
            << QRect(room.left() + 10, room.top() + 10, 99999, 99999) << QRect();
    }
    // Runs once for each row above. The saved rectangle goes through the settings file, so the
    // window meets it just as it would at a real start.
    void WindowOffTheScreenOpensAtTheDefaults()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, shown);
        TMainWindowFolder folder;
        folder.WriteSetting("size", "fLeft", std::to_string(saved.left()));
        folder.WriteSetting("size", "fTop", std::to_string(saved.top()));
        folder.WriteSetting("size", "FWidth", std::to_string(saved.width()));
        folder.WriteSetting("size", "FHeight", std::to_string(saved.height()));
        TForm1& form = folder.Start();
        if (!shown.isNull()) {
            // geometry() leaves out the window frame, and so do the saved numbers. Comparing
            // frameGeometry() here would fail by the width of the borders.
            QCOMPARE(form.geometry(), shown);
            return;
        }
        // The window may stand on a screen other than the primary one, so its own screen sets the
        // limit.
        const QRect room = form.screen()->availableGeometry();
        // Here the frame counts: a client area that just fits would still push the title bar or a
        // border off the screen.
        QVERIFY2(room.contains(form.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(form.x())
                                                                     .arg(form.y())
                                                                     .arg(form.width())
                                                                     .arg(form.height())));
        // The 40 pixels leave room for the title bar and borders. On a screen with 600 usable rows
        // the client area must be more than 560 high, so a fall back to the default size does not
        // pass as a fit.
        QVERIFY(form.height() > room.height() - 40);
        // A width that already fits is to be kept: the row that is only too tall keeps its 500.
        // The row that is too wide must nearly fill the screen.
        QVERIFY(form.width() == saved.width() || form.width() > room.width() - 40);
    }

    // The place written at close is the place the next start opens at: ten starts leave the
    // window where the user put it (the frame is counted the same way both times).
    void TenStartsLeaveTheWindowWhereItWas()
    {
        TMainWindowFolder folder;
        folder.WriteSetting("size", "fLeft", "120");
        folder.WriteSetting("size", "fTop", "90");
        // Each pass reads the place written by the close of the pass before. If reading and
        // writing treated the frame differently, the window would shift by the same amount each
        // time, and the second pass would already fail.
        for (int start = 0; start < 10; ++start) {
            TForm1& form = folder.Start();
            QCOMPARE(form.geometry().topLeft(), QPoint(120, 90));
            QVERIFY(form.close());
        }
        // The loop checks each place after a start, so the tenth close is covered only by these
        // two reads.
        QCOMPARE(folder.Setting("size", "fLeft"), QStringLiteral("120"));
        QCOMPARE(folder.Setting("size", "fTop"), QStringLiteral("90"));
    }

    // The settings and the list are read when the window is shown. A window closed before that
    // holds only unread values, and writing them would replace the user's list and sizes.
    void ClosingAWindowNeverShownWritesNothing()
    {
        TMainWindowFolder folder;
        folder.ListFiles({QStringLiteral("a.txt")});
        {
            // The form is made directly because Start would show it. The inner block destroys it
            // before the checks, so a write from its destructor would be noticed too.
            TForm1 form(folder.SettingsPath());
            QVERIFY(form.close());
        }
        QCOMPARE(folder.Setting("FileLib0", "file0"), folder.Path(QStringLiteral("a.txt")));
        QCOMPARE(folder.Setting("size", "FWidth"), QStringLiteral("<none>"));
    }

    // A listed UTF-8 file is named at start and read converted when the user agrees; the
    // close then writes it in Shift-JIS and keeps the original as NAME.bak.
    void ListedUtf8FileIsConvertedWhenTheUserAgrees()
    {
        TMainWindowFolder folder;
        const QByteArray utf8 = QByteArray(MachineLine("CR海物語").c_str()) + "\n";
        QFile file(folder.Path(QStringLiteral("u.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(utf8);
        file.close();
        folder.ListFiles({QStringLiteral("u.txt")});
        folder.Script().MessageAnswers = {MsgResult::Yes, MsgResult::Yes};
        TForm1& form = folder.Start();
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QVERIFY(folder.Script().Messages[0].Text.contains(U("UTF-8")));
        QCOMPARE(form.PFile()->FileCount(), 1);
        QVERIFY(form.PFile()->Modified());
        QVERIFY(form.close());
        QCOMPARE(folder.ReadFile(QStringLiteral("u.txt")),
                 QByteArray::fromStdString(Utf8ToCp932(MachineLine("CR海物語")) + "\r\n"));
        QCOMPARE(folder.ReadFile(QStringLiteral("u.txt.bak")), utf8);
    }

    void ListEndsAtTheFirstMissingKey()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha")});
        folder.WriteFile(QStringLiteral("c.txt"), {MachineLine("Gamma")});
        folder.WriteSetting("FileLib0", "file0",
                            folder.Path(QStringLiteral("a.txt")).toStdString());
        folder.WriteSetting("FileLib0", "file2",
                            folder.Path(QStringLiteral("c.txt")).toStdString());
        TForm1& form = folder.Start();
        QCOMPARE(form.PFile()->FileCount(), 1);
        QVERIFY(!form.PFile()->Modified());
    }

    // A missing file first in the list: the later files load, the close still asks, and Yes
    // writes the list without it.
    void MissingListedFileBringsTheSaveQuestionAndYesDropsIt()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha"), MachineLine("Beta")});
        folder.ListFiles({QStringLiteral("gone.txt"), QStringLiteral("a.txt")});
        TForm1& form = folder.Start();
        QCOMPARE(form.PFile()->FileCount(), 1);
        QVERIFY(form.PFile()->Modified());

        folder.Script().MessageAnswers = {MsgResult::Yes};
        QVERIFY(form.close());
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        const auto& asked = folder.Script().Messages[0];
        QCOMPARE(asked.Text, U(SaveQuestion));
        QCOMPARE(asked.Caption, U("変更の保存確認"));
        QCOMPARE(asked.Icon, MsgIcon::Question);
        QCOMPARE(asked.Buttons, MsgButtons::YesNoCancel);
        QCOMPARE(folder.Setting("FileLib0", "file0"), folder.Path(QStringLiteral("a.txt")));
        QCOMPARE(folder.Setting("FileLib0", "file1"), QStringLiteral("<none>"));
        QCOMPARE(folder.Setting("size", "LKName"), QStringLiteral("Beta"));
    }

    void NoKeepsTheFilesAndTheListButWritesTheSizes()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha"), MachineLine("Beta")});
        folder.ListFiles({QStringLiteral("a.txt"), QStringLiteral("gone.txt")});
        folder.WriteSetting("size", "FWidth", "700");
        const QByteArray before = folder.ReadFile(QStringLiteral("a.txt"));
        TForm1& form = folder.Start();
        form.PFile()->SelectMachine(0, 0);
        QVERIFY(form.PFile()->DeleteMachine());
        form.resize(720, 500);

        folder.Script().MessageAnswers = {MsgResult::No};
        QVERIFY(form.close());
        QCOMPARE(folder.ReadFile(QStringLiteral("a.txt")), before);
        QCOMPARE(folder.Setting("FileLib0", "file0"), folder.Path(QStringLiteral("a.txt")));
        QCOMPARE(folder.Setting("FileLib0", "file1"), folder.Path(QStringLiteral("gone.txt")));
        QCOMPARE(folder.Setting("size", "FWidth"), QStringLiteral("720"));
        QCOMPARE(folder.Setting("size", "LKName"),
                 QString::fromStdString(Cp932ToUtf8(form.PFile()->CurrentMachine().Name)));
    }

    // The missing file is there to make the library modified, so that the close asks. After Cancel
    // the window must be as usable as before, which the second close shows.
    void CancelKeepsTheWindowOpenAndWritesNothing()
    {
        TMainWindowFolder folder;
        folder.ListFiles({QStringLiteral("gone.txt")});
        TForm1& form = folder.Start();
        // Read after the start, so that the comparison covers the cancelled close alone.
        const QByteArray before = folder.ReadFile(QStringLiteral("Tsryn.ini"));
        folder.Script().MessageAnswers = {MsgResult::Cancel};
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(folder.ReadFile(QStringLiteral("Tsryn.ini")), before);
        // The next close asks again.
        folder.Script().MessageAnswers = {MsgResult::No};
        QVERIFY(form.close());
        // The script keeps its messages over both closes, so two means one question for each.
        QCOMPARE(folder.Script().Messages.size(), size_t(2));
    }

    // The machine file cannot be replaced (a folder stands at its path); the answer to the
    // failure decides the close.
    // A file that cannot be written is named with the reason; Abort keeps the window open,
    // Retry writes it again, Ignore leaves that file alone and still writes the ones after it.
    void FailedWriteAsksAbortRetryIgnore_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("laterWritten");
        QTest::newRow("abort keeps the window open")
            << int(MsgResult::Abort) << false << false << false;
        QTest::newRow("retry after the fix writes all")
            << int(MsgResult::Retry) << true << true << true;
        QTest::newRow("ignore skips that file only")
            << int(MsgResult::Ignore) << true << false << true;
    }
    void FailedWriteAsksAbortRetryIgnore()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        QFETCH(bool, laterWritten);
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha"), MachineLine("Beta")});
        folder.WriteFile(QStringLiteral("b.txt"), {MachineLine("Gamma")});
        folder.ListFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        TForm1& form = folder.Start();
        QVERIFY(QFile::remove(folder.Path(QStringLiteral("a.txt"))));
        QVERIFY(QDir(folder.Path(QStringLiteral(""))).mkdir(QStringLiteral("a.txt")));
        QVERIFY(QFile::remove(folder.Path(QStringLiteral("b.txt"))));
        // Both files changed: the save writes only those.
        for (int file = 0; file < 2; ++file) {
            form.PFile()->SelectFile(file);
            form.PFile()->PasteMachines(MachineLine("Delta") + "\n");
        }

        folder.Script().MessageAnswers = {MsgResult::Yes, MsgResult(answer)};
        folder.Script().OnMessage = [&folder](const ScriptedUiServices::Message& m) {
            if (m.Text.startsWith(U(SaveFailed)))
                QDir(folder.Path(QStringLiteral("")))
                    .rmdir(QStringLiteral("a.txt")); // the user frees the path
        };
        QCOMPARE(form.close(), closes);
        QCOMPARE(folder.Script().Messages.size(), size_t(2));
        const auto& failure = folder.Script().Messages[1];
        QVERIFY2(failure.Text.startsWith(U(SaveFailed)), qPrintable(failure.Text));
        QVERIFY2(failure.Text.contains(folder.Path(QStringLiteral("a.txt"))),
                 qPrintable(failure.Text));
        // A folder in the file's place: said in Japanese, and not blamed on the drive.
        QVERIFY2(failure.Text.contains(U("同じ名前のﾌｫﾙﾀﾞがあります")), qPrintable(failure.Text));
        QCOMPARE(failure.Caption, U("保存できません"));
        QCOMPARE(failure.Icon, MsgIcon::Error);
        QCOMPARE(failure.Buttons, MsgButtons::AbortRetryIgnore);
        QCOMPARE(folder.ReadFile(QStringLiteral("a.txt")).contains("Beta"), written);
        QCOMPARE(folder.ReadFile(QStringLiteral("b.txt")).contains("Gamma"), laterWritten);
        // Abort ends the close before the settings are written.
        QCOMPARE(folder.Setting("size", "FWidth") != QStringLiteral("<none>"), closes);
    }

    // A failed settings write is only reported. Unlike a failed machine file it offers no way to
    // stay, so the close must still succeed.
    void SettingsWriteFailureIsReportedAndTheWindowStillCloses()
    {
        TMainWindowFolder folder;
        TForm1& form = folder.Start();
        // A folder in place of the settings file: the file cannot be replaced.
        QVERIFY(QFile::remove(folder.Path(QStringLiteral("Tsryn.ini"))));
        // mkpath makes both levels. The inner folder keeps Tsryn.ini from being empty, so a plain
        // remove cannot clear it out of the way either.
        QVERIFY(QDir(folder.Path(QStringLiteral(""))).mkpath(QStringLiteral("Tsryn.ini/keep")));
        QVERIFY(form.close());
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        const auto& report = folder.Script().Messages[0];
        QVERIFY2(report.Text.endsWith(U("Tsryn.ini に書き込めません")), qPrintable(report.Text));
        QCOMPARE(report.Icon, MsgIcon::Error);
    }

    // The next library number goes to LibNo; this run's list stays under its own number, and
    // the next start reads the other one.
    void NextLibraryNumberChoosesTheListOfTheNextStart()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha")});
        folder.WriteFile(QStringLiteral("b.txt"), {MachineLine("Beta")});
        folder.ListFiles({QStringLiteral("a.txt")}, 0);
        folder.ListFiles({QStringLiteral("b.txt")}, 3);
        TForm1& first = folder.Start();
        first.SetNextLibraryNumber("3");
        first.PFile()->MarkModified();
        QVERIFY(first.close());
        QCOMPARE(folder.Setting("size", "LibNo"), QStringLiteral("3"));
        QCOMPARE(folder.Setting("FileLib0", "file0"), folder.Path(QStringLiteral("a.txt")));
        QCOMPARE(folder.Setting("FileLib3", "file0"), folder.Path(QStringLiteral("b.txt")));

        TForm1& second = folder.Start();
        QCOMPARE(second.LibraryNumber(), std::string("3"));
        QCOMPARE(second.PFile()->FileCount(), 1);
        QCOMPARE(second.Controls().TV->topLevelItem(0)->text(0), U("ﾃﾞｰﾀﾗｲﾌﾞﾗﾘ [3]"));
    }

    // The last run's machine is found by name in file order, a longer name containing it
    // included; without a match the last file read stays current with its last line.
    void LastMachineIsSelectedAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("machine");
        QTest::newRow("in the earlier file") << "Beta" << 0 << "BetaMax";
        QTest::newRow("only in the later file") << "Gamma" << 1 << "Gamma";
        QTest::newRow("nowhere") << "Zeta" << 1 << "Gamma";
        QTest::newRow("none kept") << "" << 1 << "Gamma";
    }
    void LastMachineIsSelectedAgain()
    {
        QFETCH(QString, name);
        QFETCH(int, file);
        QFETCH(QString, machine);
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha"), MachineLine("BetaMax")});
        folder.WriteFile(QStringLiteral("b.txt"), {MachineLine("Beta"), MachineLine("Gamma")});
        folder.ListFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        folder.WriteSetting("size", "LKName", name.toStdString());
        TForm1& form = folder.Start();
        QCOMPARE(form.PFile()->CurrentFile(), file);
        QCOMPARE(QString::fromStdString(form.PFile()->CurrentMachine().Name), machine);
        QCOMPARE(form.Controls().LV->currentItem()->text(0), machine);
        QCOMPARE(form.Controls().TV->currentItem()->text(0),
                 file == 0 ? QStringLiteral("a") : QStringLiteral("b"));
    }

    // Lines the loader skipped come up once after start-up, in one message for all files;
    // the file itself is loaded and stays listed.
    void SkippedLinesAreReportedOnceAfterStart()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha"),
                                                   "Bad,1/x,2000,3,2.304,3,0.500,2,2000,0,0,"
                                                   "0.000,9999,100",
                                                   MachineLine("Beta"), "not a machine"});
        folder.WriteFile(QStringLiteral("b.txt"), {MachineLine("Gamma")});
        std::vector<std::string> many;
        for (int i = 0; i < 12; ++i)
            many.push_back("junk " + std::to_string(i));
        folder.WriteFile(QStringLiteral("c.txt"), many);
        folder.ListFiles(
            {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        TForm1& form = folder.Start();
        QCOMPARE(form.PFile()->FileCount(), 3);
        QCOMPARE(form.PFile()->Lines(0).Count(), 2);
        QVERIFY(!form.PFile()->Modified());

        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        const auto& report = folder.Script().Messages[0];
        QCOMPARE(report.Icon, MsgIcon::Warning);
        const QString& text = report.Text;
        QVERIFY2(text.contains(folder.Path(QStringLiteral("a.txt")) + U(": 2行")),
                 qPrintable(text));
        QVERIFY2(text.contains(U("  2行目: '1/x' は浮動小数点数ではありません")), qPrintable(text));
        QVERIFY(text.contains(U("  4行目: ")));
        QVERIFY(!text.contains(folder.Path(QStringLiteral("b.txt"))));
        QVERIFY(text.contains(folder.Path(QStringLiteral("c.txt")) + U(": 12行")));
        QVERIFY(text.contains(U("  10行目: ")));
        QVERIFY(!text.contains(U("  11行目: ")));
        QVERIFY(text.contains(U("  ほか2行")));

        form.PFile()->MarkModified();
        folder.Script().MessageAnswers = {MsgResult::Yes};
        QVERIFY(form.close());
        QCOMPARE(folder.Setting("FileLib0", "file0"), folder.Path(QStringLiteral("a.txt")));
    }

    // Many files with bad lines: the first ones in detail, then how many more, so the box
    // stays within the screen.
    void SkippedLinesOfManyFilesAreSummed()
    {
        TMainWindowFolder folder;
        std::vector<std::string> junk(12, "junk");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            folder.WriteFile(QLatin1StringView(name), junk);
        folder.ListFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                          QStringLiteral("d.txt"), QStringLiteral("e.txt")});
        folder.Start();
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        const QString& text = folder.Script().Messages[0].Text;
        QVERIFY2(text.contains(folder.Path(QStringLiteral("b.txt")) + U(": 12行")),
                 qPrintable(text));
        // Of five files the first two are given in detail, so c.txt is not named, and 5 - 2 = 3
        // files are left for the closing count.
        QVERIFY2(!text.contains(folder.Path(QStringLiteral("c.txt"))), qPrintable(text));
        QVERIFY2(text.endsWith(U("\n\nほか3ﾌｧｲﾙ")), qPrintable(text));
    }

    // One program per settings file: a second start on it is refused with the message,
    // whatever its runtime folder; another settings file, or the end of the first, frees it.
    void SecondStartOnTheSameSettingsIsRefused()
    {
        TMainWindowFolder folder;
        folder.WriteSetting("size", "Graph",
                            "7"); // a portable folder: Tsryn.ini beside the program
        QTemporaryDir other;
        TIniFile(QDir(other.path()).filePath(QStringLiteral("Tsryn.ini")).toStdString())
            .WriteInteger("size", "Graph", 7);
        QTemporaryDir runtimeA, runtimeB;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtimeA.path().toUtf8());
        {
            TProgramStart first(folder.Dir.path().toStdString());
            QCOMPARE(QString::fromStdString(first.Place.SettingsFile),
                     folder.Path(QStringLiteral("Tsryn.ini")));
            QVERIFY(first.AcquireLock());
            qputenv("XDG_RUNTIME_DIR", runtimeB.path().toUtf8());
            TProgramStart second(folder.Dir.path().toStdString());
            second.HandOverTimeoutMs = 300; // no program listens in this runtime folder
            QVERIFY(!second.AcquireLock());
            QCOMPARE(folder.Script().Messages.size(), size_t(1));
            QCOMPARE(folder.Script().Messages[0].Text, U("二重に起動できません。"));
            QCOMPARE(folder.Script().Messages[0].Icon, MsgIcon::Warning);
            TProgramStart elsewhere(other.path().toStdString());
            QVERIFY(elsewhere.AcquireLock());
        }
        TProgramStart again(folder.Dir.path().toStdString());
        QVERIFY(again.AcquireLock());
        qputenv("XDG_RUNTIME_DIR", runtime);
    }

    // An installed program's first start: the settings in the user's configuration folder,
    // never beside the program in bin/, listing copies of the installed samples, which the
    // close never rewrites.
    void InstalledFirstStartOpensOnTheSamples()
    {
        TMainWindowFolder root; // the scripted services; its folder holds the whole prefix
        QDir prefix(root.Dir.path());
        QVERIFY(prefix.mkpath(QStringLiteral("usr/bin")) &&
                prefix.mkpath(QStringLiteral("usr/share/tessaryn/samples")));
        root.WriteFile(QStringLiteral("usr/share/tessaryn/samples/standard.txt"),
                       {MachineLine("Alpha")});
        const QByteArray config = qgetenv("XDG_CONFIG_HOME"), data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", root.Path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", root.Path(QStringLiteral("data")).toUtf8());
        const std::string bin = root.Path(QStringLiteral("usr/bin")).toStdString();
        {
            TProgramStart start(bin);
            QCOMPARE(QString::fromStdString(start.Place.SettingsFile),
                     root.Path(QStringLiteral("config/tessaryn/Tsryn.ini")));
            QVERIFY(start.AcquireLock());
            start.PrepareFirstStart(InstalledSamplesFolder(bin));
            TForm1 form(start.Place.SettingsFile);
            form.SetDataFolder(start.Place.DataFolder);
            form.show();
            QCOMPARE(form.PFile()->FileCount(), 1);
            QCOMPARE(Qs(form.PFile()->Path(0)),
                     root.Path(QStringLiteral("data/tessaryn/standard.txt")));
            QCOMPARE(form.Controls().LV->topLevelItemCount(), 1);
            form.PFile()->MarkModified();
            root.Script().MessageAnswers = {MsgResult::Yes};
            QVERIFY(form.close());
        }
        QVERIFY(root.Script().Messages.size() == 1); // the save question only
        QVERIFY(!QFile::exists(root.Path(QStringLiteral("usr/bin/Tsryn.ini"))));
        QCOMPARE(root.ReadFile(QStringLiteral("usr/share/tessaryn/samples/standard.txt")),
                 QByteArray::fromStdString(MachineLine("Alpha") + "\r\n"));
        QVERIFY(QFile::exists(root.Path(QStringLiteral("config/tessaryn/Tsryn.ini"))));
        qputenv("XDG_CONFIG_HOME", config);
        qputenv("XDG_DATA_HOME", data);
    }

    // A hand-edited set out of the editor's ranges is named at the start, and never used.
    void ASetOutOfRangeIsNamedAtTheStartAndTheDefaultsUsed()
    {
        TMainWindowFolder folder;
        folder.WriteSetting("size", "CondName", "hand");
        folder.WriteSetting("cond", "hand",
                            "-2147483648,25.0,0011111111111100,2222222222222222,"
                            "0000000000000000,2,9,0,1,3,1,0,0");
        TForm1& form = folder.Start();
        QTRY_COMPARE(folder.Script().Messages.size(), size_t(1));
        QCOMPARE(folder.Script().Messages[0].Text,
                 U("条件セット「hand」の両替レート -2147483648.000 は 1 から 4 の範囲に"
                   "ありません。\n既定の条件を使います。"));
        QVERIFY(form.PFile()->Conditions() == DefaultConditions());
        QVERIFY(form.close());
        // The user's text stays in the file to be mended.
        QCOMPARE(folder.Setting("cond", "hand"),
                 QStringLiteral("-2147483648,25.0,0011111111111100,2222222222222222,"
                                "0000000000000000,2,9,0,1,3,1,0,0"));
    }

    // The window's base takes its controls down after the window's own part is gone; the list
    // drops its model and selection as it goes. No handler of the window may answer then.
    void NoHandlerOfTheWindowRunsWhileItIsTakenDown()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha"), MachineLine("Beta")});
        folder.ListFiles({QStringLiteral("a.txt")});
        TForm1& form = folder.Start();
        form.Controls().LV->topLevelItem(1)->setSelected(true);
        TMachineList* list = form.Controls().LV;
        const QObject* window = &form;
        int signalled = 0;
        int windowStillListening = 0;
        QObject probe;
        connect(list, &TMachineList::itemSelectionChanged, &probe, [&] {
            ++signalled;
            // (A pointer compared, nothing of the window read.)
            if (QObject::disconnect(list, &TMachineList::itemSelectionChanged, window, nullptr))
                ++windowStillListening;
        });
        folder.Form.reset();
        QVERIFY(signalled > 0);
        QCOMPARE(windowStillListening, 0);
    }
};

// Creates the application object and runs the private slots. The moc file is included below
// because a class with Q_OBJECT defined in a source file needs its generated code in the same
// unit.
QTEST_MAIN(MainWindowStartTest)
#include "MainWindowStartTest.moc"
