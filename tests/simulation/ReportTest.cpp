// What the hand-overs decide: the result table, the graph point, the progress disc and the
// axis labels.
#include <gtest/gtest.h>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "simulation/Report.h"

namespace
{

PassTotals SampleTotals()
{
    PassTotals t;
    t.HeldTotal = 456;
    t.BoughtTotal = 544;
    t.BalanceTotal = 5000;
    t.InvestTotal = 123456;
    t.CollectTotal = 100000;
    t.PlayTime = 7200;
    t.Spins = 3590;
    t.FirstHits = 10;
    t.WinDays = 3;
    t.LoseDays = 7;
    return t;
}

TEST(Report, RowsInOrderWithTheWageAtTheShownShare)
{
    double wageMoti = -1;
    ReportTable table = MakeReport(20.5, 1234, SampleTotals(), 10, [&](double moti) {
        wageMoti = moti;
        return 1234.9;
    });
    EXPECT_EQ(wageMoti, 0.46); // 0.456 as the table shows it
    EXPECT_EQ(table.Labels[0], Sj("回転数／千円"));
    EXPECT_EQ(table.Labels[3], Sj("時給（理論値）"));
    EXPECT_EQ(table.Labels[11], Sj("初当り回数"));
    const std::array<std::string, 12> expected = {
        "20.5",        "1.234sec",    "0.46",        Sj("1234円/H"), Sj("2500円/H"), Sj("1266円/H"),
        Sj("12345円"), Sj("10000円"), Sj("-2345円"), "0.300",        "359.0",        "10"};
    EXPECT_EQ(table.Values, expected);
}

TEST(Report, WageWithoutResultShowsDashesForItAndTheDifference)
{
    ReportTable table = MakeReport(25, 0, SampleTotals(), 10,
                                   [](double) -> double { throw ECalculationError("no wage"); });
    EXPECT_EQ(table.Values[3], "-");
    EXPECT_EQ(table.Values[5], "-");
    EXPECT_EQ(table.Values[4], Sj("2500円/H"));
}

TEST(Report, RowsThatWouldDivideByZeroShowDashes)
{
    PassTotals none; // no ball played, no play time, no day counted, no first hit
    bool asked = false;
    ReportTable table = MakeReport(25, 0, none, 0, [&](double) {
        asked = true;
        return 0.0;
    });
    EXPECT_FALSE(asked);
    for (int row : {2, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(table.Values[row], "-") << row;
    EXPECT_EQ(table.Values[11], "0");
}

TEST(Report, ShownShareRoundsToTwoDecimals)
{
    PassTotals t;
    double m = -1;
    EXPECT_FALSE(ShownMotiRatio(t, m));
    t.HeldTotal = 1;
    t.BoughtTotal = 199;
    ASSERT_TRUE(ShownMotiRatio(t, m));
    EXPECT_EQ(m, 0.01); // 0.005, half away from zero
    t.BoughtTotal = 0;
    ASSERT_TRUE(ShownMotiRatio(t, m));
    EXPECT_EQ(m, 1);
}

struct PointCase {
    double Wage;
    int Y, LabelY;
    Rgb Color;
    const char* Text;
};

class PointTest : public ::testing::TestWithParam<PointCase>
{
};

// Grid steps of 49 pixels: 4000 yen lies at y = 10 and each 1000 yen one step lower; the label
// is 7 pixels below the point, kept between y = 10 and 7 grid steps.
TEST_P(PointTest, HeightLabelAndColour)
{
    const PointCase& c = GetParam();
    PassPoint p = MakePassPoint(3, c.Wage, 51, 49, 28, false, 0, 0);
    EXPECT_EQ(p.Y, c.Y);
    EXPECT_EQ(p.LabelY, c.LabelY);
    EXPECT_EQ(p.LabelColor, c.Color);
    EXPECT_EQ(p.LabelText, c.Text);
    EXPECT_EQ(p.X, 3 * 51 + 28 + 50);
    EXPECT_EQ(p.LabelX, 3 * 51 + 50); // the label leaves the margin out
}

INSTANTIATE_TEST_SUITE_P(
    Wages, PointTest,
    ::testing::Values(PointCase{-500, 230, 237, Colors::Red, "-500"},   // 4.5 steps down
                      PointCase{-3500, 377, 343, Colors::Red, "-3500"}, // below the grid
                      PointCase{-0.5, 206, 213, Colors::Red, "0"},
                      PointCase{0, 206, 213, Colors::Black, "0"},
                      PointCase{4500, -14, 10, Colors::Black, "4500"},
                      PointCase{1999.9, 108, 115, Colors::Black, "1999"}));

TEST(PassPointLines, FirstPointMovesAndLaterOnesDrawTwoLines)
{
    PassPoint first = MakePassPoint(0, 1000, 51, 49, 0, false, 0, 0);
    EXPECT_FALSE(first.HasLines);
    PassPoint second = MakePassPoint(1, 500, 51, 49, 0, true, first.X, first.Y);
    ASSERT_TRUE(second.HasLines);
    EXPECT_EQ(second.Lime.X1, first.X);
    EXPECT_EQ(second.Lime.Y1, first.Y);
    EXPECT_EQ(second.Lime.X2, second.X);
    EXPECT_EQ(second.Lime.Y2, second.Y);
    EXPECT_EQ(second.Lime.Color, Colors::Lime);
    EXPECT_EQ(second.Lime.Width, 4);
    EXPECT_EQ(second.Green.X1, first.X + 2);
    EXPECT_EQ(second.Green.Y1, first.Y + 3);
    EXPECT_EQ(second.Green.X2, second.X + 2);
    EXPECT_EQ(second.Green.Y2, second.Y + 3);
    EXPECT_EQ(second.Green.Color, Colors::Green);
    EXPECT_EQ(second.Green.Width, 2);
}

// The hand turns 0.31418 radians a step; the strip is disabled while the hand is at the top
// (steps 1, 19, 20, 21 of a run), and the colours swap every 20 steps.
TEST(Progress, DiscTurnsSwapsColoursAndLocksTheStripNearTheTop)
{
    double angle = 0;
    int ticks = 0;
    Rgb a = Colors::ButtonFace, b = Colors::Blue;
    for (int step = 1; step <= 41; ++step) {
        ProgressStep s = AdvanceProgress(angle, ticks, a, b);
        SCOPED_TRACE(step);
        bool top = step == 1 || step == 19 || step == 20 || step == 21 || step == 39 ||
                   step == 40 || step == 41;
        EXPECT_EQ(s.HandY == 1, top);
        bool swapped = step >= 20 && step < 40;
        EXPECT_EQ(s.DiscColor, swapped ? Colors::Blue : Colors::ButtonFace);
        EXPECT_EQ(s.PieColor, swapped ? Colors::ButtonFace : Colors::Blue);
        if (step == 5) {
            EXPECT_EQ(s.HandX, 18); // a quarter turn: the hand points right
            EXPECT_EQ(s.HandY, 10);
        }
    }
    EXPECT_NEAR(angle, 41 * 0.31418, 1e-9);
    EXPECT_EQ(ticks, 1);
}

TEST(AxisLabels, SpinsInMode1AndHoursInMode2)
{
    ConditionSet c;
    c.Sennen = 20.5;
    c.PlayStart = 2;
    c.PlayEnd = 9; // 8 hours
    EXPECT_EQ(PassAxisLabel(1, c, 0), Sj("16回"));
    EXPECT_EQ(PassAxisLabel(1, c, 8), Sj("24回"));
    EXPECT_EQ(PassAxisLabel(2, c, 0), "4h");
    EXPECT_EQ(PassAxisLabel(2, c, 8), "12h");
}

} // namespace
