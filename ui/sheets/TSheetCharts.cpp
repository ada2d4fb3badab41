/*
 * Builds Qt charts of hourly wages, daily results and expected values, and shows them in a dialog
 * that can save, print and copy them. Each chart function first gathers the range of its values,
 * then makes two axes from it, adds them to the chart, and attaches the series last, because Qt
 * links a series to an axis once the chart holds both. The finished chart goes to
 * TSheetChartWindow, whose view owns it. SetTable can put a table of figures beside it, and
 * FitTable divides the width between the two. Picture lays the same live chart out again for image
 * files and paper.
 */
#include "ui/sheets/TSheetCharts.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QScatterSeries>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/DayRisk.h"
#include "platform/ConvertError.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// The chart's least width: beside a table on a narrow screen, and otherwise.
constexpr int ChartNarrowest = 360;
// Serves both as the view's starting minimum width and as the upper limit when FitTable shares out
// a screen's width.
constexpr int ChartWidest = 560;

// The series is created without a parent, so it belongs to nobody until Attach hands it to a
// chart. A caller that gives up before that point has to delete it.
QLineSeries* Line(const QString& name, const QColor& color, int width = 2)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(color);
    pen.setWidth(width);
    series->setPen(pen);
    return series;
}

// A vertical mark from the bottom to the top of the value range.
QLineSeries* Mark(const QString& name, const QColor& color, double x, double low, double high)
{
    // Two points with the same x make the vertical line. It reaches from low to high as given, so
    // callers pass the same bounds that they gave the value axis.
    QLineSeries* series = Line(name, color, 3);
    series->append(x, low);
    series->append(x, high);
    return series;
}

// Both axes must already have been added to the chart with addAxis. The series must be added
// before attachAxis, which fails for a series outside a chart. addSeries also passes ownership to
// the chart, and it creates the legend marker that callers may hide afterwards.
void Attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

QValueAxis* Axis(const QString& title, double low, double high)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    // An empty or reversed range would give an axis without extent, so it is widened by one on
    // each side: 5 to 5 becomes 4 to 6.
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    axis->setRange(low, high);
    // Moves the ends outward to round numbers where needed, so the axis's min() and max() can lie
    // beyond the low and high passed in. Code that must span the whole axis has to read them back
    // from it.
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

QChart* NewChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// The tooltip of a line or point: the value at the pointer.
void ShowValues(QXYSeries* series, const QString& xUnit, const QString& yUnit)
{
    // The series is also the connection's context object, so the handler goes away with it and the
    // captured pointer can't outlive its target.
    QObject::connect(series, &QXYSeries::hovered, series,
                     [series, xUnit, yUnit](const QPointF& point, bool state) {
                         // hovered fires on entering and on leaving. Only entering, with state
                         // true, shows a tip.
                         if (state)
                             QToolTip::showText(QCursor::pos(), U("%1: %2%3, %4%5")
                                                                    .arg(series->name())
                                                                    .arg(point.x(), 0, 'f', 1)
                                                                    .arg(xUnit)
                                                                    .arg(point.y(), 0, 'f', 0)
                                                                    .arg(yUnit));
                     });
}

} // namespace

