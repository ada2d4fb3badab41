/*
 * Builds the charts of a sheet machine and the dialog that shows, saves and prints them.
 * ShowSheetChart computes the figures with the main window's money settings, has a Make function
 * build the chart and runs TChartWindow on it. Each Make function first gathers the range of its
 * data, starting from 0 so that the zero line is inside the axis, then rounds it, adds the axes to
 * the chart and last attaches the series to them. Saving and printing render the same chart scene
 * that the view shows, at another size.
 */
#include "ui/TSheetCharts.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "ui/TSheetBrowser.h"
#include "ui/TSheetFigures.h"
#include "ui/Unit1.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The pen colours of the marks, fixed so that a printed page and a test read the same.
const QColor CurveColor(0, 90, 200);
const QColor PointColor(200, 60, 0);
const QColor ZeroColor(90, 90, 90);
const QColor MeanColor(220, 0, 0);
const QColor MedianColor(0, 150, 0);
const QColor LosingColor(240, 150, 150);
const QColor WinningColor(120, 160, 230);
const QColor BreakEvenColor(220, 0, 0);

// Two points make the line. It has no parent: Attach hands it to the chart, which then owns it.
QLineSeries* VerticalLine(double x, double low, double high, const QColor& color,
                          const QString& name, Qt::PenStyle style = Qt::DashLine)
{
    auto* line = new QLineSeries;
    line->setName(name);
    line->append(x, low);
    line->append(x, high);
    QPen pen(color);
    pen.setWidth(2);
    pen.setStyle(style);
    line->setPen(pen);
    return line;
}

// The series gets no name, and that is what later keeps it out of the legend.
QLineSeries* HorizontalLine(double y, double from, double to, const QColor& color)
{
    auto* line = new QLineSeries;
    line->append(from, y);
    line->append(to, y);
    QPen pen(color);
    pen.setWidth(1);
    line->setPen(pen);
    return line;
}

// Round bounds for an axis of yen.
void NiceRange(double& low, double& high)
{
    // Equal bounds would send log10(0) into the step below. All results 0, for example, give an
    // axis from -1000 to 1000.
    if (!(high > low)) {
        low -= 1000;
        high += 1000;
    }
    const double span = high - low;
    // The step is half the power of ten at or below the span. For -1200 to 4000 the span is 5200,
    // the step 500 and the rounded range -1500 to 4000.
    const double step = std::pow(10.0, std::floor(std::log10(span))) / 2;
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
}

// The series has to be in the chart before it can be attached to axes, and both axes must have
// been added to the chart by then. addSeries also passes ownership to the chart.
void Attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// The value under the pointer comes up as a tool tip.
void ShowValues(QXYSeries* series, const QString& xUnit, const QString& yUnit)
{
    // The units are captured by value because the handler runs long after this call. With the
    // series as context object, the connection ends when the series does.
    QObject::connect(
        series, &QXYSeries::hovered, series, [xUnit, yUnit](const QPointF& point, bool state) {
            // The signal also comes with state false when the pointer leaves; nothing is shown
            // then.
            if (state)
                QToolTip::showText(QCursor::pos(), Text(Format("%0.1f", point.x())) + xUnit + "  " +
                                                       Text(Format("%+.0f", point.y())) + yUnit);
        });
}

} // namespace

// Spans the user's rate and the border with six spins to spare on either side. A rate of 18 and a
// border of 20.3 give 12 to 27.
TSpinRange WageCurveRange(double sennen, std::optional<double> border)
{
    double low = sennen, high = sennen;
    // An infinite border would stretch the axis without end, so it does not count here.
    if (border && std::isfinite(*border)) {
        low = std::min(low, *border);
        high = std::max(high, *border);
    }
    TSpinRange range;
    // The axis starts at 1 or higher: a rate of 5 would otherwise begin at -1.
    range.From = std::max(1.0, std::floor(low - 6));
    range.To = std::ceil(high + 6);
    return range;
}

