// The 稼働記録 window offscreen: a day typed into the form with its figures shown as it is
// typed, kept and found again, edited, filtered; input kept through a refused write; a damaged
// file left alone unless the user says otherwise; an import with a bad row, and again; the main
// window's menu item.
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <fstream>
#include <sstream>
#include <sqlite3.h>

#include "PageMnemonics.h"
#include "SheetWindowSupport.h"
#include "journal/JournalCsv.h"
#include "journal/JournalTestSupport.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "sheets/SheetFile.h"
#include "ui/journal/TJournalImportDialog.h"
#include "ui/journal/TJournalWindow.h"
#include "ui/journal/TJournalWindowModel.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ScriptedUiServices.h"

namespace
{

// Starting values for a new day, built from the same sample session the tests store directly.
// Windows made here take this function as their source of a new day, so a day typed by
// TypeClassicDay already has its machine and hall chosen.
JournalStart ClassicStart()
{
    return StartOf(ClassicSession());
}

// Key by key; text beyond Latin-1 (which key events cannot carry) arrives as an input method
// would put it, in one piece.
void Type(QLineEdit* edit, const QString& text)
{
    // Starting from an empty field makes the result independent of what stood there, so a test can
    // retype one field many times over.
    edit->clear();
    for (const QChar c : text) {
        // The test is for ASCII, below 0x80, so digits, colons and hyphens go through real key
        // events and any slot that answers each keystroke runs per character. In 2万 the 2 is a key
        // press and the 万 an insert.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
}

// The classic sample day, typed as a user would.
void TypeClassicDay(TJournalWindow& w)
{
    // Machine and hall are not typed; they stay as the form has them. With these figures 6000
    // balls at 2.5 yen make 15,000 yen against 20,000 in cash, a result of −5000, and 500 spins on
    // 20 thousand yen give the rate of 25.0.
    Type(w.Controls().DateEdit, QStringLiteral("2026-12-20"));
    Type(w.Controls().StartEdit, QStringLiteral("10:00"));
    Type(w.Controls().EndEdit, QStringLiteral("18:00"));
    Type(w.Controls().CashEdit, QStringLiteral("20000"));
    Type(w.Controls().CashSpinsEdit, QStringLiteral("500"));
    Type(w.Controls().HeldSpinsEdit, QStringLiteral("500"));
    Type(w.Controls().BallsOutEdit, QStringLiteral("6000"));
}

// The sample condition sets and the sample library, as the main window's settings list them.
TJournalNames SampleNames()
{
    // The settings text is the sample ini with one more section appended, naming the sample
    // library by its full path. Both files are handled in binary mode so that line ends and
    // non-ASCII bytes pass through unchanged.
    const std::string samples = TSR_SAMPLES_DIR;
    std::ifstream in(samples + "/Tsryn.ini", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    text += "[FileLib0]\r\nfile0=" + samples + "/timeshort.csv\r\n";
    const std::string path =
        QDir::temp().filePath(QStringLiteral("tsr-journal-names.ini")).toStdString();
    // The stream is a temporary, so it is flushed and closed at the end of this statement. That
    // has to happen before TIniFile opens the same path on the next line; a named stream still
    // open could leave the file short.
    std::ofstream(path, std::ios::binary) << text;
    TIniFile settings(path);
    return TJournalNames(settings);
}

// The whole file as raw bytes, to compare it exactly with what was written. A file that is missing
// or cannot be read gives an empty string, so a comparison with non-empty text fails instead of
// passing.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// Qt Test runs init before each test slot, so each one begins with an empty folder and no journal.
// Questions and file dialogs are answered from a script: a test sets MessageAnswers, OpenAnswers
// or SaveAnswers just before the action that asks, then reads Messages to see what was said. The
// script object is declared before the window, so it is destroyed after it and can still answer a
// question raised as the window goes. The two tests that start the main window from a prepared
// folder use that folder's own script instead.
class JournalWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Dir;
    // Where this test's journal lives. Windows, a second TJournal and raw SQLite connections all
    // open this one path, which is how the tests look at or change the data from outside the
    // window.
    std::string Path;

    // Opens the journal first and shows the window only if that worked; null means OpenJournal
    // returned false, as when the user declines to replace a damaged file. Tests that must set
    // something on the window before the journal opens build it themselves.
    std::unique_ptr<TJournalWindow> OpenWindow()
    {
        auto w = std::make_unique<TJournalWindow>(Path, ClassicStart);
        if (!w->OpenJournal())
            return nullptr;
        w->show();
        return w;
    }

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes the last test's
        // folder with its journal, copies and recovery file.
        Dir = std::make_unique<QTemporaryDir>();
        // Just a name at this point: no file exists until a test writes one or a window or
        // TJournal opens the path.
        Path = Dir->filePath(QStringLiteral("journal.sqlite")).toStdString();
    }

    void TypedDayShowsItsFiguresAndIsKept()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        QVERIFY(w);
        QCOMPARE(w->Controls().FormMachineCombo->currentText(), QStringLiteral("CR新基準"));
        QCOMPARE(w->Controls().FormHallCombo->currentText(), QStringLiteral("標準"));
        TypeClassicDay(*w);
        // NetPerSpin at s = 25 and half held balls is −1.4276 a spin: −1428 over 1000 spins.
        QVERIFY2(w->Controls().WorkLabel->text().startsWith(QStringLiteral("-1428円")),
                 qPrintable(w->Controls().WorkLabel->text()));
        // 6000 balls at 2.5 yen are 15,000 yen; less the 20,000 yen of cash that leaves −5000.
        QCOMPARE(w->Controls().ResultLabel->text(), QStringLiteral("-5000円"));
        QCOMPARE(w->Controls().ResultLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(w->Controls().WorkLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Luck is the result less the work done: −5000 − (−1428) = −3572.
        QCOMPARE(w->Controls().LuckLabel->text(), QStringLiteral("-3572円"));
        QVERIFY(w->Controls().RateLabel->text().startsWith(QStringLiteral("25.0（")));

        // Each keystroke recomputes: more balls out, more luck.
        Type(w->Controls().BallsOutEdit, QStringLiteral("8000"));
        // 8000 balls are worth 20,000 yen, so the result is 0 and luck becomes 0 − (−1428) =
        // +1428. The work done does not move, since it rests on spins and not on what came out. A
        // gain is written with its plus sign.
        QCOMPARE(w->Controls().LuckLabel->text(), QStringLiteral("+1428円"));
        QVERIFY(w->Controls().SaveButton->isEnabled());
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        QCOMPARE(w->Controls().Model->rowCount(), 1);
        // The list gives the same figure as the label did while typing, but as a bare number
        // without the 円.
        QCOMPARE(w->Controls()
                     .Model
                     ->data(w->Controls().Model->index(0, TJournalWindowModel::WorkDone),
                            Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("-1428"));
        QVERIFY(w->Controls().TotalsLabel->text().startsWith(QStringLiteral("1 件")));
        // Destroying the window ends its hold on the journal, so what the next window shows can
        // come from nothing but the file.
        w.reset();

        // After a restart the day is there, and editing it changes that day only.
        auto again = OpenWindow();
        QCOMPARE(again->Controls().Model->rowCount(), 1);
        // Selecting a row fills the form with that day and makes EditingId its row id. For a day
        // not yet stored EditingId is 0, and that difference decides whether saving updates or
        // adds.
        again->Controls().SessionView->selectRow(0);
        QCOMPARE(again->Controls().BallsOutEdit->text(), QStringLiteral("8000"));
        QVERIFY(again->EditingId() > 0);
        Type(again->Controls().NoteEdit, QStringLiteral("角台"));
        QTest::mouseClick(again->Controls().SaveButton, Qt::LeftButton);
        // Still one day: the save went to the row being edited. A count of 2 would mean the edit
        // had been added as a new day.
        QCOMPARE(again->Journal()->Count(), int64_t{1});
        QCOMPARE(again->Journal()->List().front().Note, std::string("角台"));
        // The list's tip tells the machine's name whole (the column may elide it) and the note.
        QCOMPARE(
            again->Controls().Model->data(
                again->Controls().Model->index(0, TJournalWindowModel::Machine), Qt::ToolTipRole),
            QVariant(QStringLiteral("CR新基準\n角台")));
    }

    void RefusedInputAndFailedWritesKeepTheForm()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        TypeClassicDay(*w);
        // The digit alone would be a valid amount, so this shows that trailing text is refused and
        // not cut off: 2万 must not be stored as 2 yen.
        Type(w->Controls().CashEdit, QStringLiteral("2万"));
        QVERIFY(!w->Controls().SaveButton->isEnabled());
        QVERIFY(w->Controls().ProblemLabel->text().contains(QStringLiteral("現金投資")));
        // A correct value clears the problem at once and the button comes back without any other
        // action.
        Type(w->Controls().CashEdit, QStringLiteral("20000"));
        QVERIFY(w->Controls().SaveButton->isEnabled());

        // The disk refuses the write: the user is told, and the typed day stays in the form.
        sqlite3* db = nullptr;
        // A second connection of the test's own plants a trigger that aborts every insert into
        // session with a disk-full message. The fault is thus raised inside SQLite, on the
        // window's real write path, with no need to fill a disk.
        QCOMPARE(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TRIGGER full BEFORE INSERT ON session BEGIN "
                              "SELECT RAISE(ABORT, 'database or disk is full'); END;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Closed before the click so that this connection holds no lock; otherwise the write could
        // fail as busy and the message would be a different one.
        sqlite3_close(db);
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        // Exactly one message, carrying SQLite's own text, so the user sees the cause.
        QCOMPARE(ui.Services.Messages.size(), size_t{1});
        QVERIFY(ui.Services.Messages[0].Text.contains(QStringLiteral("disk is full")));
        QCOMPARE(w->Controls().CashEdit->text(), QStringLiteral("20000"));
        QCOMPARE(w->Controls().BallsOutEdit->text(), QStringLiteral("6000"));
        // The aborted insert left nothing behind, so pressing save again later cannot meet a
        // half-written day.
        QCOMPARE(w->Journal()->Count(), int64_t{0});
    }

    void FiltersSelectTheList()
    {
        ScopedScriptedUi ui;
        {
            // The journal is filled and closed within this block before the window opens, so the
            // days are there from the first load and no refresh is involved.
            TJournal journal(Path);
            JournalSession a = ClassicSession();
            JournalSession b = ClassicSession();
            b.Hall = "駅前";
            b.Date = "2026-11-01";
            journal.AddAll({a, b});
        }
        auto w = OpenWindow();
        QCOMPARE(w->Controls().Model->rowCount(), 2);
        QCOMPARE(w->Controls().HallCombo->count(), 3); // all, and the two halls
        // Items are found by their data and not by their text, since the data holds the plain hall
        // name the filter compares with.
        w->Controls().HallCombo->setCurrentIndex(
            w->Controls().HallCombo->findData(QStringLiteral("駅前")));
        // The handler is called directly because Qt emits a combo's activated signal for the
        // user's choice and not for setCurrentIndex.
        w->FilterChange();
        QCOMPARE(w->Controls().Model->rowCount(), 1);
        QCOMPARE(
            w->Controls()
                .Model
                ->data(w->Controls().Model->index(0, TJournalWindowModel::Date), Qt::DisplayRole)
                .toString(),
            QStringLiteral("2026-11-01"));
        w->Controls().HallCombo->setCurrentIndex(0);
        // The form of the date is right but the day does not exist: 2026 is not a leap year. The
        // message names the month's last day, so the check goes by the calendar and not just by
        // the pattern.
        Type(w->Controls().FromEdit, QStringLiteral("2026-02-30"));
        w->FilterChange();
        QVERIFY(ui.Services.Messages.back().Text.contains(QStringLiteral("2月は28日まで")));
        // The hall filter is back on all, so the date alone decides: the day of 2026-11-01 falls
        // before the limit and drops out, leaving one of the two.
        Type(w->Controls().FromEdit, QStringLiteral("2026-12-01"));
        w->FilterChange();
        QCOMPARE(w->Controls().Model->rowCount(), 1);
        QVERIFY(w->Controls().TotalsLabel->text().startsWith(QStringLiteral("1 件")));
    }

    void DaysAddedByAnotherProgramShowOnReturn()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        // Typed and deliberately not saved, so that the refresh below has unsaved input it could
        // overwrite.
        TypeClassicDay(*w);
        TJournal cli(Path); // the CLI, a connection of its own
        cli.Add(ClassicSession());
        // The list is a loaded copy: a row written through another connection does not appear
        // until the window is told to look.
        QCOMPARE(w->Controls().Model->rowCount(), 0);
        w->RefreshIfChanged();
        QCOMPARE(w->Controls().Model->rowCount(), 1);
        QCOMPARE(w->Controls().CashEdit->text(),
                 QStringLiteral("20000")); // the form keeps what was typed

        // The day being edited is deleted by the CLI: saving keeps the edit as a new day.
        ui.Services.MessageAnswers = {MsgResult::No}; // the typed day is dropped for it
        w->Controls().SessionView->selectRow(0);
        QCOMPARE(w->EditingId(), cli.ListIds().front());
        Type(w->Controls().BallsOutEdit, QStringLiteral("7777"));
        // The row disappears while the form still holds its id, so the save that follows has
        // nothing to update.
        cli.Delete(cli.ListIds().front());
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        QCOMPARE(ui.Services.Messages.size(), size_t{2});
        QVERIFY(ui.Services.Messages.back().Text.contains(QStringLiteral("削除されていました")));
        QCOMPARE(w->Controls().BallsOutEdit->text(), QStringLiteral("7777"));
        // The form has let go of the deleted id and now counts as a new day with the input intact.
        // Had it kept the id, the second press of save would fail in the same way as the first.
        QCOMPARE(w->EditingId(), int64_t{0});
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        // One day and with 7777 balls: the second save added the edited text as a new row, and the
        // deleted version did not come back.
        QCOMPARE(cli.List().size(), size_t{1});
        QCOMPARE(cli.List().front().BallsOut, int64_t{7777});
    }

    void DamagedFileIsLeftUnlessTheUserSaysOtherwise()
    {
        // Plain text has no SQLite header, so it cannot be opened as a journal.
        std::ofstream(Path, std::ios::binary) << "これは稼働記録ではありません";
        {
            ScopedScriptedUi ui;
            ui.Services.MessageAnswers = {MsgResult::No};
            // With No the window gets no journal and OpenWindow returns null; the bytes are
            // compared afterwards to show that even the attempt wrote nothing.
            QVERIFY(!OpenWindow());
            QCOMPARE(ReadBytes(Path), std::string("これは稼働記録ではありません"));
        }
        ScopedScriptedUi ui;
        // Yes answers the question about the file and Ok the message after it.
        ui.Services.MessageAnswers = {MsgResult::Yes, MsgResult::Ok};
        auto w = OpenWindow();
        QVERIFY(w);
        QCOMPARE(w->Controls().Model->rowCount(), 0);
        // The unreadable file is kept whole under a name beside the journal, so starting afresh
        // loses no data. The new journal at the old path is empty.
        QCOMPARE(ReadBytes(Path + ".damaged"), std::string("これは稼働記録ではありません"));
    }

    void ImportWithABadRowAsksBeforeTakingTheGoodOnes()
    {
        std::ostringstream csv;
        JournalSession bad = ClassicSession();
        bad.Date = "2026-12-32";
        TFigureCalculator calculator;
        // The file is made by the program's own export, so the import is tested on exactly the
        // columns the program writes.
        WriteJournalCsv(csv, ComputeEntries({ClassicSession(), bad}, calculator));
        const QString file = Dir->filePath(QStringLiteral("in.csv"));
        std::ofstream(file.toStdString(), std::ios::binary) << csv.str();

        ScopedScriptedUi ui;
        auto w = OpenWindow();
        ui.Services.OpenAnswers = {{file}};
        // No at the question about the bad row gives up the whole import: the good row is not
        // stored either.
        ui.Services.MessageAnswers = {MsgResult::No};
        w->ImportButtonClick();
        QVERIFY(ui.Services.Messages.back().Text.contains(QStringLiteral("3 行目")));
        QCOMPARE(w->Journal()->Count(), int64_t{0});

        ui.Services.OpenAnswers = {{file}};
        // Yes takes the rows that can be read, and Ok closes the report that follows.
        ui.Services.MessageAnswers = {MsgResult::Yes, MsgResult::Ok};
        w->ImportButtonClick();
        QCOMPARE(w->Journal()->Count(), int64_t{1});
        QCOMPARE(w->Controls().Model->rowCount(), 1);

        // The same file again: the day it holds is in the journal already.
        ui.Services.OpenAnswers = {{file}};
        // The bad row is still in the file, so its question comes again before the report.
        ui.Services.MessageAnswers = {MsgResult::Yes, MsgResult::Ok};
        w->ImportButtonClick();
        QCOMPARE(w->Journal()->Count(), int64_t{1});
        // The whole text is compared because both counts matter: 0 taken, and 1 passed over as
        // already stored. The bad row is in neither number.
        QCOMPARE(
            ui.Services.Messages.back().Text,
            QStringLiteral("0 件を取り込みました。\nすでに記録にある 1 件は取り込んでいません。"));
    }

    // The list page and the totals page: each button and each field's label reached by an Alt
    // key of its own (a day is typed from the keyboard). The second field of a row of two
    // (〜, →) is reached by Tab from the first.
    void EveryFieldAndButtonHasItsKey()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        QVERIFY(w);
        // Held by reference, so the page switch below acts on the window's own controls.
        const TJournalWindowControls& c = w->Controls();
        const std::set<const QWidget*> secondOfRow = {c.ToEdit, c.EndEdit, c.EndCountEdit};
        PageKeys::CheckPage(w.get(), "journal list", secondOfRow);
        // The two pages are checked one after the other, each while it is the page on view. Keys
        // have to be distinct within what can be seen together, so the pages are not compared with
        // each other.
        c.Pages->setCurrentIndex(1);
        PageKeys::CheckPage(w.get(), "journal totals", secondOfRow);
    }

    void MainWindowMenuOpensTheJournal()
    {
        // The data folder of an installed program, here a folder of the test's own.
        qputenv("XDG_DATA_HOME", Dir->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Dir->filePath(QStringLiteral("config")).toUtf8());
        ScopedScriptedUi ui;
        TForm1 form(Dir->filePath(QStringLiteral("Tsryn.ini")).toStdString());
        // The item is looked up by the start of its text, since the rest carries the key and may
        // carry a mnemonic. It stays null when nothing matches, which the check below turns into a
        // failure.
        QAction* item = nullptr;
        for (QAction* a : form.Controls().ToolMenu->actions())
            if (a->text().startsWith(QStringLiteral("稼働記録")))
                item = a;
        QVERIFY(item);
        QVERIFY(item->text().contains(QStringLiteral("Ctrl+J")));
        item->trigger();
        // Found as a child of the main window, which therefore owns it and destroys it with
        // itself.
        auto* window = form.findChild<TJournalWindow*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->Journal());
        item->trigger(); // the same window again, not a second one
        QCOMPARE(form.findChildren<TJournalWindow*>().size(), 1);
    }

