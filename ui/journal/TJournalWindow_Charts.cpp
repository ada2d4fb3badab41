// The journal window's totals table and charts: cumulative result and cumulative work done
// against the days they were played, so that luck shows as the gap between the
// two lines, and each session's luck as a bar.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "ui/journal/TJournalWindow.h"
#include "ui/journal/TJournalWindowModel.h"
#include "ui/platform/UiText.h"

namespace
{

// Bars for more sessions than this would be thinner than a pixel; the chart shows the latest.
constexpr size_t MostBars = 60;

QString Yen(double value)
{
    return TJournalWindowModel::YenText(value);
}

QChartView* NewChartView(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// removeAllSeries deletes the series; a removed axis is the caller's to delete.
void ClearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The cumulative chart's span: the days from the one before the first played, and the lowest
// and highest sums.
struct CumulativeSpan {
    double First = 0, Last = 0; // ms since the epoch
    double Low = 0, High = 0;   // yen
};

constexpr double OneDay = 24.0 * 3600 * 1000;

// When a session was played: its start time within its day, so two sessions of one day are
// two points.
double PlayedAt(const JournalSession& s)
{
    const QDateTime day(
        QDate::fromString(QString::fromStdString(s.Date), Qt::ISODate),
        QTime::fromString(QString::fromStdString(s.Start), QStringLiteral("HH:mm")));
    return static_cast<double>(day.toMSecsSinceEpoch());
}

QDateTimeAxis* DayAxis(const CumulativeSpan& span, size_t sessions)
{
    auto* x = new QDateTimeAxis;
    x->setTitleText(U("日付"));
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(span.First));
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(span.Last));
    // The year shows when the days run over more than one.
    const bool years = first.date().year() != last.date().year();
    x->setFormat(years ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("MM/dd"));
    x->setTickCount(std::clamp(static_cast<int>(sessions) + 1, 2, 7));
    x->setRange(first, last);
    return x;
}

QValueAxis* YenAxis(const CumulativeSpan& span)
{
    auto* y = new QValueAxis;
    y->setTitleText(U("円"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    const double margin = std::max(1000.0, (span.High - span.Low) * 0.05);
    y->setRange(span.Low - margin, span.High + margin);
    y->applyNiceNumbers();
    return y;
}

// A point under the pointer tells its day and sum.
void TellPointsOnHover(QLineSeries* series, QObject* context)
{
    QObject::connect(
        series, &QLineSeries::hovered, context, [series](const QPointF& point, bool state) {
            if (!state)
                return;
            const QString day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(point.x()))
                                    .date()
                                    .toString(Qt::ISODate);
            QToolTip::showText(QCursor::pos(),
                               series->name() + U(" %1: %2円").arg(day).arg(Yen(point.y())));
        });
}

} // namespace

QWidget* TJournalWindow::CreateTotalsPage()
{
    auto* page = new QWidget;
    TotalsByCombo = new QComboBox;
    TotalsByCombo->addItem(U("月別"), static_cast<int>(TotalsBy::Month));
    TotalsByCombo->addItem(U("ホール別"), static_cast<int>(TotalsBy::Hall));
    TotalsByCombo->addItem(U("機種別"), static_cast<int>(TotalsBy::Machine));
    TotalsTable = new QTableWidget;
    const QStringList headers = {U("区分"),     U("件数"),           U("時間数"),      U("投資"),
                                 U("総回転数"), U("平均回転率"),     U("収支"),        U("仕事量"),
                                 U("余剰"),     U("時給（仕事量）"), U("時給（収支）")};
    TotalsTable->setColumnCount(static_cast<int>(headers.size()));
    TotalsTable->setHorizontalHeaderLabels(headers);
    TotalsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TotalsTable->verticalHeader()->hide();
    // Every column as wide as its texts at the window's font, the last one too: a figure is
    // never cut, and a narrow window scrolls.
    TotalsTable->horizontalHeader()->setStretchLastSection(false);
    TotalsTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* unit = new QLabel(U("集計の単位(&F)"));
    unit->setBuddy(TotalsByCombo);
    top->addWidget(unit);
    top->addWidget(TotalsByCombo);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(TotalsTable, 1);
    return page;
}

