// The engine's steps one at a time: the spin and its hit test, the purchase, the hit chain and
// its limiter, the symbol judgment and its cut points, the exchange rule, the end of the day.
#include <gtest/gtest.h>

#include <random>

#include "RecordingHost.h"
#include "simulation/HitTest.h"

namespace
{

class EngineSteps : public ::testing::Test
{
protected:
    TRecordingHost host;
    TMsimu engine{1, 51, 49, 0, host};

    void Load()
    {
        engine.LoadInputs();
        engine.PreparePass(25); // 10 balls and 10.6 seconds a spin for Sidou 6
    }
    // A machine that practically never hits, for tests of what a lost spin does.
    void LoadWithoutHits()
    {
        host.Machine.Ratio = 1e9;
        Load();
        engine.Generator.Seed(5);
    }
};

// Advances a copy of the generator by n draws.
uint64_t StateAfter(uint32_t seed, int64_t draws)
{
    TRandom r(seed);
    for (int64_t i = 0; i < draws; ++i)
        r.Next();
    return r.State();
}

// The division-free hit test against draw mod range ≤ 1, at the edges of every residue class
// and on random draws, for small, odd, even and the largest ranges.
TEST(HitTestArithmetic, AgreesWithTheRemainder)
{
    std::mt19937 random(1);
    for (uint32_t range : {1u, 2u, 3u, 4u, 5u, 7u, 199u, 501u, 718u, 1000u, 65536u, 99999u,
                           1000000000u, 2147483646u, 2147483647u}) {
        THitTest test(range);
        std::vector<uint32_t> draws = {0, 1, 2, 2147483646u, 2147483647u};
        for (uint64_t k : {uint64_t(1), uint64_t(2), uint64_t(2147483647u / range)})
            for (int64_t off = -2; off <= 2; ++off) {
                int64_t d = int64_t(k * range) + off;
                if (d >= 0 && d <= 2147483647)
                    draws.push_back(uint32_t(d));
            }
        for (int i = 0; i < 20000; ++i)
            draws.push_back(random() & 0x7FFFFFFFu);
        for (uint32_t draw : draws)
            ASSERT_EQ(test.Hits(draw), draw % range <= 1) << range << " " << draw;
    }
}

struct HitCase {
    double Ratio;
    int32_t Range;
};

class HitTest : public EngineSteps, public ::testing::WithParamInterface<HitCase>
{
};

// A spin hits exactly when draw mod trunc(2 × Ratio) is 0 or 1: the whole slot is checked
// against the draws of a plain generator, every hit taking the two draws of a normal jackpot.
TEST_P(HitTest, HitsWhenTheDrawModHitRangeIsBelowTwo)
{
    host.Machine.Ratio = GetParam().Ratio;
    host.Machine.Totunyu = 0;
    Load();
    ASSERT_EQ(engine.HitRange, GetParam().Range);
    engine.PayoutTime = 0; // so that the slot has exactly 340 spins
    engine.Generator.Seed(12345);
    engine.PlaySlot();

    TRandom ref(12345);
    int64_t hits = 0;
    for (int i = 0; i < 340; ++i) {
        if (ref.Next() % static_cast<uint32_t>(GetParam().Range) <= 1) {
            ++hits;
            ref.Next(); // the symbol
            ref.Next(); // the entry draw
        }
    }
    EXPECT_EQ(engine.Spins, 340);
    EXPECT_EQ(engine.FirstHits, hits);
    EXPECT_EQ(engine.Generator.State(), ref.State());
}

INSTANTIATE_TEST_SUITE_P(Ranges, HitTest,
                         ::testing::Values(HitCase{250.5, 501}, HitCase{359, 718},
                                           HitCase{99.9, 199}, HitCase{1.2, 2},
                                           HitCase{1073741823.5, 2147483647}));

TEST_F(EngineSteps, SpinBuysWhenTheBallsRunShort)
{
    LoadWithoutHits();
    engine.Balls = 9.999;
    engine.SlotTime = 3600; // exactly one spin
    engine.PlaySlot();
    EXPECT_EQ(engine.Spins, 1);
    EXPECT_EQ(engine.Invested, 500);
    EXPECT_EQ(engine.BoughtBalls, 125);
    EXPECT_DOUBLE_EQ(engine.Balls, 9.999 + 125 - 10);
    EXPECT_DOUBLE_EQ(engine.SlotTime, 3610.6);

    // Enough balls: nothing is bought, and only won balls count as held play.
    engine.SlotTime = 3600;
    engine.PlaySlot();
    EXPECT_EQ(engine.Invested, 500);
    EXPECT_EQ(engine.HeldPlay, 0);
    engine.HeldFlag = true;
    engine.SlotTime = 3600;
    engine.PlaySlot();
    EXPECT_EQ(engine.HeldPlay, 10);
}

TEST_F(EngineSteps, SpinDearerThanAPurchaseLeavesNegativeBallsAndBuysAgain)
{
    LoadWithoutHits();
    engine.PreparePass(1.9); // 131.6 balls a spin
    for (int i = 0; i < 2; ++i) {
        engine.SlotTime = 3600;
        engine.PlaySlot();
    }
    EXPECT_EQ(engine.Invested, 1000);
    EXPECT_EQ(engine.BoughtBalls, 250);
    EXPECT_DOUBLE_EQ(engine.Balls, 250 - 2 * (250 / 1.9));
    EXPECT_LT(engine.Balls, 0);
}

struct MotidamaCase {
    bool Motidama;
    double Balls;
    bool UnlimitedAfter;
};

class MotidamaTest : public EngineSteps, public ::testing::WithParamInterface<MotidamaCase>
{
};

// Under Motidama a purchase loses the unlimited right; the lucky right survives it.
TEST_P(MotidamaTest, PurchaseClearsOnlyTheUnlimitedRight)
{
    host.Conditions.Motidama = GetParam().Motidama;
    LoadWithoutHits();
    engine.Balls = GetParam().Balls;
    engine.UnlimitedRight = true;
    engine.LuckyRight = true;
    engine.SlotTime = 3600;
    engine.PlaySlot();
    EXPECT_EQ(engine.UnlimitedRight, GetParam().UnlimitedAfter);
    EXPECT_TRUE(engine.LuckyRight);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotidamaTest,
                         ::testing::Values(MotidamaCase{true, 0, false},
                                           MotidamaCase{true, 50, true},
                                           MotidamaCase{false, 0, true}));

TEST_F(EngineSteps, PreparePassRaisesShortSpinsToNineSecondsPlusOne)
{
    Load();
    engine.PreparePass(25);
    EXPECT_DOUBLE_EQ(engine.BallsPerSpin, 10);
    EXPECT_DOUBLE_EQ(engine.SecPerSpin, (10 + 6) * 0.6 + 1);
    engine.PreparePass(40);
    EXPECT_DOUBLE_EQ(engine.BallsPerSpin, 6.25);
    EXPECT_EQ(engine.SecPerSpin, 10);
}

struct ChainCase {
    const char* Name;
    int32_t Kakutei, TotunyuPm, Uwanose, Limit, KeizokuMode, KeizokuPm, Omake, OmakePct;
    int64_t Jackpots;  // probability-change payouts (Kakuhen 1000 each)
    int64_t Normals;   // normal payouts (Dedama 1 each)
    int32_t LimitLeft; // after the chain
    int64_t Draws;
};

class ChainTest : public EngineSteps, public ::testing::WithParamInterface<ChainCase>
{
};

// Payouts, the limiter and the exact number of draws of one hit chain.
TEST_P(ChainTest, PaysCountsAndDraws)
{
    const ChainCase& c = GetParam();
    host.Machine.Kakuhen = 1000;
    host.Machine.Dedama = 1;
    Load();
    engine.Kakutei = c.Kakutei;
    engine.TotunyuPm = c.TotunyuPm;
    engine.Uwanose = c.Uwanose;
    engine.Limit = c.Limit;
    engine.KeizokuMode = c.KeizokuMode;
    engine.KeizokuPm = c.KeizokuPm;
    engine.Omake = c.Omake;
    engine.OmakeHitPct = c.OmakePct;
    engine.Generator.Seed(777);
    engine.Balls = 0;
    engine.LimitLeft = c.Limit;
    engine.HitChain();
    EXPECT_EQ(engine.Balls, double(c.Jackpots * 1000 + c.Normals));
    EXPECT_EQ(engine.LimitLeft, c.LimitLeft);
    EXPECT_EQ(engine.Generator.State(), StateAfter(777, c.Draws));
    EXPECT_FALSE(engine.InRun);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainTest,
    ::testing::Values(
        // K, Tpm, U, L, KM, Kpm, Omake, pct: jackpots, normals, limit left, draws
        ChainCase{"NormalJackpot", 1, 0, 1, 5, 1, 500, 0, 0, 0, 1, 5, 2},
        ChainCase{"NormalJackpotCertainNextHit", 0, 0, 1, 5, 1, 500, 0, 0, 0, 1, 5, 2},
        ChainCase{"Limit1Uwanose1", 1, 1000, 1, 1, 1, 999, 0, 0, 1, 1, 0, 3},
        // LimitLeft goes from 0 to -1 at the bonus check, which is therefore made.
        ChainCase{"Limit1StillChecksBonus", 1, 1000, 1, 1, 1, 999, 5, 0, 1, 1, -1, 4},
        // LimitLeft reaches exactly 0 at the bonus check: no check, even at a certain hit.
        ChainCase{"Limit2SkipsBonus", 1, 1000, 1, 2, 1, 999, 5, 100, 1, 1, 0, 3},
        ChainCase{"Omake0LeavesLimiter", 1, 1000, 1, 5, 0, 999, 0, 0, 1, 1, 4, 3},
        ChainCase{"Mode2DrawsWhenAddOnIsUsedUp", 1, 1000, 3, 9999, 2, 0, 0, 0, 3, 1, 9996, 6},
        ChainCase{"Mode1DrawsAfterEveryJackpot", 1, 1000, 3, 9999, 1, 0, 0, 0, 3, 1, 9996, 8},
        ChainCase{"FailedDrawJudgesAboveTheRate", 0, 1000, 1, 9999, 1, 0, 0, 0, 1, 1, 9998, 4},
        // A certain continuation stops once no full add-on fits under the limiter.
        ChainCase{"ContinuationStopsUnderLimiter", 1, 1000, 1, 3, 1, 1000, 0, 0, 2, 1, 1, 5},
        // A certain entry and a certain bonus hit with an odd limiter never reach 0: the
        // chain ends after its bound of re-entries.
        ChainCase{"EndlessChainIsBounded", 1, 1000, 1, 9999, 0, 0, 5, 100, 100001, 100001,
                  9999 - 2 * 100001, 4 * 100001}),
    [](const ::testing::TestParamInfo<ChainCase>& row) { return row.param.Name; });

// A hit out of the bonus spins that turns out a normal jackpot leaves InRun set, so that with
// LnTiming 0 no later hit of the day is judged until a run ends properly.
TEST_F(EngineSteps, BonusHitEndingNormallyLeavesInRunSet)
{
    Load();
    engine.Kakutei = 1;
    engine.TotunyuPm = 500;
    engine.Uwanose = 1;
    engine.KeizokuMode = 0;
    engine.Limit = 9999;
    engine.Omake = 5;
    engine.OmakeHitPct = 100;
    // A seed whose draws enter (2nd draw), re-enter at the bonus check (always) and then
    // come out as a normal jackpot (6th draw).
    uint32_t seed = 1;
    for (;; ++seed) {
        TRandom r(seed);
        uint32_t d[6];
        for (uint32_t& x : d)
            x = r.Next();
        if (d[1] % 1000 < 500 && d[5] % 1000 >= 500)
            break;
    }
    engine.Generator.Seed(seed);
    engine.LimitLeft = engine.Limit;
    engine.HitChain();
    EXPECT_TRUE(engine.InRun);
    EXPECT_EQ(engine.Generator.State(), StateAfter(seed, 6));

    engine.LnTiming = 0;
    engine.ServiceNow = false;
    engine.CurNRule = 1;
    engine.JudgeSymbol(0);
    EXPECT_FALSE(engine.UnlimitedRight);
}

struct JudgeCase {
    const char* Name;
    bool Service;
    int32_t Rule; // CurSRule in service time, else CurNRule
    int32_t LnTiming;
    bool InRun;
    int32_t Value;
    bool UnlimitedBefore, LuckyBefore;
    bool UnlimitedAfter, LuckyAfter;
};

class JudgeTest : public EngineSteps, public ::testing::WithParamInterface<JudgeCase>
{
};

TEST_P(JudgeTest, SetsAndClearsTheRights)
{
    const JudgeCase& c = GetParam();
    engine.LnCut1 = 100;
    engine.LnCut2 = 300;
    engine.LnCut3 = 800;
    engine.ServiceNow = c.Service;
    engine.CurSRule = c.Service ? c.Rule : 0;
    engine.CurNRule = c.Service ? 0 : c.Rule;
    engine.LnTiming = c.LnTiming;
    engine.InRun = c.InRun;
    engine.UnlimitedRight = c.UnlimitedBefore;
    engine.LuckyRight = c.LuckyBefore;
    engine.JudgeSymbol(c.Value);
    EXPECT_EQ(engine.UnlimitedRight, c.UnlimitedAfter);
    EXPECT_EQ(engine.LuckyRight, c.LuckyAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeTest,
    ::testing::Values(
        JudgeCase{"ServiceLucky", true, 0, 0, false, 999, false, false, false, true},
        JudgeCase{"ServiceHeldOnly", true, 1, 0, false, 0, false, false, false, false},
        JudgeCase{"ServiceUnlimited", true, 2, 0, false, 999, false, false, true, false},
        JudgeCase{"OneTimeExchange", false, 0, 0, false, 0, false, false, false, false},
        JudgeCase{"FullyUnlimited", false, 1, 0, false, 999, false, false, true, false},
        JudgeCase{"UnlimitedSymbol", false, 2, 0, false, 99, false, false, true, false},
        JudgeCase{"LuckySymbol", false, 2, 0, false, 100, false, false, false, true},
        JudgeCase{"NeutralClearsLucky", false, 2, 0, false, 300, true, true, true, false},
        JudgeCase{"NeutralInRunKeepsLucky", false, 2, 1, true, 799, false, true, false, true},
        JudgeCase{"UnluckyChangesNothing", false, 2, 0, false, 800, false, true, false, true},
        JudgeCase{"NotJudgedInRun", false, 1, 0, true, 0, false, false, false, false},
        JudgeCase{"JudgedInRunAtTiming2", false, 2, 2, true, 150, false, false, false, true}),
    [](const ::testing::TestParamInfo<JudgeCase>& row) { return row.param.Name; });

struct CutCase {
    int32_t Unlimited, Lucky, Neutral, Unlucky;
    int32_t Cut1, Cut2, Cut3;
};

class CutTest : public EngineSteps, public ::testing::WithParamInterface<CutCase>
{
};

TEST_P(CutTest, CutPointsFromTheShares)
{
    const CutCase& c = GetParam();
    host.Conditions.LnUnlimited = c.Unlimited;
    host.Conditions.LnLucky = c.Lucky;
    host.Conditions.LnNeutral = c.Neutral;
    host.Conditions.LnUnlucky = c.Unlucky;
    engine.LoadInputs();
    EXPECT_EQ(engine.LnCut1, c.Cut1);
    EXPECT_EQ(engine.LnCut2, c.Cut2);
    EXPECT_EQ(engine.LnCut3, c.Cut3);
}

INSTANTIATE_TEST_SUITE_P(Shares, CutTest,
                         ::testing::Values(CutCase{0, 1, 3, 1, 0, 200, 800},
                                           CutCase{0, 1, 0, 0, 0, 1000, 1000},
                                           CutCase{1, 1, 1, 0, 333, 666, 999},
                                           CutCase{1, 2, 3, 4, 100, 300, 600},
                                           // No symbol at all: judgments change nothing.
                                           CutCase{0, 0, 0, 0, 0, 0, 0}));

// With only lucky numbers every judged value in normal time under rule 2 grants the lucky right.
TEST_F(EngineSteps, LuckyOnlySharesMakeEveryValueLucky)
{
    host.Conditions.LnUnlimited = 0;
    host.Conditions.LnLucky = 5;
    host.Conditions.LnNeutral = 0;
    host.Conditions.LnUnlucky = 0;
    engine.LoadInputs();
    engine.CurNRule = 2;
    for (int v : {0, 500, 999}) {
        engine.LuckyRight = false;
        engine.JudgeSymbol(v);
        EXPECT_TRUE(engine.LuckyRight) << v;
        EXPECT_FALSE(engine.UnlimitedRight) << v;
    }
}

struct RuleCase {
    int32_t NRule;
    bool Held;
};

class ExchangeTest : public EngineSteps, public ::testing::WithParamInterface<RuleCase>
{
};

// One-time exchange in every slot and no service time: every chain ends with an exchange, so
// no spin is played with won balls; the unlimited rule shows the same days do hold balls.
TEST_P(ExchangeTest, HeldTotalFollowsTheRule)
{
    host.Machine.Ratio = 30;
    host.Conditions.NRule.fill(GetParam().NRule);
    Load();
    engine.Generator.Seed(99);
    for (engine.DayIndex = 0; engine.DayIndex < 20; ++engine.DayIndex)
        engine.SimulateDay();
    ASSERT_GT(engine.FirstHits, 100);
    EXPECT_EQ(engine.HeldTotal > 0, GetParam().Held);
}

INSTANTIATE_TEST_SUITE_P(Rules, ExchangeTest,
                         ::testing::Values(RuleCase{0, false}, RuleCase{1, true}));

TEST_F(EngineSteps, ExchangeRuleKeepsBallsUnderAnyRightOrInServiceTime)
{
    Load();
    engine.Rate = 2.5;
    struct {
        bool Unlimited, Lucky, Service, Exchanged;
    } cases[] = {{false, false, false, true},
                 {true, false, false, false},
                 {false, true, false, false},
                 {false, false, true, false}};
    for (const auto& c : cases) {
        engine.UnlimitedRight = c.Unlimited;
        engine.LuckyRight = c.Lucky;
        engine.ServiceNow = c.Service;
        engine.Balls = 100;
        engine.Collected = 0;
        engine.HeldFlag = true;
        engine.ExchangeRule();
        EXPECT_EQ(engine.Collected, c.Exchanged ? 250 : 0);
        EXPECT_EQ(engine.Balls, c.Exchanged ? 0 : 100);
        EXPECT_EQ(engine.HeldFlag, !c.Exchanged);
    }
}

TEST_F(EngineSteps, EndOfDayExchangesTheRestAndCountsTheDay)
{
    Load();
    engine.Rate = 2.5;
    // Held play below the leftover counts as none; a balance of exactly 0 is a losing day.
    engine.Balls = 200;
    engine.Collected = 500;
    engine.Invested = 1000;
    engine.HeldPlay = 100;
    engine.Leftover = 150;
    engine.BoughtBalls = 250;
    engine.EndDay();
    EXPECT_EQ(engine.HeldTotal, 0);
    EXPECT_EQ(engine.BoughtTotal, 250);
    EXPECT_EQ(engine.DayBalance, 0);
    EXPECT_EQ(engine.LoseDays, 1);
    EXPECT_EQ(engine.WinDays, 0);
    EXPECT_EQ(engine.CollectTotal, 1000);
    EXPECT_EQ(engine.InvestTotal, 1000);

    engine.Balls = 201;
    engine.HeldPlay = 160;
    engine.EndDay();
    EXPECT_EQ(engine.HeldTotal, 10);
    EXPECT_EQ(engine.DayBalance, 2.5);
    EXPECT_EQ(engine.WinDays, 1);
    EXPECT_EQ(engine.BalanceTotal, 2.5);
}

// A slot's time is counted when the next played slot starts, so the last slot of a day is
// counted on the next day and no ball of a day with one slot played counts at all that day.
TEST_F(EngineSteps, SlotTimeIsCountedAtTheNextPlayedSlot)
{
    host.Conditions.PlayStart = 2;
    host.Conditions.PlayEnd = 3;
    LoadWithoutHits();
    engine.Generator.Seed(5);
    engine.DayIndex = 0;
    engine.SimulateDay();
    const double slot = engine.SlotTime;
    EXPECT_EQ(engine.Spins, 2 * 340);
    EXPECT_EQ(engine.PlayTime, slot);
    engine.DayIndex = 1;
    engine.SimulateDay();
    EXPECT_EQ(engine.PlayTime, slot + slot + slot);
}

// The hand-check of a day: one slot of 340 lost spins at 10 balls (Sennen 25) needs 3400
// balls, 28 purchases of 125; 100 balls are left and exchanged at 2.5 yen.
TEST_F(EngineSteps, DayWithoutHitsByHand)
{
    host.Conditions.PlayStart = 4;
    host.Conditions.PlayEnd = 4;
    LoadWithoutHits();
    engine.Generator.Seed(5);
    engine.SimulateDay();
    EXPECT_EQ(engine.Spins, 340);
    EXPECT_EQ(engine.FirstHits, 0);
    EXPECT_EQ(engine.InvestTotal, 28 * 500);
    EXPECT_EQ(engine.BoughtTotal, 28 * 125);
    EXPECT_DOUBLE_EQ(engine.Balls, 100);
    EXPECT_DOUBLE_EQ(engine.BalanceTotal, 250 - 14000);
    EXPECT_EQ(engine.LoseDays, 1);
    EXPECT_EQ(engine.PlayTime, 0);
    EXPECT_EQ(engine.Generator.State(), StateAfter(5, 340));
}

} // namespace
