// Totals over sessions.
#include "journal/JournalTotals.h"

#include <cmath>
#include <map>

namespace
{

// Pairs sessions with their computed figures, then sums them into totals. Summarize feeds every
// entry to a grand accumulator and, when grouping, also to the one for its key. Add keeps only
// running sums; Finish turns them into the interval and the rates, so it comes after the last Add.
struct TAccumulator {
    JournalTotal Total;
    double LowSquares = 0;
    double HighSquares = 0;
    double WorkHours = 0;
    double RateSpins = 0;
    double RateThousands = 0;

    void Add(const JournalEntry& e)
    {
        const SessionFigures& f = e.Figures;
        ++Total.Sessions;
        Total.Cash += e.Session.Cash;
        Total.Spins += e.Session.CashSpins + e.Session.HeldSpins;
        Total.Hours += f.Hours;
        Total.Result += f.Result;
        if (f.SpinRateMeasured) {
            // Weighted by money: 20 over 10 thousand and 16 over 30 thousand give 680 / 40 = 17,
            // not 18.
            RateSpins += f.SpinRate * f.RateThousands;
            RateThousands += f.RateThousands;
        }
        if (!f.WorkKnown)
            return;
        ++Total.WorkSessions;
        Total.WorkDone += f.WorkDone;
        Total.Luck += f.Luck;
        WorkHours += f.Hours;
        // Lower and upper half-widths are summed apart, as an interval may be lopsided; widths of
        // 3 and 4 finish as 5.
        LowSquares += (f.WorkDone - f.WorkDoneLow) * (f.WorkDone - f.WorkDoneLow);
        HighSquares += (f.WorkDoneHigh - f.WorkDone) * (f.WorkDoneHigh - f.WorkDone);
    }

    JournalTotal Finish()
    {
        Total.WorkDoneLow = Total.WorkDone - std::sqrt(LowSquares);
        Total.WorkDoneHigh = Total.WorkDone + std::sqrt(HighSquares);
        if (WorkHours > 0)
            Total.WorkPerHour = Total.WorkDone / WorkHours;
        if (Total.Hours > 0)
            Total.ResultPerHour = Total.Result / Total.Hours;
        if (RateThousands > 0)
            Total.SpinRate = RateSpins / RateThousands;
        return Total;
    }
};

std::string KeyOf(const JournalSession& s, TotalsBy by)
{
    switch (by) {
    case TotalsBy::Month:
        // "2024-05-17" gives "2024-05"; a shorter date is returned whole.
        return s.Date.substr(0, 7);
    case TotalsBy::Hall:
        return s.Hall;
    case TotalsBy::Machine:
        return s.Machine;
    default:
        return {};
    }
}

} // namespace

std::vector<JournalEntry> ComputeEntries(std::vector<JournalSession> sessions,
                                         TFigureCalculator& calculator)
{
    std::vector<JournalEntry> entries;
    entries.reserve(sessions.size());
    for (JournalSession& s : sessions) {
        SessionFigures f = calculator.Compute(s);
        // The figures are computed first, because the move empties s.
        entries.push_back({std::move(s), std::move(f)});
    }
    return entries;
}

std::vector<JournalTotal> Summarize(const std::vector<JournalEntry>& entries, TotalsBy by)
{
    TAccumulator all;
    std::map<std::string, TAccumulator> groups;
    for (const JournalEntry& e : entries) {
        all.Add(e);
        if (by != TotalsBy::None)
            groups[KeyOf(e.Session, by)].Add(e);
    }
    // With no entries this is still one total, all zeros.
    std::vector<JournalTotal> totals{all.Finish()};
    for (auto& [key, group] : groups) {
        // Set before Finish, which returns a copy of Total.
        group.Total.Key = key;
        totals.push_back(group.Finish());
    }
    return totals;
}
