// Whole runs through Execute with the direct dispatcher: the passes of the three modes, the
// hand-overs they make, the early ends, and seeded runs pinned to the bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "RecordingHost.h"
#include "conditions/Theory.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

class EngineRun : public ::testing::Test
{
protected:
    TRecordingHost Host;
    std::unique_ptr<TMsimu> Engine;

    void SetUp() override { SetFixedSeed(42); }
    void TearDown() override { ClearFixedSeed(); }

    void Make(int mode)
    {
        Engine = std::make_unique<TMsimu>(static_cast<GraphMode>(mode), 51, 49, 0, Host);
    }
    void Run(int mode)
    {
        Make(mode);
        Engine->RunHere();
        ASSERT_EQ(Engine->FailureText(), "");
    }
    // The wage as the theory gives it for a copy of the machine as it was before the run.
    double Wage(MachineRecord machine, bool recompute, double sennen, double moti)
    {
        return TheoreticalWage(machine, Host.Conditions, recompute, sennen, moti);
    }
};

int Leading(const std::string& text)
{
    return std::atoi(text.c_str());
}

TEST_F(EngineRun, Mode0PlaysOnePassAtSennenAndShowsOneTable)
{
    const MachineRecord before = Host.Machine;
    Run(0);
    ASSERT_EQ(Host.Passes.size(), 1u);
    const PassResult& pass = Host.Passes[0];
    EXPECT_EQ(pass.PassIndex, 4);
    EXPECT_EQ(pass.PassSennen, 25);
    EXPECT_GT(pass.Totals.Spins, 0);
    ASSERT_EQ(Host.Reports.size(), 1u);
    EXPECT_EQ(Host.ReportName, Host.Machine.Name);
    EXPECT_EQ(Host.Progress.size(), 20u); // 40 days, a step every 2
    EXPECT_TRUE(Host.Points.empty());

    // The wage row is the theory at the share shown in row 3, with a new payout multiplier.
    const auto& v = Host.Reports[0].Values;
    EXPECT_EQ(v[0], "25.0");
    EXPECT_EQ(StrToFloat(v[2]), pass.Moti);
    EXPECT_EQ(Leading(v[3]), TruncToInt(Wage(before, true, 25, pass.Moti)));
    EXPECT_NE(Host.Machine.Bairitsu, before.Bairitsu);
    EXPECT_EQ(Leading(v[5]), Leading(v[4]) - Leading(v[3]));
    EXPECT_EQ(Leading(v[8]), Leading(v[7]) - Leading(v[6]));
    EXPECT_EQ(v[11], std::to_string(pass.Totals.FirstHits));

    // The table closes the window: nothing more is handed over.
    EXPECT_TRUE(Engine->Terminated());
    EXPECT_EQ(Host.Finishes, 0);
}

TEST_F(EngineRun, Mode1PlotsNinePassesAroundSennen)
{
    Run(1);
    ASSERT_EQ(Host.Passes.size(), 9u);
    ASSERT_EQ(Host.Points.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Host.Passes[i].PassSennen, 21 + i);
        EXPECT_EQ(Host.Points[i].X, i * 51 + 50);
    }
    EXPECT_FALSE(Host.Points[0].HasLines);
    const PassPoint& second = Host.Points[1];
    EXPECT_TRUE(second.HasLines);
    EXPECT_EQ(second.Lime.X1, Host.Points[0].X);
    EXPECT_EQ(second.Lime.Y1, Host.Points[0].Y);
    EXPECT_EQ(second.Green.X1, Host.Points[0].X + 2);
    EXPECT_EQ(second.Green.Y2, second.Y + 3);
    EXPECT_EQ(Host.Progress.size(), 9u * 20);
    EXPECT_EQ(Host.ProgressClears, 1);
    EXPECT_EQ(Host.Finishes, 1);
    EXPECT_TRUE(Host.Stops.empty());
    // The graph modes keep the play time from pass to pass.
    EXPECT_GT(Host.Passes[8].Totals.PlayTime, Host.Passes[0].Totals.PlayTime * 8);
}

