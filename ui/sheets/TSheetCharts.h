#pragma once
// The pictures of a sheet, drawn with Qt Charts: the wage against spins per 1000 yen (the exact
// theory as a curve, simulated passes as points with their 95 % intervals), the histogram of
// daily results (mean, median and the share of losing days marked), and the ceiling picture
// (expected yen against the count already played, break-even marked). Each has real axes with
// units, a legend and a tooltip with the value under the pointer. TSheetChartWindow shows one
// and saves (PNG, BMP) or prints it (to PDF without a printer) from the same chart; beside it
// a table of the figures can stand, which the window copies and saves as CSV.
#include <QDialog>
#include <vector>

#include "app/FigureTable.h"
#include "app/WageComparison.h"
#include "sheets/SheetSimulation.h"
#include "sheets/SheetTheory.h"

class QChart;
class QChartView;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QTableWidget;

namespace HelpTopic
{
inline constexpr int DayRisk = 320; // the risk of a day and the cash a day needs
} // namespace HelpTopic

// The marks' colours, so that a picture's reader (and its test) can find them.
namespace SheetChartColors
{
inline const QColor Theory(0, 90, 200);
inline const QColor Simulated(220, 60, 0);
inline const QColor Mean(0, 160, 0);
inline const QColor Median(150, 0, 170);
inline const QColor BreakEven(230, 0, 0);
} // namespace SheetChartColors

// The theory over the passes' spin rates (± 2 beyond them), at the mean held share the passes
// produced (without passes: the share of `money`).
QChart* NewSheetWageChart(const Sheet& sheet, const SheetMoney& money,
                          const std::vector<SheetPassResult>& passes);
// The wage against the hours played a day: pass i played hours[i] hours at the set's spins;
// its simulated wage with its 95 % interval, and the theory at the held share it produced.
QChart* NewSheetPlayTimeChart(const Sheet& sheet, const std::vector<SheetPassResult>& passes,
                              const std::vector<double>& hours);
// `results`: the daily results of a pass, in yen.
QChart* NewDailyResultChart(const std::vector<double>& results, const RunSummary& summary);
QChart* NewCeilingChart(const SheetCeilingTable& table);
// The wage curves of several machines over one span, each border a dashed mark in its curve's
// colour; `conditions` says the hall and the held share they are taken under.
QChart* NewComparisonChart(const WageComparison& comparison, const QString& conditions);
// Adds a line under the chart's title saying the conditions it was taken under.
void AddConditionsLine(QChart* chart, const QString& conditions);
// The colour of the comparison's curve `index`.
QColor ComparisonColor(size_t index);

class TSheetChartWindow : public QDialog
{
    Q_OBJECT

public:
    // Takes the chart.
    TSheetChartWindow(QChart* chart, const QString& title, QWidget* parent = nullptr);

    QChartView* View = nullptr;
    QLabel* ValueLabel = nullptr; // the value under the pointer

    QTableWidget* Table = nullptr; // the figures beside the chart, once SetTable gave them
    QPushButton* CopyButton = nullptr;
    QPushButton* CsvButton = nullptr;

    // Puts `table` beside the chart; `csvName` is the CSV file's default name.
    void SetTable(const FigureTable& table, const QString& csvName);
    const FigureTable& Figures() const { return FFigures; }
    void CopyButtonClick();
    void CsvButtonClick();
    // Writes the table as CSV, atomically; false when it failed.
    bool SaveCsvTo(const QString& path) const;

    // The picture as saved and printed.
    QImage Picture(const QSize& size) const;
    // Writes PNG or BMP by the extension (PNG when there is none); false when it failed.
    bool SaveTo(const QString& path) const;
    void SaveButtonClick();
    void PrintButtonClick();
    // The window's texts and the chart's title, legend and axes at `pointSize`.
    void ApplyFontSize(int pointSize);

    // The width a cell's text may take less than its column's: the margins the view draws.
    int CellTextMargin() const;

private:
    void FitTable();

    FigureTable FFigures;
    QString FCsvName;
    QHBoxLayout* FBody = nullptr;
};

// Shows `window` as a window of its own, not modal, destroyed when it is closed: charts of
// several machines stay open side by side.
void ShowChartWindow(TSheetChartWindow* window);

// The histogram of a pass's daily results with the risk of a day beside it; `conditions`, when
// given, says the hall under the title.
TSheetChartWindow* NewDailyResultWindow(const std::vector<double>& results,
                                        const RunSummary& summary, const QString& title,
                                        const QString& conditions, QWidget* parent);