namespace
{

// The lowest and highest wage a chart shows, 0 always among them.
struct TWageRange {
    // Starting both ends at 0 and only ever widening them keeps the zero line inside the value
    // axis, even when all wages are positive or all are negative.
    double Low = 0;
    double High = 0;
    void Take(double wage)
    {
        Low = std::min(Low, wage);
        High = std::max(High, wage);
    }
};

// The theory at the held share the simulated play produced, so that curve and points compare
// like with like; the hall's own share when no pass has one.
SheetMoney CurveMoney(const SheetMoney& money, const std::vector<SheetPassResult>& passes)
{
    // Averages over the passes that carry a held share, each with equal weight. Shares of 0.4 and
    // 0.6 and a third pass without one give 1.0 / 2 = 0.5. A share that is present but 0 still
    // counts.
    double heldShare = 0;
    int withShare = 0;
    for (const SheetPassResult& pass : passes)
        if (pass.Summary.HeldShare) {
            heldShare += *pass.Summary.HeldShare;
            ++withShare;
        }
    // Works on a copy, so the caller's money keeps its own share.
    SheetMoney curveMoney = money;
    if (withShare > 0)
        curveMoney.Moti = heldShare / withShare;
    return curveMoney;
}

QLineSeries* TheoryCurve(const Sheet& sheet, const SheetMoney& money, double low, double high,
                         TWageRange& range)
{
    // The sheet is solved once and the solution reused for all 101 points, since only Sennen
    // changes from one to the next.
    const SheetSolution solution = SolveSheet(sheet);
    QLineSeries* theory =
        Line(U("理論時給 (持ち玉比率 %1)").arg(money.Moti, 0, 'f', 2), SheetChartColors::Theory);
    // Both ends are included: with low 12 and high 26, i = 0 gives 12, i = 50 gives 19 and i = 100
    // gives 26. Each wage also widens range, which the caller needs before it can make the value
    // axis.
    for (int i = 0; i <= 100; ++i) {
        SheetMoney at = money;
        at.Sennen = low + (high - low) * i / 100;
        const double wage = SheetWageOf(sheet, solution, at).HourlyWage;
        theory->append(at.Sennen, wage);
        range.Take(wage);
    }
    return theory;
}

// Each pass's wage as a point at xs[i] (its spins per 1000 yen, or its play hours), and its
// 95 % interval as a line of its own.
QScatterSeries* SimulatedPoints(const std::vector<SheetPassResult>& passes,
                                const std::vector<double>& xs, std::vector<QLineSeries*>& intervals,
                                TWageRange& range)
{
    auto* points = new QScatterSeries;
    points->setName(U("シミュレーション"));
    points->setColor(SheetChartColors::Simulated);
    points->setMarkerSize(9);
    // passes and xs are matched by index, and the loop ends with the shorter of the two.
    for (size_t i = 0; i < passes.size() && i < xs.size(); ++i) {
        const SheetPassResult& pass = passes[i];
        // A pass without a wage has nothing to plot. It is skipped by index, so the passes after
        // it still take their own xs.
        if (!pass.Summary.Wage)
            continue;
        points->append(xs[i], *pass.Summary.Wage);
        range.Take(*pass.Summary.Wage);
        // An interval needs both of its bounds. With one missing, the point is still drawn, just
        // without a line. The new series are handed back through intervals, and the caller must
        // attach them to a chart.
        if (pass.Summary.WageLow && pass.Summary.WageHigh) {
            QLineSeries* interval = Line(U("95%区間"), SheetChartColors::Simulated, 2);
            interval->append(xs[i], *pass.Summary.WageLow);
            interval->append(xs[i], *pass.Summary.WageHigh);
            range.Take(*pass.Summary.WageLow);
            range.Take(*pass.Summary.WageHigh);
            intervals.push_back(interval);
        }
    }
    return points;
}

// The zero line, the theory, the intervals and the points on the chart's axes.
void AttachWageSeries(QChart* chart, QValueAxis* x, QValueAxis* y, QLineSeries* theory,
                      const std::vector<QLineSeries*>& intervals, QScatterSeries* points,
                      const QString& xUnit)
{
    // Reads the ends from the axis rather than from the data, so the line crosses the full width
    // even after the axis was rounded outward. Both axes must have their final range by now.
    QLineSeries* zero = Line(U("0円"), Qt::gray, 1);
    zero->append(x->min(), 0);
    zero->append(x->max(), 0);
    Attach(chart, zero, x, y);
    // The marker exists only once the series is in the chart. Asking before Attach would give an
    // empty list, on which front() is invalid.
    chart->legend()->markers(zero).front()->setVisible(false);
    Attach(chart, theory, x, y);
    ShowValues(theory, xUnit, U("円"));
    for (size_t i = 0; i < intervals.size(); ++i) {
        Attach(chart, intervals[i], x, y);
        // One legend entry speaks for every interval.
        if (i > 0)
            chart->legend()->markers(intervals[i]).front()->setVisible(false);
    }
    Attach(chart, points, x, y);
    ShowValues(points, xUnit, U("円"));
    // Points as dots and the lines as lines, so that the simulated wage and its interval,
    // which share their colour, read apart in the legend.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
}

} // namespace

