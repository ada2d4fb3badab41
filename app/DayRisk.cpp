/*
 * Builds label and value rows from a run's summary, and flattens those same rows into text, so
 * that table and text agree.
 */
#include "app/DayRisk.h"

#include "platform/NumberText.h"

namespace
{

std::string Percent(int percent)
{
    return std::to_string(percent) + "%";
}

} // namespace

FigureTable DayRiskTable(const RunSummary& s)
{
    FigureTable table;
    table.Headers = {"項目", "値"};
    const bool any = s.Days > 0;
    // Each row passes through here, so the check for a run without days stands in one place: the
    // labels stay and the values become "-".
    auto add = [&](std::string label, std::string value) {
        table.Rows.push_back({std::move(label), any ? std::move(value) : std::string("-")});
    };
    add("日数", std::to_string(s.Days) + "日");
    add("1日の収支の平均", YenText(s.Mean));
    add("標準偏差", s.StandardDeviation ? YenText(*s.StandardDeviation) : "-");
    for (size_t i = 0; i < QuantilePercents.size(); ++i) {
        const int p = QuantilePercents[i];
        // Percents and quantiles are matched by index; only the 50 point is labelled as the
        // median.
        add(p == 50 ? "収支の中央値 (50%点)" : "収支の" + Percent(p) + "点",
            YenText(s.Quantiles[i]));
    }
    add("最悪の日", YenText(s.WorstDay));
    add("負けた日の割合", Format("%0.1f%%", s.LosingShare * 100));
    add("最長の連敗", std::to_string(s.LongestLosingRun) + "日");
    for (size_t i = 0; i < CashNeededPercents.size(); ++i)
        add("1日に要る現金 (" + Percent(CashNeededPercents[i]) + "の日はこれで足りる)",
            YenText(s.CashNeeded[i]));
    add("最も現金を要した日", YenText(s.MostCashNeeded));
    return table;
}

std::string DayRiskText(const RunSummary& summary, const std::string& prefix)
{
    std::string out;
    // Reading row[0] and row[1] relies on add giving each row two cells.
    for (const std::vector<std::string>& row : DayRiskTable(summary).Rows)
        out += prefix + row[0] + "\t" + row[1] + "\n";
    return out;
}