QChart* MakeWageChart(const QString& title, const Sheet& sheet, const SheetMoney& money,
                      const std::vector<TWagePoint>& simulated)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    // The solution depends on the sheet alone, so one serves every point of the curve while the
    // rate varies.
    const SheetSolution solution = SolveSheet(sheet);
    std::optional<double> border;
    // If the theory throws, border stays empty and the chart goes on without its border line.
    try {
        border = ComputeSheetTheory(sheet, money).Borders[0].Cash;
    } catch (...) {
    }
    TSpinRange range = WageCurveRange(money.Sennen, border);
    for (const TWagePoint& p : simulated) {
        // Simulated points may lie outside the theoretical range; each gets at least one spin of
        // room. A point at 30.5 moves the right end to 32 or beyond.
        range.From = std::min(range.From, std::floor(p.Sennen - 1));
        range.To = std::max(range.To, std::ceil(p.Sennen + 1));
    }
    auto* curve = new QLineSeries;
    curve->setName(U("理論値"));
    QPen pen(CurveColor);
    pen.setWidth(2);
    curve->setPen(pen);
    double low = 0, high = 0;
    const int steps = 200;
    // Both ends are included, which makes 201 points. From 12 to 27 they lie 0.075 spins apart.
    for (int i = 0; i <= steps; ++i) {
        // A fresh copy for each point changes the rate alone; the caller's other money settings
        // stay as they are.
        SheetMoney m = money;
        m.Sennen = range.From + (range.To - range.From) * i / steps;
        const double wage = SheetWageOf(sheet, solution, m).HourlyWage;
        curve->append(m.Sennen, wage);
        low = std::min(low, wage);
        high = std::max(high, wage);
    }
    for (const TWagePoint& p : simulated) {
        // A point without an interval counts with its wage alone; one with an interval must have
        // the whole bar inside the axis.
        low = std::min({low, p.Wage, p.Low.value_or(p.Wage)});
        high = std::max({high, p.Wage, p.High.value_or(p.Wage)});
    }
    NiceRange(low, high);

    auto* x = new QValueAxis;
    x->setTitleText(U("千円あたりの回転数（回）"));
    x->setRange(range.From, range.To);
    x->setLabelFormat("%.0f");
    auto* y = new QValueAxis;
    y->setTitleText(U("時給（円）"));
    y->setRange(low, high);
    y->setLabelFormat("%.0f");
    // Round steps for the grid and the labels; the marks span the axis as it then is.
    y->applyNiceNumbers();
    low = y->min();
    high = y->max();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto* zero = HorizontalLine(0, range.From, range.To, ZeroColor);
    Attach(chart, zero, x, y);
    Attach(chart, curve, x, y);
    ShowValues(curve, U("回"), U("円/時"));
    // The range was widened for a finite border, but one below 1 can still fall outside it. An
    // infinite border fails this test too.
    if (border && *border >= range.From && *border <= range.To)
        Attach(chart,
               VerticalLine(*border, low, high, ZeroColor,
                            U("ﾎﾞｰﾀﾞｰ %1回").arg(Text(Format("%0.1f", *border)))),
               x, y);

    if (!simulated.empty()) {
        auto* points = new QScatterSeries;
        points->setName(U("ｼﾐｭﾚｰｼｮﾝ（95%区間）"));
        points->setColor(PointColor);
        points->setBorderColor(PointColor);
        points->setMarkerSize(8);
        for (const TWagePoint& p : simulated) {
            points->append(p.Sennen, p.Wage);
            // Each interval is a series of its own, since a single line series would join the bars
            // to one another. They stay unnamed, so the legend lists the points alone.
            if (p.Low && p.High) {
                auto* bar = new QLineSeries;
                QPen barPen(PointColor);
                barPen.setWidth(2);
                bar->setPen(barPen);
                bar->append(p.Sennen, *p.Low);
                bar->append(p.Sennen, *p.High);
                Attach(chart, bar, x, y);
            }
        }
        Attach(chart, points, x, y);
        ShowValues(points, U("回"), U("円/時"));
    }
    // Only the named series belong in the legend.
    for (QAbstractSeries* series : chart->series())
        if (series->name().isEmpty())
            for (QLegendMarker* marker : chart->legend()->markers(series))
                marker->setVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// Works on a sorted copy, so the caller's order is kept. The results -2000, 0, 1000 and 5000 give
