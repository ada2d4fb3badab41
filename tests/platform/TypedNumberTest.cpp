/*
 * Checks how text typed into a number field becomes an integer, a decimal or odds. A table runs
 * every text through the three TryRead readers, so one row shows where they agree and where they
 * part, as with a slash, which is taken for odds alone. The plain tests after it cover the readers
 * that throw instead of returning false, the leading readers that stop where the number stops, and
 * the plain form that hands back normalised text with its unit.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "platform/TypedNumber.h"

namespace
{

// One typed text and what each reader makes of it (nullopt: refused).
struct TypedCase {
    const char* Text;
    std::optional<int32_t> Whole;
    std::optional<double> Decimal;
    std::optional<double> Odds;
};

const std::nullopt_t No = std::nullopt;

class TypedNumberTest : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(TypedNumberTest, ReadsWhatThePlayerMeant)
{
    const TypedCase& c = GetParam();
    int32_t whole = 0;
    double decimal = 0;
    double odds = 0;
    const bool wholeRead = TryReadTypedInt(c.Text, whole);
    // The flag is asserted first, so a disagreement with the table ends the test before an empty
    // optional is dereferenced or a value left by a refused read is compared.
    ASSERT_EQ(wholeRead, c.Whole.has_value()) << c.Text;
    if (wholeRead) {
        EXPECT_EQ(whole, *c.Whole) << c.Text;
    }
    const bool decimalRead = TryReadTypedFloat(c.Text, decimal);
    ASSERT_EQ(decimalRead, c.Decimal.has_value()) << c.Text;
    if (decimalRead) {
        // Exact equality on purpose: the full-width ９９．４ must give the very same double as the
        // literal 99.4.
        EXPECT_EQ(decimal, *c.Decimal) << c.Text;
    }
    const bool oddsRead = TryReadTypedOdds(c.Text, odds);
    ASSERT_EQ(oddsRead, c.Odds.has_value()) << c.Text;
    if (oddsRead) {
        // For a fraction the odds are the denominator, not the quotient: 1/319.7 expects 319.7.
        EXPECT_EQ(odds, *c.Odds) << c.Text;
    }
}

// Whole refuses by form as well as by range: 1e3 is a whole value but is no typed integer, and
// 2147483648 is one above the int32_t maximum, so the decimal and odds readers alone take it.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedNumberTest,
    ::testing::Values(
        // The plain forms read as before.
        TypedCase{"12", 12, 12.0, 12.0}, TypedCase{"-7", -7, -7.0, -7.0},
        TypedCase{"+3", 3, 3.0, 3.0}, TypedCase{"99.4", No, 99.4, 99.4},
        TypedCase{".5", No, 0.5, 0.5}, TypedCase{"1e3", No, 1000.0, 1000.0},
        TypedCase{"-2147483648", INT32_MIN, -2147483648.0, -2147483648.0},
        // What an input method gives.
        TypedCase{"９９．４", No, 99.4, 99.4}, TypedCase{"１００００", 10000, 10000.0, 10000.0},
        TypedCase{"－０．２", No, -0.2, -0.2}, TypedCase{"\u22123", -3, -3.0, -3.0},
        TypedCase{"＋５", 5, 5.0, 5.0}, TypedCase{"１／３１９．７", No, No, 319.7},
        // Blanks around, the ideographic space and a pasted line end included.
        TypedCase{"  25 ", 25, 25.0, 25.0}, TypedCase{"\u3000９５０\u3000", 950, 950.0, 950.0},
        TypedCase{"\t130\r\n", 130, 130.0, 130.0},
        // Thousands separators, full-width ones too, in groups of three only.
        TypedCase{"10,000", 10000, 10000.0, 10000.0},
        TypedCase{"1,234,567.5", No, 1234567.5, 1234567.5},
        TypedCase{"-1,000", -1000, -1000.0, -1000.0}, TypedCase{"１，２１４", 1214, 1214.0, 1214.0},
        TypedCase{"1,5", No, No, No}, TypedCase{"10,00", No, No, No},
        TypedCase{"1234,567", No, No, No}, TypedCase{"1,000,", No, No, No},
        TypedCase{",500", No, No, No}, TypedCase{"1.000,5", No, No, No},
        // Odds as a maker's sheet prints them; only the odds fields take the slash.
        TypedCase{"1/319.7", No, No, 319.7}, TypedCase{" 1 / 99.4 ", No, No, 99.4},
        TypedCase{"1/1,000", No, No, 1000.0}, TypedCase{"2/319.7", No, No, No},
        TypedCase{"1/", No, No, No}, TypedCase{"/319.7", No, No, No},
        TypedCase{"1/319.7/2", No, No, No},
        // Not numbers at all.
        TypedCase{"", No, No, No}, TypedCase{"\u3000", No, No, No}, TypedCase{"12a", No, No, No},
        TypedCase{"１２ａ", No, No, No}, TypedCase{"1 000", No, No, No},
        TypedCase{"inf", No, No, No}, TypedCase{"nan", No, No, No}, TypedCase{"0x10", No, No, No},
        TypedCase{"2147483648", No, 2147483648.0, 2147483648.0}, TypedCase{"九十九", No, No, No}));

TEST(TypedNumber, RefusalsCarryTheProgramsMessagesWithTheTextAsTyped)
{
    try {
        ReadTypedInt("１２ａ");
        FAIL();
    } catch (const EConvertError& e) {
        // The exception holds its message in CP932, so it is converted before the comparison with
        // the UTF-8 literal. The quoted text is still full-width, not the normalised form.
        EXPECT_EQ(Cp932ToUtf8(e.Message), "'１２ａ' は数値ではありません");
    }
    for (auto read : {&ReadTypedFloat, &ReadTypedOdds})
        try {
            read("1,5");
            FAIL();
        } catch (const EConvertError& e) {
            EXPECT_EQ(Cp932ToUtf8(e.Message), "'1,5' は浮動小数点数ではありません");
        }
    EXPECT_EQ(ReadTypedOdds("１／３１９．７"), 319.7);
}

TEST(TypedNumber, LeadingReadersTakeTheNumberBeforeAUnit)
{
    EXPECT_EQ(TypedLeadingFloat("２５．５回"), 25.5);
    EXPECT_EQ(TypedLeadingFloat(" 25 "), 25.0);
    EXPECT_EQ(TypedLeadingInt("１，０００回"), 1000);
    // The fraction is dropped, not rounded.
    EXPECT_EQ(TypedLeadingInt("99.9"), 99);
    // A misplaced separator ends the number, as any other character does.
    EXPECT_EQ(TypedLeadingInt("1,5"), 1);
    // Without a leading number the result is 0 and nothing is thrown, so a caller cannot tell this
    // from a typed 0.
    EXPECT_EQ(TypedLeadingFloat("回"), 0.0);
}

TEST(TypedNumber, PlainFormKeepsWhatFollowsTheNumber)
{
    // Outer blanks and separators go and the digits become ASCII, while the unit stays.
    EXPECT_EQ(PlainTypedNumber("　１０，０００玉　"), "10000玉");
    // A misplaced separator refuses the whole text here, where the leading readers would stop and
    // return 1.
    EXPECT_EQ(PlainTypedNumber("1,0"), std::nullopt);
}

} // namespace
