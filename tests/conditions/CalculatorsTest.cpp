/*
 * Checks the calculators that turn a machine record, a condition set and typed text into Japanese
 * result messages. Most tests start from one machine with a fixed outcome and alter only the field
 * under test, so expected texts can be worked out by hand. Border calculations write the estimated
 * multiplier into the record and report impossible input by throwing, while a missing selection
 * gives a plain message instead. Japanese expectations pass through Sj to match the calculators'
 * encoding.
 */
#include "conditions/Calculators.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "conditions/Theory.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

// 1/359 and 2300 balls; every first hit enters one streak jackpot of 2300 − 138 balls and ends
// with a normal one, so every estimate gives the multiplier 4462 / 2300 = 1.94 whatever the seed.
MachineRecord BorderMachine()
{
    MachineRecord m;
    m.Name = "CR";
    m.Ratio = 359;
    m.Dedama = 2300;
    m.Sidou = 6;
    m.Type = 3;
    m.Totunyu = 1;
    m.Uwanose = 1;
    m.Kakuhen = 2300;
    m.Zougen = -138;
    // Mode 0 makes no continuation draws, so with Uwanose 1 the streak pays exactly one jackpot.
    m.KeizokuMode = 0;
    m.Limit = NoLimiter;
    return m;
}

ConditionSet Conditions(double rate = 2.5, double sennen = 25)
{
    ConditionSet c;
    c.Rate = rate;
    c.Sennen = sennen;
    return c;
}

// Streak jackpots that pay nothing: the multiplier is 0 and no border exists.
MachineRecord NoPayoutMachine()
{
    MachineRecord m = BorderMachine();
    // The limiter ends the trial right after the streak jackpot of 100 − 100 balls; a higher limit
    // would let the closing jackpot pay 2300.
    m.Limit = 1;
    m.Kakuhen = 100;
    m.Zougen = -100;
    return m;
}

} // namespace

TEST(Calculators, MachineSelectedNeedsANameAndARow)
{
    MachineRecord m = BorderMachine();
    EXPECT_TRUE(MachineSelected(m, 3));
    // Row 0 means no selection here, whereas the losing-streak and box-loss calls accept 0 and
    // refuse -1.
    EXPECT_FALSE(MachineSelected(m, 0));
    m.Name.clear();
    EXPECT_FALSE(MachineSelected(m, 3));
    EXPECT_EQ(NoMachineMessage(), Sj("機種を選択しないと計算出来ません。"));
}

TEST(Calculators, OneTimeBorderLineAndBox)
{
    MachineRecord m = BorderMachine();
    const ConditionSet c = Conditions();
    // 359 × 1000 / (2300 × 1.94 × 2.5) = 32.18.
    EXPECT_EQ(OneTimeBorder(m, c), Sj("一回交換ﾎﾞｰﾀﾞｰ   32.18回／千円  @2.500\n"));
    EXPECT_NEAR(m.Bairitsu, 1.94, 1e-12);

    // Zeroed so that the 1.94 in the text can only come from a new estimate.
    m.Bairitsu = 0;
    EXPECT_EQ(OneTimeBorderBoxText(m, c),
              Sj("一回交換ﾎﾞｰﾀﾞｰ   32.18回／千円  @2.500\n\n[割増率  1.94]"));
}

TEST(Calculators, StandardBordersListFiveRatesAndPutTheRateBack)
{
    MachineRecord m = BorderMachine();
    // 2.7 is none of the five listed rates, so a rate left over from the list would show.
    ConditionSet c = Conditions(2.7);
    EXPECT_EQ(StandardBorderText(m, c), Sj("一回交換ﾎﾞｰﾀﾞｰ   40.23回／千円  @2.000\n"
                                           "一回交換ﾎﾞｰﾀﾞｰ   34.98回／千円  @2.300\n"
                                           "一回交換ﾎﾞｰﾀﾞｰ   32.18回／千円  @2.500\n"
                                           "一回交換ﾎﾞｰﾀﾞｰ   26.82回／千円  @3.000\n"
                                           "一回交換ﾎﾞｰﾀﾞｰ   20.11回／千円  @4.000\n"));
    EXPECT_EQ(c.Rate, 2.7);
}

