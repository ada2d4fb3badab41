#pragma once
// The spread of a simulated run: how far a run's figures can be trusted. Fed one day at a time
// with that day's figures, it reports the mean daily result with its standard error, the
// standard deviation, quantiles, the losing days, the held-ball share play produced and the
// simulated wage per hour with its 95 % interval. It knows no machine and no engine: any
// simulation of days can feed it.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One simulated day.
struct DayFigures {
    double Result = 0;         // yen won (negative: lost)
    double Hours = 0;          // hours of play
    double Cash = 0;           // yen spent on balls
    double ExchangedBalls = 0; // balls taken to the exchange counter
    int64_t Spins = 0;
    int64_t Jackpots = 0;
    double HeldBalls = 0;   // balls played out of won balls
    double BoughtBalls = 0; // balls bought with cash
    // The most cash in play at any moment of the day: yen spent on balls less yen fetched at
    // the counter so far, at its highest. What the player must bring for that day.
    double MostCashInPlay = 0;
};

// The quantiles reported, in percent.
inline constexpr std::array<int, 5> QuantilePercents = {5, 25, 50, 75, 95};
// The quantiles of the most cash in play reported as the cash a day needs, in percent: the
// cash that is enough on nine days in ten, and on 99 in 100.
inline constexpr std::array<int, 2> CashNeededPercents = {90, 99};

struct RunSummary {
    int64_t Days = 0;
    // The daily result (yen). Without days everything below is empty or 0.
    double Mean = 0;
    std::optional<double> StandardDeviation; // sample deviation (n − 1), two days or more
    std::optional<double> StandardError;     // of the mean
    // Exact: linear between the neighbouring order statistics at p × (n − 1).
    std::array<double, QuantilePercents.size()> Quantiles{};
    double WorstDay = 0;
    // A losing day is one that is not won (result ≤ 0), as the result table's win share counts.
    double LosingShare = 0;
    int64_t LongestLosingRun = 0; // days in a row
    // The cash a day needs: the quantiles (CashNeededPercents) of the days' most cash in play,
    // interpolated as Quantiles are; the most any day needed beside them.
    std::array<double, CashNeededPercents.size()> CashNeeded{};
    double MostCashNeeded = 0;
    // Held balls / (held + bought); empty when no ball was played.
    std::optional<double> HeldShare;
    // Total result / total hours, with the 95 % interval of that ratio (normal approximation of
    // the ratio estimator); empty without play time, the interval also with fewer than 2 days.
    // Every yen as the days spent and fetched it: 500 yen for 125 balls bought, the exchange
    // rate for every ball taken to the counter (bought balls left over included).
    std::optional<double> Wage;
    std::optional<double> WageLow;
    std::optional<double> WageHigh;
    // The theory's wage at HeldShare, for the caller to fill in: the theory is not this
    // module's business. Only at the share the days played does it speak of the same play as
    // Wage. At share 0, as the theory command takes it unless told, every ball counts as bought
    // at 4 yen, and at a rate below that the theory lies lower by the held balls' saving: some
    // 600 to 850 yen an hour on the samples. At HeldShare the two models still part a little,
    // by design: the theory leaves out the loss on bought balls exchanged, truncates its spins
    // per hour, and times every ball paid beyond the first payout as part of a
    // probability-change jackpot of Kakuhen balls (bonus-spin hits and added balls included);
    // and the days hit 2 in trunc(2 × Ratio) spins, not 1 in Ratio.
    std::optional<double> TheoryWage;
    // Sums over the days.
    double Hours = 0;
    double Cash = 0;
    double ExchangedBalls = 0;
    int64_t Spins = 0;
    int64_t Jackpots = 0;
};

class RunStatistics
{
public:
    void Add(const DayFigures& day);
    int64_t Days() const { return static_cast<int64_t>(FResults.size()); }
    // Sorts a copy of the results: call it once at the end of a run, not per day.
    RunSummary Summarize() const;

private:
    std::vector<double> FResults;
    std::vector<double> FHours;
    std::vector<double> FCashInPlay;
    // Welford's running mean and sum of squared deviations, stable over long runs.
    double FMean = 0;
    double FSquares = 0;
    double FWorst = 0;
    int64_t FLosing = 0;
    int64_t FRun = 0;
    int64_t FLongestRun = 0;
    double FHeld = 0;
    double FBought = 0;
    double FHoursTotal = 0;
    double FResultTotal = 0;
    double FCash = 0;
    double FExchanged = 0;
    int64_t FSpins = 0;
    int64_t FJackpots = 0;
};