    void TypingNotStoredIsAskedAboutAtClose()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        QVERIFY(w->close()); // nothing typed: no question
        QVERIFY(ui.Services.Messages.empty());
        // Closing has only hidden the window; the object and its journal stay alive, so it can be
        // shown again throughout this test.
        w->show();

        TypeClassicDay(*w);
        ui.Services.MessageAnswers = {MsgResult::Cancel};
        // close() returns false when the window refuses the close event, which is how Cancel
        // reaches the caller.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(w->Controls().CashEdit->text(), QStringLiteral("20000"));

        // A day the form cannot store keeps the window and the input, with the reason shown.
        Type(w->Controls().CashEdit, QStringLiteral("2万"));
        // Two answers: Yes, store it, and then Ok to the message that it cannot be stored. A
        // failed save counts as a refusal to close, so choosing Yes cannot lose the day.
        ui.Services.MessageAnswers = {MsgResult::Yes, MsgResult::Ok};
        QVERIFY(!w->close());
        QVERIFY(ui.Services.Messages.back().Text.contains(QStringLiteral("現金投資")));
        QCOMPARE(w->Controls().CashEdit->text(), QStringLiteral("2万"));

        ui.Services.MessageAnswers = {MsgResult::No};
        QVERIFY(w->close());
        // No discards the typing: the window closes and nothing is written.
        QCOMPARE(w->Journal()->Count(), int64_t{0});
        w->show(); // opened again: a fresh form
        QVERIFY(w->Controls().CashEdit->text().isEmpty());

