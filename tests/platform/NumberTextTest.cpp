/*
 * Pins down how numbers become text and how text becomes numbers, with the rounding and range
 * limits of both directions. A table of patterns drives the formatting checks, while the parsing
 * checks feed good and bad strings directly. Two kinds of parsing are kept apart: the strict one
 * throws EConvertError unless the whole text is a number, and the lenient one takes the number at
 * the front and never fails on what follows. The last checks cover truncation and a printf-style
 * format.
 */
#include <gtest/gtest.h>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

struct FormatCase {
    const char* Pattern;
    double Value;
    const char* Expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatFloatTest, WritesRoundedHalvesAwayFromZero)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.Pattern, c.Value), c.Expected) << c.Pattern << " " << c.Value;
}

// Halves are judged on the decimal value: the double nearest 1.0005 lies slightly below it, yet
// "1.001" is expected. A carry may lengthen the number (999.5 gives "1000"), and a negative value
// that rounds to zero loses its sign (-0.004 gives "0.00").
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(FormatCase{"0.0", 99.25, "99.3"}, FormatCase{"0.000", 1.0625, "1.063"},
                      FormatCase{"0", -50, "-50"}, FormatCase{"0.0", 24.96, "25.0"},
                      FormatCase{"0.000", 2.75, "2.750"}, FormatCase{"0.00", 0.005, "0.01"},
                      FormatCase{"0.00", -0.004, "0.00"}, FormatCase{"0", 2.5, "3"},
                      FormatCase{"0", -2.5, "-3"}, FormatCase{"0.0", 0.05, "0.1"},
                      FormatCase{"0.0", 0.04, "0.0"}, FormatCase{"0.0", 359, "359.0"},
                      FormatCase{"0.000", 1.0005, "1.001"}, FormatCase{"0", 999.5, "1000"},
                      FormatCase{"0,", 1234567.4, "1,234,567"}, FormatCase{"0,", -1000, "-1,000"},
                      FormatCase{"0,", 999, "999"}, FormatCase{"0.00", 1e-20, "0.00"},
                      FormatCase{"0", 1e20, "100000000000000000000"}));

TEST(NumberText, ConvertsWholeNumbers)
{
    EXPECT_EQ(StrToInt("12"), 12);
    EXPECT_EQ(StrToInt("  -7"), -7);
    EXPECT_EQ(StrToInt("+3"), 3);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    // Blanks are accepted in front but not behind, and 2147483648 is one more than a 32-bit int
    // holds.
    for (const char* bad : {"", " ", "12a", "1.5", "12 ", "2147483648", "-", "0x10"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

TEST(NumberText, ConversionErrorsCarryTheProgramsMessages)
{
    try {
        StrToInt("12a");
        // Reached only if nothing was thrown, so a silent success cannot pass.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(Cp932ToUtf8(e.Message), "'12a' は数値ではありません");
    }
    try {
        StrToFloat("");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(Cp932ToUtf8(e.Message), "'' は浮動小数点数ではありません");
    }
}

TEST(NumberText, ConvertsDecimalNumbers)
{
    EXPECT_DOUBLE_EQ(StrToFloat("359.0"), 359.0);
    EXPECT_DOUBLE_EQ(StrToFloat(" -0.5"), -0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("5."), 5.0);
    // The C library's strtod would take "inf", "nan" and "0x1p3", so they are listed to keep them
    // refused. "1e999" is well formed but too large for a double.
    for (const char* bad : {"", ".", "1,5", "inf", "nan", "1e999", "1.0x", "0x1p3", "1e"})
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
}

TEST(NumberText, LeadingNumbersStopAtTheFirstOtherCharacter)
{
    EXPECT_EQ(LeadingInt("99.9"), 99);
    EXPECT_EQ(LeadingInt("  -12abc"), -12);
    EXPECT_EQ(LeadingInt("abc"), 0);
    // Too large a number stops at the limit of the type instead of wrapping round.
    EXPECT_EQ(LeadingInt("99999999999"), INT32_MAX);
    EXPECT_DOUBLE_EQ(LeadingFloat(" 25.5回転"), 25.5);
    EXPECT_DOUBLE_EQ(LeadingFloat("2e1x"), 20.0);
    // An "e" without digits is no exponent, so reading ends at the 2, while "2e1x" above gives 2 ×
    // 10 = 20.
    EXPECT_DOUBLE_EQ(LeadingFloat("2ex"), 2.0);
    EXPECT_DOUBLE_EQ(LeadingFloat("x"), 0.0);
}

// An ordinary double product of 0.29 and 1000 rounds up to 290 before it can be truncated, so the
// exact product is needed to get 289.
TEST(NumberText, ExactProductsAndTruncation)
{
    // 0.29 × 1000 is 289.99999999999997 in double arithmetic's exact value.
    EXPECT_EQ(TruncProductExact(0.29, 1000), 289);
    EXPECT_EQ(TruncProductExact(0.5, 1000), 500);
    EXPECT_EQ(TruncToInt(-2.7), -2);
    EXPECT_EQ(TruncToInt(1e300), INT32_MAX);
    // 1.25 is an exact half in binary and goes to the even digit here, giving 1.2, unlike
    // FormatFloat, which takes 99.25 to "99.3".
    EXPECT_EQ(Format("%0.1f|%i", 1.25, 7), "1.2|7");
}
