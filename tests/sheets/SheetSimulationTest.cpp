// The sheet simulation: a day worked out by hand, closing time, determinism over threads, and
// its own check against the exact theory on every sample sheet.
#include <gtest/gtest.h>

#include <cmath>

#include "SheetTestSheets.h"
#include "platform/ConvertError.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetSimulation.h"

namespace
{

// One open hour of play, then `extra` open hours in which a running cycle may be finished.
ConditionSet OneHour(int extra = 0)
{
    ConditionSet set;
    set.SlotKind.fill(0);
    for (int slot = 2; slot <= 2 + extra; ++slot)
        set.SlotKind[static_cast<size_t>(slot)] = 1;
    set.PlayStart = 2;
    set.PlayEnd = 2;
    return set;
}

// Nearly every spin hits (a miss is one draw in two million) and pays back its 10 balls.
Sheet EvenSheet()
{
    Sheet sheet;
    sheet.Name = "テスト等価機";
    sheet.States = {MakeState("normal", 1.0000005, "heso")};
    sheet.Tables = {MakeTable("heso", {{100, 10, "normal"}})};
    return sheet;
}

TEST(SheetSimulation, ADayWorkedOutByHand)
{
    SheetSimulationInputs inputs;
    inputs.Machine = EvenSheet();
    inputs.Set = OneHour();
    inputs.Days = 3;
    SheetPassResult pass = SimulateSheetPass(inputs, 25, 7, true);
    ASSERT_EQ(3u, pass.Days.size());
    // A spin costs 10 balls and 10 s (t1 = max(9, 0.6 × 13) + 1) and its jackpot 0.78 s: the
    // day ends at the first cycle ending at or after 3600 s, the 334th. The first spin buys
    // 125 balls for 500 yen; every later spin is paid with the 10 balls just won.
    for (const SheetDay& day : pass.Days) {
        EXPECT_EQ(334, day.Spins);
        EXPECT_EQ(334, day.Jackpots);
        EXPECT_EQ(334, day.Cycles);
        EXPECT_NEAR(334 * 10.78, day.Seconds, 1e-9);
        EXPECT_EQ(500, day.Cash);
        EXPECT_EQ(125, day.ExchangedBalls);
        EXPECT_EQ(125 * 2.5 - 500, day.Result);
    }
    EXPECT_DOUBLE_EQ(3330.0 / 3340, *pass.Summary.HeldShare);
    EXPECT_EQ(3 * 334, pass.Cycles.Completed);
    EXPECT_DOUBLE_EQ(10, pass.Cycles.MeanBalls());
    EXPECT_DOUBLE_EQ(1, pass.Cycles.MeanSpins());

    // Replayed saved balls cost their exchange value and the fee instead of cash.
    inputs.Rules.Replay = true;
    inputs.Rules.ReplayFee = 10;
    pass = SimulateSheetPass(inputs, 25, 7, true);
    EXPECT_DOUBLE_EQ(125 * 2.5 * 1.1, pass.Days[0].Cash);
    // With a cap of 5 balls the first spin replays 5 and then buys 125 with cash.
    inputs.Rules.ReplayCap = 5;
    pass = SimulateSheetPass(inputs, 25, 7, true);
    EXPECT_DOUBLE_EQ(5 * 2.5 * 1.1 + 500, pass.Days[0].Cash);
    EXPECT_EQ(130, pass.Days[0].ExchangedBalls);
}

TEST(SheetSimulation, ClosingTimeCutsTheRunningCycle)
{
    // The first spin enters a support state far longer than the hall stays open.
    Sheet sheet;
    sheet.Name = "テスト長電サポ機";
    sheet.States = {MakeState("normal", 1.0000005, "heso"),
                    MakeState("rush", 100000, "heso", true, 100000, "normal")};
    sheet.Tables = {MakeTable("heso", {{100, 1000, "rush"}})};
    SheetSimulationInputs inputs;
    inputs.Machine = sheet;
    inputs.Set = OneHour(1);
    inputs.Days = 1;
    const SheetPassResult pass = SimulateSheetPass(inputs, 25, 3, true);
    const SheetDay& day = pass.Days.at(0);
    EXPECT_EQ(0, day.Cycles);
    // The cut cycle is finished off the record for the cycle figures only.
    EXPECT_EQ(1, pass.Cycles.Completed);
    EXPECT_GT(pass.Cycles.SupportSpins, static_cast<double>(day.SupportSpins));
    EXPECT_GE(day.Seconds, 7200);
    EXPECT_LT(day.Seconds, 7200 + 4);
    EXPECT_EQ(125 - 10 + 1000, day.ExchangedBalls); // the paid balls are kept

    // No open slot in the play time: no play at all.
    inputs.Set.SlotKind.fill(0);
    const SheetPassResult closed = SimulateSheetPass(inputs, 25, 3, true);
    EXPECT_EQ(0, closed.Days.at(0).Spins);
    EXPECT_EQ(0, closed.Days.at(0).Result);
}

TEST(SheetSimulation, AHiddenStateIsLeftBehindAtTheEndOfTheDay)
{
    // 361 base spins (10 s each) without a hit enter a 確変 the display shows as the base state,
    // at odds that take days: it is entered just after the hour of play.
    Sheet sheet = PlainSheet();
    sheet.States[0].Odds = 100000;
    sheet.States[0].Ceiling = SheetCeiling::Of(361, "sen");
    sheet.States.push_back(MakeState("sen", 99999, "back"));
    sheet.Tables.push_back(MakeTable("back", {{100, 10, "normal"}}));
    sheet.States[1].LooksLike = "normal";
    SheetSimulationInputs inputs;
    inputs.Machine = sheet;
    inputs.Set = OneHour(10);
    inputs.Days = 5;
    const SheetPassResult pass = SimulateSheetPass(inputs, 25, 11, true);
    for (const SheetDay& day : pass.Days) {
        // Played to the end of the hour, then up and away at the entry of the hidden state, not
        // on into the ten hours the hall stays open.
        EXPECT_GE(day.Seconds, 3600);
        EXPECT_LT(day.Seconds, 3800);
    }
    sheet.States[1].LooksLike.clear();
    inputs.Machine = sheet;
    EXPECT_GE(SimulateSheetPass(inputs, 25, 11, true).Days[0].Seconds, 3600 * 11);
}

TEST(SheetSimulation, TheDailyCapStopsTheDayAndIsCounted)
{
    const SheetFileContents samples = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    SheetSimulationInputs inputs;
    inputs.Machine = *FindSheet(samples, "P黄金郷 コンプリート");
    inputs.Days = 400;
    const SheetPassResult capped = SimulateSheetPass(inputs, 25, 5, true);
    int64_t days = 0;
    for (const SheetDay& day : capped.Days)
        days += day.Capped ? 1 : 0;
    EXPECT_EQ(days, capped.CappedDays);
    EXPECT_GT(capped.CappedDays, 10);
    EXPECT_LT(capped.CappedDays, 400);
    inputs.Machine.DayCap.reset();
    const SheetPassResult free = SimulateSheetPass(inputs, 25, 5, true);
    EXPECT_EQ(0, free.CappedDays);
    EXPECT_GT(free.Summary.Mean, capped.Summary.Mean);
}

TEST(SheetSimulation, SameBitsForASeedOnAnyNumberOfThreads)
{
    SheetSimulationInputs inputs;
    inputs.Machine = StSheet();
    inputs.Days = 200;
    const std::vector<double> sennens = {21, 22, 23, 24, 25, 26, 27, 28, 29};
    const auto one = SimulateSheetPasses(inputs, sennens, 99, 1, false);
    const auto many = SimulateSheetPasses(inputs, sennens, 99, 4, false);
    ASSERT_EQ(9u, many.size());
    for (size_t i = 0; i < sennens.size(); ++i) {
        EXPECT_EQ(sennens[i], many[i].Sennen);
        EXPECT_EQ(one[i].Summary.Mean, many[i].Summary.Mean) << i;
        EXPECT_EQ(one[i].Summary.Spins, many[i].Summary.Spins) << i;
        EXPECT_EQ(one[i].Cycles.Balls, many[i].Cycles.Balls) << i;
    }
    EXPECT_EQ(one[4].Summary.Mean, SimulateSheetPass(inputs, 25, 99, false).Summary.Mean);

    EXPECT_NE(one[4].Summary.Mean, SimulateSheetPass(inputs, 25, 98, false).Summary.Mean);
}

// Spin rates without a sound day are refused, not played for ever.
TEST(SheetSimulation, RefusesSpinRatesWithoutASoundDay)
{
    SheetSimulationInputs inputs;
    inputs.Machine = StSheet();
    inputs.Days = 1;
    for (double sennen : {0.0, -1.0, 1e-300, std::nan("")})
        EXPECT_THROW(SimulateSheetPass(inputs, sennen, 99, false), ECalculationError) << sennen;
}

// Over a long run the mean balls and spins per completed cycle agree with the theory. The
// standard set closes four hours after the play time, so now and then a long cycle is cut;
// counted only when they end before closing, the cycles came out 4–6 standard errors short at
// this length.
TEST(SheetSimulation, CyclesAgreeWithTheTheoryOnEverySample)
{
    const SheetFileContents samples = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    ASSERT_EQ(11u, samples.Machines.size());
    for (const Sheet& sheet : samples.Machines) {
        SheetSimulationInputs inputs;
        inputs.Machine = sheet;
        inputs.Days = 20000;
        const SheetPassResult pass = SimulateSheetPass(inputs, 25, 2024, false);
        const SheetCycleTotals theory = SolveSheet(sheet).Cycle;
        ASSERT_GT(pass.Cycles.Completed, 10000) << sheet.Name;
        EXPECT_NEAR(theory.Balls, pass.Cycles.MeanBalls(), 4 * pass.Cycles.BallsError())
            << sheet.Name;
        EXPECT_NEAR(theory.Spins, pass.Cycles.MeanSpins(), 4 * pass.Cycles.SpinsError())
            << sheet.Name;
        EXPECT_NEAR(theory.SupportSpins, pass.Cycles.MeanSupportSpins(),
                    4 * pass.Cycles.SupportSpinsError())
            << sheet.Name;
        ASSERT_TRUE(pass.Summary.Wage && pass.Summary.TheoryWage) << sheet.Name;
    }
}

} // namespace