        TypeClassicDay(*w);
        ui.Services.MessageAnswers = {MsgResult::Yes};
        QVERIFY(w->close());
        QCOMPARE(w->Journal()->Count(), int64_t{1});

        // An edit of a stored day is asked about too; the stored day itself is not.
        w->show();
        w->Controls().SessionView->selectRow(0);
        // The number of messages so far is noted, so that the comparison after the close shows no
        // question was added. Filling the form from a stored day must not count as typing.
        const size_t asked = ui.Services.Messages.size();
        QVERIFY(w->close());
        QCOMPARE(ui.Services.Messages.size(), asked);
        w->show();
        Type(w->Controls().NoteEdit, QStringLiteral("角台"));
        ui.Services.MessageAnswers = {MsgResult::Cancel};
        QVERIFY(!w->close());
    }

    void EscClosesAsTheCloseButtonDoes()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        w->activateWindow();
        // Focus and window shortcuts in Qt depend on the active window, and activation is
        // asynchronous, so the key is sent only once the wait has succeeded.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w->Controls().CashEdit, Qt::Key_Escape);
        QVERIFY(!w->isVisible());

        // Typing not yet stored is asked about; Cancel keeps the window and the input.
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        Type(w->Controls().CashEdit, QStringLiteral("20000"));
        // Esc takes the same way out as close(), so the same question is asked and Cancel has the
        // same effect.
        ui.Services.MessageAnswers = {MsgResult::Cancel};
        QTest::keyClick(w->Controls().CashEdit, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QCOMPARE(ui.Services.Messages.size(), size_t(1));
        QCOMPARE(w->Controls().CashEdit->text(), QStringLiteral("20000"));
    }

    void TypingIsAskedAboutBeforeTheFormIsFilledAnew()
    {
        ScopedScriptedUi ui;
        {
            TJournal journal(Path);
            JournalSession older = ClassicSession();
            older.Date = "2026-11-01";
            journal.AddAll({ClassicSession(), older});
        }
        auto w = OpenWindow();
        // ListIds follows the list's order, newest date first and not the order of adding. The day
        // of 2026-11-01 was added second and comes last, so front() matches row 0 and back() row
        // 1.
        const int64_t newest = w->Journal()->ListIds().front();
        const int64_t older = w->Journal()->ListIds().back();
        w->Controls().SessionView->selectRow(0);
        Type(w->Controls().NoteEdit, QStringLiteral("角台"));

        // Cancel on choosing another day: the list and the form stay on the day being edited.
        ui.Services.MessageAnswers = {MsgResult::Cancel};
        // By the time the window asks, the view has already moved to row 1. On Cancel it has to be
        // put back to row 0, or the highlighted day and the day in the form would differ and a
        // save would go to the wrong one in the user's eyes.
        w->Controls().SessionView->selectRow(1);
        QCOMPARE(w->EditingId(), newest);
        QCOMPARE(w->Controls().SessionView->currentIndex().row(), 0);
        QCOMPARE(w->Controls().NoteEdit->text(), QStringLiteral("角台"));
        ui.Services.MessageAnswers = {MsgResult::Cancel};
        QTest::mouseClick(w->Controls().NewButton, Qt::LeftButton);
        QCOMPARE(w->EditingId(), newest);

        // Yes stores the edit, and the chosen day fills the form.
        ui.Services.MessageAnswers = {MsgResult::Yes};
        // Order matters: the edit is stored under the old id before the form takes the new day.
        // The checks cover both halves, the note on the newest day and the older day now in the
        // form.
        w->Controls().SessionView->selectRow(1);
        QCOMPARE(w->Journal()->Find(newest)->Note, std::string("角台"));
        QCOMPARE(w->EditingId(), older);
        QCOMPARE(w->Controls().DateEdit->text(), QStringLiteral("2026-11-01"));

        // No drops it, and 新規 starts a fresh day.
        Type(w->Controls().NoteEdit, QStringLiteral("捨てる"));
        ui.Services.MessageAnswers = {MsgResult::No};
        QTest::mouseClick(w->Controls().NewButton, Qt::LeftButton);
        QCOMPARE(w->EditingId(), int64_t{0});
        QVERIFY(w->Controls().NoteEdit->text().isEmpty());
        // The dropped text did not reach the stored day, which still has the sample's note.
        QCOMPARE(w->Journal()->Find(older)->Note, ClassicSession().Note);
    }

    void ProgramCloseAsksAboutTheFormFirst()
    {
        qputenv("XDG_DATA_HOME", Dir->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Dir->filePath(QStringLiteral("config")).toUtf8());
        // This helper brings its own folder, main window and script, so answers go through
        // folder.Script() and no ScopedScriptedUi is made here.
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.csv"), {MachineLine("クラシック台")});
        folder.ListFiles({QStringLiteral("a.csv")});
        TForm1& form = folder.Start();
        OpenJournalWindow(form);
        auto* w = form.findChild<TJournalWindow*>();
        QVERIFY(w);
        TypeClassicDay(*w);
        folder.Script().MessageAnswers = {MsgResult::Cancel};
        // Closing the main window consults the journal window first. Cancel there must stop the
        // whole program's close, so both windows are still visible with the input intact.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(w->Controls().BallsOutEdit->text(), QStringLiteral("6000"));

        folder.Script().MessageAnswers = {MsgResult::Yes};
        QVERIFY(form.close());
        // A fresh journal is opened on the default path to read what the close stored, independent
        // of the window. The path lies in this test's folder because of the two variables set at
        // the top.
        QCOMPARE(TJournal(DefaultJournalPath()).Count(), int64_t{1});
    }

    void FollowsTheFontSizeSetting()
    {
        qputenv("XDG_DATA_HOME", Dir->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Dir->filePath(QStringLiteral("config")).toUtf8());
        ScopedScriptedUi ui;
        TForm1 form(Dir->filePath(QStringLiteral("Tsryn.ini")).toStdString());
        // Opened at the largest size the options offer: the list's rows and header texts are
        // whole.
        form.ApplyFontSize(16);
        OpenJournalWindow(form);
        auto* w = form.findChild<TJournalWindow*>();
        QVERIFY(w);
        // The metrics are taken from the window's font on each call, so the same check measures 16
        // points the first time and 9 the second. Both comparisons are strict, which leaves some
        // room beside the text. A QVERIFY that fails in here returns from the lambda only; the
        // rest of the test still runs, and Qt Test reports it as failed.
        auto fits = [w] {
            const QFontMetrics metrics(w->font());
            QVERIFY(w->Controls().SessionView->verticalHeader()->defaultSectionSize() >
                    metrics.height());
            for (int c = 0; c < TJournalWindowModel::Count; ++c) {
                const QString title =
                    w->Controls().Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                QVERIFY2(w->Controls().SessionView->columnWidth(c) >
                             metrics.horizontalAdvance(title),
                         qPrintable(title));
            }
        };
        QCOMPARE(w->font().pointSize(), 16);
        fits();

        // Changed in the options while the window is open: the window, its list and its charts
        // take the new size.
        form.ApplyFontSize(9);
        QCOMPARE(w->font().pointSize(), 9);
        QCOMPARE(w->Controls().SessionView->font().pointSize(), 9);
        // The chart's title font is checked by itself because a QChart keeps its own fonts and
        // does not inherit the widget's.
        QCOMPARE(w->Controls().CumulativeView->chart()->titleFont().pointSize(), 9);
        fits();
    }

    void ChartRunsAgainstTheDate()
    {
        ScopedScriptedUi ui;
        {
            TJournal journal(Path);
            JournalSession first = ClassicSession();
            // The two days are fifty days apart, so an axis that merely counted entries could not
            // produce the dates checked below.
            first.Date = "2026-01-10";
            JournalSession last = ClassicSession();
            last.Date = "2026-03-01";
            journal.AddAll({first, last});
        }
        auto w = OpenWindow();
        auto* x = qobject_cast<QDateTimeAxis*>(
            w->Controls().CumulativeView->chart()->axes(Qt::Horizontal).front());
        QVERIFY(x);
        QCOMPARE(x->min().date(), QDate(2026, 1, 9)); // from the day before the first
        QCOMPARE(x->max().date(), QDate(2026, 3, 1));
        // The result is the last series added to the chart.
        auto* result =
            qobject_cast<QLineSeries*>(w->Controls().CumulativeView->chart()->series().back());
        QVERIFY(result);
        // Two days give three points, the first being where the line starts from, so index 2 is
        // the last day.
        QCOMPARE(result->count(), 3);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(result->at(2).x())).date(),
                 QDate(2026, 3, 1));
        // The line is cumulative: each sample day ends at −5000 yen, so the second brings it to
        // −10,000.
        QCOMPARE(result->at(2).y(), -10000.0);
    }

    // A value no machine reaches (an extra 0) is refused with the field named; the form keeps
    // every input and the field to mend has the focus.
    void AValueNoMachineReachesIsRefusedAtItsField()
    {
        ScopedScriptedUi ui;
        {
            // A day stored before the limits, beyond them: listed as stored, marked.
            TJournal journal(Path);
            JournalSession day = ClassicSession();
            day.Date = "2026-12-01";
            journal.Add(day);
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
        // The value is written with plain SQL, past the checks TJournal and the form would apply.
        // The statement has no WHERE because the table holds this one day.
        sqlite3_exec(db, "UPDATE session SET cash_spins = 18000", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        auto w = OpenWindow();
        const QModelIndex stored = w->Controls().Model->index(0, 0);
        // A valid background marks the row, and the tip gives field and value. Loading the day
        // does not refuse or alter it.
        QVERIFY(w->Controls().Model->data(stored, Qt::BackgroundRole).isValid());
        QVERIFY(w->Controls()
                    .Model->data(stored, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("現金の回転数 18000 回")));
        w->activateWindow();
        // The last part of this test asks which widget has the focus, and
        // QApplication::focusWidget() is null unless one of the program's windows is active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        TypeClassicDay(*w);
        Type(w->Controls().CashSpinsEdit, QStringLiteral("5400"));
        QVERIFY(!w->Controls().SaveButton->isEnabled());
        QVERIFY(w->Controls().ProblemLabel->text().contains(QStringLiteral("現金の回転数")));
        // The focus is first put on another field, so finding it on the cash spins afterwards
        // proves that the refusal moved it there.
        w->Controls().NoteEdit->setFocus();
        // Return starts the save even though the button is disabled, so the save itself has to
        // check the input. Instead of doing nothing it explains the problem in a message.
        QTest::keyClick(w->Controls().NoteEdit, Qt::Key_Return);
        // The one day is the one stored at the start; the refused day was not added.
        QCOMPARE(w->Journal()->Count(), int64_t{1});
        QCOMPARE(ui.Services.Messages.size(), size_t{1});
        QVERIFY2(ui.Services.Messages[0].Text.contains(QStringLiteral("現金の回転数 5400 回")),
                 qPrintable(ui.Services.Messages[0].Text));
        QCOMPARE(QApplication::focusWidget(), w->Controls().CashSpinsEdit);
        QCOMPARE(w->Controls().CashSpinsEdit->text(), QStringLiteral("5400"));
        QCOMPARE(w->Controls().CashEdit->text(), QStringLiteral("20000"));
        QCOMPARE(w->Controls().BallsOutEdit->text(), QStringLiteral("6000"));
        ui.Services.MessageAnswers = {MsgResult::No}; // the typing is dropped at the close
    }

    void EnterAddsAndEscClosesOnlyWhatIsOpen()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        TypeClassicDay(*w);
        // Return in a number field saves the day just as the button does, and no message needs an
        // answer.
        QTest::keyClick(w->Controls().BallsOutEdit, Qt::Key_Return);
        QCOMPARE(w->Journal()->Count(), int64_t{1});
        // The same day again as a new one is asked about; No keeps the form and stores nothing.
        QTest::mouseClick(w->Controls().NewButton, Qt::LeftButton);
        TypeClassicDay(*w);
        ui.Services.MessageAnswers = {MsgResult::No};
        // Key_Enter is the key on the number pad and Key_Return the main one. Qt reports them as
        // different keys, so both are tried.
        QTest::keyClick(w->Controls().BallsOutEdit, Qt::Key_Enter);
        QCOMPARE(w->Journal()->Count(), int64_t{1});
        QVERIFY(!ui.Services.Messages.empty());
        QVERIFY(ui.Services.Messages.back().Text.contains(QStringLiteral("同じ日の同じ記録")));
        QCOMPARE(w->Controls().CashEdit->text(), QStringLiteral("20000"));
        ui.Services.MessageAnswers = {MsgResult::No}; // the typing is dropped at the close below

        // A list that is open takes Esc and closes; the window stays.
        w->Controls().HallCombo->showPopup();
        // An open combo list is a popup window of its own, and Qt gives it the keys while it is
        // up. The Esc is therefore sent to the popup and not to the combo.
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(w->isVisible());
        // With the list gone the same key reaches the window. The second sample day is still
        // unsaved in the form, so the No prepared above is used up here.
        QTest::keyClick(w->Controls().CashEdit, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void NumbersAreReadAsPlayersTypeThem()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        TypeClassicDay(*w);
        // Set in one piece because these are full-width digits and commas. They must read as 20000
        // just like plain ones.
        w->Controls().CashEdit->setText(
            QStringLiteral("２０，０００")); // as the input method gives it
        Type(w->Controls().BallsOutEdit, QStringLiteral("6,000"));
        std::string problem;
        const JournalSession s = w->FormSession(problem);
        // An empty problem means the whole form could be read. It is compared as a string, so a
        // failure prints the reason.
        QCOMPARE(QString::fromStdString(problem), QString());
        QCOMPARE(s.Cash, int64_t{20000});
        QCOMPARE(s.BallsOut, int64_t{6000});
        // Commas are accepted only where they group by thousands: 6,000 is read as 6000, but 60,00
        // is more likely a slip and is refused instead of guessed at.
        Type(w->Controls().BallsOutEdit, QStringLiteral("60,00"));
        QVERIFY(!w->Controls().SaveButton->isEnabled());
    }

    void PickersOfferTheSetsTheLibraryAndAMachineMadeOnTheSpot()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        // The names replace those the window started with and refill both pickers; the next two
        // lines look for a hall from the settings and a machine from the library.
        w->SetNames(std::make_shared<TJournalNames>(SampleNames()));
        QVERIFY(w->Controls().FormHallCombo->findText(QStringLiteral("駅前3円交換")) >= 0);
        QVERIFY(w->Controls().FormMachineCombo->findText(QStringLiteral("現金機ハヤテ流星")) >= 0);
        QCOMPARE(w->Controls().StartEdit->text(), QStringLiteral("10:00"));
        // The 3-yen hall plays until 19:00: a new day's times follow it.
        w->Controls().FormHallCombo->setCurrentIndex(
            w->Controls().FormHallCombo->findText(QStringLiteral("駅前3円交換")));
        // Called by hand after the change from code, as with the filters. The closing time moves
        // from 18:00 to 19:00 because the day is new.
        w->FormHallComboChange();
        QCOMPARE(w->Controls().EndEdit->text(), QStringLiteral("19:00"));

        // A machine the library lacks, made on the spot and stored with the day.
        w->SetQuickMachineMaker([](TJournalWindow&) -> std::optional<Sheet> {
            const SheetFileContents contents = ParseSheetText(
                "[[machine]]\nname = \"P新台\"\n[machine.states.normal]\nodds = 319.7\n"
                "table = \"heso\"\n[[machine.tables.heso]]\nshare = 100\nballs = 4000\n"
                "to = \"normal\"\n");
            return contents.Machines.front();
        });
        QTest::mouseClick(w->Controls().QuickMachineButton, Qt::LeftButton);
        QCOMPARE(w->Controls().FormMachineCombo->currentText(), QStringLiteral("P新台"));
        // This types 18:00 over the hall's 19:00; machine and hall stay as chosen, and the stored
        // day is checked for both.
        TypeClassicDay(*w);
        QVERIFY2(w->Controls().SaveButton->isEnabled(),
                 qPrintable(w->Controls().ProblemLabel->text()));
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        const JournalSession stored = w->Journal()->List().front();
        QCOMPARE(stored.Machine, std::string("P新台"));
        // A machine made on the spot is stored as a sheet and not as a classic machine.
        QCOMPARE(stored.Kind, MachineKind::Sheet);
        QCOMPARE(stored.Hall, std::string("駅前3円交換"));

        // Saved balls at a hall that replays none are refused with the reason.
        w->Controls().FormHallCombo->setCurrentIndex(
            w->Controls().FormHallCombo->findText(QStringLiteral("標準")));
        w->FormHallComboChange();
        // The same number could be fine at another hall, so the check depends on the hall chosen
        // and has to run again when the hall changes.
        Type(w->Controls().SavedBallsEdit, QStringLiteral("250"));
        QVERIFY(!w->Controls().SaveButton->isEnabled());
        QVERIFY(w->Controls().ProblemLabel->text().contains(QStringLiteral("貯玉再プレイ")));
        ui.Services.MessageAnswers = {MsgResult::No};
    }

    void TypingSurvivesAnEndWithoutClose()
    {
        // Both windows get this path. The first writes the typed form there and the second reads
        // it back.
        const std::string recovery = Dir->filePath(QStringLiteral("form")).toStdString();
        {
            ScopedScriptedUi ui;
            auto w = OpenWindow();
            w->SetRecoveryPath(recovery);
            TypeClassicDay(*w);
            Type(w->Controls().NoteEdit, QStringLiteral("角台"));
            // What the end by SIGTERM runs as the event loop ends; no close is asked.
            w->WriteTypingRecovery();
        }
        ScopedScriptedUi ui;
        ui.Services.MessageAnswers = {MsgResult::Yes};
        // OpenWindow is not used because the recovery path must be known before OpenJournal, which
        // is where the saved typing is found and offered. Its first message names the day, so the
        // user can tell what would come back.
        auto w = std::make_unique<TJournalWindow>(Path, ClassicStart);
        w->SetRecoveryPath(recovery);
        QVERIFY(w->OpenJournal());
        QVERIFY(ui.Services.Messages.front().Text.contains(QStringLiteral("2026-12-20")));
        QCOMPARE(w->Controls().CashEdit->text(), QStringLiteral("20000"));
        QCOMPARE(w->Controls().NoteEdit->text(), QStringLiteral("角台"));
        // The restored text counts as unsaved typing, so closing now would ask about it. Treating
        // it as stored would let it be lost a second time.
        QVERIFY(w->FormChanged()); // still not stored
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        QCOMPARE(w->Journal()->Count(), int64_t{1});
        QVERIFY(w->close());
        // Once the day is stored and the window closed the recovery file is gone; left in place,
        // it would offer the same day again at the next start.
        QVERIFY(!QFile::exists(QString::fromStdString(recovery)));
    }

    void APlayersSpreadsheetComesInThroughTheMapping()
    {
        const QString file = Dir->filePath(QStringLiteral("year.csv"));
        std::ofstream(file.toStdString(), std::ios::binary)
            << Utf8ToCp932("日付,店,機種,使った金額,回転数,出玉\r\n"
                           "2026/12/20,駅前3円交換,現金機ハヤテ流星,20000,540,6000\r\n"
                           "2026/12/21,駅前,現金機ハヤテ流星,10000,270,0\r\n"
                           "2026/12/22,駅前,P新台,10000,180,0\r\n");
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        w->SetNames(std::make_shared<TJournalNames>(SampleNames()));
        w->SetQuickMachineMaker([](TJournalWindow&) -> std::optional<Sheet> {
            Sheet sheet;
            std::string problem;
            MakeQuickMachine("P新台", 319.7, 18.5, sheet, problem);
            return sheet;
        });
        bool shown = false;
        // Runs in place of showing the dialog and works its controls as a user would. Returning
        // true accepts the import and false gives it up, so a condition that does not hold ends in
        // a wrong count below and not in a crash.
        w->SetImportDialogRunner([&shown](TJournalImportDialog& d) {
            shown = true;
            // The preview shows the file's first rows; cash has no header the program knows.
            if (d.Controls().Preview->rowCount() != 3 || d.Controls().OkButton->isEnabled())
                return false;
            QComboBox* cash = d.Controls().FieldCombos.at("cash");
            cash->setCurrentIndex(cash->findText(QStringLiteral("使った金額")));
            // The mapping decides which columns are read, so it is checked again before asking for
            // the choices; ChoiceFor returns null for a name that needs none.
            d.Recheck();
            QComboBox* hall = d.ChoiceFor("駅前");
            QComboBox* machine = d.ChoiceFor("P新台");
            if (!hall || !machine)
                return false;
            hall->setCurrentIndex(hall->findText(QStringLiteral("駅前3円交換")));
            // The quick machine is made from the list, as the user chooses it there.
            machine->setCurrentIndex(machine->count() - 1);
            // Setting the index does not emit activated, and the making of the machine hangs on
            // that signal, so it is raised by hand. Pending events are then processed to let any
            // queued work finish before the recheck.
            QMetaObject::invokeMethod(machine, "activated", Q_ARG(int, machine->count() - 1));
            QCoreApplication::processEvents();
            d.Recheck();
            return d.Controls().OkButton->isEnabled();
        });
        ui.Services.OpenAnswers = {{file}};
        ui.Services.MessageAnswers = {MsgResult::Ok};
        w->ImportButtonClick();
        QVERIFY(shown);
        QCOMPARE(w->Journal()->Count(), int64_t{3});
        // The list runs newest first, so the front is the day of 2026/12/22, the one on the new
        // machine.
        QCOMPARE(w->Journal()->List().front().Machine, std::string("P新台"));
        // The mapping is remembered: the same file again comes in with no choice to make.
        w->SetImportDialogRunner([](TJournalImportDialog& d) {
            return d.Controls().FieldCombos.at("cash")->currentText() ==
                   QStringLiteral("使った金額");
        });
        ui.Services.OpenAnswers = {{file}};
        ui.Services.MessageAnswers = {MsgResult::Ok};
        w->ImportButtonClick();
        // All three days are already stored, so the second import adds none. Reaching this point
        // does not show by itself that the mapping was kept, as a refused dialog would leave the
        // same count.
        QCOMPARE(w->Journal()->Count(), int64_t{3});
    }

    void TotalsPerMachineFitAndShowRatesAndSpins()
    {
        ScopedScriptedUi ui;
        {
            TJournal journal(Path);
            JournalSession a = ClassicSession();
            JournalSession b = ClassicSession();
            b.Machine = "長い名前の機種ですとても長い";
            b.Cash = 10000;
            b.CashSpins = 300;
            b.BallsOut = 0;
            // The days are given as a, b, a, so the totals have to gather the two days of one
            // machine though another stands between them. The long name is there to strain the
            // column width.
            journal.AddAll({a, b, a});
        }
        auto w = OpenWindow();
        w->ApplyFontSize(16);
        w->Controls().TotalsByCombo->setCurrentIndex(
            w->Controls().TotalsByCombo->findText(QStringLiteral("機種別")));
        w->TotalsByComboChange();
        QTableWidget* t = w->Controls().TotalsTable;
        // Columns are found by their titles, so the test survives a change of their order. The
        // check below wants more than 0: −1 means not found, and column 0 holds the name.
        int rate = -1, spins = -1, work = -1;
        for (int c = 0; c < t->columnCount(); ++c) {
            const QString title = t->horizontalHeaderItem(c)->text();
            rate = title == QStringLiteral("平均回転率") ? c : rate;
            spins = title == QStringLiteral("総回転数") ? c : spins;
            work = title == QStringLiteral("仕事量") ? c : work;
        }
        QVERIFY(rate > 0 && spins > 0 && work > 0);
        // Row 0 is the total of all days and the machines follow from row 1.
        QCOMPARE(t->item(1, 0)->text(), QStringLiteral("CR新基準"));
        QCOMPARE(t->item(1, rate)->text(), QStringLiteral("25.0"));
        // Two days of 500 cash spins and 500 held spins each. The rate above counts cash spins
        // alone: 1000 over 40 thousand yen is 25.0.
        QCOMPARE(t->item(1, spins)->text(), QStringLiteral("2000"));
        // Cash spins are 500 + 300 + 500 = 1300, on 20 + 10 + 20 thousand yen. The rate is taken
        // from the sums; a plain mean of the daily rates 25, 30 and 25 would give 26.7.
        QCOMPARE(t->item(0, rate)->text(), QStringLiteral("26.0")); // 1300 spins over 50 thousand
        // Negative work done in red; every cell whole in its column at the large font.
        QCOMPARE(t->item(1, work)->foreground().color(), QColor(Qt::red));
        const QFontMetrics metrics(t->font());
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                QVERIFY2(t->columnWidth(c) > metrics.horizontalAdvance(t->item(r, c)->text()),
                         qPrintable(t->item(r, c)->text()));
        QCOMPARE(
            w->Controls().Model->data(w->Controls().Model->index(0, TJournalWindowModel::WorkDone),
                                      Qt::ForegroundRole),
            QVariant(QColor(Qt::red)));
    }

    void BackupWritesAWholeCopy()
    {
        ScopedScriptedUi ui;
        auto w = OpenWindow();
        TypeClassicDay(*w);
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        const QString copy = Dir->filePath(QStringLiteral("copy.sqlite"));
        // The save dialog is answered with a path in the test's folder, and the Ok is for the
        // report giving the number of days copied.
        ui.Services.SaveAnswers = {copy};
        ui.Services.MessageAnswers = {MsgResult::Ok};
        QTest::mouseClick(w->Controls().BackupButton, Qt::LeftButton);
        QVERIFY(ui.Services.Messages.back().Text.contains(QStringLiteral("1 件")));
        // The copy is opened as a journal in its own right and read only, so the check cannot
        // itself create or repair what it is looking for.
        QCOMPARE(TJournal(copy.toStdString(), JournalAccess::ReadOnly).Count(), int64_t{1});
    }

    void NewDayStartsFromTheCurrentSheet()
    {
        qputenv("XDG_DATA_HOME", Dir->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Dir->filePath(QStringLiteral("config")).toUtf8());
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("a.csv"), {MachineLine("クラシック台")});
        folder.ListFiles({QStringLiteral("a.csv")});
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        QVERIFY(form.Controls().Sheets->Active());
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(2));
        // Copied by value, because the selection moves on later in the test while this sheet is
        // still compared with what was stored.
        const Sheet sheet = *form.Controls().Sheets->Selected();
        OpenJournalWindow(form);
        auto* w = form.findChild<TJournalWindow*>();
        QVERIFY(w);
        // The window takes its new day from what is selected in the main window as it opens, here
        // the chosen sheet.
        QCOMPARE(w->Controls().FormMachineCombo->currentText(), QString::fromStdString(sheet.Name));
        TypeClassicDay(*w);
        QVERIFY(w->Controls().SaveButton->isEnabled());
        QTest::mouseClick(w->Controls().SaveButton, Qt::LeftButton);
        // Stored as the CLI stores a day on a sheet: its name and its own text.
        const JournalSession stored = w->Journal()->List().front();
        QCOMPARE(stored.Kind, MachineKind::Sheet);
        QCOMPARE(stored.Machine, sheet.Name);
        // The sheet's full text goes into the day, so the stored record holds the machine's
        // figures themselves and not just a name to look up.
        QCOMPARE(stored.MachineSpec, WriteSheetText({sheet}));

        // Back on the classic list, 新規 starts from the classic machine again.
        form.Controls().TV->setCurrentItem(form.Controls().TV->topLevelItem(0)->child(0));
        QVERIFY(!form.Controls().Sheets->Active());
        QTest::mouseClick(w->Controls().NewButton, Qt::LeftButton);
        QCOMPARE(w->Controls().FormMachineCombo->currentText(), QStringLiteral("クラシック台"));
        std::string problem;
        // The kind follows the machine: with a classic machine chosen the form no longer describes
        // a sheet.
        QCOMPARE(w->FormSession(problem).Kind, MachineKind::Classic);
        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }
};

QTEST_MAIN(JournalWindowTest)
#include "JournalWindowTest.moc"