TEST_F(EngineRun, MultiplierIsEstimatedForTheFirstPointOnly)
{
    const MachineRecord before = Host.Machine;
    MachineRecord afterFirst = before;
    Host.OnPoint = [&](const PassPoint& point) {
        if (point.PassIndex == 0) {
            afterFirst.Bairitsu = Host.Machine.Bairitsu;
            Host.Machine.Bairitsu = 3; // a later estimate would overwrite this
        }
    };
    Run(1);
    ASSERT_EQ(Host.Passes.size(), 9u);
    EXPECT_EQ(Host.Passes[0].Wage, Wage(before, true, 21, Host.Passes[0].Moti));
    MachineRecord fixed = before;
    fixed.Bairitsu = 3;
    EXPECT_EQ(Host.Passes[1].Wage, Wage(fixed, false, 22, Host.Passes[1].Moti));
    EXPECT_EQ(Host.Machine.Bairitsu, 3);
}

// Spins per 1000 yen of 0 or less: those passes are refused and the graph keeps the others;
// the first point drawn starts the line and gets the new payout multiplier.
TEST_F(EngineRun, PassesAtNoSpinsAreRefused)
{
    Host.Conditions.Sennen = 2;
    const MachineRecord before = Host.Machine;
    Run(1);
    ASSERT_EQ(Host.Passes.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Host.Passes[i].Skipped, i < 3) << i;
    EXPECT_EQ(Host.Passes[0].Totals.Spins, 0);
    ASSERT_EQ(Host.Points.size(), 6u);
    EXPECT_EQ(Host.Points[0].PassIndex, 3);
    EXPECT_FALSE(Host.Points[0].HasLines);
    EXPECT_EQ(Host.Passes[3].Wage, Wage(before, true, 1, Host.Passes[3].Moti));
    EXPECT_TRUE(Host.Stops.empty());
    EXPECT_EQ(Host.Finishes, 1);
}

TEST_F(EngineRun, RunWithoutAnyPlayablePassEndsWithAMessage)
{
    Host.Conditions.Sennen = 0;
    Run(0);
    ASSERT_EQ(Host.Passes.size(), 1u);
    EXPECT_TRUE(Host.Passes[0].Skipped);
    EXPECT_TRUE(Host.Reports.empty());
    ASSERT_EQ(Host.Stops.size(), 1u);
    EXPECT_EQ(Host.Stops[0], StopReason::NoPass);
    EXPECT_FALSE(Host.StopMessage.empty());
    EXPECT_EQ(Host.Finishes, 1);
}

// Mode 2 moves the play end from base − 4 to base + 4 and stops at the first pass that passes
// the last open slot (13 here), keeping the points already drawn.
TEST_F(EngineRun, Mode2StopsAtClosingTime)
{
    Host.Conditions.PlayEnd = 11;
    Run(2);
    ASSERT_EQ(Host.Passes.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Host.Passes[i].PlayEnd, 7 + i);
        EXPECT_EQ(Host.Passes[i].PassSennen, 25);
    }
    EXPECT_EQ(Host.Points.size(), 7u);
    ASSERT_EQ(Host.Stops.size(), 1u);
    EXPECT_EQ(Host.Stops[0], StopReason::ClosingTime);
    EXPECT_EQ(Host.StopMessage,
              Sj("閉店時間に到達したので、これ以上ｸﾞﾗﾌを作成出来ません。\nﾌﾟﾚｰ開始時間などを修"
                 "正してみてください。"));
    EXPECT_EQ(Host.Finishes, 1);
}