// Plots wage against spins per 1000 yen: one theory curve over the whole width and a point for
// each pass that has a wage. The theory uses the share from CurveMoney, while the x range centres
// on the Sennen given in money.
QChart* NewSheetWageChart(const Sheet& sheet, const SheetMoney& money,
                          const std::vector<SheetPassResult>& passes)
{
    QChart* chart =
        NewChart(U("%1: 千円あたりの回転数と時給").arg(QString::fromStdString(sheet.Name)));
    // Starts four either side of the given Sennen and stretches to take in each pass. With 18
    // given and passes at 16 and 24, this yields 14 to 24, and the padding of 2 below makes it 12
    // to 26.
    double low = money.Sennen - 4, high = money.Sennen + 4;
    std::vector<double> sennens;
    for (const SheetPassResult& pass : passes) {
        low = std::min(low, pass.Sennen);
        high = std::max(high, pass.Sennen);
        sennens.push_back(pass.Sennen);
    }
    // The floor of 1 keeps the theory from being worked out at zero or negative spins when Sennen
    // is small.
    low = std::max(1.0, low - 2);
    high += 2;
    TWageRange range;
    QLineSeries* theory = TheoryCurve(sheet, CurveMoney(money, passes), low, high, range);
    std::vector<QLineSeries*> intervals;
    QScatterSeries* points = SimulatedPoints(passes, sennens, intervals, range);

    // Five percent of the span, but at least 100 yen, so a flat chart still gets some height.
    // Wages from 0 to 3000 give a margin of 150. This must come after the theory and the points,
    // because both widen range.
    const double margin = std::max(100.0, (range.High - range.Low) * 0.05);
    QValueAxis* x = Axis(U("千円あたりの回転数 (回転)"), low, high);
    QValueAxis* y = Axis(U("時給 (円)"), range.Low - margin, range.High + margin);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    AttachWageSeries(chart, x, y, theory, intervals, points, U("回転"));
    return chart;
}

// Here each pass is placed by its play hours, matched by index with hours. The theory is not a
// curve computed along the axis but a line joining one theoretical wage per pass, in the order the
// passes are given.
QChart* NewSheetPlayTimeChart(const Sheet& sheet, const std::vector<SheetPassResult>& passes,
                              const std::vector<double>& hours)
{
    QChart* chart = NewChart(U("%1: ﾌﾟﾚｰ時間と時給").arg(QString::fromStdString(sheet.Name)));
    // Without hours both ends stay at 1, which the axis below turns into 0 to 2. Hours of 4 and 13
    // give 3 to 14.
    double low = 1, high = 1;
    if (!hours.empty()) {
        low = *std::min_element(hours.begin(), hours.end());
        high = *std::max_element(hours.begin(), hours.end());
    }
    TWageRange range;
    // The theory at each pass's own held share: longer days play more of their own balls.
    QLineSeries* theory = Line(U("理論時給 (各回の持ち玉比率)"), SheetChartColors::Theory);
    for (size_t i = 0; i < passes.size() && i < hours.size(); ++i)
        if (passes[i].Summary.TheoryWage) {
            // The theory keeps its own test, apart from the simulated wage, so a pass can add to
            // the line without having a point, or the other way round.
            theory->append(hours[i], *passes[i].Summary.TheoryWage);
            range.Take(*passes[i].Summary.TheoryWage);
        }
    std::vector<QLineSeries*> intervals;
    QScatterSeries* points = SimulatedPoints(passes, hours, intervals, range);

    const double margin = std::max(100.0, (range.High - range.Low) * 0.05);
    QValueAxis* x = Axis(U("1日のﾌﾟﾚｰ時間 (時間)"), std::max(0.0, low - 1), high + 1);
    QValueAxis* y = Axis(U("時給 (円)"), range.Low - margin, range.High + margin);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    AttachWageSeries(chart, x, y, theory, intervals, points, U("時間"));
    return chart;
}

