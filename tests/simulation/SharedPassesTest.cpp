// Passes that replay the same draws played on one walk, each with its own money: every day and
// every total has the bits of the pass played apart; a pass whose spins take another time is
// not taken onto the walk.
#include <gtest/gtest.h>

#include <vector>

#include "RecordingHost.h"
#include "simulation/ParallelPasses.h"

namespace
{

// Quick spins (Sidou 2): from 19.2 spins per 1000 yen up a spin takes the least time, 10 s.
// Rights of every kind, lost at a purchase, judged in runs; chains of a few hundred jackpots.
EngineInputs SharedInputs(int32_t kakutei)
{
    MachineRecord m = SampleMachine();
    m.Ratio = 99.9;
    m.Sidou = 2;
    m.Type = 4;
    m.Totunyu = 0.6;
    m.Uwanose = 3;
    m.Kakuhen = 900;
    m.Zougen = -40;
    m.KeizokuMode = 1;
    m.Keizoku = 0.97;
    m.Limit = 400;
    m.Omake = 10;
    ConditionSet c = SampleConditions();
    UseEveryRule(c);
    c.Kakutei = kakutei;
    EngineInputs inputs;
    EXPECT_TRUE(MakeEngineInputs(m, c, 30, inputs));
    return inputs;
}

void ExpectSameDay(const DayFigures& shared, const DayFigures& apart)
{
    EXPECT_EQ(shared.Result, apart.Result);
    EXPECT_EQ(shared.Hours, apart.Hours);
    EXPECT_EQ(shared.Cash, apart.Cash);
    EXPECT_EQ(shared.ExchangedBalls, apart.ExchangedBalls);
    EXPECT_EQ(shared.Spins, apart.Spins);
    EXPECT_EQ(shared.Jackpots, apart.Jackpots);
    EXPECT_EQ(shared.HeldBalls, apart.HeldBalls);
    EXPECT_EQ(shared.BoughtBalls, apart.BoughtBalls);
    EXPECT_EQ(shared.MostCashInPlay, apart.MostCashInPlay);
}

void ExpectSameTotals(const PassTotals& shared, const PassTotals& apart)
{
    EXPECT_EQ(shared.HeldTotal, apart.HeldTotal);
    EXPECT_EQ(shared.BoughtTotal, apart.BoughtTotal);
    EXPECT_EQ(shared.BalanceTotal, apart.BalanceTotal);
    EXPECT_EQ(shared.InvestTotal, apart.InvestTotal);
    EXPECT_EQ(shared.CollectTotal, apart.CollectTotal);
    EXPECT_EQ(shared.PlayTime, apart.PlayTime);
    EXPECT_EQ(shared.Spins, apart.Spins);
    EXPECT_EQ(shared.FirstHits, apart.FirstHits);
    EXPECT_EQ(shared.WinDays, apart.WinDays);
    EXPECT_EQ(shared.LoseDays, apart.LoseDays);
}

class SharedWalk : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(SharedWalk, EveryPassHasTheBitsOfItsOwnWalk)
{
    const EngineInputs inputs = SharedInputs(GetParam());
    const std::vector<double> sennens = {26, 21.5, 33};
    const uint32_t seed = 2027;
    DayEngine walk(inputs);
    walk.StartPass(sennens[0], inputs.PlayEndBase, seed);
    for (size_t i = 1; i < sennens.size(); ++i)
        ASSERT_TRUE(walk.AddSharedPass(sennens[i]));
    // 18 spins per 1000 yen fire for longer than the least time: other times, other draws.
    EXPECT_FALSE(walk.AddSharedPass(18));
    ASSERT_EQ(walk.SharedPasses(), sennens.size() - 1);

    std::vector<DayEngine> apart(sennens.size(), DayEngine(inputs));
    for (size_t i = 0; i < sennens.size(); ++i)
        apart[i].StartPass(sennens[i], inputs.PlayEndBase, seed);
    int64_t jackpots = 0;
    for (int32_t day = 0; day < inputs.SimulationDays; ++day) {
        const DayFigures walkDay = PlayDay(walk);
        jackpots += walkDay.Jackpots;
        for (size_t i = 0; i < sennens.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "day " << day << ", pass " << i);
            const DayFigures shared = i == 0 ? walkDay : SharedDay(walk, i - 1, walkDay);
            ExpectSameDay(shared, PlayDay(apart[i]));
        }
        if (HasFailure())
            return;
    }
    ExpectSameTotals(walk.Totals(), apart[0].Totals());
    for (size_t i = 1; i < sennens.size(); ++i)
        ExpectSameTotals(walk.SharedTotals(i - 1), apart[i].Totals());
    // The passes differ in their money, and the chains were long enough to be summed by count.
    EXPECT_NE(walk.Totals().BalanceTotal, walk.SharedTotals(0).BalanceTotal);
    EXPECT_GT(jackpots, 1000);
}

INSTANTIATE_TEST_SUITE_P(Kakutei, SharedWalk, ::testing::Values(0, 1));

TEST(SharedWalk, TakesAtMostFourPasses)
{
    const EngineInputs inputs = SharedInputs(1);
    DayEngine walk(inputs);
    walk.StartPass(25, inputs.PlayEndBase, 1);
    for (size_t i = 0; i < DayEngine::MaxSharedPasses; ++i)
        EXPECT_TRUE(walk.AddSharedPass(26.0 + double(i)));
    EXPECT_FALSE(walk.AddSharedPass(30));
    // A new pass starts without the shared ones.
    walk.StartPass(25, inputs.PlayEndBase, 1);
    EXPECT_EQ(walk.SharedPasses(), 0u);
}

} // namespace