// Five play hours: the first pass plays a single slot, and with the play end 4 slots before
// the last open one every pass is made.
TEST_F(EngineRun, Mode2WithFivePlayHoursStartsWithOneSlot)
{
    Host.Conditions.PlayStart = 2;
    Host.Conditions.PlayEnd = 6;
    Host.Machine.Ratio = 1e9; // no hits: a slot is exactly 340 spins
    Run(2);
    ASSERT_EQ(Host.Passes.size(), 9u);
    EXPECT_EQ(Host.Passes[0].PlayEnd, 2);
    EXPECT_EQ(Host.Passes[0].Totals.Spins, 40 * 340);
    EXPECT_EQ(Host.Passes[8].Totals.Spins, 40 * 9 * 340);
    EXPECT_TRUE(Host.Stops.empty());
}

// A pass that plays no slot has no held-ball share and so no point.
TEST_F(EngineRun, PassWithoutPlayedSlotsHasNoPoint)
{
    Host.Conditions.PlayStart = 2;
    Host.Conditions.PlayEnd = 5; // pass 0 ends at slot 1, before the start
    Run(2);
    ASSERT_EQ(Host.Passes.size(), 9u);
    EXPECT_FALSE(Host.Passes[0].HasMoti);
    EXPECT_FALSE(Host.Passes[0].HasWage);
    EXPECT_EQ(Host.Passes[0].Totals.LoseDays, 40);
    EXPECT_EQ(Host.Passes[0].Totals.BalanceTotal, 0);
    ASSERT_EQ(Host.Points.size(), 8u);
    EXPECT_EQ(Host.Points[0].PassIndex, 1);
    EXPECT_FALSE(Host.Points[0].HasLines);
}

// A hand-edited play range at the bottom of the number range: the play end of the early passes
// lies below every slot (no slot, no point), it does not wrap round to a closing time.
TEST_F(EngineRun, Mode2PlayEndAtTheBottomOfTheRangeDoesNotWrap)
{
    Host.Conditions.PlayStart = INT32_MIN;
    Host.Conditions.PlayEnd = INT32_MIN;
    Run(2);
    ASSERT_EQ(Host.Passes.size(), 9u);
    EXPECT_EQ(Host.Passes[0].PlayEnd, INT32_MIN);
    EXPECT_EQ(Host.Passes[8].PlayEnd, INT32_MIN + 4);
    EXPECT_TRUE(Host.Points.empty());
    // No pass played a ball: the run says so instead of ending on an empty graph.
    EXPECT_EQ(Host.Stops, std::vector<StopReason>{StopReason::NoWage});
    EXPECT_EQ(Host.Finishes, 1);
}

// Every played pass hands over its days one by one; they add up to the pass totals in the
// order the totals were summed, and their statistics carry the pass's theoretical wage.
TEST_F(EngineRun, PassesHandOverTheirDays)
{
    Run(1);
    ASSERT_EQ(Host.Passes.size(), 9u);
    for (const PassResult& pass : Host.Passes) {
        ASSERT_EQ(pass.Days.size(), 40u);
        double balance = 0, invested = 0, held = 0, bought = 0, hours = 0;
        int64_t spins = 0, jackpots = 0;
        for (const DayFigures& day : pass.Days) {
            balance += day.Result;
            invested += day.Cash;
            held += day.HeldBalls;
            bought += day.BoughtBalls;
            hours += day.Hours;
            spins += day.Spins;
            jackpots += day.Jackpots;
            EXPECT_GE(day.ExchangedBalls, 0);
        }
        EXPECT_EQ(balance, pass.Totals.BalanceTotal);
        EXPECT_EQ(invested, pass.Totals.InvestTotal);
        EXPECT_EQ(held, pass.Totals.HeldTotal);
        EXPECT_EQ(bought, pass.Totals.BoughtTotal);
        EXPECT_EQ(spins, pass.Totals.Spins);
        EXPECT_GE(jackpots, pass.Totals.FirstHits);
        const RunSummary& st = pass.Statistics;
        EXPECT_EQ(st.Days, 40);
        EXPECT_DOUBLE_EQ(st.Mean, balance / 40);
        EXPECT_DOUBLE_EQ(*st.Wage, balance / hours);
        EXPECT_EQ(st.TheoryWage, std::optional<double>(pass.Wage));
        EXPECT_EQ(st.LosingShare, pass.Totals.LoseDays / 40.0);
    }
    // A day's hours are its slots' seconds: eight slots of a little over an hour.
    EXPECT_GT(Host.Passes[0].Days[0].Hours, 8);
    EXPECT_LT(Host.Passes[0].Days[0].Hours, 9.5);
}