// Sorts the days' results into equal bins and draws them as an outline with the mean and median
// marked. The title shows LosingShare, a fraction, as a percentage: 0.382 becomes 38.2%. The held
// share follows when there is one, otherwise an empty string fills its place.
QChart* NewDailyResultChart(const std::vector<double>& results, const RunSummary& summary)
{
    // The share of held balls the days played, which their results rest on.
    QChart* chart = NewChart(U("1日の収支の分布 (負けた日 %1%%2)")
                                 .arg(summary.LosingShare * 100, 0, 'f', 1)
                                 .arg(summary.HeldShare
                                          ? U("、持ち玉比率 %1").arg(*summary.HeldShare, 0, 'f', 2)
                                          : QString()));
    // Unlike the zero these start from, the real minimum and maximum replace them, so 0 need not
    // lie on this axis. If all results are equal, or there are none, high is set 1000 above low,
    // because log10 below needs a positive width.
    double low = 0, high = 0;
    if (!results.empty()) {
        low = *std::min_element(results.begin(), results.end());
        high = *std::max_element(results.begin(), results.end());
    }
    if (!(high > low))
        high = low + 1000;
    // About 40 bars of a round width.
    const double rough = (high - low) / 40;
    // Rounds the rough width up to a whole multiple of its power of ten. For -30000 to 50000,
    // rough is 2000, magnitude 1000 and width 2000. For the empty case, 0 to 1000, rough is 25,
    // magnitude 10 and width 30.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double width = std::ceil(rough / magnitude) * magnitude;
    // Starts the bins on a multiple of width, at or below the lowest result, so the bar edges fall
    // on round values.
    const double first = std::floor(low / width) * width;
    // The extra bin is for a result that sits exactly on the last edge. From -30000 to 50000 at
    // width 2000 there are 40 steps, and 50000 itself lands on index 40, which needs a 41st bin.
    // The clamp in the count below guards against rounding at either end.
    const int bins = static_cast<int>(std::ceil((high - first) / width)) + 1;
    std::vector<int> counts(static_cast<size_t>(bins), 0);
    for (double result : results)
        ++counts[static_cast<size_t>(
            std::clamp(static_cast<int>((result - first) / width), 0, bins - 1))];
    // The bars as one outline: up, across and down for each bin.
    QLineSeries* bars = Line(U("日数"), SheetChartColors::Theory);
    // Begins at 1 rather than 0, so the value axis and the marks keep some height when there are
    // no results.
    int most = 1;
    for (int b = 0; b < bins; ++b) {
        // Neighbouring bins share an edge, so the outline drops to 0 and rises again at the same
        // x. Empty bins run along the bottom.
        const double left = first + b * width;
        bars->append(left, 0);
        bars->append(left, counts[static_cast<size_t>(b)]);
        bars->append(left + width, counts[static_cast<size_t>(b)]);
        bars->append(left + width, 0);
        most = std::max(most, counts[static_cast<size_t>(b)]);
    }
    QValueAxis* x = Axis(U("1日の収支 (円)"), first, first + bins * width);
    QValueAxis* y = Axis(U("日数 (日)"), 0, most * 1.1);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, bars, x, y);
    ShowValues(bars, U("円"), U("日"));
    Attach(chart,
           Mark(U("平均 %1円").arg(summary.Mean, 0, 'f', 0), SheetChartColors::Mean, summary.Mean,
                0, most * 1.1),
           x, y);
    // The third entry of Quantiles is taken as the median, so this index depends on the order in
    // which RunSummary fills them.
    const double median = summary.Quantiles[2];
    Attach(chart,
           Mark(U("中央値 %1円").arg(median, 0, 'f', 0), SheetChartColors::Median, median, 0,
                most * 1.1),
           x, y);
    return chart;
}

// The position in table.Yen is the current spin count, so Yen[0] is the value at zero spins and is
// drawn at x = 0.
QChart* NewCeilingChart(const SheetCeilingTable& table)
{
    QChart* chart = NewChart(U("遊タイム %1回転: 現在の回転数と期待値").arg(table.Spins));
    QLineSeries* yen = Line(U("期待値"), SheetChartColors::Theory);
    // Starting at 0 keeps the zero line in view whatever the sign of the values.
    double low = 0, high = 0;
    for (size_t c = 0; c < table.Yen.size(); ++c) {
        yen->append(static_cast<double>(c), table.Yen[c]);
        low = std::min(low, table.Yen[c]);
        high = std::max(high, table.Yen[c]);
    }
    const double margin = std::max(100.0, (high - low) * 0.05);
    QValueAxis* x = Axis(U("現在の回転数 (回転)"), 0, table.Spins);
    QValueAxis* y = Axis(U("期待値 (円)"), low - margin, high + margin);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    QLineSeries* zero = Line(U("0円"), Qt::gray, 1);
    zero->append(0, 0);
    zero->append(table.Spins, 0);
    Attach(chart, zero, x, y);
    // Hidden after Attach, since the marker doesn't exist before it. The line is a guide and not a
    // figure to be named in the legend.
    chart->legend()->markers(zero).front()->setVisible(false);
    Attach(chart, yen, x, y);
    ShowValues(yen, U("回転"), U("円"));
    if (table.BreakEven)
        Attach(chart,
               Mark(U("損益分岐 %1回転").arg(*table.BreakEven), SheetChartColors::BreakEven,
                    *table.BreakEven, low - margin, high + margin),
               x, y);
    return chart;
}

