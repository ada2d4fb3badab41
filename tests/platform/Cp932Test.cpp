#include <gtest/gtest.h>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"

TEST(Cp932, RoundTripsJapaneseText)
{
    const std::string utf8 = "CR新基準ﾌｨｰﾊﾞｰ①ａＢ";
    std::string sj = Utf8ToCp932(utf8);
    EXPECT_EQ(sj, "CR\x90\x56\x8A\xEE\x8F\x80\xCC\xA8\xB0\xCA\xDE\xB0\x87\x40\x82\x81\x82\x61");
    EXPECT_EQ(Cp932ToUtf8(sj), utf8);
}

TEST(Cp932, RefusesCharactersCp932CannotHold)
{
    std::string out, bad;
    EXPECT_FALSE(TryUtf8ToCp932("ab\xF0\x9F\x98\x80", out, &bad)); // an emoji
    EXPECT_EQ(bad, "\xF0\x9F\x98\x80");
    EXPECT_FALSE(TryUtf8ToCp932("\xE4\xB8", out)); // cut UTF-8
    try {
        Utf8ToCp932("a한국");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(Cp932ToUtf8(e.Message), "「U+D55C」はShift-JISで表せない文字です");
    }
    EXPECT_EQ(Utf8ToCp932Lossy("a한b"), "a?b");
}

TEST(Cp932, JisFormsTypedOnLinuxTakeTheirWindowsCodes)
{
    EXPECT_EQ(Utf8ToCp932("〜−‖—"), "\x81\x60\x81\x7C\x81\x61\x81\x5C");
    EXPECT_EQ(Utf8ToCp932("～"), "\x81\x60");
}

TEST(Cp932, InvalidBytesReadAsReplacementCharacter)
{
    EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD"); // lead byte at the end
}

TEST(Cp932, UpperCasesByCharacter)
{
    EXPECT_EQ(Cp932Upper("cr Abc"), "CR ABC");
    EXPECT_EQ(Cp932Upper(Sj("ａｂ新α")), Sj("ＡＢ新Α"));
    // The trail byte 0x61 of a double-byte character is not a letter.
    EXPECT_EQ(Cp932Upper("\x83\x61"), "\x83\x61");
}

TEST(Cp932, FindMatchesOnlyWholeCharacters)
{
    // "ア" is 83 41 and "Ａ" is 82 60: the byte 'A' inside "ア" must not match.
    std::string text = Sj("アA");
    EXPECT_EQ(Cp932Find(text, "A"), 2u);
    // 0x8A 0x83 straddles 新 (90 56)? Use two kanji whose bytes pair up across the boundary.
    std::string two = "\x88\x9F\x88\xA0"; // 亜唖
    EXPECT_EQ(Cp932Find(two, "\x9F\x88"), std::string::npos);
    EXPECT_EQ(Cp932Find(two, "\x88\xA0"), 2u);
    EXPECT_EQ(Cp932Find("abcabc", "bc", 2), 4u);
}

TEST(Cp932, LineOrderIgnoresOnlyLetterCase)
{
    EXPECT_EQ(Cp932CompareLines("CRabc,1", "crABC,1"), 0);
    EXPECT_LT(Cp932CompareLines("abc", "abd"), 0);
    EXPECT_LT(Cp932CompareLines("ab", "abc"), 0);
    // Width and kana type still tell lines apart.
    EXPECT_NE(Cp932CompareLines(Sj("ア"), Sj("ｱ")), 0);
    EXPECT_NE(Cp932CompareLines(Sj("あ"), Sj("ア")), 0);
    EXPECT_NE(Cp932CompareLines("A", Sj("Ａ")), 0);
    // Unmapped bytes never merge different lines.
    EXPECT_NE(Cp932CompareLines("\xFD", "\xFE"), 0);
    // Japanese order: hiragana before kanji.
    EXPECT_LT(Cp932CompareLines(Sj("あ"), Sj("亜")), 0);
}
