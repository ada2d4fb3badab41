// Hall rules of a condition set: the stored value, its refusals, and the settings file keeping
// the classic value of the set byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "conditions/HallRules.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"

namespace
{

TEST(HallRules, ValueReadsAndWritesBack)
{
    HallRules rules;
    // The fields are, in order, Lend, Exchange, Replay, ReplayCap and ReplayFee.
    ASSERT_TRUE(ParseHallRules("1000,1.0,1,2500,2.5", rules));
    EXPECT_EQ(1000, rules.Lend);
    EXPECT_EQ(1.0, rules.Exchange);
    EXPECT_TRUE(rules.Replay);
    EXPECT_EQ(2500, rules.ReplayCap);
    EXPECT_EQ(2.5, rules.ReplayFee);
    HallRules back;
    ASSERT_TRUE(ParseHallRules(EncodeHallRules(rules), back));
    EXPECT_EQ(rules, back);

    // The same object is parsed into again, so the blank second field has to clear the 1.0 left
    // from before. The space is gone when the value is written back.
    ASSERT_TRUE(ParseHallRules("250, ,0,0,0", rules));
    EXPECT_FALSE(rules.Exchange);
    EXPECT_EQ("250,,0,0,0", EncodeHallRules(rules));
    // 100/28 is 3.571428..., with no short decimal form, so the encoder must write enough digits
    // to give back the same double.
    rules.Exchange = 100.0 / 28; // balls per 100 yen keep their exact rate
    ASSERT_TRUE(ParseHallRules(EncodeHallRules(rules), back));
    EXPECT_EQ(rules, back);

    // The 削り: absent in a value written before it, and written only when there is one.
    EXPECT_EQ(0.0, rules.Cut);
    HallRules cut;
    cut.Cut = 1.5;
    EXPECT_EQ("250,,0,0,0,1.5", EncodeHallRules(cut));
    ASSERT_TRUE(ParseHallRules(EncodeHallRules(cut), back));
    EXPECT_EQ(cut, back);
    ASSERT_TRUE(ParseHallRules("250,,0,0,0, 2", back));
    EXPECT_EQ(2.0, back.Cut);

    ConditionSet set;
    set.Rate = 3.0;
    // Without an exchange of its own a hall uses the set's Rate, here 3.0; with one, the hall's
    // value wins.
    EXPECT_EQ(3.0, ExchangeRate(HallRules{}, set));
    EXPECT_EQ(100.0 / 28, ExchangeRate(rules, set));
}

TEST(HallRules, RefusedValuesLeaveTheRulesAlone)
{
    // Mostly one fault each against the accepted 250,,0,0,0: fields missing or in excess, or a
    // value outside its range. An Exchange of 0 is refused too, since no exchange is written as a
    // blank.
    for (const char* text :
         {"", "250", "250,,0,0", "0,,0,0,0", "abc,,0,0,0", "250,0,0,0,0", "250,-1,0,0,0",
          "250,,2,0,0", "250,,1,-5,0", "250,,1,0,101", "250,,1,0,nan", "250,,0,0,0,0,0",
          "250x,,0,0,0", "250,,0,0,0,", "250,,0,0,0,-1", "250,,0,0,0,1000.5", "250,,0,0,0,x"}) {
        HallRules rules;
        // 123 is not the default, so both a partial write and a reset to defaults would show
        // below.
        rules.Lend = 123;
        std::string problem;
        EXPECT_FALSE(ParseHallRules(text, rules, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
        EXPECT_EQ(123, rules.Lend) << text;
    }
}

TEST(HallRules, SettingsFileKeepsTheClassicSet)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / "tessaryn-hall-test.ini").string();
    const std::string classic = Sj("[cond]\r\n標準=2.500,25.0,0011111111111100,2222222222222222,"
                                   "0000000000000000,2,9,0,1,3,1,0,0\r\n");
    ASSERT_TRUE(WriteFileAtomically(path, classic));
    {
        TIniFile ini(path);
        // With no hall section in the file yet, loading gives the defaults.
        EXPECT_EQ(HallRules{}, LoadHallRules(ini, Sj("標準")));
        HallRules rules;
        rules.Lend = 1000;
        rules.Exchange = 1.0;
        SaveHallRules(ini, Sj("標準"), rules);
        // Opened while ini is still alive, so the saved rules must be readable without waiting for
        // ini to be destroyed.
        TIniFile again(path);
        EXPECT_EQ(rules, LoadHallRules(again, Sj("標準")));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        // The new section goes after the untouched classic bytes, and an Exchange of 1.0 is
        // written as 1.
        EXPECT_EQ(classic + "[hall]\r\n" + Sj("標準") + "=1000,1,0,0,0\r\n", bytes);

        ini.WriteString(HallSection, Sj("標準"), "garbage");
        std::string problem;
        // A value that cannot be parsed loads as the defaults and is reported through problem.
        EXPECT_EQ(HallRules{}, LoadHallRules(ini, Sj("標準"), &problem));
        EXPECT_FALSE(problem.empty());
        DeleteHallRules(ini, Sj("標準"));
        EXPECT_FALSE(ini.ValueExists(HallSection, Sj("標準")));
    }
    std::filesystem::remove(path);
}

} // namespace