QWidget* TJournalWindow::CreateChartPage()
{
    auto* page = new QWidget;
    CumulativeView = NewChartView(U("収支と仕事量の累計"));
    LuckView = NewChartView(U("記録ごとの余剰"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CumulativeView, 3);
    layout->addWidget(LuckView, 2);
    return page;
}

void TJournalWindow::TotalsByComboChange()
{
    RefreshTotals();
}

void TJournalWindow::RefreshTotals()
{
    const auto by = static_cast<TotalsBy>(TotalsByCombo->currentData().toInt());
    const std::vector<JournalTotal> totals = Summarize(FEntries, by);
    const JournalTotal& all = totals.front();
    TotalsLabel->setText(U("%1 件  %2 時間  収支 %3円  仕事量 %4円（%5〜%6）  余剰 %7円  時給 "
                           "仕事量 %8円 / 収支 %9円")
                             .arg(all.Sessions)
                             .arg(all.Hours, 0, 'f', 1)
                             .arg(Yen(all.Result), Yen(all.WorkDone), Yen(all.WorkDoneLow),
                                  Yen(all.WorkDoneHigh), Yen(all.Luck), Yen(all.WorkPerHour),
                                  Yen(all.ResultPerHour)));

    TotalsTable->setRowCount(static_cast<int>(totals.size()));
    for (size_t i = 0; i < totals.size(); ++i) {
        const JournalTotal& t = totals[i];
        const QStringList cells = {i == 0 ? U("合計") : QString::fromStdString(t.Key),
                                   QString::number(t.Sessions),
                                   QString::number(t.Hours, 'f', 1),
                                   QString::number(t.Cash),
                                   QString::number(t.Spins),
                                   t.SpinRate > 0 ? QString::number(t.SpinRate, 'f', 1)
                                                  : QStringLiteral("-"),
                                   Yen(t.Result),
                                   Yen(t.WorkDone),
                                   Yen(t.Luck),
                                   Yen(t.WorkPerHour),
                                   Yen(t.ResultPerHour)};
        // Money below zero in red, as in the list.
        const double money[] = {
            0, 0, 0, 0, 0, 0, t.Result, t.WorkDone, t.Luck, t.WorkPerHour, t.ResultPerHour};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (money[c] < 0 && cells[c].startsWith(u'-'))
                item->setForeground(QColor(Qt::red));
            TotalsTable->setItem(static_cast<int>(i), c, item);
        }
    }
    FitTotalsColumns();
}

void TJournalWindow::RefreshCharts()
{
    // The list is newest first; the lines run from the first day played.
    std::vector<const JournalEntry*> played;
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
        played.push_back(&*it);

    DrawCumulative(played);
    DrawLuck(played);
    FitChartsToFont();
}

void TJournalWindow::DrawCumulative(const std::vector<const JournalEntry*>& played)
{
    QChart* cumulative = CumulativeView->chart();
    ClearChart(cumulative);
    auto* result = new QLineSeries;
    result->setName(U("収支の累計"));
    auto* work = new QLineSeries;
    work->setName(U("仕事量の累計"));
    // Against the day played, from the day before the first.
    CumulativeSpan span;
    span.First =
        played.empty()
            ? static_cast<double>(QDateTime(QDate::currentDate(), QTime()).toMSecsSinceEpoch())
            : PlayedAt(played.front()->Session) - OneDay;
    span.Last = span.First + OneDay;
    result->append(span.First, 0);
    work->append(span.First, 0);
    double resultSum = 0, workSum = 0;
    for (const JournalEntry* e : played) {
        resultSum += e->Figures.Result;
        if (e->Figures.WorkKnown)
            workSum += e->Figures.WorkDone;
        const double at = PlayedAt(e->Session);
        span.Last = std::max(span.Last, at);
        result->append(at, resultSum);
        work->append(at, workSum);
        span.Low = std::min({span.Low, resultSum, workSum});
        span.High = std::max({span.High, resultSum, workSum});
    }
    cumulative->addSeries(work);
    cumulative->addSeries(result);
    QDateTimeAxis* x = DayAxis(span, played.size());
    QValueAxis* y = YenAxis(span);
    cumulative->addAxis(x, Qt::AlignBottom);
    cumulative->addAxis(y, Qt::AlignLeft);
    for (QLineSeries* series : {work, result}) {
        series->attachAxis(x);
        series->attachAxis(y);
        TellPointsOnHover(series, this);
    }
}