// A chart title is shown as rich text, so the tag starts a new line, and conditions is read as
// markup as well. Each call adds one more line.
void AddConditionsLine(QChart* chart, const QString& conditions)
{
    chart->setTitle(chart->title() + QStringLiteral("<br>") + conditions);
}

// The palette holds eight colours and wraps round, so index 8 gets the colour of index 0 again.
QColor ComparisonColor(size_t index)
{
    static const QColor colors[] = {{0, 90, 200},  {220, 60, 0},  {0, 150, 60},  {150, 0, 170},
                                    {200, 150, 0}, {0, 160, 180}, {120, 80, 40}, {230, 0, 120}};
    return colors[index % std::size(colors)];
}

QChart* NewComparisonChart(const WageComparison& comparison, const QString& conditions)
{
    QChart* chart = NewChart(U("機種の比較: 千円あたりの回転数と時給<br>%1").arg(conditions));
    // First pass over the curves: the value range must be complete before the axis and the border
    // marks can be made. With no points at all, the margin alone gives -100 to 100.
    double yLow = 0, yHigh = 0;
    for (const WageCurve& curve : comparison.Curves)
        for (const auto& [s, wage] : curve.Points) {
            yLow = std::min(yLow, wage);
            yHigh = std::max(yHigh, wage);
        }
    const double margin = std::max(100.0, (yHigh - yLow) * 0.05);
    yLow -= margin;
    yHigh += margin;
    QValueAxis* x = Axis(U("千円あたりの回転数 (回転)"), comparison.Low, comparison.High);
    QValueAxis* y = Axis(U("時給 (円)"), yLow, yHigh);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    QLineSeries* zero = Line(U("0円"), Qt::gray, 1);
    zero->append(comparison.Low, 0);
    zero->append(comparison.High, 0);
    Attach(chart, zero, x, y);
    chart->legend()->markers(zero).front()->setVisible(false);
    for (size_t i = 0; i < comparison.Curves.size(); ++i) {
        const WageCurve& curve = comparison.Curves[i];
        // A curve without points is left out, but it still uses up its index, so the colour of a
        // curve depends on its place in Curves and not on how many were drawn before it.
        if (curve.Points.empty())
            continue;
        const QColor color = ComparisonColor(i);
        const QString name = QString::fromStdString(curve.Name);
        QLineSeries* line =
            Line(curve.Border ? U("%1 (ﾎﾞｰﾀﾞｰ %2回)").arg(name).arg(*curve.Border, 0, 'f', 1)
                              : U("%1 (ﾎﾞｰﾀﾞｰなし)").arg(name),
                 color);
        for (const auto& [s, wage] : curve.Points)
            line->append(s, wage);
        Attach(chart, line, x, y);
        ShowValues(line, U("回転"), U("円"));
        // The mark is drawn only when the border lies within the plotted range, ends included. A
        // border outside it still appears in the curve's legend text.
        if (curve.Border && *curve.Border >= comparison.Low && *curve.Border <= comparison.High) {
            QLineSeries* mark = Mark(name, color, *curve.Border, yLow, yHigh);
            // Changes a copy of the mark's pen and sets it again, which keeps the colour. Thinner
            // and dashed, the mark stands apart from the solid curve of the same colour.
            QPen pen = mark->pen();
            pen.setWidth(2);
            pen.setStyle(Qt::DashLine);
            mark->setPen(pen);
            Attach(chart, mark, x, y);
            // The curve's own entry already gives this name and colour, so a second one would only
            // repeat it.
            chart->legend()->markers(mark).front()->setVisible(false);
        }
    }
    return chart;
}

