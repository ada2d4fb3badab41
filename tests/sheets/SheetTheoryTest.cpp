// The exact theory against figures worked out by hand, and against a Monte-Carlo run of cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SheetTestSheets.h"
#include "platform/ConvertError.h"
#include "sheets/SheetTheory.h"

namespace
{

void ExpectNear(double expected, double actual, const char* what)
{
    // The tolerance is relative above 1 and a flat 1e-9 below, so an expected 0 still has room for
    // rounding.
    EXPECT_NEAR(expected, actual, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// The defaults make a spin cost 250/25 = 10 balls. With Moti at 0 all of them are bought, at 4 yen
// each, which is where the 40 yen per spin in these tests comes from.
SheetMoney Money(double rate = 2.5, double sennen = 25, double moti = 0)
{
    SheetMoney money;
    money.Rate = rate;
    money.Sennen = sennen;
    money.Moti = moti;
    return money;
}

TEST(SheetTheory, PlainSheetGivesTheClassicMoneyModel)
{
    const SheetTheory theory = ComputeSheetTheory(PlainSheet(), Money());
    ExpectNear(100, theory.Cycle.Spins, "spins");
    ExpectNear(1000, theory.Cycle.Balls, "balls");
    ExpectNear(1, theory.Cycle.Jackpots, "jackpots");
    ExpectNear(0, theory.Cycle.SupportSpins, "support spins");
    ExpectNear(1, theory.BaseHitProbability, "h");
    // t1 = max(9, 0.6 × (250/25 + 3)) + 1 = 10; 100 spins and 1000 balls paid.
    ExpectNear(100 * 10 + 1000 * 0.078, theory.Cycle.Seconds, "seconds");
    // 1000 balls at 2.5 yen over 100 spins give 25 yen a spin; less the cost of 40 this leaves
    // -15.
    ExpectNear(25, theory.Wage.ValuePerSpin, "value per spin");
    ExpectNear(4, theory.Wage.CostPerBall, "cost per ball");
    ExpectNear(40, theory.Wage.CostPerSpin, "cost per spin");
    ExpectNear(-15, theory.Wage.NetPerSpin, "net per spin");
    // A cycle of 100 spins lasts 1078 s, so an hour holds 3600 × 100 / 1078 spins, about 334.
    ExpectNear(360000.0 / 1078, theory.Wage.SpinsPerHour, "spins per hour");
    ExpectNear(-15 * 360000.0 / 1078, theory.Wage.HourlyWage, "wage");
    // The first border uses the set's own rate and the others use standard rates, so a change to
    // that list moves the indexes used below.
    ASSERT_EQ(6u, theory.Borders.size());
    ExpectNear(2.5, theory.Borders[0].Rate, "first border at the set's rate");
    ExpectNear(40, *theory.Borders[0].Cash, "cash border"); // 250 × 4 × 100 / (1000 × 2.5)
    ExpectNear(25, *theory.Borders[0].Held, "held border"); // 250 × 2.5 × 100 / (1000 × 2.5)
    ExpectNear(25, *theory.Borders[1].Cash, "cash border at 4 yen");
    ExpectNear(100.0 / 30, theory.Borders[3].Rate, "third standard rate");
    ExpectNear(1, theory.MeanJackpotsPerBaseJackpot, "streak");
    ExpectNear(1, theory.Visits[0], "base visits");
    EXPECT_FALSE(theory.Ceiling);
}

TEST(SheetTheory, MachineWithoutSupport)
{
    const SheetTheory theory = ComputeSheetTheory(NoSupportSheet(), Money());
    // Half of the base jackpots lead on to the state with odds of 50, which has no spin limit and
    // so takes 50 spins on average: 225 in all.
    ExpectNear(200 + 0.5 * 50, theory.Cycle.Spins, "spins");
    ExpectNear(0.5 * 500 + 0.5 * (1500 + 1000), theory.Cycle.Balls, "balls");
    ExpectNear(1.5, theory.Cycle.Jackpots, "jackpots");
    ExpectNear(0, theory.Cycle.SupportSpins, "support spins");
    ExpectNear(0.5, theory.Visits[1], "visits of the high-odds state");
    ExpectNear(1.5, theory.MeanJackpotsPerBaseJackpot, "streak");
    ExpectNear(0.5, theory.RushEntry, "another jackpot after the base one");
}

TEST(SheetTheory, StStreakIsGeometric)
{
    const Sheet sheet = StSheet();
    const SheetTheory theory = ComputeSheetTheory(sheet, Money());
    // About 0.7785. Each jackpot inside the ST starts it again, so the number of visits is
    // geometric with mean 1 / (1 - r), about 4.52.
    const double r = 1 - std::pow(0.99, 150); // a jackpot within the ST
    const double visits = 1 / (1 - r);
    ExpectNear(visits, theory.Visits[1], "ST visits");
    ExpectNear(visits, theory.Cycle.Jackpots, "jackpots");
    ExpectNear(visits, theory.MeanJackpotsPerBaseJackpot, "streak");
    ExpectNear(r, theory.RushEntry, "another jackpot after the base one");
    ExpectNear(300, theory.Cycle.Spins, "spins without support");
    // A visit cut off at 150 spins lasts r / (1/100) spins on average, about 77.9, giving some 352
    // support spins a cycle.
    ExpectNear(visits * r * 100, theory.Cycle.SupportSpins, "support spins");
    // The base jackpot always pays 400 and enters the ST; r / (1 - r), about 3.52, further
    // jackpots pay 1500 each.
    ExpectNear(400 + 1500 * r / (1 - r), theory.Cycle.Balls, "balls");
    // SupportNet is -0.5, so each support spin loses half a ball. This lowers the balls that count
    // as income, while the payout time below still uses all balls paid.
    const double ballsOut = theory.Cycle.Balls - 0.5 * theory.Cycle.SupportSpins;
    ExpectNear(ballsOut, theory.BallsOut, "balls out");
    ExpectNear(300 * 10 + theory.Cycle.SupportSpins * 5 + theory.Cycle.Balls * 0.078,
               theory.Cycle.Seconds, "seconds");
    ExpectNear(ballsOut * 2.5 / 300, theory.Wage.ValuePerSpin, "value per spin");
}

TEST(SheetTheory, CeilingTableAtItsLastCount)
{
    const Sheet sheet = CeilingSheet();
    const SheetTheory theory = ComputeSheetTheory(sheet, Money(4.0));
    ASSERT_TRUE(theory.Ceiling);
    // One entry for each count of base spins already made, 0 to 899; at 900 the ceiling is
    // reached.
    ASSERT_EQ(900u, theory.Ceiling->Yen.size());
    // One base spin left: a jackpot (1/300) pays 500; otherwise the time-short of 1000 spins
    // pays 500 if it hits. The one spin costs 250/25 balls at 4 yen.
    const double p = 1.0 / 300;
    // About 0.9645, which makes the balls below about 482 and the yen about 1889.
    const double hitInJitan = 1 - std::pow(1 - p, 1000);
    const double balls = p * 500 + (1 - p) * hitInJitan * 500;
    ExpectNear(balls * 4 - 1 * 40, theory.Ceiling->Yen[899], "yen at C - 1");
    // At count 0 the table is the whole cycle.
    ExpectNear(theory.BallsOut * 4 - theory.Cycle.Spins * theory.Wage.CostPerSpin,
               theory.Ceiling->Yen[0], "yen at 0");
    // (299/300)^900 is about 0.0495, so roughly one cycle in twenty passes the base state without
    // a jackpot and visits jitan once.
    ExpectNear(1 - std::pow(1 - p, 900), theory.BaseHitProbability, "h of the base visit");
    ExpectNear(std::pow(1 - p, 900), theory.Visits[1], "share of cycles reaching the ceiling");
    // Each count's yen against the one before: break_even is the first above 0.
    ASSERT_TRUE(theory.Ceiling->BreakEven);
    const int32_t c = *theory.Ceiling->BreakEven;
    EXPECT_GT(theory.Ceiling->Yen[static_cast<size_t>(c)], 0);
    for (int32_t i = 0; i < c; ++i)
        EXPECT_LE(theory.Ceiling->Yen[static_cast<size_t>(i)], 0) << i;
}

TEST(SheetTheory, HallRulesSetThePriceOfABall)
{
    const Sheet sheet = PlainSheet();
    SheetMoney money = Money(1.0, 100, 0);
    // Lend is the number of balls for 1000 yen. At 100 spins for that money a spin still takes 10
    // balls, but a ball now costs 1 yen.
    money.Lend = 1000; // a 1-yen hall: 1000 balls for 1000 yen
    SheetTheory theory = ComputeSheetTheory(sheet, money);
    ExpectNear(1, theory.Wage.CostPerBall, "bought ball");
    ExpectNear(10, theory.Wage.CostPerSpin, "spin at 10 balls");
    // t1 from the lent balls: max(9, 0.6 × (1000/100 + 3)) + 1.
    ExpectNear(100 * 10 + 1000 * 0.078, theory.Cycle.Seconds, "seconds");

    money = Money(2.5, 25, 0.5);
    money.Replay = true;
    money.ReplayFee = 10;
    theory = ComputeSheetTheory(sheet, money);
    // Half of the balls are replayed at 2.5 yen plus the 10 % fee, 2.75, and the held half costs
    // its exchange value of 2.5, so the mean is 2.625.
    ExpectNear(0.5 * 2.5 * 1.1 + 0.5 * 2.5, theory.Wage.CostPerBall, "replayed ball");
    // The cash border now prices a ball at 2.75 instead of 4 yen and drops from 40 to 27.5.
    ExpectNear(250 * 2.5 * 1.1 * 100 / (1000 * 2.5), *theory.Borders[0].Cash, "replay border");

    const ConditionSet set;
    HallRules rules;
    rules.Exchange = 3.0;
    const SheetWage wage = SheetNetPerSpin(sheet, 25, 0, set, rules);
    // The rate of 3.0 in the rules must win over the set's own: 30 yen of value less 40 of cost
    // gives -10.
    ExpectNear(1000 * 3.0 / 100 - 40, wage.NetPerSpin, "exchange of the hall rules");
}

TEST(SheetTheory, RefusesWhatHasNoResult)
{
    Sheet closed = PlainSheet();
    // No spin limit is given and the only row of rush leads back to rush, so a cycle that enters
    // it has no end and no finite mean.
    closed.States.push_back(MakeState("rush", 10, "rush", true));
    closed.Tables = {MakeTable("heso", {{100, 1000, "rush"}}),
                     MakeTable("rush", {{100, 100, "rush"}})};
    EXPECT_THROW(ComputeSheetTheory(closed, Money()), ECalculationError);
    EXPECT_THROW(ComputeSheetTheory(PlainSheet(), Money(2.5, 0)), ECalculationError);
    // A sheet that pays nothing has no border.
    Sheet nothing = PlainSheet();
    // The border divides by the balls paid, so it is left empty here, while the net per spin still
    // exists and is the bare cost of 40.
    nothing.Tables[0].Rows[0].Balls = 0;
    const SheetTheory theory = ComputeSheetTheory(nothing, Money());
    EXPECT_FALSE(theory.Borders[0].Cash);
    ExpectNear(-40, theory.Wage.NetPerSpin, "net per spin");
}

// Cycles drawn one spin at a time, as the machine plays; the theory's means must lie within
// four standard errors of their means.
struct CycleMeans {
    double Balls = 0, Spins = 0, SupportSpins = 0;
    double BallsError = 0, SpinsError = 0, SupportError = 0;
};

// Plays whole cycles from the base state until the first return to it, and returns the mean and
// standard error of three totals. The arrays share one index: 0 for balls, 1 for spins without
// support, 2 for support spins.
CycleMeans MonteCarlo(const Sheet& sheet, int cycles, uint64_t seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    const int base = sheet.StateIndex(sheet.Base);
    double sum[3] = {}, sq[3] = {};
    for (int k = 0; k < cycles; ++k) {
        double total[3] = {};
        int s = base;
        // A cycle starts where it ends, so without this flag the loop would stop before the first
        // spin.
        bool first = true;
        while (first || s != base) {
            first = false;
            const SheetState& state = sheet.States[static_cast<size_t>(s)];
            // The base state is limited by its ceiling, other states by Spins; INT32_MAX stands
            // for no limit.
            const int32_t limit = s == base ? (state.Ceiling ? state.Ceiling->Spins : INT32_MAX)
                                            : state.Spins.value_or(INT32_MAX);
            int next = -1;
            for (int32_t spin = 0; spin < limit; ++spin) {
                total[state.Support ? 2 : 1] += 1;
                if (uniform(gen) < 1 / state.Odds) {
                    const SheetTable& table =
                        sheet.Tables[static_cast<size_t>(sheet.TableIndex(state.Table))];
                    double pick = uniform(gen) * 100;
                    // The last row is the fallback when rounding in the subtractions leaves pick
                    // just past the final share.
                    const SheetRow* row = &table.Rows.back();
                    for (const SheetRow& r : table.Rows) {
                        // With shares 50 and 50, a pick of 70 fails the first row, becomes 20 and
                        // then takes the second.
                        if (pick < r.Share) {
                            row = &r;
                            break;
                        }
                        pick -= r.Share;
                    }
                    total[0] += row->Balls;
                    next = sheet.StateIndex(row->To);
                    break;
                }
            }
            // Still negative means the limit ran out without a jackpot, so the state's own exit
            // applies.
            if (next < 0)
                next = sheet.StateIndex(s == base ? state.Ceiling->To : state.After);
            s = next;
        }
        for (int i = 0; i < 3; ++i) {
            sum[i] += total[i];
            // The mean of the squares less the square of the mean is the variance; divided by the
            // number of cycles it gives the squared standard error.
            sq[i] += total[i] * total[i];
        }
    }
    CycleMeans means;
    double* mean[3] = {&means.Balls, &means.Spins, &means.SupportSpins};
    double* error[3] = {&means.BallsError, &means.SpinsError, &means.SupportError};
    for (int i = 0; i < 3; ++i) {
        *mean[i] = sum[i] / cycles;
        *error[i] = std::sqrt((sq[i] / cycles - *mean[i] * *mean[i]) / cycles);
    }
    return means;
}

TEST(SheetTheory, AgreesWithMonteCarloCycles)
{
    for (const Sheet& sheet : {NoSupportSheet(), StSheet(), CeilingSheet()}) {
        const SheetTheory theory = ComputeSheetTheory(sheet, Money());
        // The fixed seed repeats the same draws on each run, so the test does not fail now and
        // then by chance.
        const CycleMeans means = MonteCarlo(sheet, 40000, 12345);
        EXPECT_NEAR(theory.Cycle.Balls, means.Balls, 4 * means.BallsError) << sheet.Name;
        EXPECT_NEAR(theory.Cycle.Spins, means.Spins, 4 * means.SpinsError) << sheet.Name;
        // Without support states the sampled error is exactly 0; the small addition leaves room
        // for rounding in the theory's value.
        EXPECT_NEAR(theory.Cycle.SupportSpins, means.SupportSpins, 4 * means.SupportError + 1e-12)
            << sheet.Name;
    }
}

} // namespace
