// The spread of a run on series whose mean, deviation and quantiles are known, the losing runs,
// the wage's interval checked by its coverage over many generated runs, and the simulated wage
// of engine runs against the theory's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "conditions/Theory.h"
#include "simulation/DayEngine.h"
#include "simulation/ParallelPasses.h"
#include "simulation/RunStatistics.h"
#include "support/ClassicMachines.h"

namespace
{

RunStatistics FromResults(const std::vector<double>& results, double hours = 1)
{
    RunStatistics s;
    for (double r : results) {
        DayFigures day;
        day.Result = r;
        day.Hours = hours;
        s.Add(day);
    }
    return s;
}

// −50..50 in steps of 1, in a shuffled order: mean 0, sample variance 85850 / 100, and the
// p-quantile at p × 100 − 50 exactly.
TEST(RunStatistics, KnownSeries)
{
    std::vector<double> results;
    for (int i = -50; i <= 50; ++i)
        results.push_back(i);
    std::shuffle(results.begin(), results.end(), std::mt19937(3));
    const RunSummary s = FromResults(results).Summarize();
    EXPECT_EQ(s.Days, 101);
    EXPECT_NEAR(s.Mean, 0, 1e-12);
    ASSERT_TRUE(s.StandardDeviation);
    EXPECT_NEAR(*s.StandardDeviation, std::sqrt(858.5), 1e-12);
    EXPECT_NEAR(*s.StandardError, std::sqrt(858.5 / 101), 1e-12);
    const double expected[] = {-45, -25, 0, 25, 45};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(s.Quantiles[i], expected[i]) << QuantilePercents[i];
    EXPECT_EQ(s.WorstDay, -50);
    EXPECT_DOUBLE_EQ(s.LosingShare, 51.0 / 101); // a day of exactly 0 is not won
    EXPECT_DOUBLE_EQ(*s.Wage, 0);
}

// Quantiles between order statistics are interpolated: 1, 2, 3, 4 has its median at 2.5 and
// its 5 % point at 1.15.
TEST(RunStatistics, QuantilesInterpolate)
{
    const RunSummary s = FromResults({4, 1, 3, 2}).Summarize();
    EXPECT_DOUBLE_EQ(s.Quantiles[0], 1.15);
    EXPECT_DOUBLE_EQ(s.Quantiles[2], 2.5);
    EXPECT_DOUBLE_EQ(s.Quantiles[4], 3.85);
}

// A long series of a known normal distribution: the estimates lie where they must.
TEST(RunStatistics, LongNormalSeries)
{
    std::mt19937_64 random(17);
    std::normal_distribution<double> normal(-1200, 8000);
    std::vector<double> results(200000);
    for (double& r : results)
        r = normal(random);
    const RunSummary s = FromResults(results).Summarize();
    const double se = 8000 / std::sqrt(200000.0);
    EXPECT_NEAR(s.Mean, -1200, 4 * se);
    EXPECT_NEAR(*s.StandardDeviation, 8000, 80);
    EXPECT_NEAR(*s.StandardError, se, 1);
    const double z[] = {-1.6448536, -0.6744898, 0, 0.6744898, 1.6448536};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(s.Quantiles[i], -1200 + 8000 * z[i], 120) << QuantilePercents[i];
    EXPECT_NEAR(s.LosingShare, 0.5596, 0.005); // P(X ≤ 0) for X ~ N(−1200, 8000²)
}

struct RunCase {
    const char* Name;
    std::vector<double> Results;
    int64_t Longest;
};

class LosingRun : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(LosingRun, LongestRunOfDaysNotWon)
{
    EXPECT_EQ(FromResults(GetParam().Results).Summarize().LongestLosingRun, GetParam().Longest);
}

INSTANTIATE_TEST_SUITE_P(Cases, LosingRun,
                         ::testing::Values(RunCase{"None", {5, 1, 2}, 0},
                                           RunCase{"Middle", {5, -1, 0, -2, 3, -1}, 3},
                                           RunCase{"AtTheEnd", {-1, 4, -1, -1}, 2},
                                           RunCase{"All", {-1, -1, -1, -1}, 4}),
                         [](const auto& row) { return row.param.Name; });

// The wage is total result over total hours; its 95 % interval, over many runs of days whose
// true wage is known, holds the true wage about 95 times in 100.
TEST(RunStatistics, WageIntervalCoversTheTrueWage)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> hours(2, 9);
    std::normal_distribution<double> noise(0, 6000);
    const double trueWage = 700;
    int covered = 0;
    const int runs = 400;
    for (int run = 0; run < runs; ++run) {
        RunStatistics s;
        for (int day = 0; day < 200; ++day) {
            DayFigures d;
            d.Hours = hours(random);
            d.Result = trueWage * d.Hours + noise(random);
            s.Add(d);
        }
        const RunSummary summary = s.Summarize();
        ASSERT_TRUE(summary.WageLow && summary.WageHigh);
        EXPECT_LT(*summary.WageLow, *summary.Wage);
        covered += *summary.WageLow <= trueWage && trueWage <= *summary.WageHigh;
    }
    EXPECT_GE(covered, runs * 92 / 100);
    EXPECT_LE(covered, runs * 98 / 100);
}

