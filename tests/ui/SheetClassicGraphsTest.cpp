// The spread of a classic machine's results: the wage graph's 95 % intervals (a menu toggle
// kept in the settings) and the histogram of its daily results.
#include <QApplication>
#include <QTest>
#include <QTableWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "GraphWindowSupport.h"
#include "MainWindowSupport.h"
#include "ui/graphs/TDailyResults.h"
#include "ui/sheets/TSheetCharts.h"

namespace
{

const QColor IntervalColor(0, 90, 200);

// The picture of a finished mode-1 run with the intervals on or off.
QImage WageGraph(bool intervals)
{
    TGraphWindowFixture f(1, false);
    f.Host.Form->SetWageIntervals(intervals);
    TForm2& w = f.W();
    w.show();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(w.GraphDone(), 60000); }();
    [&] { QTRY_VERIFY(!w.RunActive()); }();
    return w.Controls().GraphImage->Picture.copy();
}

} // namespace

class SheetClassicGraphsTest : public QObject
{
    Q_OBJECT

private slots:
    void IntervalsAreDrawnOnlyWhenTurnedOn()
    {
        const QImage off = WageGraph(false);
        const QImage on = WageGraph(true);
        QCOMPARE(CountColor(off, IntervalColor), 0);
        // Nine passes, each a bar with two end marks.
        QVERIFY2(CountColor(on, IntervalColor) > 9 * 7,
                 qPrintable(QString::number(CountColor(on, IntervalColor))));
    }

    void ToggleIsKeptInItsOwnSectionOnceTurnedOn()
    {
        TMainWindowFolder folder;
        {
            TForm1& form = folder.Start();
            QVERIFY(!form.Controls().IntervalMenu->isChecked());
            QVERIFY(form.close());
        }
        // Never turned on: the settings file has no trace of it.
        QCOMPARE(folder.Setting("graph", "Intervals"), QStringLiteral("<none>"));
        folder.Form.reset();
        {
            TForm1& form = folder.Start();
            form.Controls().IntervalMenu->trigger();
            QVERIFY(form.WageIntervals());
            QVERIFY(form.close());
        }
        QCOMPARE(folder.Setting("graph", "Intervals"), QStringLiteral("1"));
        folder.Form.reset();
        TForm1& again = folder.Start();
        QVERIFY(again.WageIntervals());
        QVERIFY(again.Controls().IntervalMenu->isChecked());
    }

    void ClassicDaysAreOnePassAtTheSetsSpins()
    {
        TGraphHost host;
        const MachineRecord machine = host.Lib().CurrentMachine();
        const ConditionSet set = host.Conditions();
        DailyResults a, b, c;
        QVERIFY(ClassicDailyResults(machine, set, 200, 7, nullptr, a));
        QVERIFY(ClassicDailyResults(machine, set, 200, 7, nullptr, b));
        QVERIFY(ClassicDailyResults(machine, set, 200, 8, nullptr, c));
        QCOMPARE(a.Results.size(), size_t(200));
        QCOMPARE(a.Summary.Days, int64_t(200));
        QCOMPARE(a.Results, b.Results); // the seed fixes the days
        QVERIFY(a.Results != c.Results);
        double sum = 0;
        for (double r : a.Results)
            sum += r;
        QVERIFY(std::abs(a.Summary.Mean - sum / 200) < 1e-9 * (1 + std::abs(a.Summary.Mean)));
        // A stop ends the run without a result.
        std::atomic<bool> stop{true};
        QVERIFY(!ClassicDailyResults(machine, set, 200, 7, &stop, a));
    }

    void DailyResultsItemOpensTheHistogramForAClassicMachine()
    {
        TGraphHost host;
        ScopedScriptedUi ui;
        host.Form->SetSimulationDays(50);
        ShowDailyResults(*host.Form);
        TSheetChartWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* chart = qobject_cast<TSheetChartWindow*>(widget); chart && chart->isVisible())
                window = chart;
        QVERIFY(window);
        QVERIFY2(window->windowTitle().endsWith(U(" の1日の収支")),
                 qPrintable(window->windowTitle()));
        QVERIFY(!window->View->chart()->series().empty());
        QVERIFY(window->Table && window->Table->rowCount() > 10); // the risk of a day
        window->close();
    }
};

QTEST_MAIN(SheetClassicGraphsTest)
#include "SheetClassicGraphsTest.moc"
