/*
 * Each day added updates running sums and the mean, and appends its result, hours and cash in play
 * to three parallel lists. Summarize changes none of this, so it can also be called partway
 * through a run. It sorts copies, because the wage interval pairs results with hours by index.
 * Days must be added in playing order, since the longest losing run depends on it.
 */
#include "simulation/RunStatistics.h"

#include <algorithm>
#include <cmath>

namespace
{

// The two-sided 95 % point of the normal distribution.
constexpr double Z95 = 1.959963984540054;

// The p-quantile (0..1) of sorted values, linear between the neighbouring order statistics at
// p × (n − 1). `sorted` is not empty.
double SortedQuantile(const std::vector<double>& sorted, double p)
{
    const double at = p * static_cast<double>(sorted.size() - 1);
    // Ten values at p = 0.25 give at = 2.25: a quarter of the way from sorted[2] to sorted[3].
    const size_t below = static_cast<size_t>(at);
    // With a single value both indices stay 0, so it is every quantile.
    const size_t above = std::min(below + 1, sorted.size() - 1);
    const double part = at - static_cast<double>(below);
    return sorted[below] + part * (sorted[above] - sorted[below]);
}

} // namespace

void RunStatistics::Add(const DayFigures& day)
{
    const double r = day.Result;
    // FWorst starts at 0, so the first day must set it outright, or a run of winning days would
    // report 0.
    if (FResults.empty() || r < FWorst)
        FWorst = r;
    FResults.push_back(r);
    FHours.push_back(day.Hours);
    FCashInPlay.push_back(day.MostCashInPlay);
    const double n = static_cast<double>(FResults.size());
    const double delta = r - FMean;
    FMean += delta / n;
    // One deviation is from the old mean, one from the new: results 10 then 20 add 10 × 5 = 50.
    FSquares += delta * (r - FMean);
    if (r <= 0) {
        ++FLosing;
        FLongestRun = std::max(FLongestRun, ++FRun);
    } else {
        FRun = 0;
    }
    FHeld += day.HeldBalls;
    FBought += day.BoughtBalls;
    FHoursTotal += day.Hours;
    FResultTotal += r;
    FCash += day.Cash;
    FExchanged += day.ExchangedBalls;
    FSpins += day.Spins;
    FJackpots += day.Jackpots;
}

RunSummary RunStatistics::Summarize() const
{
    RunSummary s;
    s.Days = Days();
    s.Hours = FHoursTotal;
    s.Cash = FCash;
    s.ExchangedBalls = FExchanged;
    s.Spins = FSpins;
    s.Jackpots = FJackpots;
    if (FHeld + FBought > 0)
        s.HeldShare = FHeld / (FHeld + FBought);
    // Without days the quantiles below would index an empty vector.
    if (s.Days == 0)
        return s;
    const double n = static_cast<double>(s.Days);
    s.Mean = FMean;
    s.WorstDay = FWorst;
    s.LosingShare = static_cast<double>(FLosing) / n;
    s.LongestLosingRun = FLongestRun;
    if (s.Days >= 2) {
        s.StandardDeviation = std::sqrt(FSquares / (n - 1));
        s.StandardError = *s.StandardDeviation / std::sqrt(n);
    }

    std::vector<double> sorted = FResults;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < QuantilePercents.size(); ++i)
        s.Quantiles[i] = SortedQuantile(sorted, QuantilePercents[i] / 100.0);
    sorted = FCashInPlay;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < CashNeededPercents.size(); ++i)
        s.CashNeeded[i] = SortedQuantile(sorted, CashNeededPercents[i] / 100.0);
    s.MostCashNeeded = sorted.back();

    if (FHoursTotal > 0) {
        // Long days weigh more: 1000 yen in 1 hour and 1000 in 3 give 500, not the average of the
        // daily wages.
        const double wage = FResultTotal / FHoursTotal;
        s.Wage = wage;
        if (s.Days >= 2) {
            // The ratio estimator's variance: the spread of each day's result about what the
            // wage predicts for its hours, over the mean hours squared.
            double squares = 0;
            for (size_t i = 0; i < FResults.size(); ++i) {
                // These residuals sum to zero, so no mean is subtracted.
                const double e = FResults[i] - wage * FHours[i];
                squares += e * e;
            }
            const double meanHours = FHoursTotal / n;
            const double se = std::sqrt(squares / (n * (n - 1))) / meanHours;
            s.WageLow = wage - Z95 * se;
            s.WageHigh = wage + Z95 * se;
        }
    }
    return s;
}
