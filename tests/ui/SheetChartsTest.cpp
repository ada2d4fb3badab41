// The sheet pictures: each mark where its value says (pixels of the painted chart), and the
// picture saved as PNG and BMP and printed, to a PDF file when there is no printer.
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "conditions/ConditionStore.h"
#include "sheets/SheetFile.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// Reads the samples file afresh on each call and returns the sheet by value, as the file contents
// are local to the call. The name must be in sheets.toml, because the pointer from FindSheet is
// dereferenced at once.
Sheet CeilingSheet()
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    return *FindSheet(file, "Pさくら並木 遊タイム");
}

// Grabs the chart view alone, not the whole window, so the picture's pixels count from the view's
// corner, as ColorNear expects. Call it before ColorNear and leave the window's size alone in
// between: the value's place is worked out from the layout at the time of the question, not from
// the picture.
QImage Painted(TSheetChartWindow& window)
{
    window.resize(700, 500);
    window.show();
    // The show and resize events must be handled first, or the picture could be taken before the
    // chart is laid out at 700 x 500.
    QCoreApplication::processEvents();
    return window.View->grab().toImage();
}

// Whether a pixel of `color` lies within `radius` pixels of the value's place.
bool ColorNear(TSheetChartWindow& window, const QImage& image, QPointF value, const QColor& color,
               int radius = 3)
{
    // From axis value to chart position to view pixel. The chart position is used as a scene
    // position, which holds while the chart sits at the scene's origin.
    const QPoint at = window.View->mapFromScene(window.View->chart()->mapToPosition(value));
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            // A place near the edge is searched only where the picture has pixels; a mark wholly
            // outside gives false.
            if (!image.rect().contains(p))
                continue;
            const QColor c = image.pixelColor(p);
            // The three channel differences are added, so smoothed edges still match: differences
            // of 20, 20 and 19 make 59 and pass, while 20, 20 and 20 make 60 and do not.
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                60)
                return true;
        }
    return false;
}

// Keeps the inputs with their passes, so that the wage test can compute the theory for the same
// machine and rules that were simulated.
struct Run {
    SheetSimulationInputs Inputs;
    std::vector<SheetPassResult> Passes;
};

Run Simulated()
{
    Run run;
    run.Inputs.Machine = CeilingSheet();
    run.Inputs.Days = 300;
    // A seed whose mean and median lie apart, so that neither line hides the other.
    run.Passes = SimulateSheetPasses(run.Inputs, {23, 25, 27}, 12, 2, true);
    return run;
}

} // namespace

// The picture tests share one path: compute or simulate figures, build a chart from them, paint it
// with Painted and ask ColorNear for the mark's colour at the value's place. The other tests read
// the window's table, clipboard and files. There are no fields, so each slot builds its own window
// and can run alone.
class SheetChartsTest : public QObject
{
    Q_OBJECT
private slots:
    void CeilingPictureMarksTheBreakEven()
    {
        const Sheet sheet = CeilingSheet();
        const SheetTheory theory = ComputeSheetTheory(sheet, SheetMoney{});
        // QVERIFY leaves the test on failure, so this also guards the two dereferences of optional
        // values below.
        QVERIFY(theory.Ceiling && theory.Ceiling->BreakEven);
        const double c = *theory.Ceiling->BreakEven;
        TSheetChartWindow window(NewCeilingChart(*theory.Ceiling), QStringLiteral("ceiling"));
        const QImage image = Painted(window);
        const double top = theory.Ceiling->Yen.back();
        // Three heights, at zero, half and nine tenths of the curve's last value, show a line
        // standing at c and not just a point on it.
        for (double y : {0.0, top / 2, top * 0.9})
            QVERIFY(ColorNear(window, image, {c, y}, SheetChartColors::BreakEven));
        // The counter-check: 150 to the right the colour must be missing, or a chart filled with
        // it would pass the checks above.
        QVERIFY(!ColorNear(window, image, {c + 150, top / 2}, SheetChartColors::BreakEven));
        // The curve passes through each count's value.
        for (int count : {100, 500, 900})
            QVERIFY(ColorNear(window, image, {double(count), theory.Ceiling->Yen[size_t(count)]},
                              SheetChartColors::Theory));
    }

