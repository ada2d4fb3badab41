#pragma once
// The pictures of the spread and of the ceiling, drawn with Qt Charts: the wage against the
// spins per 1000 yen (the exact theory as a curve, simulated passes as points with their 95 %
// intervals), the histogram of daily results (mean, median and the share of losing days
// marked) and the ceiling picture (the expected yen of sitting down at a count, break-even
// marked). Each opens in TChartWindow, which saves it as PNG or BMP and prints it (to a PDF
// file when there is no printer).
#include <QDialog>
#include <optional>
#include <vector>

#include "sheets/Sheet.h"
#include "sheets/SheetTheory.h"

class QChart;
class QChartView;
class TForm1;

// A simulated pass of the wage picture.
struct TWagePoint {
    double Sennen = 0;
    double Wage = 0;
    std::optional<double> Low, High; // the 95 % interval
};

// The curve's range of spins per 1000 yen: around the set's rate and the border.
struct TSpinRange {
    double From = 10, To = 40;
};
TSpinRange WageCurveRange(double sennen, std::optional<double> border);

// The charts, each owned by the caller.
QChart* MakeWageChart(const QString& title, const Sheet& sheet, const SheetMoney& money,
                      const std::vector<TWagePoint>& simulated);
QChart* MakeDailyChart(const QString& title, const std::vector<double>& results);
QChart* MakeCeilingChart(const QString& title, const SheetCeilingTable& table);

// The text under the histogram: mean, median, losing share.
struct TDailyMarks {
    double Mean = 0, Median = 0, LosingShare = 0;
};
TDailyMarks DailyMarks(const std::vector<double>& results);

class TChartWindow : public QDialog
{
    Q_OBJECT
public:
    // Takes the chart.
    TChartWindow(QWidget* parent, QChart* chart, const QString& caption);
    QChartView* View = nullptr;
    QImage Picture(const QSize& size = {}) const;
    void SaveClick();
    void PrintClick();

private:
    void DrawPage(class QPainter& painter, const QRect& page) const;
};

// kind: 1 the wage picture, 2 the daily results, 3 the ceiling picture. Says why when a
// picture has nothing to show (a sheet without a ceiling).
void ShowSheetChart(TForm1& form, const Sheet& sheet, int kind);