TEST_F(EngineRun, TableWithoutPlaySaysWhy)
{
    Host.Conditions.PlayStart = 9999;
    Run(0);
    ASSERT_EQ(Host.Reports.size(), 1u);
    EXPECT_EQ(Host.Reports[0].Values[3], "-");
    EXPECT_EQ(Host.Stops, std::vector<StopReason>{StopReason::NoWage});
    EXPECT_FALSE(Host.StopMessage.empty());
}

TEST_F(EngineRun, StopDuringTheFirstDayOfAPassEndsAfterThatDay)
{
    Make(1);
    Host.OnProgress = [&] {
        if (Host.Progress.size() == 21) // day 0 of pass 1
            Engine->Terminate();
    };
    Engine->RunHere();
    EXPECT_EQ(Host.Passes.size(), 1u);
    EXPECT_EQ(Host.Points.size(), 1u);
    EXPECT_EQ(Host.Progress.size(), 21u);
    EXPECT_EQ(Host.Finishes, 0);
    EXPECT_TRUE(Host.Stops.empty());
}

TEST_F(EngineRun, FewerThanTwentyDaysStepEveryDay)
{
    Host.Days = 7;
    Run(0);
    EXPECT_EQ(Host.Progress.size(), 7u);
    ASSERT_EQ(Host.Reports.size(), 1u);
}

