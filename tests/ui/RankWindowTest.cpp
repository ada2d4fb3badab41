// The wage ranking of the graphs-and-calculations menu: classic and sheet machines in one table,
// best wage first, machines without a wage last with the reason; Cancel changes nothing.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QScrollBar>
#include <QTimer>
#include <functional>

#include "SheetWindowSupport.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "platform/NumberText.h"
#include "platform/TRandom.h"
#include "ui/widgets/TProgressBox.h"
#include "ui/graphs/TRankWindow.h"

namespace
{

// A legal machine of long streaks whose estimate takes seconds.
const char* const LongStreakLine = "CRみかん畑99,99.9,700,4,2.593,3,0.550,20,700,0,1,0.550,9999,30";
// Loads, but has no spins per hour: its probability-change payout is 0.
const char* const NoPayoutLine = "Dry,319.7,2000,3,2.304,3,0.500,2,0,0,0,0.000,9999,100";

// Fixes the random seed for one scope. The destructor does the clearing because a failing QVERIFY
// or QCOMPARE returns early from the test, and the seed must not carry over into the next one.
struct TFixedSeed {
    TFixedSeed() { SetFixedSeed(4711); }
    ~TFixedSeed() { ClearFixedSeed(); }
};

// Matches the whole menu text, mnemonic and dots included, so renaming the item makes this answer
// nullptr. ReadRanking checks for that before it uses the action.
QAction* RankAction(TForm1& form)
{
    for (QAction* action : form.Controls().ToolMenu->actions()) {
        if (action->text() == U("時給ﾗﾝｷﾝｸﾞ(&W)..."))
            return action;
    }
    return nullptr;
}

// Needs an item in every cell of the row: QTableWidget::item answers null for a cell that was
// never set, and the result is used unchecked.
QStringList Row(const QTableWidget& table, int row)
{
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts << table.item(row, c)->text();
    return texts;
}

// The wage of a classic machine of this ratio as the border and wage calculators give it;
// the selected machine stays as it was.
double ClassicWage(TPFile& lib, const char* ratio)
{
    // Parsing replaces the library's current machine, so that machine is saved first and put back
    // before anything is calculated. The estimate and the wage then work on the local copy only,
    // and the estimate must come first because the wage is computed from the machine it was given.
    const MachineRecord selected = lib.CurrentMachine();
    lib.ParseMachineLine(MachineLine("x", ratio));
    MachineRecord machine = lib.CurrentMachine();
    lib.SetCurrentMachine(selected);
    EstimateBairitsu(machine);
    return TheoreticalWage(machine, lib.Conditions(), false, lib.Conditions().Sennen, 0);
}

// Opens the ranking from its menu item, reads its heading and rows, and closes it with Esc.
void ReadRanking(TForm1& form, QString& heading, std::vector<QStringList>& rows)
{
    // A failed QVERIFY leaves only this helper, not the test that called it. Callers therefore
    // have to ask QTest::currentTestFailed() before they use the heading or the rows.
    QAction* action = RankAction(form);
    QVERIFY(action != nullptr);
    QVERIFY(action->isEnabled());
    bool closed = false;
    // The handler is set up before the trigger because the ranking is read and closed while
    // trigger() is still running; closed is checked as soon as it returns. That also keeps the
    // captured references valid.
    WhenShown<TRankWindow>([&](TRankWindow& window) {
        heading = window.Controls().Heading->text();
        for (int r = 0; r < window.Controls().Table->rowCount(); ++r)
            rows.push_back(Row(*window.Controls().Table, r));
        QTest::keyClick(&window, Qt::Key_Escape);
        closed = window.isHidden();
    });
    action->trigger();
    QVERIFY(closed);
}

// Best wage first over both kinds; the machine without a wage comes last, with the theory's
// reason in the wage's place.
void CheckBestWageFirstAndDryLast(const std::vector<QStringList>& rows)
{
    std::vector<double> wages;
    // Writing r + 1 < size leaves out the last row, which has no wage, and does not wrap round for
    // an empty list as size - 1 would. Each wage loses its one-character yen sign before it is
    // converted to a number.
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        QVERIFY2(rows[r][5].endsWith(U("円")), qPrintable(rows[r].join(u'|')));
        wages.push_back(rows[r][5].chopped(1).toDouble());
    }
    // Ascending when read from the back means never rising from the front, so equal wages pass:
    // 1200, 900, 900 is read as 900, 900, 1200.
    QVERIFY(std::is_sorted(wages.rbegin(), wages.rend()));
    // Needs at least one row; the caller has compared the row count before it gets here.
    const QStringList& last = rows.back();
    QCOMPARE(last.mid(0, 4), QStringList({QStringLiteral("Dry"), QStringLiteral("one"), U("従来機"),
                                          QStringLiteral("1/319.7")}));
    QVERIFY(!last[5].isEmpty() && !last[5].endsWith(U("円")));
}

// Answers the first row whose name is exactly this one, or an empty list if there is none.
QStringList FindRow(const std::vector<QStringList>& rows, const QString& name)
{
    for (const QStringList& row : rows)
        if (row[0] == name)
            return row;
    return QStringList();
}

} // namespace

class RankWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void RanksClassicAndSheetMachinesByWage()
    {
        // The seed is set before the expected wages are worked out and stays set while the window
        // works out its own, so that both can be compared as exact texts.
        TFixedSeed seed;
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"),
                         {NoPayoutLine, MachineLine("Alpha"), MachineLine("Beta", "99.9")});
        folder.ListFiles({QStringLiteral("one.txt")});
        folder.ListSampleSheets();
        TForm1& form = folder.Start();
        TPFile& lib = *form.PFile();
        // Selects Alpha, the second line of the file. A ranking that left the selection on the
        // first or the last machine it read would show up in the checks at the end.
        QVERIFY(lib.SelectMachine(0, 1));
        const MachineRecord selected = lib.CurrentMachine();
        const std::vector<Sheet> samples = folder.SampleSheets();

        const double alpha = ClassicWage(lib, "319.7");
        const double beta = ClassicWage(lib, "99.9");

        QString heading;
        std::vector<QStringList> rows;
        ReadRanking(form, heading, rows);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(heading.contains(Qs(lib.ConditionName())), qPrintable(heading));
        // Three classic machines from one.txt, the one without a wage among them, plus one row for
        // each sample sheet.
        QCOMPARE(rows.size(), 3 + samples.size());
        CheckBestWageFirstAndDryLast(rows);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(FindRow(rows, QStringLiteral("Alpha"))[2], U("従来機"));
        QCOMPARE(FindRow(rows, QStringLiteral("Alpha"))[5], WageText(alpha));
        QCOMPARE(FindRow(rows, QStringLiteral("Beta"))[3], QStringLiteral("1/99.9"));
        QCOMPARE(FindRow(rows, QStringLiteral("Beta"))[5], WageText(beta));
        for (const Sheet& sheet : samples) {
            const QStringList row = FindRow(rows, QString::fromStdString(sheet.Name));
            QCOMPARE(row.mid(1, 2), QStringList({QStringLiteral("sheets"), U("スペック表")}));
            // The expected border and wage are computed afresh from the sheet with the money
            // settings the form itself holds, then formatted and compared as text with the cells.
            const SheetTheory theory = ComputeSheetTheory(sheet, form.Controls().Sheets->Money());
            QCOMPARE(row[4], QString::fromStdString(Format("%0.2f", *theory.Borders[0].Cash)));
            QCOMPARE(row[5], WageText(theory.Wage.HourlyWage));
        }

        // Ranking reads every machine but leaves the selection as it was.
        QCOMPARE(lib.CurrentFile(), 0);
        QCOMPARE(lib.CurrentRecord(), 1);
        QCOMPARE(lib.CurrentMachine().Name, selected.Name);
        QCOMPARE(lib.CurrentMachine().Ratio, selected.Ratio);
        QVERIFY(!lib.Modified());
    }

    void FollowsTheFontSizeSetting()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        folder.WriteSetting("size", "FontSize", "15");
        TForm1& form = folder.Start();
        // The starting values fail the checks below if the handler never runs: 0 is not 15, 0 is
        // not greater than 0, and -1 is not 0.
        int pointSize = 0;
        int rowHeight = 0;
        int textHeight = 0;
        int hiddenWidth = -1;
        WhenShown<TRankWindow>([&](TRankWindow& window) {
            pointSize = window.Controls().Table->font().pointSize();
            rowHeight = window.Controls().Table->rowHeight(0);
            textHeight = window.Controls().Table->fontMetrics().height();
            // Every column, the wage last, is in sight without scrolling sideways.
            hiddenWidth = window.Controls().Table->horizontalScrollBar()->maximum();
            window.reject();
        });
        OpenRankWindow(form);
        QCOMPARE(pointSize, 15);
        QVERIFY2(rowHeight > textHeight, qPrintable(QString::number(rowHeight)));
        QCOMPARE(hiddenWidth, 0);
    }

    void CancelShowsNothingAndChangesNothing()
    {
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("long.txt"), {LongStreakLine, MachineLine("Alpha")});
        folder.ListFiles({QStringLiteral("long.txt")});
        TForm1& form = folder.Start();
        TPFile& lib = *form.PFile();
        QVERIFY(lib.SelectMachine(0, 0));
        const MachineRecord before = lib.CurrentMachine();
        const std::string lines = lib.Lines(0)[0] + lib.Lines(0)[1];

        bool cancelled = false;
        bool rankShown = false;
        QTimer watch;
        // OpenRankWindow does not return while a modal window is open, so the timer acts from
        // inside that window's event loop. If the ranking does appear, it is recorded and
        // rejected, which lets the test fail instead of waiting for ever.
        connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (qobject_cast<TRankWindow*>(modal) != nullptr) {
                rankShown = true;
                qobject_cast<TRankWindow*>(modal)->reject();
            }
            auto* box = qobject_cast<TProgressBox*>(modal);
            // Waits until the button can be pressed and clicks it only once; later ticks may still
            // find the box open while the work is stopping.
            if (box != nullptr && !cancelled && box->CancelButton->isEnabled()) {
                QTest::mouseClick(box->CancelButton, Qt::LeftButton);
                cancelled = true;
            }
        });
        watch.start(20);
        OpenRankWindow(form);
        watch.stop();
        QVERIFY(cancelled);
        QVERIFY(!rankShown);
        // The multiplier, the name, the stored lines and the modified flag are compared
        // separately, since a cancelled estimate could leave its mark on the selected machine
        // without touching the lines.
        QCOMPARE(lib.CurrentMachine().Bairitsu, before.Bairitsu);
        QCOMPARE(lib.CurrentMachine().Name, before.Name);
        QCOMPARE(lib.Lines(0)[0] + lib.Lines(0)[1], lines);
        QVERIFY(!lib.Modified());
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc code has to be included
// below it.
QTEST_MAIN(RankWindowTest)
#include "RankWindowTest.moc"
