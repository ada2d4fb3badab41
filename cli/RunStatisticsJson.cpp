/*
 * Turns the summary of a run into the JSON object the CLI prints, and single days into CSV lines.
 * It only formats: the figures arrive finished and the text is returned, so the caller decides
 * where it goes. Figures that need at least one day become null on an empty run, while counts and
 * totals are given as they stand. The CSV header and the rows spell out their column order
 * separately, so a change to one needs the same change to the other.
 */
#include "cli/RunStatisticsJson.h"

#include <charconv>

namespace
{

Json Optional(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// The shortest text that reads back as the same double, as a spreadsheet wants it.
std::string Number(double value)
{
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 suffice. to_chars writes no terminating zero, hence the string built up to result.ptr.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

Json RunSummaryJson(const RunSummary& s)
{
    // These figures are plain numbers that cannot say they are absent, so the day count speaks for
    // them; the optional ones carry their own absence.
    const bool any = s.Days > 0;
    Json out;
    out["days"] = s.Days;
    out["mean"] = any ? Json(s.Mean) : Json(nullptr);
    out["standard_error"] = Optional(s.StandardError);
    out["standard_deviation"] = Optional(s.StandardDeviation);
    Json quantiles = Json::object();
    for (size_t i = 0; i < QuantilePercents.size(); ++i)
        quantiles[std::to_string(QuantilePercents[i])] = any ? Json(s.Quantiles[i]) : Json(nullptr);
    out["quantiles"] = quantiles;
    out["losing_share"] = any ? Json(s.LosingShare) : Json(nullptr);
    out["worst_day"] = any ? Json(s.WorstDay) : Json(nullptr);
    out["longest_losing_run"] = s.LongestLosingRun;
    // The cash a day needs: quantiles of each day's most cash in play (yen spent less yen
    // fetched, at its highest), and the most any day needed.
    Json cash = Json::object();
    for (size_t i = 0; i < CashNeededPercents.size(); ++i)
        cash[std::to_string(CashNeededPercents[i])] = any ? Json(s.CashNeeded[i]) : Json(nullptr);
    out["cash_needed"] = cash;
    out["most_cash_needed"] = any ? Json(s.MostCashNeeded) : Json(nullptr);
    out["held_share"] = Optional(s.HeldShare);
    out["wage"] = Optional(s.Wage);
    out["wage_low"] = Optional(s.WageLow);
    out["wage_high"] = Optional(s.WageHigh);
    out["theory_wage"] = Optional(s.TheoryWage);
    out["hours"] = s.Hours;
    out["cash"] = s.Cash;
    out["exchanged_balls"] = s.ExchangedBalls;
    out["spins"] = s.Spins;
    out["jackpots"] = s.Jackpots;
    return out;
}

std::string DayCsvHeader(const std::string& lead)
{
    // A lead of "pass" gives "pass,day,cash,..."; an empty one starts at "day", with no empty
    // column before it.
    return (lead.empty() ? "" : lead + ",") + "day,cash,exchanged_balls,result,spins,jackpots\n";
}

std::string DayCsvRow(const std::string& leadValues, int64_t day, const DayFigures& f)
{
    // to_chars ignores the locale, so a decimal comma can never split a column.
    return leadValues + std::to_string(day) + "," + Number(f.Cash) + "," +
           Number(f.ExchangedBalls) + "," + Number(f.Result) + "," + std::to_string(f.Spins) + "," +
           std::to_string(f.Jackpots) + "\n";
}