// No day at all: every row that would divide by zero shows "-".
TEST_F(EngineRun, ReportWithoutDaysShowsDashes)
{
    Host.Days = 0;
    Run(0);
    ASSERT_EQ(Host.Reports.size(), 1u);
    const auto& v = Host.Reports[0].Values;
    for (int row : {2, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(v[row], "-") << row;
    EXPECT_EQ(v[11], "0");
}

TEST_F(EngineRun, MachineOutsideTheLineRangesIsRefused)
{
    Host.Machine.Dedama = -5; // a payout that would take time away: the slot could never end
    Run(1);
    ASSERT_EQ(Host.Stops.size(), 1u);
    EXPECT_EQ(Host.Stops[0], StopReason::InvalidMachine);
    EXPECT_TRUE(Host.Passes.empty());
    EXPECT_TRUE(Host.Progress.empty());
    EXPECT_EQ(Host.Finishes, 1);
}

// A machine the theory has no wage for: the graph stops at the first point with the
// theory's message; the table shows "-" for the wage and the difference.
TEST_F(EngineRun, MachineWithoutWage)
{
    Host.Machine.Kakuhen = 0;
    Run(1);
    ASSERT_EQ(Host.Passes.size(), 1u);
    EXPECT_FALSE(Host.Passes[0].HasWage);
    EXPECT_TRUE(Host.Points.empty());
    ASSERT_EQ(Host.Stops.size(), 1u);
    EXPECT_EQ(Host.Stops[0], StopReason::NoWage);
    EXPECT_EQ(Host.StopMessage, Sj(TheoryMessage::KakuhenZero));
    EXPECT_EQ(Host.Finishes, 1);

    TRecordingHost tableHost;
    tableHost.Machine.Kakuhen = 0;
    TMsimu table(GraphMode::Report, 51, 49, 0, tableHost);
    table.RunHere();
    ASSERT_EQ(tableHost.Reports.size(), 1u);
    EXPECT_EQ(tableHost.Reports[0].Values[3], "-");
    EXPECT_EQ(tableHost.Stops, std::vector<StopReason>{StopReason::NoWage});
    EXPECT_EQ(tableHost.StopMessage, Sj(TheoryMessage::KakuhenZero));
    EXPECT_EQ(tableHost.Reports[0].Values[5], "-");
    EXPECT_NE(tableHost.Reports[0].Values[4], "-");
}

// ---- Seeded runs pinned to the bit ------------------------------------------------------
// Checked against a separate implementation of the steps, after a one-slot day by hand
// (EngineStepsTest). Any change of a draw or of the order of a floating addition shows here.

struct Pinned {
    int PassIndex;
    int32_t PlayEnd;
    PassTotals Totals;
};

struct PinnedRun {
    const char* Name;
    int Mode;
    int32_t Days;
    uint32_t Seed;
    void (*Setup)(TRecordingHost&);
    size_t PassCount;
    bool ClosingTime;
    std::vector<Pinned> Expected;
};

// PassTotals in the order HeldTotal, BoughtTotal, BalanceTotal, InvestTotal, CollectTotal,
// PlayTime, Spins, FirstHits, WinDays, LoseDays.
const PinnedRun pinnedRuns[] = {
    {"CardReaderMode1",
     1,
     5,
     42,
     [](TRecordingHost&) {},
     9,
     false,
     {{0,
       9,
       {0x1.5672aaaaaaa96p+13, 0x1.c985p+16, -0x1.24a033cf3cf3ap+17, 0x1.c985p+18,
        0x1.3734e61861863p+18, 0x1.19050af8af8cbp+17, 10723, 33, 1, 4}},
      {8,
       9,
       {0x1.5743dcb08d388p+13, 0x1.8141p+16, -0x1.909369ee58457p+15, 0x1.8141p+18,
        0x1.4f2e92c234f75p+18, 0x1.4472ebe5b339ap+20, 12590, 37, 1, 4}}}},
    {"ServiceTimeCertainNextHitMode0",
     0,
     10,
     7,
     [](TRecordingHost& h) {
         MachineRecord& m = h.Machine;
         m.Ratio = 99.9;
         m.Dedama = 1500;
         m.Sidou = 4;
         m.Type = 2;
         m.Totunyu = 0.29;
         m.Uwanose = 2;
         m.Kakuhen = 1400;
         m.Zougen = 30;
         m.KeizokuMode = 2;
         m.Keizoku = 0.65;
         m.Limit = 7;
         m.Omake = 50;
         ConditionSet& c = h.Conditions;
         c.Rate = 3.0;
         c.Sennen = 21.5;
         UseEveryRule(c);
         c.Kakutei = 0;
     },
     1,
     false,
     {{4,
       12,
       {0x1.3c7c7711dc468p+18, 0x1.9a28p+14, 0x1.abf837d05f54ep+20, 0x1.9a28p+16,
        0x1.c59ab7d05f54ep+20, 0x1.b80ff37f67964p+18, 30130, 291, 10, 0}}}},
    {"CashTimeShortMode2",
     2,
     3,
     1234,
     [](TRecordingHost& h) {
         MachineRecord& m = h.Machine;
         m.Ratio = 150.3;
         m.Dedama = 800;
         m.Sidou = 3;
         m.Type = 4;
         m.Totunyu = 1.0;
         m.Uwanose = 1;
         m.Kakuhen = 700;
         m.Zougen = -50;
         m.KeizokuMode = 0;
         m.Keizoku = 0;
         m.Limit = 9999;
         m.Omake = 30;
         ConditionSet& c = h.Conditions;
         c.Rate = 4.0;
         c.Sennen = 33.3;
         c.NRule.fill(1);
         c.PlayStart = 3;
         c.PlayEnd = 10;
     },
     8,
     true,
     {{0,
       6,
       {0x1.dbc4657a3bef5p+13, 0x1.f4p+11, 0x1.03de2049cd48dp+15, 0x1.f4p+13, 0x1.80de2049cd48dp+15,
        0x1.4330ccccccccep+15, 2562, 15, 2, 1}},
      {7,
       13,
       {0x1.7d5e54908747cp+15, 0x1.bd5p+12, 0x1.2ff83759f2352p+16, 0x1.bd5p+14,
        0x1.9f4c3759f2352p+16, 0x1.5008b33333333p+19, 7452, 43, 3, 0}}}},
    {"EverySpinHitsMode1",
     1,
     4,
     99,
     [](TRecordingHost& h) {
         MachineRecord& m = h.Machine;
         m.Ratio = 1.3;
         m.Dedama = 100;
         m.Sidou = 0;
         m.Type = 1;
         m.Totunyu = 0.9;
         m.Uwanose = 3;
         m.Kakuhen = 120;
         m.Zougen = -10;
         m.KeizokuMode = 1;
         m.Keizoku = 0.8;
         m.Limit = 10;
         m.Omake = 4;
         ConditionSet& c = h.Conditions;
         c.Sennen = 5;
         c.SlotKind.fill(1);
         c.PlayStart = 0;
         c.PlayEnd = 1;
         c.LnUnlimited = 2;
         c.LnLucky = 2;
         c.LnNeutral = 1;
         c.LnUnlucky = 1;
         c.LnTiming = 2;
         c.Motidama = true;
     },
     9,
     false,
     {{0,
       1,
       {0x1.f4p+12, 0x1.f4p+8, 0x1.51cbp+17, 0x1.f4p+10, 0x1.55b3p+17, 0x1.06ba7ae147ae2p+15, 34,
        34, 4, 0}},
      {8,
       1,
       {0x1.3f71c71c71c71p+9, 0x1.f4p+8, 0x1.af5a638e38e3ap+17, 0x1.f4p+10, 0x1.b342638e38e39p+17,
        0x1.4a06cb9c86954p+18, 41, 41, 4, 0}}}},
    // Hit chains of thousands of jackpots, whose sums are taken from their count: the symbol
    // judged with each continuation draw, in service and normal time.
    {"LongChainsSymbolWithEachDrawMode1",
     1,
     4,
     5,
     [](TRecordingHost& h) {
         MachineRecord& m = h.Machine;
         m.Ratio = 80;
         m.Dedama = 400;
         m.Sidou = 2;
         m.Type = 4;
         m.Totunyu = 0.7;
         m.Uwanose = 3;
         m.Kakuhen = 1500;
         m.Zougen = -20;
         m.KeizokuMode = 2;
         m.Keizoku = 0.97;
         m.Limit = 3000;
         m.Omake = 20;
         ConditionSet& c = h.Conditions;
         c.Sennen = 30;
         UseEveryRule(c);
         c.Kakutei = 0;
     },
     9,
     false,
     {{0,
       12,
       {0x1.3ae7627627663p+15, 0x1.5f9p+12, 0x1.2c9f7ec4ec45cp+24, 0x1.5f9p+14,
        0x1.2cf762c4ec45cp+24, 0x1.896d533333334p+21, 4777, 64, 4, 0}},
      {4,
       12,
       {0x1.10eaaaaaaaa98p+15, 0x1.30bp+12, 0x1.2cdfb2aaaaacep+24, 0x1.30bp+14,
        0x1.2d2bdeaaaaacep+24, 0x1.ed6c999999988p+23, 4777, 64, 4, 0}},
      {8,
       12,
       {0x1.da9bfffffff6fp+14, 0x1.28ep+12, 0x1.2d0e2a8000072p+24, 0x1.28ep+14,
        0x1.2d58628000072p+24, 0x1.bc3eef333331p+24, 4777, 64, 4, 0}}}},
    // Chains that run to a limiter of 200 000, the symbol judged at every jackpot.
    {"LongChainsSymbolAtEveryJackpotMode0",
     0,
     6,
     77,
     [](TRecordingHost& h) {
         MachineRecord& m = h.Machine;
         m.Ratio = 199.8;
         m.Totunyu = 0.5;
         m.Uwanose = 10;
         m.Kakuhen = 300;
         m.Zougen = 5;
         m.KeizokuMode = 1;
         m.Keizoku = 0.999;
         m.Limit = 200000;
         m.Type = 3;
         ConditionSet& c = h.Conditions;
         c.SlotKind = {0, 0, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
         c.SRule.fill(2);
         c.LnUnlimited = 1;
         c.LnLucky = 1;
         c.LnNeutral = 1;
         c.LnUnlucky = 1;
         c.LnTiming = 2;
     },
     1,
     false,
     {{4,
       9,
       {0x1.5f6dp+16, 0x1.9a28p+13, 0x1.10b1bade8p+32, 0x1.9a28p+15, 0x1.10b287f28p+32,
        0x1.2eda06d334708p+31, 10309, 61, 6, 0}}}},
    // The symbol judged with the continuation drawn at every jackpot.
    {"LongChainsSymbolWithEveryDrawMode0",
     0,
     8,
     19,
     [](TRecordingHost& h) {
         MachineRecord& m = h.Machine;
         m.Ratio = 150;
         m.Totunyu = 0.6;
         m.Uwanose = 4;
         m.KeizokuMode = 1;
         m.Keizoku = 0.99;
         m.Limit = 30000;
         m.Omake = 8;
         ConditionSet& c = h.Conditions;
         c.SlotKind = {0, 0, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
         c.LnUnlimited = 1;
         c.LnLucky = 1;
         c.LnNeutral = 1;
         c.LnUnlucky = 1;
         c.LnTiming = 2;
         c.Kakutei = 0;
     },
     1,
     false,
     {{4,
       9,
       {0x1.959bp+16, 0x1.462cp+14, 0x1.e33b97368p+32, 0x1.462cp+16, 0x1.e33cdd628p+32,
        0x1.859bbb0ccd62p+29, 12471, 73, 8, 0}}}},
    // No symbol judged in a run (a Kakutei other than 0 and 1), bonus spins re-entering.
    {"LongChainsUnjudgedMode2",
     2,
     3,
     3,
     [](TRecordingHost& h) {
         MachineRecord& m = h.Machine;
         m.Ratio = 120;
         m.Type = 1;
         m.Totunyu = 1.0;
         m.Uwanose = 2;
         m.KeizokuMode = 1;
         m.Keizoku = 0.99;
         m.Limit = 50000;
         m.Omake = 5;
         ConditionSet& c = h.Conditions;
         c.NRule.fill(1);
         c.Kakutei = 2;
     },
     9,
     false,
     {{0,
       5,
       {0x0p+0, 0x1.fbdp+13, 0x1.1f7cbf3p+29, 0x1.fbdp+15, 0x1.1f84ae7p+29, 0x1.5ba569666652dp+24,
        1563, 11, 3, 0}},
      {8,
       13,
       {0x0p+0, 0x1.6c42p+15, 0x1.81fb11cap+30, 0x1.6c42p+17, 0x1.820673dap+30,
        0x1.911f292666508p+28, 4470, 33, 3, 0}}}},
};

class PinnedTest : public ::testing::TestWithParam<PinnedRun>
{
};

void ExpectSameTotals(const PassTotals& t, const PassTotals& e)
{
    EXPECT_EQ(t.HeldTotal, e.HeldTotal);
    EXPECT_EQ(t.BoughtTotal, e.BoughtTotal);
    EXPECT_EQ(t.BalanceTotal, e.BalanceTotal);
    EXPECT_EQ(t.InvestTotal, e.InvestTotal);
    EXPECT_EQ(t.CollectTotal, e.CollectTotal);
    EXPECT_EQ(t.PlayTime, e.PlayTime);
    EXPECT_EQ(t.Spins, e.Spins);
    EXPECT_EQ(t.FirstHits, e.FirstHits);
    EXPECT_EQ(t.WinDays, e.WinDays);
    EXPECT_EQ(t.LoseDays, e.LoseDays);
}

TEST_P(PinnedTest, TotalsAreExact)
{
    const PinnedRun& run = GetParam();
    TRecordingHost host;
    host.Days = run.Days;
    run.Setup(host);
    SetFixedSeed(run.Seed);
    TMsimu engine(static_cast<GraphMode>(run.Mode), 51, 49, 0, host);
    engine.RunHere();
    ClearFixedSeed();
    ASSERT_EQ(host.Passes.size(), run.PassCount);
    EXPECT_EQ(!host.Stops.empty() && host.Stops[0] == StopReason::ClosingTime, run.ClosingTime);
    for (const Pinned& pin : run.Expected) {
        const PassResult* pass = nullptr;
        for (const PassResult& p : host.Passes)
            if (p.PassIndex == pin.PassIndex)
                pass = &p;
        ASSERT_NE(pass, nullptr) << pin.PassIndex;
        SCOPED_TRACE(pin.PassIndex);
        EXPECT_EQ(pass->PlayEnd, pin.PlayEnd);
        ExpectSameTotals(pass->Totals, pin.Totals);
    }
}

// The passes played side by side give every figure of the passes played in turn, for any
// number of threads: totals, days, wages, points and the hand-overs in their order.
TEST_P(PinnedTest, EveryThreadCountGivesTheSameBits)
{
    const PinnedRun& run = GetParam();
    auto play = [&run](int threads, int32_t days) {
        auto host = std::make_unique<TRecordingHost>();
        host->Days = days;
        run.Setup(*host);
        SetFixedSeed(run.Seed);
        TMsimu engine(static_cast<GraphMode>(run.Mode), 51, 49, 0, *host);
        engine.SetThreads(threads);
        engine.RunHere();
        ClearFixedSeed();
        return host;
    };
    for (int32_t days : {run.Days, int32_t(97)}) {
        const auto one = play(1, days);
        for (int threads : {2, 9}) {
            SCOPED_TRACE(testing::Message() << days << " days, " << threads << " threads");
            const auto many = play(threads, days);
            ASSERT_EQ(many->Passes.size(), one->Passes.size());
            for (size_t i = 0; i < one->Passes.size(); ++i) {
                const PassResult& a = one->Passes[i];
                const PassResult& b = many->Passes[i];
                EXPECT_EQ(b.PassIndex, a.PassIndex);
                EXPECT_EQ(b.Skipped, a.Skipped);
                ExpectSameTotals(b.Totals, a.Totals);
                EXPECT_EQ(b.Wage, a.Wage);
                EXPECT_EQ(b.Moti, a.Moti);
                ASSERT_EQ(b.Days.size(), a.Days.size());
                for (size_t d = 0; d < a.Days.size(); ++d) {
                    EXPECT_EQ(b.Days[d].Result, a.Days[d].Result);
                    EXPECT_EQ(b.Days[d].Hours, a.Days[d].Hours);
                    EXPECT_EQ(b.Days[d].Jackpots, a.Days[d].Jackpots);
                }
            }
            ASSERT_EQ(many->Points.size(), one->Points.size());
            for (size_t i = 0; i < one->Points.size(); ++i)
                EXPECT_EQ(many->Points[i].Y, one->Points[i].Y);
            EXPECT_EQ(many->Progress.size(), one->Progress.size());
            EXPECT_EQ(many->Stops, one->Stops);
            EXPECT_EQ(many->Finishes, one->Finishes);
            EXPECT_EQ(many->Machine.Bairitsu, one->Machine.Bairitsu);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, PinnedTest, ::testing::ValuesIn(pinnedRuns),
                         [](const ::testing::TestParamInfo<PinnedRun>& row) {
                             return row.param.Name;
                         });

} // namespace
