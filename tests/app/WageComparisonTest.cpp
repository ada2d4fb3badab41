// Machines side by side: each curve is its machine's own theory under the one hall, its border
// the spins where that wage is 0 (for cash play the border the machine's own figures give),
// a stop request ends the comparison, and the span holds the borders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/WageComparison.h"
#include "conditions/Calculators.h"
#include "conditions/ConditionStore.h"
#include "conditions/Theory.h"
#include "platform/TRandom.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"
#include "support/ClassicMachines.h"

namespace
{

Sheet SampleSheet()
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    return *FindSheet(file, "Pさくら並木 遊タイム");
}

std::vector<ComparedMachine> Machines()
{
    ComparedMachine classic, sheet;
    classic.Classic = CardReaderMachine();
    sheet.SheetMachine = SampleSheet();
    return {classic, sheet};
}

TEST(WageComparison, CurvesAndBordersAreEachMachinesOwnTheory)
{
    SetFixedSeed(9);
    const ConditionSet set = DefaultConditions();
    HallRules rules;
    rules.Exchange = 100.0 / 28; // the hall's rate, not the set's
    const auto comparison = CompareWages(Machines(), set, rules, 0, 15, 35, 20);
    ASSERT_TRUE(comparison);
    ASSERT_EQ(comparison->Curves.size(), 2u);
    for (const WageCurve& curve : comparison->Curves) {
        EXPECT_TRUE(curve.Problem.empty()) << curve.Problem;
        ASSERT_EQ(curve.Points.size(), 21u);
        EXPECT_EQ(curve.Points.front().first, 15);
        EXPECT_EQ(curve.Points.back().first, 35);
        ASSERT_TRUE(curve.Border);
    }

    // The classic machine at the set's rate, as its other figures: its cash border is the
    // one-time border.
    MachineRecord machine = CardReaderMachine();
    EstimateBairitsu(machine);
    const ConditionSet& atHall = set;
    const WageCurve& classic = comparison->Curves[0];
    EXPECT_NEAR(*classic.Border, BorderSpins(machine, atHall), 1e-6);
    EXPECT_DOUBLE_EQ(classic.Points[5].second, TheoreticalWage(machine, atHall, false, 20, 0));
    EXPECT_DOUBLE_EQ(*classic.WageAtSennen, TheoreticalWage(machine, atHall, false, set.Sennen, 0));

    const Sheet sheet = SampleSheet();
    const SheetTheory theory = ComputeSheetTheory(sheet, MakeSheetMoney(set, rules, set.Sennen, 0));
    EXPECT_NEAR(*comparison->Curves[1].Border, *theory.Borders[0].Cash, 1e-6);
    EXPECT_NEAR(*comparison->Curves[1].WageAtSennen, theory.Wage.HourlyWage, 1e-6);

    // At a held share the curves rise and the borders fall.
    const auto held = CompareWages(Machines(), set, rules, 0.6, 15, 35, 20);
    ASSERT_TRUE(held);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_LT(*held->Curves[i].Border, *comparison->Curves[i].Border) << i;
        EXPECT_GT(held->Curves[i].Points[0].second, comparison->Curves[i].Points[0].second);
    }

    const FigureTable table = ComparisonTable(*comparison, Machines(), set.Sennen);
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[0][1], "これまでの機種");
    EXPECT_EQ(table.Rows[1][1], "スペック表");
    ClearFixedSeed();
}

TEST(WageComparison, StopAndMachinesWithoutATheory)
{
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(CompareWages(Machines(), DefaultConditions(), {}, 0, 20, 30, 10, &stop));

    ComparedMachine broken;
    broken.Classic = CardReaderMachine();
    broken.Classic->Dedama = 0; // no payout: no multiplier to estimate
    const auto comparison = CompareWages({broken}, DefaultConditions(), {}, 0, 20, 30, 10);
    ASSERT_TRUE(comparison);
    EXPECT_TRUE(comparison->Curves[0].Points.empty());
    EXPECT_FALSE(comparison->Curves[0].Problem.empty());
    const FigureTable table = ComparisonTable(*comparison, {broken}, 25);
    EXPECT_EQ(table.Rows[0][2], "-");
    EXPECT_EQ(table.Rows[0][3], comparison->Curves[0].Problem);
}

TEST(WageComparison, SpanHoldsTheBorders)
{
    using Span = std::pair<double, double>;
    EXPECT_EQ(ComparisonSpan(25, {}), Span(17, 33));
    EXPECT_EQ(ComparisonSpan(25, {14.3, 40.2}), Span(12, 43));
    EXPECT_EQ(ComparisonSpan(5, {}), Span(1, 13));
    EXPECT_EQ(ComparisonSpan(25, {300}), Span(17, 97)); // never wider than 80 spins
}

} // namespace