// a mean of 1000, a median of 500 and a losing share of 0.5.
TDailyMarks DailyMarks(const std::vector<double>& results)
{
    TDailyMarks marks;
    // Without results the marks keep their defaults; the code below would divide by zero and let
    // size() - 1 wrap around.
    if (results.empty())
        return marks;
    std::vector<double> sorted = results;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    size_t losing = 0;
    for (double r : sorted) {
        sum += r;
        // A day that ends at exactly 0 counts as lost.
        if (r <= 0)
            ++losing;
    }
    marks.Mean = sum / static_cast<double>(sorted.size());
    const double at = 0.5 * static_cast<double>(sorted.size() - 1);
    // Truncation gives the lower neighbour of the middle position. Four results have their middle
    // at 1.5, halfway between indexes 1 and 2; a single result has no upper neighbour and is
    // itself the median.
    const size_t i = static_cast<size_t>(at);
    marks.Median =
        i + 1 < sorted.size() ? sorted[i] + (at - i) * (sorted[i + 1] - sorted[i]) : sorted[i];
    marks.LosingShare = static_cast<double>(losing) / static_cast<double>(sorted.size());
    return marks;
}

QChart* MakeDailyChart(const QString& title, const std::vector<double>& results)
{
    auto* chart = new QChart;
    const TDailyMarks marks = DailyMarks(results);
    chart->setTitle(title + "\n" +
                    U("平均 %1円  中央値 %2円  負けた日 %3%")
                        .arg(Text(Format("%+.0f", marks.Mean)), Text(Format("%+.0f", marks.Median)),
                             Text(Format("%0.1f", marks.LosingShare * 100))));
    double low = 0, high = 0;
    for (double r : results) {
        low = std::min(low, r);
        high = std::max(high, r);
    }
    NiceRange(low, high);
    // About thirty bins of a round width.
    double width = (high - low) / 30;
    const double magnitude = std::pow(10.0, std::floor(std::log10(width)));
    // Takes the first round width that is not below the raw one. From -20000 to 30000 the raw
    // width is 1667 and the magnitude 1000, so 2000 is chosen. The factor 10 ends the search at
    // the latest, as the raw width is below ten magnitudes.
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * magnitude >= width) {
            width = f * magnitude;
            break;
        }
    // Both bounds become multiples of the width, which makes 0 a bin edge: no bin reaches across
    // it. The example keeps its bounds and gets 25 bins.
    low = std::floor(low / width) * width;
    high = std::ceil(high / width) * width;
    // The quotient of two doubles may come out just under a whole number, so it is rounded, not
    // truncated.
    const int bins = std::max(1, static_cast<int>(std::lround((high - low) / width)));
    std::vector<int> counts(static_cast<size_t>(bins), 0);
    for (double r : results) {
        // A result equal to the upper bound would land one past the end: 30000 gives 25 where the
        // last index is 24. The clamp puts it in the last bin.
        int b = static_cast<int>(std::floor((r - low) / width));
        counts[static_cast<size_t>(std::clamp(b, 0, bins - 1))]++;
    }
    // At least 1, so that an empty list does not divide by zero.
    const double days = std::max<double>(1, static_cast<double>(results.size()));
    double top = 0;
    for (int c : counts)
        top = std::max(top, c / days * 100);
    // Leaves a tenth of headroom above the tallest bin and an axis of at least 1%. A tallest bin
    // of 12% gives 14.
    top = std::max(1.0, std::ceil(top * 1.1));

    auto* x = new QValueAxis;
    x->setTitleText(U("1日の収支（円）"));
    x->setRange(low, high);
    x->setLabelFormat("%.0f");
    auto* y = new QValueAxis;
    y->setTitleText(U("日数の割合（%）"));
    y->setRange(0, top);
    y->setLabelFormat("%.0f");
    y->applyNiceNumbers();
    // applyNiceNumbers may have raised the top; the mean and median lines are drawn up to the new
    // one.
    top = y->max();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Each bin is an area of its own, coloured by whether its days are lost or won, on a value
    // axis of yen (a bar series would lay the bins out as categories).
    auto addBin = [&](double from, double to, double height, const QColor& color,
                      const QString& name) {
        // The area has an upper line and no lower one, so it fills down to the bottom of the axis.
        auto* upper = new QLineSeries;
        upper->append(from, height);
        upper->append(to, height);
        auto* area = new QAreaSeries(upper);
        area->setName(name);
        area->setColor(color);
        area->setBorderColor(color.darker(130));
        Attach(chart, area, x, y);
        return area;
    };
    // The first bin of each colour carries the name; the rest stay unnamed, so the legend shows
    // each colour once.
    bool losingNamed = false, winningNamed = false;
    for (int b = 0; b < bins; ++b) {
        if (counts[static_cast<size_t>(b)] == 0)
            continue;
        const double from = low + b * width, to = from + width;
        // With 0 as a bin edge, the upper end decides: -2000 to 0 is a losing bin, 0 to 2000 a
        // winning one.
        const bool losing = to <= 0;
        QString name;
        if (losing && !losingNamed) {
            name = U("負けた日");
            losingNamed = true;
        } else if (!losing && !winningNamed) {
            name = U("勝った日");
            winningNamed = true;
        }
        QAreaSeries* area = addBin(from, to, counts[static_cast<size_t>(b)] / days * 100,
                                   losing ? LosingColor : WinningColor, name);
        const int count = counts[static_cast<size_t>(b)];
        // The bounds and the count are copied into the handler, which runs after this loop's
        // variables are gone.
        QObject::connect(
            area, &QAreaSeries::hovered, area, [from, to, count](const QPointF&, bool on) {
                if (on)
                    QToolTip::showText(QCursor::pos(),
                                       Text(Format("%+.0f〜%+.0f円: %i日", from, to, count)));
            });
    }
    Attach(chart,
           VerticalLine(marks.Mean, 0, top, MeanColor,
                        U("平均 %1円").arg(Text(Format("%+.0f", marks.Mean))), Qt::SolidLine),
           x, y);
    Attach(chart,
           VerticalLine(marks.Median, 0, top, MedianColor,
                        U("中央値 %1円").arg(Text(Format("%+.0f", marks.Median)))),
           x, y);
    for (QAbstractSeries* series : chart->series())
        if (series->name().isEmpty())
            for (QLegendMarker* marker : chart->legend()->markers(series))
                marker->setVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// The index in table.Yen is the spin count already on the machine, and the value is the expected