TEST(RunStatistics, SharesSumsAndEmptyRuns)
{
    RunStatistics s;
    EXPECT_FALSE(s.Summarize().HeldShare);
    EXPECT_FALSE(s.Summarize().Wage);
    DayFigures day;
    day.Result = 3000;
    day.Hours = 6;
    day.Cash = 10000;
    day.ExchangedBalls = 5200;
    day.Spins = 1500;
    day.Jackpots = 7;
    day.HeldBalls = 300;
    day.BoughtBalls = 900;
    s.Add(day);
    RunSummary one = s.Summarize();
    EXPECT_FALSE(one.StandardDeviation); // one day has no spread
    EXPECT_FALSE(one.WageLow);
    EXPECT_EQ(*one.Wage, 500);
    EXPECT_EQ(one.Quantiles[0], 3000);
    EXPECT_EQ(one.Quantiles[4], 3000);
    s.Add(day);
    RunSummary two = s.Summarize();
    EXPECT_EQ(*two.HeldShare, 0.25);
    EXPECT_EQ(two.Hours, 12);
    EXPECT_EQ(two.Cash, 20000);
    EXPECT_EQ(two.ExchangedBalls, 10400);
    EXPECT_EQ(two.Spins, 3000);
    EXPECT_EQ(two.Jackpots, 14);
    EXPECT_EQ(*two.StandardDeviation, 0);
    EXPECT_EQ(*two.WageLow, 500); // every day earned exactly the wage
    EXPECT_EQ(*two.WageHigh, 500);

    // Days without play time have no wage.
    EXPECT_FALSE(FromResults({-5, 0}, 0).Summarize().Wage);
}

// The simulated wage and the theory's describe the same play only at the held-ball share the
// run played: the theory values a held ball played at the exchange rate and a bought one at 4
// yen. At that share they agree within the run's interval, whatever share the hall's rules
// give; at share 0 the theory misses the held balls' saving. The machine has no bonus
// spins, whose payouts the theory's spin time counts as probability-change jackpots, and the
// halls let won balls be played on: at a one-time exchange the bought balls still on hand go
// to the counter at the exchange rate, a loss the theory does not know (some 70 yen an hour
// here).
struct HallCase {
    const char* Name;
    int32_t NRule; // every slot's
    double MinShare, MaxShare;
};

class SimulatedWage : public ::testing::TestWithParam<HallCase>
{
};

