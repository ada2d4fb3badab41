// The second edition's keys in the exact theory, each against figures worked out by hand, and a
// counter that crosses states against a spin-by-spin recursion written here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SheetTestSheets.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"

namespace
{

void ExpectNear(double expected, double actual, const std::string& what)
{
    EXPECT_NEAR(expected, actual, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

SheetMoney Money()
{
    SheetMoney money;
    money.Rate = 4.0;
    money.Sennen = 20;
    return money;
}

TEST(SheetSecondEdition, PrizesPayIntoTheCycleButAreNoJackpots)
{
    Sheet sheet = PlainSheet(); // 1/100, 1000 balls, back to normal
    sheet.States[0].Prizes = {{10, 5}, {50, 20}};
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    ExpectNear(100, theory.Cycle.Spins, "spins");
    ExpectNear(1000 + 100 * (5.0 / 10 + 20.0 / 50), theory.Cycle.Balls, "balls with prizes");
    ExpectNear(1, theory.Cycle.Jackpots, "jackpots");
    ExpectNear(theory.Cycle.Balls, *theory.BallsPerFirstHit, "balls per first hit");
}

TEST(SheetSecondEdition, AMoveWithASpinFloorEndsTheRush)
{
    // 転落 after the fifth spin: jackpot 1/10 throughout, a fall 1/50 from the sixth spin on.
    Sheet sheet = StSheet();
    sheet.States[1] = MakeState("st", 10, "denchu", true);
    sheet.States[1].Moves = {{50, "normal", 5, false}};
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    const double q5 = std::pow(0.9, 5);
    const double h = 1 - q5 + q5 * (0.1 / 0.12);
    const double spins = (1 - q5) / 0.1 + q5 / 0.12;
    ExpectNear(h, theory.States[1].HitProbability, "継続率");
    ExpectNear(1, theory.States[1].ReachProbability, "every base jackpot enters the rush");
    ExpectNear(1 / (1 - h), *theory.States[1].MeanJackpotsFromEntry, "平均連チャン");
    ExpectNear(h, *theory.States[1].EffectiveContinuation, "実質継続率");
    ExpectNear(1 + h / (1 - h), theory.Cycle.Jackpots, "jackpots a cycle");
    ExpectNear(spins / (1 - h), theory.Cycle.SupportSpins, "support spins a cycle");
    ExpectNear(theory.Cycle.Jackpots, theory.MeanJackpotsPerBaseJackpot, "streak");
}

TEST(SheetSecondEdition, SuddenTimeShortIsNoJackpot)
{
    // 突然時短: 1/1000 of the base spins enter 100 spins of time-short, which pays nothing.
    Sheet sheet = PlainSheet();
    sheet.States[0].Odds = 200;
    sheet.States[0].Moves = {{1000, "jitan", 0, false}};
    sheet.States.push_back(MakeState("jitan", 200, "heso", true, 100, "normal"));
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    const double e = 1.0 / 200 + 1.0 / 1000;
    const double hJitan = 1 - std::pow(1 - 1.0 / 200, 100);
    ExpectNear(1 / e, theory.Cycle.Spins, "base spins");
    ExpectNear((1.0 / 200) / e, theory.BaseHitProbability, "base hit");
    ExpectNear(1.0 / 6, theory.Visits[1], "time-short visits");
    ExpectNear(1.0 / 6, theory.States[1].ReachProbability, "reach");
    ExpectNear(5.0 / 6 + hJitan / 6, theory.Cycle.Jackpots, "jackpots");
    ExpectNear(200 * hJitan / 6, theory.Cycle.SupportSpins, "support spins");
}

TEST(SheetSecondEdition, StateMoneyAndTime)
{
    Sheet sheet = StSheet(); // ST 150 at 1/100, machine support net −0.5, 5 s
    sheet.States[1].SupportNet = 12.0;
    sheet.States[1].Seconds = 2.0;
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    const SheetTheory plain = ComputeSheetTheory(StSheet(), Money());
    ExpectNear(plain.Cycle.SupportSpins, theory.Cycle.SupportSpins, "same spins");
    ExpectNear(plain.Cycle.Balls + 12.0 * plain.Cycle.SupportSpins, theory.BallsOut, "net of st");
    ExpectNear(plain.Cycle.Seconds - 3.0 * plain.Cycle.SupportSpins, theory.Cycle.Seconds,
               "seconds of st");
}

TEST(SheetSecondEdition, HiddenStateShareAndDayCapIgnored)
{
    // 潜伏確変: half the base jackpots enter a high-odds state shown as the base.
    Sheet sheet = NoSupportSheet(); // normal 1/200, kaku 1/50
    sheet.States[1].LooksLike = "normal";
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    ExpectNear(25.0 / 225, *theory.States[1].HiddenShare, "hidden share");
    EXPECT_FALSE(theory.States[0].HiddenShare);
    ExpectNear(0.5, theory.States[1].ReachProbability, "reach");
    ExpectNear(1.5, theory.Cycle.Jackpots, "jackpots");
    sheet.DayCap = 5000;
    ExpectNear(theory.Wage.HourlyWage, ComputeSheetTheory(sheet, Money()).Wage.HourlyWage,
               "the theory ignores the cap");
}

TEST(SheetSecondEdition, CeilingInsideARushAndOncePerJackpot)
{
    // 天井 inside a rush: 30 spins of the rush without a hit end in a bonus of 100 balls.
    Sheet sheet = StSheet();
    sheet.States[1] = MakeState("st", 40, "denchu", true);
    sheet.States[1].Moves = {{100, "normal", 0, false}};
    sheet.States[1].Ceiling = SheetCeiling::Of(30, "bonus");
    sheet.States.push_back(MakeState("bonus", 1.5, "gift", true, 1, "normal"));
    sheet.Tables.push_back(MakeTable("gift", {{100, 100, "normal"}}));
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    const double e = 1.0 / 40 + 1.0 / 100;
    const double h = (1 - std::pow(1 - e, 30)) * (1.0 / 40) / e;
    ExpectNear(h, theory.States[1].HitProbability, "rush 継続率");
    ExpectNear(std::pow(1 - e, 30) / (1 - h), theory.Visits[2], "ceilings a cycle");
}

// A 遊タイム that counts the time-short spins after a jackpot, fires once per jackpot, and the
// ceiling table's rows against a recursion over (state, count, fired, spins of the visit) in
// place of the chain of visits.
Sheet CountingCeilingSheet()
{
    Sheet sheet;
    sheet.Name = "テスト遊タイム時短込み";
    sheet.SupportNet = -0.2;
    sheet.States = {MakeState("normal", 40, "heso"),
                    MakeState("jitan", 40, "denchu", true, 12, "normal"),
                    MakeState("yutime", 40, "denchu", true, 25, "normal")};
    SheetCeiling ceiling = SheetCeiling::Of(60, "yutime");
    ceiling.Counts = std::vector<std::string>{"normal", "jitan"};
    ceiling.Once = true;
    sheet.States[0].Ceiling = ceiling;
    sheet.States[0].Moves = {{200, "jitan", 10, false}}; // 突然時短 that keeps the count
    sheet.Tables = {MakeTable("heso", {{50, 300, "normal"}, {50, 300, "jitan"}}),
                    MakeTable("denchu", {{100, 1000, "jitan"}})};
    return sheet;
}

// Expected spins without support and balls out (paid, and the support spins' net) to the next
// entry of the base state, by value iteration spin by spin: V[state][count][fired][spins of
// the visit].
struct Recursion {
    static constexpr int C = 60;
    static constexpr int T = 61;
    std::vector<std::pair<double, double>> V =
        std::vector<std::pair<double, double>>(3 * (C + 1) * 2 * (T + 1));

    std::pair<double, double>& At(int s, int c, int f, int t)
    {
        const size_t at =
            ((static_cast<size_t>(s) * (C + 1) + static_cast<size_t>(std::min(c, C))) * 2 +
             static_cast<size_t>(f)) *
                (T + 1) +
            static_cast<size_t>(t);
        return V[at];
    }
    std::pair<double, double> Get(int s, int c, int f, int t) { return At(s, c, f, t); }
    // Entering state s afresh (the base: the end of the road, value 0).
    std::pair<double, double> Enter(int s, int c, int f)
    {
        return s == 0 ? std::make_pair(0.0, 0.0) : Get(s, c, f, 0);
    }

    // One sweep over every tuple; returns the largest change.
    double Sweep(bool fromBase)
    {
        double change = 0;
        for (int s = 0; s < 3; ++s)
            for (int c = 0; c <= C; ++c)
                for (int f = 0; f < 2; ++f)
                    for (int t = T - 1; t >= 0; --t) {
                        const auto old = Get(s, c, f, t);
                        const auto next = Step(s, c, f, t, fromBase);
                        change = std::max(change, std::fabs(next.first - old.first) +
                                                      std::fabs(next.second - old.second));
                        At(s, c, f, t) = next;
                    }
        return change;
    }

    std::pair<double, double> Step(int s, int c, int f, int t, bool)
    {
        // Before the spin: the ceiling (base, counted, once) and the time-short's spins.
        if (s == 0 && c >= C && f == 0)
            return Enter(2, c, 1);
        if (s == 1 && t >= 12)
            return Enter(0, c, f);
        if (s == 2 && t >= 25)
            return Enter(0, c, f);
        const double p = 1.0 / 40;
        const double move = s == 0 && t >= 10 ? 1.0 / 200 : 0.0;
        const int c1 = s == 2 ? c : std::min(C, c + 1);
        std::pair<double, double> v{s == 0 ? 1.0 : 0.0, s == 0 ? 0.0 : -0.2};
        // Jackpot: the row, its balls, the counters reset.
        std::pair<double, double> jack{0, 0};
        if (s == 0) {
            const auto a = Enter(0, 0, 0), b = Enter(1, 0, 0);
            jack = {0.5 * a.first + 0.5 * b.first, 300 + 0.5 * a.second + 0.5 * b.second};
        } else {
            const auto a = Enter(1, 0, 0);
            jack = {a.first, 1000 + a.second};
        }
        const auto moved = Enter(1, c1, f);
        const auto goOn = Get(s, c1, f, t + 1);
        v.first += p * jack.first + move * moved.first + (1 - p - move) * goOn.first;
        v.second += p * jack.second + move * moved.second + (1 - p - move) * goOn.second;
        return v;
    }
};

TEST(SheetSecondEdition, CounterAcrossStatesAgreesWithASpinBySpinRecursion)
{
    const Sheet sheet = CountingCeilingSheet();
    ASSERT_TRUE(ValidateSheet(sheet).empty()) << ValidateSheet(sheet).front().Message;
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    ASSERT_TRUE(theory.Ceiling);
    Recursion r;
    for (int i = 0; i < 5000 && r.Sweep(true) > 1e-13; ++i) {
    }
    // Row c: a base visit entered with the count at c, the ceiling armed.
    for (int c : {0, 1, 17, 48, 59}) {
        const auto v = r.Get(0, c, 0, 0);
        ExpectNear(v.first, theory.Ceiling->RestSpins[static_cast<size_t>(c)],
                   "rest spins at " + std::to_string(c));
        const double costPerSpin = 250.0 / Money().Sennen * (1000.0 / 250);
        ExpectNear(v.second * Money().Rate - v.first * costPerSpin,
                   theory.Ceiling->Yen[static_cast<size_t>(c)], "yen at " + std::to_string(c));
    }
}

} // namespace
