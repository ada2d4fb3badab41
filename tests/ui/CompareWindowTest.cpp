// Machines side by side: the dialog lists the classic files and the sheet files with the
// current machine ticked, refuses an empty choice keeping its ticks, and opens one chart of
// its own with a curve, a border mark and a table row for every machine chosen.
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include "SheetWindowSupport.h"
#include "ui/graphs/TCompareWindow.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TSheetCharts.h"

namespace
{

// The dialog's entries: every classic and sheet machine, the current one ticked.
void CheckEntriesTickTheCurrentMachine(TForm1& form)
{
    const std::vector<CompareEntry> entries = CompareEntries(form);
    QVERIFY(entries.size() > 2);
    int ticked = 0;
    for (const CompareEntry& e : entries)
        ticked += e.Checked;
    QCOMPARE(ticked, 1); // the current sheet machine
    QCOMPARE(entries.front().Group, QStringLiteral("one"));
    QVERIFY(entries.front().Machine.Classic);
    QVERIFY(entries.back().Machine.SheetMachine);
    QVERIFY(entries.back().Group.endsWith(QStringLiteral("sheets")));
}

// Nothing ticked is refused (`refusals`: the messages by then) and the dialog stays; then
// Beta and two sheet machines at a held share of 0.5 are chosen.
void ChooseThreeAfterAnEmptyChoice(TCompareDialog& dialog, TSheetFolder& folder, int& refusals)
{
    QCOMPARE(dialog.Controls().Machines->topLevelItemCount(),
             2); // one classic file, one sheet file
    QTreeWidgetItem* sheets = dialog.Controls().Machines->topLevelItem(1);
    for (int m = 0; m < sheets->childCount(); ++m)
        sheets->child(m)->setCheckState(0, Qt::Unchecked);
    dialog.Controls().OkButton->click();
    refusals = static_cast<int>(folder.Script().Messages.size());
    QVERIFY(dialog.isVisible());
    dialog.Controls().Machines->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked); // Beta
    sheets->child(0)->setCheckState(0, Qt::Checked);
    sheets->child(2)->setCheckState(0, Qt::Checked);
    dialog.Controls().HeldShareEdit->setValue(0.5);
    if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS")) {
        sheets->setExpanded(true);
        dialog.grab().save(QDir::temp().filePath(QStringLiteral("figures-choose.png")));
    }
    dialog.Controls().OkButton->click();
}

// The chart of the three machines chosen: its title says the share and the hall, and it
// holds three curves with their border marks (besides the zero line) and three table rows.
void CheckChartOfThree(const TSheetChartWindow& window)
{
    QVERIFY(!window.isModal());
    const QChart* chart = window.View->chart();
    QVERIFY2(chart->title().contains(U("持ち玉比率 0.50")), qPrintable(chart->title()));
    QVERIFY(chart->title().contains(U("交換 2.50円 (40玉)・4円貸し")));
    int curves = 0;
    for (QAbstractSeries* series : chart->series())
        curves += series->name().contains(U("ﾎﾞｰﾀﾞｰ"));
    QCOMPARE(curves, 3);
    QCOMPARE(window.Figures().Rows.size(), size_t(3));
    QCOMPARE(window.Figures().Rows[0][0], std::string("Beta"));
}

} // namespace

class CompareWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void ComparesClassicAndSheetMachinesInOneChart()
    {
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"), {MachineLine("Alpha"), MachineLine("Beta")});
        folder.ListFiles({QStringLiteral("one.txt")});
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(2));
        CheckEntriesTickTheCurrentMachine(form);

        int refusals = -1;
        WhenShown<TCompareDialog>([&](TCompareDialog& dialog) {
            ChooseThreeAfterAnEmptyChoice(dialog, folder, refusals);
        });
        OpenCompareWindow(form);
        QCOMPARE(refusals, 1);
        TSheetChartWindow* window = ShownWindow<TSheetChartWindow>();
        QVERIFY(window);
        CheckChartOfThree(*window);
        if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS")) {
            window->resize(1200, 600);
            window->grab().save(QDir::temp().filePath(QStringLiteral("figures-compare.png")));
        }
        CloseShown(window);
    }
};

QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
