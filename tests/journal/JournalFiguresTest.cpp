// The figures of a session against hand-computed days, and the spin rate's interval against
// known Poisson cases.
#include <cmath>
#include <gtest/gtest.h>

#include "JournalTestSupport.h"
#include "journal/JournalFigures.h"
#include "journal/PoissonInterval.h"

namespace
{

// The classic NetPerSpin by hand: Dedama × Bairitsu × Rate / Ratio − (250 / s) × cost per ball.
double HandNetPerSpin(double s, double m)
{
    const double value = 2300 * 1.94 * 2.5 / 359;
    const double costPerBall = (1 - m) * 4 + 2.5 * m;
    return value - (250 / s) * costPerBall;
}

TEST(PoissonIntervalTest, MatchesKnownExactIntervals)
{
    struct Case {
        int64_t Count;
        double Low, High, Tolerance;
    };
    // Counts 0 and 1 have closed forms (−ln 0.975, −ln 0.025, 1 − e^−x (1 + x) = 0.975); the
    // others were checked against sums of Poisson probabilities.
    const Case cases[] = {{0, 0, -std::log(0.025), 1e-12},
                          {1, -std::log(0.975), 5.571643390, 1e-8},
                          {10, 4.795389, 18.390356, 1e-5},
                          {100, 81.363991, 121.626794, 1e-5}};
    for (const Case& c : cases) {
        const CountInterval interval = PoissonMeanInterval95(c.Count);
        EXPECT_NEAR(interval.Low, c.Low, c.Tolerance) << c.Count;
        EXPECT_NEAR(interval.High, c.High, c.Tolerance) << c.Count;
    }
}

TEST(PoissonIntervalTest, QuantilesInvertTheDistributionForLargeCounts)
{
    for (double shape : {300.0, 3000.0, 250000.0}) {
        for (double p : {0.025, 0.5, 0.975}) {
            const double x = GammaQuantile(shape, p);
            EXPECT_NEAR(RegularizedGammaP(shape, x), p, 1e-8) << shape << " " << p;
        }
    }
    // The relative width shrinks as the count grows: 3000 spins are surer than 300.
    const CountInterval few = PoissonMeanInterval95(300);
    const CountInterval many = PoissonMeanInterval95(3000);
    EXPECT_GT((few.High - few.Low) / 300, 3 * (many.High - many.Low) / 3000);
}

// The interval's bounds as the program gave them before its special functions came from a
// library: a change of library must not move a figure a player has seen.
TEST(PoissonIntervalTest, BoundsHoldTheirEarlierFigures)
{
    struct Case {
        int64_t Count;
        double Low, High;
    };
    const Case cases[] = {{0, 0, 3.6888794541139331},
                          {1, 0.02531780798428987, 5.5716433909388634},
                          {2, 0.24220927854396498, 7.2246876677239555},
                          {3, 0.61867212289560591, 8.7672730697423287},
                          {30, 20.240874021420932, 42.826865394807641},
                          {330, 295.35189287894434, 367.59592016439024},
                          {2130, 2040.4947396388447, 2222.4207345129857},
                          {10000, 9804.9524672607076, 10197.951624661255},
                          {250000, 249020.96550426545, 250981.93076110154}};
    for (const Case& c : cases) {
        const CountInterval interval = PoissonMeanInterval95(c.Count);
        EXPECT_NEAR(interval.Low, c.Low, 1e-12 * c.Low) << c.Count;
        EXPECT_NEAR(interval.High, c.High, 1e-12 * c.High) << c.Count;
    }
}

TEST(JournalFiguresTest, ClassicSessionAsComputedByHand)
{
    const SessionFigures f = ComputeFigures(ClassicSession());
    ASSERT_TRUE(f.WorkKnown) << f.WorkProblem;
    EXPECT_DOUBLE_EQ(f.Hours, 8);
    EXPECT_DOUBLE_EQ(f.Result, 6000 * 2.5 - 20000);
    EXPECT_DOUBLE_EQ(f.SpinRate, 25);
    EXPECT_DOUBLE_EQ(f.HeldShare, 0.5);
    EXPECT_NEAR(f.WorkDone, HandNetPerSpin(25, 0.5) * 1000, 1e-9);
    EXPECT_NEAR(f.WorkDone, -1427.5766016713, 1e-6);
    EXPECT_NEAR(f.Luck, -5000 + 1427.5766016713, 1e-6);
    EXPECT_NEAR(f.WorkPerHour, f.WorkDone / 8, 1e-9);
    EXPECT_DOUBLE_EQ(f.ResultPerHour, -5000.0 / 8);

    // The interval is the count's interval over the 20 thousand yen, carried to the work done.
    const CountInterval count = PoissonMeanInterval95(500);
    EXPECT_DOUBLE_EQ(f.SpinRateLow, count.Low / 20);
    EXPECT_DOUBLE_EQ(f.SpinRateHigh, count.High / 20);
    EXPECT_NEAR(f.WorkDoneLow, HandNetPerSpin(count.Low / 20, 0.5) * 1000, 1e-9);
    EXPECT_NEAR(f.WorkDoneHigh, HandNetPerSpin(count.High / 20, 0.5) * 1000, 1e-9);
    EXPECT_LT(f.WorkDoneLow, f.WorkDone);
    EXPECT_GT(f.WorkDoneHigh, f.WorkDone);
}

TEST(JournalFiguresTest, ClassicMachinesKeepTheClassicMoney)
{
    // The hall's own exchange and lending are for sheets; a classic day keeps the set's Rate
    // and 250 balls per 1000 yen, and pays the replay fee on the saved balls it used.
    JournalSession s = ClassicSession();
    HallRules rules;
    rules.Lend = 1000;
    rules.Exchange = 3.5;
    rules.Replay = true;
    rules.ReplayFee = 10;
    s.HallValues = EncodeHallValues(DefaultConditions(), &rules);
    s.SavedBallsUsed = 1250; // five thousand yen's worth of lent balls
    const SessionFigures f = ComputeFigures(s);
    ASSERT_TRUE(f.WorkKnown) << f.WorkProblem;
    EXPECT_DOUBLE_EQ(f.Result, 6000 * 2.5 - 20000 - 1250 * 2.5 * 1.1);
    EXPECT_DOUBLE_EQ(f.SpinRate, 500 / 25.0);
    EXPECT_NEAR(f.WorkDone, HandNetPerSpin(20, 0.5) * 1000, 1e-9);
}

// One state and one table: a cycle is 1/odds = 100 spins and pays 1000 balls, so a spin is
// worth 10 balls and NetPerSpin = 10 × Rate − (LEND / s) × cost per ball.
const char* const SimpleSheet = R"(
[[machine]]
name = "テスト機"
heso_prize = 3

[machine.states.normal]
odds = 100.0
table = "heso"

[[machine.tables.heso]]
share = 100
balls = 1000
to = "normal"
)";