    void HistogramMarksMeanAndMedian()
    {
        const Run run = Simulated();
        const SheetPassResult& pass = run.Passes[1];
        std::vector<double> results;
        for (const SheetDay& day : pass.Days)
            results.push_back(day.Result);
        TSheetChartWindow window(NewDailyResultChart(results, pass.Summary),
                                 QStringLiteral("days"));
        const QImage image = Painted(window);
        // Both lines are looked for at height 1, close to the axis. Quantiles[2] is the entry
        // drawn as the median.
        QVERIFY(ColorNear(window, image, {pass.Summary.Mean, 1}, SheetChartColors::Mean));
        QVERIFY(ColorNear(window, image, {pass.Summary.Quantiles[2], 1}, SheetChartColors::Median));
        // The title gives the losing share as a percentage with one decimal: 0.4567 would read
        // 45.7.
        QVERIFY(window.View->chart()->title().contains(
            QString::number(pass.Summary.LosingShare * 100, 'f', 1)));
    }

    void WageChartShowsTheoryAndSimulatedPoints()
    {
        const Run run = Simulated();
        const SheetMoney money = MakeSheetMoney(run.Inputs.Set, run.Inputs.Rules, 25, 0);
        TSheetChartWindow window(NewSheetWageChart(run.Inputs.Machine, money, run.Passes),
                                 QStringLiteral("wage"));
        const QImage image = Painted(window);
        for (const SheetPassResult& pass : run.Passes) {
            QVERIFY(ColorNear(window, image, {pass.Sennen, *pass.Summary.Wage},
                              SheetChartColors::Simulated));
            // The interval's ends.
            QVERIFY(ColorNear(window, image, {pass.Sennen, *pass.Summary.WageLow + 1},
                              SheetChartColors::Simulated));
            QVERIFY(ColorNear(window, image, {pass.Sennen, *pass.Summary.WageHigh - 1},
                              SheetChartColors::Simulated));
        }
        // The curve at the passes' mean held share.
        double share = 0;
        // The mean is summed as parts: shares of 0.4, 0.5 and 0.6 over three passes add up to 0.5.
        for (const SheetPassResult& pass : run.Passes)
            share += *pass.Summary.HeldShare / static_cast<double>(run.Passes.size());
        SheetMoney at = money;
        at.Moti = share;
        // 24 lies between the passes at 23 and 25, so the curve is checked where no simulated
        // point is drawn.
        at.Sennen = 24;
        const double wage =
            SheetWageOf(run.Inputs.Machine, SolveSheet(run.Inputs.Machine), at).HourlyWage;
        QVERIFY(ColorNear(window, image, {24, wage}, SheetChartColors::Theory));
    }

    // The risk of a day beside its histogram, at the window's opening size: every cell's text
    // and every header fits its column, and no column is hidden to the right, at the
    // default font and at 16 points.
    void DayRiskTableFitsItsTextAtEveryFontSize()
    {
        const Run run = Simulated();
        std::vector<double> results;
        for (const SheetDay& day : run.Passes[1].Days)
            results.push_back(day.Result);
        // 0 stands for the default font, for which ApplyFontSize is not called at all.
        for (const int points : {0, 16}) {
            TSheetChartWindow* window = NewDailyResultWindow(
                results, run.Passes[1].Summary, QStringLiteral("days"), QString(), nullptr);
            if (points > 0)
                window->ApplyFontSize(points);
            window->show();
            // The column widths are read only once the window is on screen.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTableWidget* table = window->Table;
            QVERIFY(table && table->rowCount() > 10);
            const QFontMetrics cells(table->font());
            const QFontMetrics headers(table->horizontalHeader()->font());
            for (int c = 0; c < table->columnCount(); ++c) {
                // The margin is taken off once for the header and the cells alike: a column of 80
                // px with a margin of 8 leaves 72 for text.
                const int room = table->columnWidth(c) - window->CellTextMargin();
                QVERIFY2(headers.horizontalAdvance(table->horizontalHeaderItem(c)->text()) <= room,
                         qPrintable(table->horizontalHeaderItem(c)->text()));
                for (int r = 0; r < table->rowCount(); ++r) {
                    const QString text = table->item(r, c)->text();
                    QVERIFY2(cells.horizontalAdvance(text) <= room,
                             qPrintable(QStringLiteral("%1pt: %2 in %3 px")
                                            .arg(points)
                                            .arg(text)
                                            .arg(table->columnWidth(c))));
                }
            }
            // Every column in sight, unless the window already takes the screen's width.
            const int screenWidth = window->screen()->availableGeometry().width();
            // A scroll bar maximum of 0 means there is nothing to scroll to. Otherwise the window
            // must come within 80 px of the available width: at 1920 px, 1840 or more.
            QVERIFY2(table->horizontalScrollBar()->maximum() == 0 ||
                         window->frameGeometry().width() >= screenWidth - 80,
                     qPrintable(QStringLiteral("%1pt: table %2 px in a window of %3 px")
                                    .arg(points)
                                    .arg(table->width())
                                    .arg(window->width())));
            if (points == 0)
                QCOMPARE(table->horizontalScrollBar()->maximum(), 0); // 800 px have room
            // Pictures are kept only on request, one for each font size, as day-risk-0.png and
            // day-risk-16.png.
            if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS"))
                window->grab().save(
                    QDir::temp().filePath(QStringLiteral("day-risk-%1.png").arg(points)));
            delete window;
        }
    }