TEST_P(SimulatedWage, MeetsTheTheoryAtTheShareThePlayMade)
{
    const HallCase& hall = GetParam();
    MachineRecord machine = CardReaderMachine();
    ConditionSet conditions;
    conditions.SlotKind = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    conditions.NRule.fill(hall.NRule);
    constexpr int32_t Days = 20000;
    EngineInputs inputs;
    ASSERT_TRUE(MakeEngineInputs(machine, conditions, Days, inputs));
    DayEngine engine(inputs);
    engine.StartPass(conditions.Sennen, conditions.PlayEnd, 11);
    RunStatistics statistics;
    for (int32_t day = 0; day < Days; ++day)
        statistics.Add(PlayDay(engine));
    const RunSummary s = statistics.Summarize();
    ASSERT_TRUE(s.HeldShare && s.Wage && s.WageLow && s.WageHigh);
    EXPECT_GE(*s.HeldShare, hall.MinShare);
    EXPECT_LE(*s.HeldShare, hall.MaxShare);
    const double se = (*s.WageHigh - *s.WageLow) / (2 * 1.959963984540054);

    SetFixedSeed(5);
    const double atShare =
        TheoreticalWage(machine, conditions, true, conditions.Sennen, *s.HeldShare);
    const double atZero = TheoreticalWage(machine, conditions, false, conditions.Sennen, 0);
    ClearFixedSeed();
    EXPECT_NEAR(*s.Wage, atShare, 3 * se) << "theory " << atShare << ", share " << *s.HeldShare;
    EXPECT_GT(*s.Wage - atZero, 10 * se) << "theory at share 0 " << atZero;
}

INSTANTIATE_TEST_SUITE_P(Halls, SimulatedWage,
                         ::testing::Values(HallCase{"LuckyNumbers", 2, 0.1, 0.3},
                                           HallCase{"Unlimited", 1, 0.3, 0.9}),
                         [](const auto& row) { return row.param.Name; });

// The cash a day needs: the 90 % and 99 % points of the days' most cash in play, interpolated
// as the result quantiles are. 1000, 2000, …, 100000 yen: the 90 % point lies at 0.9 × 99 =
// 89.1 between the 90th and 91st day.
TEST(RunStatistics, CashNeededQuantiles)
{
    RunStatistics s;
    for (int i = 100; i >= 1; --i) {
        DayFigures day;
        day.MostCashInPlay = 1000.0 * i;
        s.Add(day);
    }
    const RunSummary summary = s.Summarize();
    EXPECT_DOUBLE_EQ(summary.CashNeeded[0], 90100);
    EXPECT_DOUBLE_EQ(summary.CashNeeded[1], 99010);
    EXPECT_EQ(summary.MostCashNeeded, 100000);
    EXPECT_EQ(RunStatistics().Summarize().MostCashNeeded, 0);
}

// The most cash in play of a classic day: where won balls are never exchanged before the end
// of the day it is all the day spent; at a one-time exchange the cash fetched at the counter
// pays for later balls, so some days need less than they spent, none more, and a day that
// spent anything needed at least its first 500 yen.
class CashInPlay : public ::testing::TestWithParam<HallCase>
{
};

TEST_P(CashInPlay, IsTheHighestCashOutstanding)
{
    const HallCase& hall = GetParam();
    ConditionSet conditions;
    conditions.SlotKind = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    conditions.NRule.fill(hall.NRule);
    EngineInputs inputs;
    ASSERT_TRUE(MakeEngineInputs(CardReaderMachine(), conditions, 2000, inputs));
    DayEngine engine(inputs);
    engine.StartPass(conditions.Sennen, conditions.PlayEnd, 7);
    int lessThanSpent = 0;
    for (int day = 0; day < 2000; ++day) {
        const DayFigures f = PlayDay(engine);
        ASSERT_LE(f.MostCashInPlay, f.Cash) << day;
        if (f.Cash > 0) {
            ASSERT_GE(f.MostCashInPlay, 500) << day;
        }
        if (hall.NRule == 1) {
            ASSERT_EQ(f.MostCashInPlay, f.Cash) << day;
        }
        lessThanSpent += f.MostCashInPlay < f.Cash;
    }
    if (hall.NRule == 0) {
        EXPECT_GT(lessThanSpent, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Halls, CashInPlay,
                         ::testing::Values(HallCase{"OneTimeExchange", 0, 0, 0},
                                           HallCase{"Unlimited", 1, 0, 0}),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