TEST(JournalFiguresTest, SheetSessionsAsComputedByHand)
{
    JournalSession s = ClassicSession();
    s.Kind = MachineKind::Sheet;
    s.Machine = "テスト機";
    s.MachineSpec = SimpleSheet;
    const SessionFigures plain = ComputeFigures(s);
    ASSERT_TRUE(plain.WorkKnown) << plain.WorkProblem;
    EXPECT_NEAR(plain.WorkDone, (25 - 10 * ((1 - 0.5) * 4 + 0.5 * 2.5)) * 1000, 1e-9);
    EXPECT_NEAR(plain.Luck, -5000 - plain.WorkDone, 1e-9);

    // An even-money hall with replay at a 10 % fee: half the bought balls were saved balls.
    HallRules rules;
    rules.Exchange = 4.0;
    rules.Replay = true;
    rules.ReplayFee = 10;
    s.HallValues = EncodeHallValues(DefaultConditions(), &rules);
    s.Cash = 10000;
    s.SavedBallsUsed = 2500;
    const SessionFigures mixed = ComputeFigures(s);
    ASSERT_TRUE(mixed.WorkKnown) << mixed.WorkProblem;
    EXPECT_DOUBLE_EQ(mixed.SpinRate, 25);
    EXPECT_DOUBLE_EQ(mixed.Result, 6000 * 4.0 - 10000 - 2500 * 4.4);
    // Bought at 4 yen the day is even (40 − 10 × 4); replayed at 4.4 it loses 2 a spin.
    EXPECT_NEAR(mixed.WorkDone, -1000, 1e-9);
    EXPECT_NEAR(mixed.Luck, 3000 + 1000, 1e-9);

    s.MachineSpec = "[[machine]]\nname = \"壊れ\"\n";
    EXPECT_FALSE(ComputeFigures(s).WorkKnown);
}