    // The table beside a chart: copied whole or by its selected rows, with the header, and
    // saved as CSV over an old file only when the write succeeds.
    void FiguresTableCopiesAndSavesCsv()
    {
        const SheetTheory theory = ComputeSheetTheory(CeilingSheet(), SheetMoney{});
        TSheetChartWindow window(NewCeilingChart(*theory.Ceiling), QStringLiteral("ceiling"));
        FigureTable table;
        table.Headers = {"a", "b"};
        // The comma inside a cell tells the two formats apart: the clipboard text, parted by tabs,
        // must carry it unchanged.
        table.Rows = {{"1", "x,y"}, {"2", "z"}};
        window.SetTable(table, QStringLiteral("t.csv"));
        Painted(window);
        // From here on the clipboard, file dialogs and messages are the scripted ones, so this
        // must stand before the first click.
        ScopedScriptedUi ui;
        window.CopyButton->click();
        QCOMPARE(ui.Services.Clipboard, QStringLiteral("a\tb\n1\tx,y\n2\tz\n"));
        // One selected cell is enough to copy its whole row; with nothing selected, the click
        // above copied every row.
        window.Table->item(1, 0)->setSelected(true);
        window.CopyButton->click();
        QCOMPARE(ui.Services.Clipboard, QStringLiteral("a\tb\n2\tz\n"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.csv"));
        // The answer is queued before the click, because the save dialog takes it while the click
        // is being handled.
        ui.Services.SaveAnswers.push_back(path);
        window.CsvButton->click();
        // The dialog was offered the file name given to SetTable.
        QCOMPARE(ui.Services.Dialogs.back().FileName, QStringLiteral("t.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), FigureTableCsv(table));
        file.close();
        // A folder that does not exist: the message, and nothing half-written.
        ui.Services.SaveAnswers.push_back(dir.filePath(QStringLiteral("no/t.csv")));
        window.CsvButton->click();
        // One message over both saves, so the successful one was silent.
        QCOMPARE(ui.Services.Messages.size(), size_t(1));
        QVERIFY(ui.Services.Messages[0].Text.contains(U("に書き込めません")));
    }

    void SavesAndPrints()
    {
        const SheetTheory theory = ComputeSheetTheory(CeilingSheet(), SheetMoney{});
        TSheetChartWindow window(NewCeilingChart(*theory.Ceiling), QStringLiteral("ceiling"));
        Painted(window);
        // The process number in the name keeps test runs at the same time out of each other's
        // folder.
        const QString folder =
            QDir::tempPath() +
            QStringLiteral("/tsr-sheet-charts-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(folder);
        for (const char* name : {"/g.png", "/g.bmp"}) {
            QVERIFY(window.SaveTo(folder + QLatin1StringView(name)));
            const QImage back(folder + QLatin1StringView(name));
            // The saved picture is 800 x 600 although the window was painted at 700 x 500: its
            // size does not follow the window.
            QCOMPARE(back.size(), QSize(800, 600));
        }
        ScopedScriptedUi ui;
        // With no printer installed, printing asks for a file name, and this is the answer it
        // gets.
        ui.Services.SaveAnswers.push_back(folder + QStringLiteral("/g.pdf"));
        window.PrintButtonClick();
        QFile pdf(folder + QStringLiteral("/g.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with these four bytes; the page's content is not checked.
        QCOMPARE(pdf.read(4), QByteArray("%PDF"));
        // With a printer present the same button prints a page. No further file name is queued,
        // and the count covers both prints.
        ui.Services.PrinterInstalled = true;
        window.PrintButtonClick();
        QCOMPARE(ui.Services.PagesPrinted, 1);
        QDir(folder).removeRecursively();
    }
};

QTEST_MAIN(SheetChartsTest)
#include "SheetChartsTest.moc"
