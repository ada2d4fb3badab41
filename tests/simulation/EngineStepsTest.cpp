// The engine's steps one at a time: the spin and its hit test, the purchase, the hit chain and
// its limiter, the symbol judgment and its cut points, the exchange rule, the end of the day.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "DayEngineProbe.h"
#include "RecordingHost.h"
#include "simulation/HitTest.h"

namespace
{

class EngineSteps : public ::testing::Test
{
protected:
    MachineRecord Machine = SampleMachine();
    ConditionSet Conditions = SampleConditions();
    std::unique_ptr<DayEngine> Engine;

    void Make()
    {
        EngineInputs inputs;
        ASSERT_TRUE(MakeEngineInputs(Machine, Conditions, 40, inputs));
        Engine = std::make_unique<DayEngine>(inputs);
    }
    void SetUp() override { Make(); }
    void StartPass(double passSennen)
    {
        Engine->StartPass(passSennen, Engine->Inputs().PlayEndBase, 1);
    }
    void Load()
    {
        Make();
        StartPass(25); // 10 balls and 10.6 seconds a spin for Sidou 6
    }
    DayState& Day() { return DayEngineProbe::Day(*Engine); }
    EngineInputs& In() { return DayEngineProbe::Inputs(*Engine); }
    PassTotals& Totals() { return DayEngineProbe::Totals(*Engine); }
    TRandom& Gen() { return DayEngineProbe::Generator(*Engine); }
    // A machine that practically never hits, for tests of what a lost spin does.
    void LoadWithoutHits()
    {
        Machine.Ratio = 1e9;
        Load();
        Gen().Seed(5);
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
    Machine.Ratio = GetParam().Ratio;
    Machine.Totunyu = 0;
    Load();
    ASSERT_EQ(In().HitRange, GetParam().Range);
    In().PayoutTime = 0; // so that the slot has exactly 340 spins
    Gen().Seed(12345);
    DayEngineProbe::PlaySlot(*Engine);

    TRandom ref(12345);
    int64_t hits = 0;
    for (int i = 0; i < 340; ++i) {
        if (ref.Next() % static_cast<uint32_t>(GetParam().Range) <= 1) {
            ++hits;
            ref.Next(); // the symbol
            ref.Next(); // the entry draw
        }
    }
    EXPECT_EQ(Totals().Spins, 340);
    EXPECT_EQ(Totals().FirstHits, hits);
    EXPECT_EQ(Gen().State(), ref.State());
}

INSTANTIATE_TEST_SUITE_P(Ranges, HitTest,
                         ::testing::Values(HitCase{250.5, 501}, HitCase{359, 718},
                                           HitCase{99.9, 199}, HitCase{1.2, 2},
                                           HitCase{1073741823.5, 2147483647}));

TEST_F(EngineSteps, SpinBuysWhenTheBallsRunShort)
{
    LoadWithoutHits();
    Day().Balls = 9.999;
    Day().SlotTime = 3600; // exactly one spin
    DayEngineProbe::PlaySlot(*Engine);
    EXPECT_EQ(Totals().Spins, 1);
    EXPECT_EQ(Day().Invested, 500);
    EXPECT_EQ(Day().BoughtBalls, 125);
    EXPECT_DOUBLE_EQ(Day().Balls, 9.999 + 125 - 10);
    EXPECT_DOUBLE_EQ(Day().SlotTime, 3610.6);

    // Enough balls: nothing is bought, and only won balls count as held play.
    Day().SlotTime = 3600;
    DayEngineProbe::PlaySlot(*Engine);
    EXPECT_EQ(Day().Invested, 500);
    EXPECT_EQ(Day().HeldPlay, 0);
    Day().HeldFlag = true;
    Day().SlotTime = 3600;
    DayEngineProbe::PlaySlot(*Engine);
    EXPECT_EQ(Day().HeldPlay, 10);
}

TEST_F(EngineSteps, SpinDearerThanAPurchaseLeavesNegativeBallsAndBuysAgain)
{
    LoadWithoutHits();
    StartPass(1.9); // 131.6 balls a spin
    for (int i = 0; i < 2; ++i) {
        Day().SlotTime = 3600;
        DayEngineProbe::PlaySlot(*Engine);
    }
    EXPECT_EQ(Day().Invested, 1000);
    EXPECT_EQ(Day().BoughtBalls, 250);
    EXPECT_DOUBLE_EQ(Day().Balls, 250 - 2 * (250 / 1.9));
    EXPECT_LT(Day().Balls, 0);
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
    Conditions.Motidama = GetParam().Motidama;
    LoadWithoutHits();
    Day().Balls = GetParam().Balls;
    Day().UnlimitedRight = true;
    Day().LuckyRight = true;
    Day().SlotTime = 3600;
    DayEngineProbe::PlaySlot(*Engine);
    EXPECT_EQ(Day().UnlimitedRight, GetParam().UnlimitedAfter);
    EXPECT_TRUE(Day().LuckyRight);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotidamaTest,
                         ::testing::Values(MotidamaCase{true, 0, false},
                                           MotidamaCase{true, 50, true},
                                           MotidamaCase{false, 0, true}));

TEST_F(EngineSteps, PreparePassRaisesShortSpinsToNineSecondsPlusOne)
{
    Load();
    StartPass(25);
    EXPECT_DOUBLE_EQ(Engine->BallsPerSpin(), 10);
    EXPECT_DOUBLE_EQ(Engine->SecPerSpin(), (10 + 6) * 0.6 + 1);
    StartPass(40);
    EXPECT_DOUBLE_EQ(Engine->BallsPerSpin(), 6.25);
    EXPECT_EQ(Engine->SecPerSpin(), 10);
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
    Machine.Kakuhen = 1000;
    Machine.Dedama = 1;
    Load();
    In().Kakutei = c.Kakutei;
    In().TotunyuPm = c.TotunyuPm;
    In().Uwanose = c.Uwanose;
    In().Limit = c.Limit;
    In().KeizokuMode = c.KeizokuMode;
    In().KeizokuPm = c.KeizokuPm;
    In().Omake = c.Omake;
    In().OmakeHitPct = c.OmakePct;
    Gen().Seed(777);
    Day().Balls = 0;
    Day().LimitLeft = c.Limit;
    DayEngineProbe::HitChain(*Engine);
    EXPECT_EQ(Day().Balls, double(c.Jackpots * 1000 + c.Normals));
    EXPECT_EQ(Day().LimitLeft, c.LimitLeft);
    EXPECT_EQ(Gen().State(), StateAfter(777, c.Draws));
    EXPECT_FALSE(Day().InRun);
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
    In().Kakutei = 1;
    In().TotunyuPm = 500;
    In().Uwanose = 1;
    In().KeizokuMode = 0;
    In().Limit = 9999;
    In().Omake = 5;
    In().OmakeHitPct = 100;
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
    Gen().Seed(seed);
    Day().LimitLeft = In().Limit;
    DayEngineProbe::HitChain(*Engine);
    EXPECT_TRUE(Day().InRun);
    EXPECT_EQ(Gen().State(), StateAfter(seed, 6));

    In().LnTiming = 0;
    Day().ServiceNow = false;
    Day().CurNRule = 1;
    DayEngineProbe::JudgeSymbol(*Engine, 0);
    EXPECT_FALSE(Day().UnlimitedRight);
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
    In().LnCut1 = 100;
    In().LnCut2 = 300;
    In().LnCut3 = 800;
    Day().ServiceNow = c.Service;
    Day().CurSRule = c.Service ? c.Rule : 0;
    Day().CurNRule = c.Service ? 0 : c.Rule;
    In().LnTiming = c.LnTiming;
    Day().InRun = c.InRun;
    Day().UnlimitedRight = c.UnlimitedBefore;
    Day().LuckyRight = c.LuckyBefore;
    DayEngineProbe::JudgeSymbol(*Engine, c.Value);
    EXPECT_EQ(Day().UnlimitedRight, c.UnlimitedAfter);
    EXPECT_EQ(Day().LuckyRight, c.LuckyAfter);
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

// The run's loop judges by value ranges fixed for the run; they must do what JudgeSymbol does
// with InRun set, for every rule, timing, value and rights held before.
TEST_F(EngineSteps, JudgmentInARunMatchesJudgeSymbol)
{
    In().LnCut1 = 100;
    In().LnCut2 = 300;
    In().LnCut3 = 800;
    Day().InRun = true;
    for (const bool service : {false, true})
        for (int32_t rule = 0; rule <= 3; ++rule)
            for (int32_t timing = 0; timing <= 2; ++timing)
                for (int32_t v = 0; v < 1000; ++v)
                    for (int rights = 0; rights < 4; ++rights) {
                        Day().ServiceNow = service;
                        Day().CurSRule = rule;
                        Day().CurNRule = rule;
                        In().LnTiming = timing;
                        const bool unlimited = (rights & 1) != 0;
                        const bool lucky = (rights & 2) != 0;
                        Day().UnlimitedRight = unlimited;
                        Day().LuckyRight = lucky;
                        const auto ranges =
                            DayEngineProbe::JudgedInRun(*Engine, v, unlimited, lucky);
                        // A draw of 1000 × k + v judged per mille is v.
                        const auto draws = DayEngineProbe::DrawJudgedInRun(
                            *Engine, 1000u * uint32_t(v * 2147) + uint32_t(v), unlimited, lucky);
                        DayEngineProbe::JudgeSymbol(*Engine, v);
                        const auto judged = std::make_pair(Day().UnlimitedRight, Day().LuckyRight);
                        ASSERT_EQ(ranges, judged) << service << " rule " << rule << " timing "
                                                  << timing << " v " << v << " rights " << rights;
                        ASSERT_EQ(draws, judged) << service << " rule " << rule << " timing "
                                                 << timing << " v " << v << " rights " << rights;
                    }
}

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
    Conditions.LnUnlimited = c.Unlimited;
    Conditions.LnLucky = c.Lucky;
    Conditions.LnNeutral = c.Neutral;
    Conditions.LnUnlucky = c.Unlucky;
    Make();
    EXPECT_EQ(In().LnCut1, c.Cut1);
    EXPECT_EQ(In().LnCut2, c.Cut2);
    EXPECT_EQ(In().LnCut3, c.Cut3);
}

INSTANTIATE_TEST_SUITE_P(Shares, CutTest,
                         ::testing::Values(CutCase{0, 1, 3, 1, 0, 200, 800},
                                           CutCase{0, 1, 0, 0, 0, 1000, 1000},
                                           CutCase{1, 1, 1, 0, 333, 666, 999},
                                           CutCase{1, 2, 3, 4, 100, 300, 600},
                                           // No symbol at all: judgments change nothing.
                                           CutCase{0, 0, 0, 0, 0, 0, 0}));

TEST_F(EngineSteps, LimitBelowOneCountsAsOne)
{
    Machine.Limit = 0;
    Make();
    EXPECT_EQ(In().Limit, 1);
}

// With only lucky numbers every judged value in normal time under rule 2 grants the lucky right.
TEST_F(EngineSteps, LuckyOnlySharesMakeEveryValueLucky)
{
    Conditions.LnUnlimited = 0;
    Conditions.LnLucky = 5;
    Conditions.LnNeutral = 0;
    Conditions.LnUnlucky = 0;
    Make();
    Day().CurNRule = 2;
    for (int v : {0, 500, 999}) {
        Day().LuckyRight = false;
        DayEngineProbe::JudgeSymbol(*Engine, v);
        EXPECT_TRUE(Day().LuckyRight) << v;
        EXPECT_FALSE(Day().UnlimitedRight) << v;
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
    Machine.Ratio = 30;
    Conditions.NRule.fill(GetParam().NRule);
    Load();
    Gen().Seed(99);
    for (int day = 0; day < 20; ++day)
        Engine->SimulateDay();
    ASSERT_GT(Totals().FirstHits, 100);
    EXPECT_EQ(Totals().HeldTotal > 0, GetParam().Held);
}

INSTANTIATE_TEST_SUITE_P(Rules, ExchangeTest,
                         ::testing::Values(RuleCase{0, false}, RuleCase{1, true}));

TEST_F(EngineSteps, ExchangeRuleKeepsBallsUnderAnyRightOrInServiceTime)
{
    Load();
    In().Rate = 2.5;
    struct {
        bool Unlimited, Lucky, Service, Exchanged;
    } cases[] = {{false, false, false, true},
                 {true, false, false, false},
                 {false, true, false, false},
                 {false, false, true, false}};
    for (const auto& c : cases) {
        Day().UnlimitedRight = c.Unlimited;
        Day().LuckyRight = c.Lucky;
        Day().ServiceNow = c.Service;
        Day().Balls = 100;
        Day().Collected = 0;
        Day().HeldFlag = true;
        DayEngineProbe::ExchangeRule(*Engine);
        EXPECT_EQ(Day().Collected, c.Exchanged ? 250 : 0);
        EXPECT_EQ(Day().Balls, c.Exchanged ? 0 : 100);
        EXPECT_EQ(Day().HeldFlag, !c.Exchanged);
    }
}

TEST_F(EngineSteps, EndOfDayExchangesTheRestAndCountsTheDay)
{
    Load();
    In().Rate = 2.5;
    // Held play below the leftover counts as none; a balance of exactly 0 is a losing day.
    Day().Balls = 200;
    Day().Collected = 500;
    Day().Invested = 1000;
    Day().HeldPlay = 100;
    Day().Leftover = 150;
    Day().BoughtBalls = 250;
    DayEngineProbe::EndDay(*Engine);
    EXPECT_EQ(Totals().HeldTotal, 0);
    EXPECT_EQ(Totals().BoughtTotal, 250);
    EXPECT_EQ(Day().DayBalance, 0);
    EXPECT_EQ(Totals().LoseDays, 1);
    EXPECT_EQ(Totals().WinDays, 0);
    EXPECT_EQ(Totals().CollectTotal, 1000);
    EXPECT_EQ(Totals().InvestTotal, 1000);

    Day().Balls = 201;
    Day().HeldPlay = 160;
    DayEngineProbe::EndDay(*Engine);
    EXPECT_EQ(Totals().HeldTotal, 10);
    EXPECT_EQ(Day().DayBalance, 2.5);
    EXPECT_EQ(Totals().WinDays, 1);
    EXPECT_EQ(Totals().BalanceTotal, 2.5);
}

// A slot's time is counted when the next played slot starts, so the last slot of a day is
// counted on the next day and no ball of a day with one slot played counts at all that day.
TEST_F(EngineSteps, SlotTimeIsCountedAtTheNextPlayedSlot)
{
    Conditions.PlayStart = 2;
    Conditions.PlayEnd = 3;
    LoadWithoutHits();
    Gen().Seed(5);
    Engine->SimulateDay();
    const double slot = Day().SlotTime;
    EXPECT_EQ(Totals().Spins, 2 * 340);
    EXPECT_EQ(Totals().PlayTime, slot);
    Engine->SimulateDay();
    EXPECT_EQ(Totals().PlayTime, slot + slot + slot);
}

// The hand-check of a day: one slot of 340 lost spins at 10 balls (Sennen 25) needs 3400
// balls, 28 purchases of 125; 100 balls are left and exchanged at 2.5 yen.
TEST_F(EngineSteps, DayWithoutHitsByHand)
{
    Conditions.PlayStart = 4;
    Conditions.PlayEnd = 4;
    LoadWithoutHits();
    Gen().Seed(5);
    Engine->SimulateDay();
    EXPECT_EQ(Totals().Spins, 340);
    EXPECT_EQ(Totals().FirstHits, 0);
    EXPECT_EQ(Totals().InvestTotal, 28 * 500);
    EXPECT_EQ(Totals().BoughtTotal, 28 * 125);
    EXPECT_DOUBLE_EQ(Day().Balls, 100);
    EXPECT_DOUBLE_EQ(Totals().BalanceTotal, 250 - 14000);
    EXPECT_EQ(Totals().LoseDays, 1);
    EXPECT_EQ(Totals().PlayTime, 0);
    EXPECT_EQ(Gen().State(), StateAfter(5, 340));
}

} // namespace