// A ceiling of 950 base spins into a time-short that always ends in the same jackpot: every
// cycle pays exactly 1000 balls, so from count c the rest of the cycle is N(c) = 100 (1 −
// 0.99^(950 − c)) spins and 1000 balls, and h(c) = 1000 × Rate × (1 − N(c) / N(0)).
const char* const CeilingSheet = R"(
[[machine]]
name = "天井テスト機"
heso_prize = 3
support_net = 0.0

[machine.states.normal]
odds = 100.0
table = "heso"
ceiling = { spins = 950, to = "yutime" }

[machine.states.yutime]
odds = 10.0
table = "heso"
support = true

[[machine.tables.heso]]
share = 100
balls = 1000
to = "normal"
)";

TEST(JournalFiguresTest, ASeatOnACeilingMachineIsWorthWhatTheTableSays)
{
    JournalSession s = ClassicSession();
    s.Kind = MachineKind::Sheet;
    s.Machine = "天井テスト機";
    s.MachineSpec = CeilingSheet;
    const double cycle = 100 * (1 - std::pow(0.99, 950));
    const double rest700 = 100 * (1 - std::pow(0.99, 250));
    const double seat700 = 1000 * 2.5 * (1 - rest700 / cycle); // h(700); h(0) = 0
    const double net = 1000 * 2.5 / cycle - 10 * (0.5 * 4 + 0.5 * 2.5);

    const SessionFigures plain = ComputeFigures(s);
    ASSERT_TRUE(plain.WorkKnown) << plain.WorkProblem;
    EXPECT_NEAR(plain.WorkDone, net * 1000, 1e-6);

    // Sat down at 700, left right after a jackpot (count 0): the seat's value comes on top.
    s.StartCount = 700;
    s.EndCount = 0;
    const SessionFigures seated = ComputeFigures(s);
    ASSERT_TRUE(seated.WorkKnown) << seated.WorkProblem;
    EXPECT_NEAR(seated.WorkDone, net * 1000 + seat700, 1e-6);
    EXPECT_NEAR(seat700, 202.5, 0.1); // about 2500 × 0.081
    // The interval moves with it: the seat's value does not depend on the spin rate.
    EXPECT_NEAR(seated.WorkDoneLow - plain.WorkDoneLow, seat700, 1e-6);
    EXPECT_NEAR(seated.Luck, seated.Result - seated.WorkDone, 1e-9);

    // Leaving at 700 gives the same value away.
    s.StartCount = 0;
    s.EndCount = 700;
    EXPECT_NEAR(ComputeFigures(s).WorkDone, net * 1000 - seat700, 1e-6);

    // A counter at the ceiling is no seat; a machine without a ceiling ignores the counters.
    s.StartCount = 950;
    TFigureCalculator calculator;
    EXPECT_NE(calculator.SpecProblem(s).find("天井"), std::string::npos);
    EXPECT_FALSE(ComputeFigures(s).WorkKnown);
    JournalSession classic = ClassicSession();
    const double classicWork = ComputeFigures(classic).WorkDone;
    classic.StartCount = 700;
    EXPECT_DOUBLE_EQ(ComputeFigures(classic).WorkDone, classicWork);
}

TEST(JournalFiguresTest, CountedHeldBallsMeasureTheRateOverEverySpin)
{
    JournalSession s = ClassicSession();
    // 20000 yen is 5000 balls; with 4000 balls fed in held play 1000 spins took 9000 balls.
    s.HeldBalls = 4000;
    const SessionFigures f = ComputeFigures(s);
    ASSERT_TRUE(f.WorkKnown) << f.WorkProblem;
    EXPECT_DOUBLE_EQ(f.SpinRate, 1000 / 36.0);
    EXPECT_NEAR(f.WorkDone, HandNetPerSpin(1000 / 36.0, 0.5) * 1000, 1e-9);
    // The interval is that of 1000 spins, narrower than that of the 500 bought ones.
    const SessionFigures cashOnly = ComputeFigures(ClassicSession());
    EXPECT_LT((f.SpinRateHigh - f.SpinRateLow) / f.SpinRate,
              (cashOnly.SpinRateHigh - cashOnly.SpinRateLow) / cashOnly.SpinRate);
}