void TJournalWindow::DrawLuck(const std::vector<const JournalEntry*>& played)
{
    QChart* luckChart = LuckView->chart();
    ClearChart(luckChart);
    auto* luck = new QBarSet(U("余剰"));
    // Numbered as the line chart counts them (a category must be unique; two sessions can
    // share a day); the tool tip tells the day.
    QStringList labels;
    QStringList days;
    const size_t firstBar = played.size() > MostBars ? played.size() - MostBars : 0;
    double luckLow = 0, luckHigh = 0;
    for (size_t i = firstBar; i < played.size(); ++i) {
        const double value = played[i]->Figures.WorkKnown ? played[i]->Figures.Luck : 0;
        *luck << value;
        luckLow = std::min(luckLow, value);
        luckHigh = std::max(luckHigh, value);
        labels << QString::number(i + 1);
        days << QString::fromStdString(played[i]->Session.Date);
    }
    auto* bars = new QBarSeries;
    bars->append(luck);
    luckChart->addSeries(bars);
    luckChart->setTitle(played.size() > MostBars ? U("記録ごとの余剰（新しい %1 件）").arg(MostBars)
                                                 : U("記録ごとの余剰"));
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    // More numbers than fit would show as dots; the tool tip still tells each bar's day.
    categories->setLabelsVisible(labels.size() <= 20);
    auto* luckAxis = new QValueAxis;
    luckAxis->setLabelFormat(QStringLiteral("%.0f"));
    const double luckMargin = std::max(1000.0, (luckHigh - luckLow) * 0.05);
    luckAxis->setRange(luckLow - luckMargin, luckHigh + luckMargin);
    luckAxis->applyNiceNumbers();
    luckChart->addAxis(categories, Qt::AlignBottom);
    luckChart->addAxis(luckAxis, Qt::AlignLeft);
    bars->attachAxis(categories);
    bars->attachAxis(luckAxis);
    luckChart->legend()->hide();
    connect(bars, &QBarSeries::hovered, this, [days](bool state, int index, QBarSet* set) {
        if (state && index >= 0 && index < days.size())
            QToolTip::showText(QCursor::pos(),
                               days[index] + U(" 余剰 %1円").arg(Yen(set->at(index))));
    });
}

void TJournalWindow::FitChartsToFont()
{
    // A chart draws in its own fonts, not the window's.
    QFont title = font();
    title.setBold(true);
    for (QChartView* view : {CumulativeView, LuckView}) {
        QChart* chart = view->chart();
        chart->setTitleFont(title);
        chart->legend()->setFont(font());
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setLabelsFont(font());
            axis->setTitleFont(font());
        }
    }
}

void TJournalWindow::FitTotalsColumns()
{
    // As wide as the header, the longest cell and a large amount, with room beside them; the
    // first at least as wide as the list's machine column.
    TotalsTable->resizeColumnsToContents();
    const QFontMetrics metrics(font());
    const int padding = 2 * metrics.averageCharWidth();
    const int amount = metrics.horizontalAdvance(QStringLiteral("-0000000"));
    for (int c = 0; c < TotalsTable->columnCount(); ++c)
        TotalsTable->setColumnWidth(c, std::max(TotalsTable->columnWidth(c), amount) + padding);
    TotalsTable->setColumnWidth(
        0, std::max(TotalsTable->columnWidth(0),
                    metrics.horizontalAdvance(U("CR機種名の例です")) + padding));
}
