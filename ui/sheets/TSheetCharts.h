#pragma once
// The pictures of a sheet, drawn with Qt Charts: the wage against spins per 1000 yen (the exact
// theory as a curve, simulated passes as points with their 95 % intervals), the histogram of
// daily results (mean, median and the share of losing days marked), and the ceiling picture
// (expected yen against the count already played, break-even marked). Each has real axes with
// units, a legend and a tooltip with the value under the pointer. TSheetChartWindow shows one
// and saves (PNG, BMP) or prints it (to PDF without a printer) from the same chart.
#include <QDialog>
#include <vector>

#include "sheets/SheetSimulation.h"
#include "sheets/SheetTheory.h"

class QChart;
class QChartView;
class QLabel;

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
// `results`: the daily results of a pass, in yen.
QChart* NewDailyResultChart(const std::vector<double>& results, const RunSummary& summary);
QChart* NewCeilingChart(const SheetCeilingTable& table);

class TSheetChartWindow : public QDialog
{
    Q_OBJECT

public:
    // Takes the chart.
    TSheetChartWindow(QChart* chart, const QString& title, QWidget* parent = nullptr);

    QChartView* View = nullptr;
    QLabel* ValueLabel = nullptr; // the value under the pointer

    // The picture as saved and printed.
    QImage Picture(const QSize& size) const;
    // Writes PNG or BMP by the extension (PNG when there is none); false when it failed.
    bool SaveTo(const QString& path) const;
    void SaveButtonClick();
    void PrintButtonClick();
};