// Takes over the chart: the view becomes its owner, and the layouts make the widgets children of
// the dialog. The table side is not built here but by the first call of SetTable.
TSheetChartWindow::TSheetChartWindow(QChart* chart, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    View = new QChartView(chart);
    View->setRenderHint(QPainter::Antialiasing);
    View->setMinimumSize(ChartWidest, 400);
    ValueLabel = new QLabel;
    auto* save = new QPushButton(U("保存(&S)"));
    auto* print = new QPushButton(U("印刷(&P)"));
    auto* close = new QPushButton(U("閉じる(&C)"));
    connect(save, &QPushButton::clicked, this, &TSheetChartWindow::SaveButtonClick);
    connect(print, &QPushButton::clicked, this, &TSheetChartWindow::PrintButtonClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ValueLabel, 1);
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(close);
    // Kept as a member so that SetTable can later add the table to the right of the chart. The
    // view's stretch of 1 gives it the spare width.
    FBody = new QHBoxLayout;
    FBody->addWidget(View, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(FBody, 1);
    layout->addLayout(buttons);
}

// May be called again with other figures. The widgets and their connections are made the first
// time, and later calls just refill the table. FFigures remains the source for copying and for the
// CSV file, so those don't read the cells' text back.
void TSheetChartWindow::SetTable(const FigureTable& table, const QString& csvName)
{
    FFigures = table;
    FCsvName = csvName;
    if (!Table) {
        Table = new QTableWidget;
        Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        Table->verticalHeader()->hide();
        CopyButton = new QPushButton(U("表をコピー(&Y)"));
        CsvButton = new QPushButton(U("CSVで保存(&V)"));
        connect(CopyButton, &QPushButton::clicked, this, &TSheetChartWindow::CopyButtonClick);
        connect(CsvButton, &QPushButton::clicked, this, &TSheetChartWindow::CsvButtonClick);
        auto* tableButtons = new QHBoxLayout;
        tableButtons->addWidget(CopyButton);
        tableButtons->addWidget(CsvButton);
        auto* side = new QVBoxLayout;
        side->addWidget(Table, 1);
        side->addLayout(tableButtons);
        FBody->addLayout(side);
    }
    // Drops the old items and headers, so nothing of an earlier table remains where the new one
    // has shorter rows.
    Table->clear();
    Table->setColumnCount(static_cast<int>(table.Headers.size()));
    Table->setRowCount(static_cast<int>(table.Rows.size()));
    QStringList headers;
    for (const std::string& header : table.Headers)
        headers << QString::fromStdString(header);
    Table->setHorizontalHeaderLabels(headers);
    // A first column of counts is figures too; one of names is not.
    bool numericFirst = !table.Rows.empty();
    for (const std::vector<std::string>& row : table.Rows) {
        bool number = false;
        if (!row.empty())
            QString::fromStdString(row[0]).toDouble(&number);
        numericFirst = numericFirst && number;
    }
    for (size_t r = 0; r < table.Rows.size(); ++r)
        for (size_t c = 0; c < table.Rows[r].size(); ++c) {
            const QString text = QString::fromStdString(table.Rows[r][c]);
            auto* item = new QTableWidgetItem(text);
            // Figures line up on the right, names on the left.
            if ((c > 0 || numericFirst) && !text.isEmpty() &&
                (text[0].isDigit() || text[0] == u'-'))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    FitTable();
}

// Each column as wide as its widest text, header and every row measured in the table's font
// (the view's own sizing measures only some rows, and the font may change after), and the
// table as wide as its columns and a vertical scroll bar, so that no figure is cut.
void TSheetChartWindow::FitTable()
{
    // ApplyFontSize calls this for windows without a table too.
    if (!Table)
        return;
    const QFontMetrics cells(Table->font());
    const QFontMetrics headers(Table->horizontalHeader()->font());
    const int cellMargin = CellTextMargin();
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    // Starts with everything beside the columns: the frame on both sides, a few spare pixels, and
    // the larger of two measures of the scroll bar, so that it fits when it appears.
    int width = Table->frameWidth() * 2 + 12 +
                std::max(Table->verticalScrollBar()->sizeHint().width(),
                         style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    for (int c = 0; c < Table->columnCount(); ++c) {
        const QTableWidgetItem* header = Table->horizontalHeaderItem(c);
        // The header and the cells are measured separately, as each may have its own font. Cells
        // missing from a short row are passed over.
        int column = header ? headers.horizontalAdvance(header->text()) + headerMargin : 0;
        for (int r = 0; r < Table->rowCount(); ++r)
            if (const QTableWidgetItem* item = Table->item(r, c))
                column = std::max(column, cells.horizontalAdvance(item->text()) + cellMargin);
        Table->setColumnWidth(c, column);
        width += column;
    }
    Table->verticalHeader()->setDefaultSectionSize(std::max(cells.height(), headers.height()) + 6);
    // On a narrow screen the chart gives way first, down to ChartNarrowest; beyond that the
    // table scrolls.
    const QScreen* shown = screen();
    const int screenWidth = shown ? shown->availableGeometry().width() : 0;
    const int frame = 60; // the window's frame and the layout's margins and spacing
    // With no known screen there is nothing to share out, so the table gets its full width.
    if (screenWidth <= 0) {
        Table->setFixedWidth(width);
        return;
    }
    // With a table of 700 on a screen of 1280, 520 is left for the chart and the table keeps its
    // 700. On a screen of 1024 only 264 would be left, so the chart stops at 360 and the table
    // gets 604 and scrolls.
    View->setMinimumWidth(std::clamp(screenWidth - width - frame, ChartNarrowest, ChartWidest));
    // Uses the minimum width just set, so the order of the two calls matters. The table never gets
    // more than it needs, and the floor of 200 applies when the screen leaves less.
    Table->setFixedWidth(
        std::min(width, std::max(screenWidth - View->minimumWidth() - frame, 200)));
}

// A focus margin of 2, for example, gives 2 * (2 + 1) + 8 = 14 pixels. The table is passed along
// so that the style can answer for that widget.
int TSheetChartWindow::CellTextMargin() const
{
    // The item view draws a cell's text inside a focus frame's margin on each side.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Table) + 1) + 8;
}

void TSheetChartWindow::CopyButtonClick()
{
    // The selected rows when some are, else the whole table, with its header.
    FigureTable copied = FFigures;
    if (Table && !Table->selectedItems().isEmpty()) {
        // Clears just the rows of the copy, so its header stays and FFigures is untouched.
        copied.Rows.clear();
        // One selected cell is enough to take its whole row. Rows are copied in table order, not
        // in the order they were picked. This relies on table row r still being FFigures.Rows[r],
        // so sorting the widget would break it.
        for (size_t r = 0; r < FFigures.Rows.size(); ++r) {
            bool selected = false;
            for (int c = 0; c < Table->columnCount() && !selected; ++c)
                selected = Table->item(static_cast<int>(r), c) &&
                           Table->item(static_cast<int>(r), c)->isSelected();
            if (selected)
                copied.Rows.push_back(FFigures.Rows[r]);
        }
    }
    Ui().SetClipboardText(QString::fromStdString(FigureTableText(copied)));
}

// Returns true only if opening, writing every byte and committing all succeed. The target is
// replaced by commit(), so after an earlier failure an existing file stays as it was.
bool TSheetChartWindow::SaveCsvTo(const QString& path) const
{
    const std::string csv = FigureTableCsv(FFigures);
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(csv.data(), static_cast<qint64>(csv.size())) ==
               static_cast<qint64>(csv.size()) &&
           file.commit();
}

void TSheetChartWindow::CsvButtonClick()
{
    FileDialogOptions options;
    options.Title = U("表をCSVで保存");
    options.Filter = U("CSVファイル|*.csv");
    options.DefaultExt = QStringLiteral("csv");
    options.FileName = FCsvName;
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    // An empty path means that no file was chosen, so this ends without a message.
    if (path.isEmpty())
        return;
    if (!SaveCsvTo(path))
        Ui().MessageBox(this, U("%1 に書き込めません").arg(path), windowTitle(), MsgIcon::Error,
                        MsgButtons::Ok);
}

// The chart's title, legend and axes are drawn in a graphics scene and don't take the dialog's
// font, so each is set by hand. FitTable comes last because its widths are measured in the new
// font.
void TSheetChartWindow::ApplyFontSize(int pointSize)
{
    const QFont font(WindowFontFamily, pointSize);
    setFont(font);
    QChart* chart = View->chart();
    QFont title = font;
    title.setBold(true);
    chart->setTitleFont(title);
    chart->legend()->setFont(font);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
    FitTable();
}

// Returns at once, without waiting for the window to close. Because of WA_DeleteOnClose the window
// deletes itself then, so callers must not use the pointer afterwards. The flags are set before
// show(), as changing them on a visible window would hide it.
void ShowChartWindow(TSheetChartWindow* window)
{
    if (FontSizeSetting() > 0)
        window->ApplyFontSize(FontSizeSetting());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    // Minimise and maximise like any window of its own.
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint);
    window->show();
    window->raise();
    window->activateWindow();
}

// Puts the chart, the table of the same summary and the help topic together. The window is
// returned without being shown, and the conditions line is added only when there is text for it.
TSheetChartWindow* NewDailyResultWindow(const std::vector<double>& results,
                                        const RunSummary& summary, const QString& title,
                                        const QString& conditions, QWidget* parent)
{
    QChart* chart = NewDailyResultChart(results, summary);
    if (!conditions.isEmpty())
        AddConditionsLine(chart, conditions);
    auto* window = new TSheetChartWindow(chart, title, parent);
    window->SetTable(DayRiskTable(summary), QStringLiteral("dayRisk.csv"));
    SetHelpTopic(window, HelpTopic::DayRisk);
    return window;
}

// Lays the chart out at the wanted size instead of scaling a screenshot, so the result doesn't
// depend on the window's size. Although const, it resizes the chart on display for a moment.
QImage TSheetChartWindow::Picture(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    View->chart()->resize(size);
    View->chart()->scene()->render(&painter, QRectF(QPointF(0, 0), size), View->chart()->rect());
    // Gives the chart back the view's size. Without this the window would go on showing it at the
    // size of the export.
    View->chart()->resize(View->size());
    return image;
}

bool TSheetChartWindow::SaveTo(const QString& path) const
{
    // Lower case makes "A.BMP" count as bmp. Any other suffix, or none, is written as PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           Picture(QSize(800, 600)).save(&file, suffix == QStringLiteral("bmp") ? "BMP" : "PNG") &&
           file.commit();
}

void TSheetChartWindow::SaveButtonClick()
{
    FileDialogOptions options;
    options.Title = U("グラフの保存");
    options.Filter = U("PNGファイル|*.png|ビットマップ|*.bmp");
    options.DefaultExt = QStringLiteral("png");
    options.FileName = QStringLiteral("sheetGraph.png");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    if (!SaveTo(path))
        Ui().MessageBox(this, U("%1 に書き込めません").arg(path), windowTitle(), MsgIcon::Error,
                        MsgButtons::Ok);
}

void TSheetChartWindow::PrintButtonClick()
{
    // Used for both the printer and the PDF. The picture keeps its 4:3 shape and sits at the
    // page's top left: on a page of 3000 x 2000 it becomes 2666 x 2000.
    auto draw = [this](QPainter& painter, const QRect& page) {
        const QImage picture = Picture(QSize(1600, 1200));
        const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), fitted), picture);
    };
    if (Ui().HasPrinter()) {
        Ui().PrintPage(true, draw);
        return;
    }
    // No printer: the page goes to a PDF file.
    FileDialogOptions options;
    options.Title = U("PDFに印刷");
    options.Filter = U("PDFファイル|*.pdf");
    options.DefaultExt = QStringLiteral("pdf");
    options.FileName = QStringLiteral("sheetGraph.pdf");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    QPdfWriter writer(path);
    // Set before painting begins, so that the first page and the width and height read below are
    // already landscape.
    writer.setPageOrientation(QPageLayout::Landscape);
    // Declared after the writer and so destroyed before it, which finishes the document while the
    // writer still exists.
    QPainter painter(&writer);
    // The painter is inactive if it could not begin on the writer, as when the file can't be
    // opened.
    if (!painter.isActive()) {
        Ui().MessageBox(this, U("%1 に書き込めません").arg(path), windowTitle(), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    draw(painter, QRect(QPoint(0, 0), QSize(writer.width(), writer.height())));
}