TEST(JournalFiguresTest, SavedBallsOnlyWhereTheHallReplaysThem)
{
    JournalSession s = ClassicSession();
    s.SavedBallsUsed = 1000;
    TFigureCalculator calculator;
    EXPECT_NE(calculator.SpecProblem(s).find("貯玉再プレイ"), std::string::npos);
    HallRules rules;
    rules.Replay = true;
    s.HallValues = EncodeHallValues(DefaultConditions(), &rules);
    EXPECT_EQ(calculator.SpecProblem(s), "");
}

TEST(JournalFiguresTest, SessionsWithoutAMeasuredRate)
{
    // Only held balls: the hall's spins per 1000 yen stand in, and no interval is claimed.
    JournalSession held = ClassicSession();
    held.Cash = 0;
    held.CashSpins = 0;
    const SessionFigures h = ComputeFigures(held);
    ASSERT_TRUE(h.WorkKnown);
    EXPECT_FALSE(h.SpinRateMeasured);
    EXPECT_DOUBLE_EQ(h.HeldShare, 1);
    EXPECT_NEAR(h.WorkDone, HandNetPerSpin(25, 1) * 500, 1e-9);

    // Money in but no spins bought with it: the work done has no value, the result still does.
    JournalSession none = ClassicSession();
    none.CashSpins = 0;
    const SessionFigures n = ComputeFigures(none);
    EXPECT_FALSE(n.WorkKnown);
    EXPECT_FALSE(n.WorkProblem.empty());
    EXPECT_DOUBLE_EQ(n.Result, -5000);
}

TEST(JournalFiguresTest, UnreadableCopiesAreReportedNotComputed)
{
    struct Case {
        const char* Label;
        std::string HallValues;
        std::string Spec;
    };
    const std::string goodHall = EncodeHallValues(DefaultConditions());
    const Case cases[] = {
        {"too few fields", goodHall, "CR,359.0,2300"},
        {"a field out of range", goodHall, "CR,359.0,2300,6,0.500,3,0.500,1,2300,0,1,0.500,5,0"},
        {"a field that is no number", goodHall, "CR,abc,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0"},
        {"a field a library file refuses", goodHall,
         "CR,359.0,2300,8,1.940,3,0.500,1,2300,0,1,0.500,5,0"},
        {"a hall value cut short", "2.500,25.0", ClassicLine},
        {"hall rules that do not read", goodHall + "\n250,x,0,0,0", ClassicLine},
    };
    for (const Case& c : cases) {
        JournalSession s = ClassicSession();
        s.HallValues = c.HallValues;
        s.MachineSpec = c.Spec;
        const SessionFigures f = ComputeFigures(s);
        EXPECT_FALSE(f.WorkKnown) << c.Label;
        EXPECT_FALSE(f.WorkProblem.empty()) << c.Label;
    }
}

TEST(JournalSessionTest, ProblemsNameTheField)
{
    struct Case {
        const char* Label;
        void (*Change)(JournalSession&);
        const char* Expected; // part of the message, or "" for none
    };
    const Case cases[] = {
        {"good", [](JournalSession&) {}, ""},
        {"no such day", [](JournalSession& s) { s.Date = "2026-02-30"; }, "2月は28日まで"},
        {"no such month", [](JournalSession& s) { s.Date = "2026-13-01"; }, "月 13"},
        {"slashes", [](JournalSession& s) { s.Date = "2026/12/20"; }, "YYYY-MM-DD"},
        {"note with NUL", [](JournalSession& s) { s.Note = std::string("a\0b", 3); }, "メモ"},
        {"note not UTF-8", [](JournalSession& s) { s.Note = "\xff\xfe"; }, "メモ"},
        {"counter", [](JournalSession& s) { s.StartCount = -1; }, "データカウンタ"},
        {"leap day", [](JournalSession& s) { s.Date = "2028-02-29"; }, ""},
        {"time", [](JournalSession& s) { s.Start = "9:00"; }, "開始時刻"},
        {"closing", [](JournalSession& s) { s.End = "24:00"; }, ""},
        {"end before start", [](JournalSession& s) { s.End = "09:00"; }, "後"},
        {"negative cash", [](JournalSession& s) { s.Cash = -1; }, "現金投資"},
        {"spins without money", [](JournalSession& s) { s.Cash = 0; }, "現金の回転数"},
        {"no hall", [](JournalSession& s) { s.Hall.clear(); }, "ホール"},
    };
    for (const Case& c : cases) {
        JournalSession s = ClassicSession();
        c.Change(s);
        const std::string problem = SessionProblem(s);
        if (std::string(c.Expected).empty())
            EXPECT_EQ(problem, "") << c.Label;
        else
            EXPECT_NE(problem.find(c.Expected), std::string::npos) << c.Label << ": " << problem;
    }
}

} // namespace