// result of sitting down there.
QChart* MakeCeilingChart(const QString& title, const SheetCeilingTable& table)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    auto* curve = new QLineSeries;
    curve->setName(U("期待値"));
    QPen pen(CurveColor);
    pen.setWidth(2);
    curve->setPen(pen);
    double low = 0, high = 0;
    // Every count would be up to 100 000 points; a few hundred draw the same line.
    const size_t step = std::max<size_t>(1, table.Yen.size() / 400);
    // A table of 1000 entries has a step of 2 and is drawn with 500 points. The step is at least
    // 1, because a step of 0 would never end this loop.
    for (size_t c = 0; c < table.Yen.size(); c += step) {
        curve->append(static_cast<double>(c), table.Yen[c]);
        low = std::min(low, table.Yen[c]);
        high = std::max(high, table.Yen[c]);
    }
    if (!table.Yen.empty()) {
        // The stride can miss the final entry: with 1000 entries it stops at 998. Adding the last
        // one makes the curve reach its end; if it was already there, the repeated point changes
        // nothing in the line.
        curve->append(static_cast<double>(table.Yen.size() - 1), table.Yen.back());
        low = std::min(low, table.Yen.back());
        high = std::max(high, table.Yen.back());
    }
    NiceRange(low, high);
    auto* x = new QValueAxis;
    x->setTitleText(U("天井までのﾊﾏﾘ: 現在の回転数（回）"));
    x->setRange(0, table.Spins);
    x->setLabelFormat("%.0f");
    auto* y = new QValueAxis;
    y->setTitleText(U("座ってからの期待収支（円）"));
    y->setRange(low, high);
    y->setLabelFormat("%.0f");
    // Round steps for the grid and the labels; the marks span the axis as it then is.
    y->applyNiceNumbers();
    low = y->min();
    high = y->max();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, HorizontalLine(0, 0, table.Spins, ZeroColor), x, y);
    Attach(chart, curve, x, y);
    ShowValues(curve, U("回"), U("円"));
    if (table.BreakEven)
        Attach(chart,
               VerticalLine(*table.BreakEven, low, high, BreakEvenColor,
                            U("損益分岐 %1回転").arg(*table.BreakEven)),
               x, y);
    for (QAbstractSeries* series : chart->series())
        if (series->name().isEmpty())
            for (QLegendMarker* marker : chart->legend()->markers(series))
                marker->setVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// ---- the window