TEST(Calculators, BorderWithoutPayoutIsRefusedAndTheRateStillComesBack)
{
    MachineRecord m = NoPayoutMachine();
    ConditionSet c = Conditions(2.7);
    const std::string message = Sj("割増率または交換率が0のため、ボーダーを計算できません。");
    try {
        StandardBorderText(m, c);
        ADD_FAILURE() << "no error";
    } catch (const ECalculationError& e) {
        EXPECT_EQ(e.Message, message);
    }
    EXPECT_EQ(c.Rate, 2.7);

    m = BorderMachine();
    // This machine does pay, so the zero rate alone must cause the refusal.
    c.Rate = 0;
    try {
        OneTimeBorderBoxText(m, c);
        ADD_FAILURE() << "no error";
    } catch (const ECalculationError& e) {
        EXPECT_EQ(e.Message, message);
    }
}

struct StreakCase {
    int32_t Spins;
    const char* Text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StreakCase.
void PrintTo(const StreakCase& c, std::ostream* os)
{
    *os << c.Spins << " spins";
}

class LosingStreakTable : public ::testing::TestWithParam<StreakCase>
{
};

TEST_P(LosingStreakTable, GivesThePercentage)
{
    MachineRecord m = BorderMachine();
    const LosingStreak r = LosingStreakProbability(m, 0, GetParam().Spins);
    EXPECT_EQ(r.Text, GetParam().Text);
    // Probability is a fraction and Text a percentage with two decimals, so 0.005 is the rounding
    // allowance; stod stops at the percent sign.
    EXPECT_NEAR(r.Probability * 100, std::stod(r.Text), 0.005);
}

// The values follow (358/359)^spins, so a negative count gives more than 100%: (359/358)^100 =
// 1.3217.
INSTANTIATE_TEST_SUITE_P(Calculators, LosingStreakTable,
                         ::testing::Values(StreakCase{359, "36.74%"}, StreakCase{1000, "6.15%"},
                                           StreakCase{0, "100.00%"}, StreakCase{-100, "132.17%"}));

TEST(Calculators, LosingStreakLimits)
{
    MachineRecord m = BorderMachine();
    const LosingStreak none = LosingStreakProbability(m, -1, 359);
    EXPECT_EQ(none.Probability, -1);
    EXPECT_EQ(none.Text, CannotCalculateText());
    EXPECT_EQ(CannotCalculateText(), Sj("計算できません。"));

    // (359/358)^2147483648 is no finite number: a message, never "inf%".
    EXPECT_THROW(LosingStreakProbability(m, 0, INT32_MIN), ECalculationError);
    // The opposite extreme shrinks towards 0, which is still finite and therefore no error.
    EXPECT_EQ(LosingStreakProbability(m, 0, INT32_MAX).Text, "0.00%");
}

TEST(Calculators, BoxLoss)
{
    const MachineRecord m = BorderMachine();
    // 25 spins per 250 balls over 2300 balls make 230 spins, and (358/359)^230 = 0.5265.
    EXPECT_EQ(BoxLossText(m, Conditions(), 0), Sj("230回転\n52.65です。"));
    // 214.36 spins: only the text truncates them.
    EXPECT_EQ(BoxLossText(m, Conditions(2.5, 23.3), 0), Sj("214回転\n54.99です。"));
    // With no row selected the answer is a message, not an exception.
    EXPECT_EQ(BoxLossText(m, Conditions(), -1), Sj("計算できません。"));
    for (double sennen : {0.0, -3.0}) {
        try {
            BoxLossText(m, Conditions(2.5, sennen), 0);
            ADD_FAILURE() << "no error for Sennen " << sennen;
        } catch (const ECalculationError& e) {
            EXPECT_EQ(e.Message, Sj(TheoryMessage::SpinsNotPositive));
        }
    }
}

TEST(Calculators, HamariInputBox)
{
    EXPECT_EQ(HamariStartText(359), "359");
    EXPECT_EQ(HamariStartText(99.9), "99.9");
    EXPECT_EQ(HamariStartText(399.6), "399.6");
    // Cancelling answers with the starting text, which reads back as trunc(Ratio).
    EXPECT_EQ(HamariCount(HamariStartText(99.9)), 99);
    EXPECT_EQ(HamariCount(Sj(" 500回")), 500);
    // The sign is kept, and LosingStreakProbability accepts negative counts.
    EXPECT_EQ(HamariCount("-20"), -20);
    EXPECT_EQ(HamariCount(Sj("ハマリ")), 0);
    EXPECT_EQ(HamariCount(""), 0);
    // Full-width digits count as digits, and the separator between them does not end the number.
    EXPECT_EQ(HamariCount("１，０００回"), 1000);
}