// Values no machine reaches are refused with the field they are in, and days at the edge of
// real play pass: a long lucky day, a good machine at a 1-yen hall, a short sitting.
TEST(JournalSessionTest, ValuesNoMachineReachesAreRefused)
{
    HallRules oneYen;
    oneYen.Lend = 1000;
    const std::string oneYenHall = EncodeHallValues(DefaultConditions(), &oneYen);
    struct Case {
        const char* Label;
        void (*Change)(JournalSession&);
        const char* Field; // "" for a day that is kept
        const char* Expected;
        bool OneYen = false; // at a hall lending 1000 balls per 1000 yen
    };
    const Case cases[] = {
        {"an extra 0: 18000 spins in an hour",
         [](JournalSession& s) {
             s.End = "11:00";
             s.Cash = 1000;
             s.CashSpins = 18000;
             s.HeldSpins = 0;
             s.BallsOut = 0;
         },
         "cash_spins", "現金の回転数 18000 回"},
        {"held spins beyond the hours", [](JournalSession& s) { s.HeldSpins = 15000; },
         "held_spins", "持ち玉の回転数"},
        {"more cash spins than balls bought", [](JournalSession& s) { s.CashSpins = 5001; },
         "cash_spins", "5000 玉"},
        {"spins beyond the balls counted in held play",
         [](JournalSession& s) {
             s.HeldBalls = 100;
             s.HeldSpins = 5000;
             s.CashSpins = 500;
         },
         "held_spins", "持ち玉で打った玉数 100 玉"},
        {"balls out beyond the hours", [](JournalSession& s) { s.BallsOut = 727'000; }, "balls_out",
         "交換した玉数"},
        {"balls out without a spin",
         [](JournalSession& s) {
             s.CashSpins = s.HeldSpins = 0;
             s.BallsOut = 5001;
         },
         "balls_out", "払い出しはありません"},
        {"a lucky day from opening to closing",
         [](JournalSession& s) {
             s.Start = "09:00";
             s.End = "23:00";
             s.CashSpins = 900;
             s.HeldSpins = 4000;
             s.BallsOut = 150'000;
         },
         "", ""},
        {"a sitting of a minute",
         [](JournalSession& s) {
             s.End = "10:01";
             s.Cash = 1000;
             s.CashSpins = 30;
             s.HeldSpins = 0;
             s.BallsOut = 0;
         },
         "", ""},
        {"balls bought and exchanged unplayed",
         [](JournalSession& s) {
             s.CashSpins = s.HeldSpins = 0;
             s.BallsOut = 5000;
         },
         "", ""},
        {"a 1-yen hall's balls",
         [](JournalSession& s) {
             s.Cash = 5000;
             s.CashSpins = 800;
         },
         "", "", true},
        {"more spins than a 1-yen hall's balls",
         [](JournalSession& s) {
             s.Cash = 1000;
             s.CashSpins = 1001;
         },
         "cash_spins", "1000 玉", true},
    };
    TFigureCalculator calculator;
    for (const Case& c : cases) {
        JournalSession s = ClassicSession();
        if (c.OneYen)
            s.HallValues = oneYenHall;
        c.Change(s);
        std::string field;
        std::string problem = SessionProblem(s, &field);
        if (problem.empty())
            problem = calculator.SpecProblem(s, &field);
        EXPECT_EQ(field, c.Field) << c.Label << ": " << problem;
        EXPECT_NE(problem.find(c.Expected), std::string::npos) << c.Label << ": " << problem;
        if (std::string(c.Field).empty()) {
            EXPECT_EQ(problem, "") << c.Label;
        }
    }
}