TChartWindow::TChartWindow(QWidget* parent, QChart* chart, const QString& caption) : QDialog(parent)
{
    setWindowTitle(caption);
    SetHelpTopic(this, HelpTopic::Sheets);
    auto* layout = new QVBoxLayout(this);
    // The view takes ownership of the chart, so the chart is destroyed with this window.
    View = new QChartView(chart, this);
    View->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(View, 1);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(U("保存(&S)..."), this);
    auto* print = new QPushButton(U("印刷(&P)..."), this);
    auto* close = new QPushButton(U("閉じる"), this);
    // Buttons in a dialog are auto-default. Turning that off for these two leaves Enter to the
    // close button instead of opening a save or print dialog.
    save->setAutoDefault(false);
    print->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TChartWindow::SaveClick);
    connect(print, &QPushButton::clicked, this, &TChartWindow::PrintClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(760, 520);
}

QImage TChartWindow::Picture(const QSize& size) const
{
    // An invalid size, such as a default QSize, stands for the view's present size.
    const QSize s = size.isValid() ? size : View->size();
    QImage image(s, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. The scene keeps its proportions when rendered, so a
    // target of another shape has white margins.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    View->chart()->scene()->render(&painter, QRectF(QPointF(0, 0), s),
                                   View->chart()->sceneBoundingRect());
    return image;
}

void TChartWindow::SaveClick()
{
    FileDialogOptions options;
    options.Title = U("ｸﾞﾗﾌを保存");
    options.Filter = U("PNGﾌｧｲﾙ|*.png|ﾋﾞｯﾄﾏｯﾌﾟ|*.bmp");
    options.DefaultExt = "png";
    options.FileName = "myGraph.png";
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    // With no path chosen, nothing is written and no message appears.
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix decides before the filter does: a name ending in .png is saved as PNG even under
    // filter 2, while another suffix or none follows the filter.
    const bool bitmap = suffix == "bmp" || (suffix != "png" && options.FilterIndex == 2);
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    QSaveFile file(path);
    // The order matters: commit runs once opening and encoding have both succeeded. Without it
    // QSaveFile discards what was written.
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       Picture().save(&file, bitmap ? "BMP" : "PNG") && file.commit();
    if (!saved)
        Ui().MessageBox(this, U("%1 に書き込めません").arg(path), AppTitle(), MsgIcon::Warning,
                        MsgButtons::Ok);
}

// Serves the printer and the PDF file alike; the page is given in the painter's own pixels.
void TChartWindow::DrawPage(QPainter& painter, const QRect& page) const
{
    // The chart is drawn again at the page's size, so its lines stay sharp on paper.
    painter.setRenderHint(QPainter::Antialiasing);
    View->chart()->scene()->render(&painter, QRectF(page), View->chart()->sceneBoundingRect());
}

void TChartWindow::PrintClick()
{
    if (Ui().HasPrinter()) {
        if (!Ui().PrintPage(true, [this](QPainter& p, const QRect& page) { DrawPage(p, page); }))
            Ui().MessageBox(this, U("印刷出来ませんでした。"), AppTitle(), MsgIcon::Warning,
                            MsgButtons::Ok);
        return;
    }
    // Without a printer the page goes to a PDF file, so that printing works on every machine.
    FileDialogOptions options;
    options.FileName = "myGraph.pdf";
    options.Filter = U("PDFﾌｧｲﾙ|*.pdf");
    options.DefaultExt = "pdf";
    options.Title = U("ﾌﾟﾘﾝﾀが無いので、ｸﾞﾗﾌをPDFﾌｧｲﾙに印刷する");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // From here on this flag carries the outcome of each step, and a failure at any of them leads
    // to the one message at the end.
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QPdfWriter pdf(&file);
        pdf.setResolution(150);
        // An A4 page on its side is about 1754 pixels wide at 150 dots per inch, before margins.
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(windowTitle());
        // Declared after the writer, so it is destroyed first; a painter must not outlive the
        // device it paints on.
        QPainter painter;
        written = painter.begin(&pdf);
        if (written) {
            // The rectangle is asked for at the writer's own resolution, so it matches the
            // painter's coordinates.
            DrawPage(painter, pdf.pageLayout().paintRectPixels(pdf.resolution()));
            // Ending the painter completes the document. This has to come before the commit, which
            // puts the file in place.
            written = painter.end();
        }
    }
    if (!(written && file.commit()))
        Ui().MessageBox(this, U("%1 に書き込めません").arg(path), AppTitle(), MsgIcon::Warning,
                        MsgButtons::Ok);
}

// Kind 1 shows the wage curve and kind 3 the ceiling curve; any other kind gets a message and no
// window.
void ShowSheetChart(TForm1& form, const Sheet& sheet, int kind)
{
    const SheetMoney money = form.Sheets->Money();
    const QString name = Text(sheet.Name);
    // Declared outside the try block so that the handler can reach it. It is null until a Make
    // function has returned, and deleting null does nothing.
    QChart* chart = nullptr;
    QString caption;
    try {
        if (kind == 1) {
            // The empty list means no simulated points, so the chart shows the theory alone.
            chart = MakeWageChart(name + U(" の回転数と時給"), sheet, money, {});
            caption = name + U(" の時給計算");
        } else if (kind == 3) {
            const SheetTheory theory = ComputeSheetTheory(sheet, money);
            // The ceiling table is optional and is dereferenced below, so a machine without one
            // has to leave here.
            if (!theory.Ceiling) {
                Ui().MessageBox(&form, U("この機種には遊ﾀｲﾑ（天井）がありません。"), AppTitle(),
                                MsgIcon::None, MsgButtons::Ok);
                return;
            }
            chart = MakeCeilingChart(name + U(" の遊ﾀｲﾑ期待値"), *theory.Ceiling);
            caption = name + U(" の遊ﾀｲﾑ期待値");
        } else {
            Ui().MessageBox(&form,
                            U("日ごとの収支のｸﾞﾗﾌは、ｼﾐｭﾚｰｼｮﾝを使えるようになると出せます。"),
                            AppTitle(), MsgIcon::None, MsgButtons::Ok);
            return;
        }
    } catch (const std::exception&) {
        delete chart;
        Ui().MessageBox(&form, U("この機種は計算出来ません。"), AppTitle(), MsgIcon::Warning,
                        MsgButtons::Ok);
        return;
    }
    // exec returns when the user closes the window. The window then goes out of scope and takes
    // its view and chart with it.
    TChartWindow window(&form, chart, caption);
    window.exec();
}
