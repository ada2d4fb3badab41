// Condition sets: their stored text, the answers about one set, and their life in the settings
// file (load with its fallback to the defaults, save, delete, the exchange-rate list, the start).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "conditions/ConditionStore.h"
#include "support/ChangeConditions.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

namespace
{

// The thirteen fields in stored order: Rate, Sennen, the SlotKind, NRule and SRule patterns,
// PlayStart, PlayEnd, four Ln rules, LnTiming and Motidama. Kakutei has no field, so no stored set
// can carry it.
const std::string DefaultValue =
    "2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0";

// Builds the expected values without DecodePattern, so the decoder isn't checked against itself.
// It has no fallback: the text must hold at least HourSlots characters.
SlotPattern Pattern(const char* text)
{
    SlotPattern values{};
    for (int i = 0; i < HourSlots; ++i)
        values[i] = text[i] - '0';
    return values;
}

// A store that exposes the start, as TPFile runs it.
struct TTestStore : TConditionStore {
    using TConditionStore::LoadStartConditions;
    using TConditionStore::TConditionStore;
};

class SettingsDir : public ::testing::Test
{
protected:
    // Writes a settings file from UTF-8 lines separated by "\n", as CP932 with CR LF.
    void WriteSettings(const std::string& utf8)
    {
        std::string text;
        for (char c : Utf8ToCp932(utf8)) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
        std::ofstream(Path, std::ios::binary) << text;
    }
    std::string FileBytes() const
    {
        std::string bytes;
        ReadWholeFile(Path, bytes);
        return bytes;
    }
    // The value of a key as a fresh reader of the file sees it.
    std::string OnDisk(const char* section, const std::string& key) const
    {
        return TIniFile(Path, true).ReadString(section, key, "<absent>");
    }

    TScratchDir Scratch{"tsr-cond-"};
    const fs::path& Dir = Scratch.Path();
    std::string Path = Scratch.File("Tsryn.ini");
};

} // namespace

// --- The stored text of a set -----------------------------------------------------------------

TEST(ConditionPattern, DecodesDigitsAndFallsBackToTheKindsDefault)
{
    struct Case {
        const char* Text;
        int Kind;
        const char* Expected;
    };
    const Case cases[] = {
        {"0011111111111100", 0, "0011111111111100"},
        {"12", 1, "2222222222222222"}, // too short: kind 1's default
        {"", 0, "0011111111111100"},   // empty: kind 0's default
        {"", 2, "0000000000000000"},
        {"12121212121212129", 1, "1212121212121212"}, // the seventeenth character is ignored
        {"1a2 1111111111111", 0, "1020111111111111"}, // a letter and a blank give 0
        {"9876543210987654", 2, "9876543210987654"},  // values beyond the editor's are kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " kind " + std::to_string(c.Kind));
        EXPECT_EQ(DecodePattern(c.Text, c.Kind), Pattern(c.Expected));
    }
    EXPECT_EQ(EncodePattern(Pattern("0011112211111100")), "0011112211111100");
}

TEST(ConditionSetText, DefaultsAndRoundingAsStored)
{
    EXPECT_EQ(EncodeConditionSet(DefaultConditions()), DefaultValue);

    ConditionSet set = DefaultConditions();
    set.Rate = 2.75;
    // Sennen is stored with one decimal and Rate with three, so 24.96 is written as 25.0 and would
    // come back from the file as 25.
    set.Sennen = 24.96;
    set.Motidama = true;
    set.LnTiming = 2;
    EXPECT_EQ(EncodeConditionSet(set),
              "2.750,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,2,1");
}

TEST(ConditionSetAnswers, RuleNameHoursAndLastOpenSlot)
{
    ConditionSet set = DefaultConditions();
    const std::pair<int, const char*> rules[] = {
        {0, "1回交換"}, {1, "完全無制限"}, {2, "LN制"}, {7, "LN制"}};
    for (auto [rule, name] : rules) {
        set.NRule[0] = rule;
        EXPECT_EQ(RuleName(set), Sj(name)) << rule;
    }
    set.NRule = Pattern("1222222222222222"); // only slot 0 decides
    EXPECT_EQ(RuleName(set), Sj("完全無制限"));

    // Both ends of the play time count: slots 2 to 9 are 9 - 2 + 1 = 8 hours, and equal ends still
    // make one hour.
    EXPECT_EQ(PlayHours(set), 8.0);
    set.PlayStart = 5;
    set.PlayEnd = 5;
    EXPECT_EQ(PlayHours(set), 1.0);

    // Service hours are the slots of kind 2, here slots 6 and 7.
    set.SlotKind = Pattern("0011112211111100");
    EXPECT_EQ(ServiceHours(set), 2);
    set.SlotKind = Pattern("2000000000000002"); // outside the play time still counts
    EXPECT_EQ(ServiceHours(set), 2);

    // A slot is open when its kind isn't 0, so a service slot in slot 15 counts as the last open
    // one; -1 means that nothing is open.
    const std::pair<const char*, int> lastOpen[] = {{"0011111111111100", 13},
                                                    {"0000000000000000", -1},
                                                    {"1000000000000000", 0},
                                                    {"0000000000000002", 15}};
    for (auto [kinds, slot] : lastOpen) {
        set.SlotKind = Pattern(kinds);
        EXPECT_EQ(FindLastOpenSlot(set), slot) << kinds;
    }
}

TEST(ConditionSetName, RefusesWhatAKeyCannotHold)
{
    // A set's name is the key of its line in the settings file, so it can't hold what would end
    // the key or turn the line into something else. The length limit counts CP932 bytes, not
    // characters: twenty kanji are 40 bytes and pass, and one more letter makes 41.
    const std::pair<std::string, bool> cases[] = {
        {Sj("標準"), true},
        {"x[y;z", true}, // only a leading "[" or ";" is special
        {Sj("一二三四五六七八九十一二三四五六七八九十"), true}, // 40 bytes
        {"", false},
        {"a=b", false},
        {"[cond]", false},
        {";note", false},
        {"a\r\nb", false},
        {"a\nb", false},
        {" lead", false},
        {"trail ", false},
        {Sj("一二三四五六七八九十一二三四五六七八九十") + "x", false}, // 41 bytes
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(Cp932ToUtf8(name));
        EXPECT_EQ(IsValidConditionSetName(name), valid);
        // The two functions must agree: a name has an empty problem text exactly when it is valid.
        EXPECT_EQ(ConditionSetNameProblem(name).empty(), valid);
    }
}

// --- Loading a set ----------------------------------------------------------------------------

TEST_F(SettingsDir, LoadsEveryFieldOfAStoredSet)
{
    WriteSettings("[cond]\n店A=3.000,30.0,0000111111111110,0000000000000000,1111111111111111,"
                  "4,11,1,1,1,1,2,1\n");
    TConditionStore store(Path);
    ChangeConditions(store, [&](ConditionSet& changed) { changed.Kakutei = 0; });
    ASSERT_TRUE(store.LoadConditionSet(Sj("店A")));

    ConditionSet expected;
    expected.Rate = 3;
    expected.Sennen = 30;
    expected.SlotKind = Pattern("0000111111111110");
    expected.NRule = Pattern("0000000000000000");
    expected.SRule = Pattern("1111111111111111");
    expected.PlayStart = 4;
    expected.PlayEnd = 11;
    expected.LnUnlimited = expected.LnLucky = expected.LnNeutral = expected.LnUnlucky = 1;
    expected.LnTiming = 2;
    expected.Motidama = true;
    expected.Kakutei = 0; // never touched by a load
    EXPECT_EQ(store.Conditions(), expected);
    EXPECT_EQ(store.ConditionName(), ""); // loading for editing does not change the current name
}

TEST_F(SettingsDir, FieldsTheValueDoesNotReachKeepTheirValues)
{
    WriteSettings("[cond]\n"
                  "short=2.5,25\n"
                  "long=2.500,25.0,0011111111111100,2222222222222222,0000000000000000,"
                  "2,9,0,1,3,1,0,x,1\n"
                  "blankPatterns=2.500,25.0,,,,2,9,0,1,3,1,0,0\n"
                  "padded= 3.5, 20,0011111111111100,2222222222222222,0000000000000000,"
                  " 2, 9, 0, 1, 3, 1, 0, 0\n");
    TConditionStore store(Path);
    ConditionSet before = DefaultConditions();
    before.Sennen = 18.5;
    before.PlayStart = 5;
    before.SRule = Pattern("2222222222222222");

    store.ReplaceConditions(before);
    ASSERT_TRUE(store.LoadConditionSet("short"));
    ConditionSet expected = before;
    expected.Rate = 2.5;
    expected.Motidama = true; // "25" after the last comma is the Motidama text
    EXPECT_EQ(store.Conditions(), expected);

    // Fourteen fields: the thirteenth is thrown away unconverted, the fourteenth is Motidama.
    store.ReplaceConditions(before);
    ASSERT_TRUE(store.LoadConditionSet("long"));
    expected = DefaultConditions();
    expected.Motidama = true;
    EXPECT_EQ(store.Conditions(), expected);

    // Short pattern texts are no error: they read as their defaults.
    store.ReplaceConditions(before);
    ASSERT_TRUE(store.LoadConditionSet("blankPatterns"));
    EXPECT_EQ(store.Conditions(), DefaultConditions());

    store.ReplaceConditions(before);
    ASSERT_TRUE(store.LoadConditionSet("padded")); // blanks before a number are allowed
    EXPECT_EQ(store.Conditions().Rate, 3.5);
    EXPECT_EQ(store.Conditions().Sennen, 20.0);

    EXPECT_EQ(store.ConditionName(), "");
    EXPECT_EQ(store.ConditionSetNames().size(), 4u); // nothing was written
}

// A missing set gets the defaults, stored under its name and made current.
TEST_F(SettingsDir, AMissingSetIsStoredWithTheDefaults)
{
    WriteSettings(std::string("[size]\nCondName=other\n[cond]\nother=") + DefaultValue + "\n");
    TConditionStore store(Path);
    ChangeConditions(store, [&](ConditionSet& changed) {
        changed.Rate = 4.0;
        changed.Kakutei = 0;
    });

    EXPECT_FALSE(store.LoadConditionSet("absent"));
    ConditionSet expected = DefaultConditions();
    expected.Kakutei = 0;
    EXPECT_EQ(store.Conditions(), expected);
    EXPECT_EQ(store.ConditionName(), "absent");
    EXPECT_EQ(store.LastLoadProblem(), "");
    EXPECT_EQ(OnDisk("cond", "absent"), DefaultValue);
    EXPECT_EQ(OnDisk("size", "CondName"), "absent");
}

// A stored set with a field that does not convert (a hand-edited typo) is not taken and not
// overwritten: the defaults are in memory only, the file keeps the user's text, and the
// problem names the set, the field as the editor labels it, and the text.
TEST_F(SettingsDir, AStoredSetThatDoesNotConvertIsNamedAndKept)
{
    struct Case {
        const char* Name;
        const char* Value;
        const char* Problem; // UTF-8
    };
    const Case cases[] = {
        {"emptySennen", "2.5,,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0",
         "回転数／千円「」は数値ではありません"},
        {"badRate", "2,5,25.0", "持玉が無くなったら権利消失「25.0」は数値ではありません"},
        {"fractionalStart",
         "2.5,25.0,0011111111111100,2222222222222222,0000000000000000,1.5,9,0,1,3,1,0,0",
         "遊技開始の時間枠「1.5」は数値ではありません"},
        {"trailingComma", "2.5,25.0,", "持玉が無くなったら権利消失「」は数値ではありません"},
        {"empty", "", "持玉が無くなったら権利消失「」は数値ではありません"},
        {"hugeRate", "1e999,25.0,,,,2,9,0,1,3,1,0,0", "両替レート「1e999」は数値ではありません"},
        {"fullWidth", "2.5,１８,,,,2,9,0,1,3,1,0,0", "回転数／千円「１８」は数値ではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSettings(std::string("[size]\nCondName=other\n[cond]\nother=") + DefaultValue + "\n" +
                      c.Name + "=" + c.Value + "\n");
        const std::string before = FileBytes();
        TTestStore store(Path);
        store.LoadStartConditions(); // the current name from "CondName"
        ChangeConditions(store, [&](ConditionSet& changed) { changed.Kakutei = 0; });

        EXPECT_FALSE(store.LoadConditionSet(c.Name));
        EXPECT_EQ(store.LastLoadProblem(),
                  Utf8ToCp932(std::string("条件セット「") + c.Name + "」の" + c.Problem));
        ConditionSet expected = DefaultConditions();
        expected.Kakutei = 0;
        EXPECT_EQ(store.Conditions(), expected);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(store.ConditionName(), "other");
    }
}

TEST_F(SettingsDir, ASetOutOfTheEditorsRangesIsNamedAndNeverTaken)
{
    struct Case {
        const char* Name;
        const char* Value;
        const char* Problem; // UTF-8
    };
    const Case cases[] = {
        {"rateMin", "-2147483648,25.0,,,,2,9,0,1,3,1,0,0",
         "両替レート -2147483648.000 は 1 から 4 の範囲にありません"},
        {"rateLow", "0.999,25.0,,,,2,9,0,1,3,1,0,0",
         "両替レート 0.999 は 1 から 4 の範囲にありません"},
        {"spinsHigh", "2.5,100.5,,,,2,9,0,1,3,1,0,0",
         "回転数／千円 100.5 は 1 から 100 の範囲にありません"},
        {"spinsZero", "2.5,0,,,,2,9,0,1,3,1,0,0",
         "回転数／千円 0.0 は 1 から 100 の範囲にありません"},
        {"startLow", "2.5,25,,,,-1,9,0,1,3,1,0,0",
         "遊技開始の時間枠 -1 は 0 から 15 の範囲にありません"},
        {"endBeforeStart", "2.5,25,,,,9,2,0,1,3,1,0,0",
         "遊技終了の時間枠 2 は 9 から 15 の範囲にありません"},
        {"endHigh", "2.5,25,,,,2,16,0,1,3,1,0,0",
         "遊技終了の時間枠 16 は 2 から 15 の範囲にありません"},
        {"shareNegative", "2.5,25,,,,2,9,0,-1,3,1,0,0",
         "ﾗｯｷｰﾅﾝﾊﾞｰの配分 -1 は 0 から 100 の範囲にありません"},
        {"shareHuge", "2.5,25,,,,2,9,0,1,3,2147483647,0,0",
         "ｱﾝﾗｯｷｰの配分 2147483647 は 0 から 100 の範囲にありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSettings(std::string("[size]\nCondName=other\n[cond]\nother=") + DefaultValue + "\n" +
                      c.Name + "=" + c.Value + "\n");
        const std::string before = FileBytes();
        TTestStore store(Path);
        store.LoadStartConditions(); // the current name from "CondName"
        ChangeConditions(store, [&](ConditionSet& changed) { changed.Kakutei = 0; });

        EXPECT_FALSE(store.LoadConditionSet(c.Name));
        EXPECT_EQ(store.LastLoadProblem(),
                  Utf8ToCp932(std::string("条件セット「") + c.Name + "」の" + c.Problem));
        ConditionSet expected = DefaultConditions();
        expected.Kakutei = 0;
        EXPECT_EQ(store.Conditions(), expected);
        // The set stays in the file as the user wrote it, to be mended there or in the editor.
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(store.ConditionName(), "other");

        // The next good load clears the report.
        EXPECT_TRUE(store.LoadConditionSet("other"));
        EXPECT_EQ(store.LastLoadProblem(), "");
    }

    // The edges themselves are taken.
    WriteSettings("[cond]\nedges=1,100,,,,0,15,100,0,0,100,0,0\nedges2=4,1,,,,15,15,0,0,0,0,0,"
                  "0\n");
    TConditionStore store(Path);
    EXPECT_TRUE(store.LoadConditionSet("edges"));
    EXPECT_TRUE(store.LoadConditionSet("edges2"));
}

TEST_F(SettingsDir, AStartOnASetOutOfRangeUsesTheDefaultsAndSaysSo)
{
    WriteSettings("[size]\nCondName=手書き\n[cond]\n手書き=-2147483648,25.0,,,,2,9,0,1,3,1,0,0\n");
    TTestStore store(Path, true);
    store.LoadStartConditions();
    EXPECT_EQ(store.ConditionName(), Sj("手書き"));
    EXPECT_EQ(store.Conditions(), DefaultConditions());
    EXPECT_NE(store.LastLoadProblem().find(Sj("両替レート")), std::string::npos);
}

TEST_F(SettingsDir, AFailedSetWhoseNameNoKeyMayHoldKeepsTheDefaultsInMemory)
{
    // A hand-edited key longer than a name may be, holding a value that does not convert.
    const std::string longName(41, 'L');
    WriteSettings("[size]\nCondName=B\n[cond]\n" + longName + "=2.5,,\nB=" + DefaultValue + "\n");
    const std::string before = FileBytes();
    TTestStore store(Path);
    store.LoadStartConditions(); // the current name from "CondName"
    ChangeConditions(store, [&](ConditionSet& changed) { changed.Rate = 4.0; });

    EXPECT_FALSE(store.LoadConditionSet(longName));
    EXPECT_EQ(store.Conditions().Rate, 2.5);
    EXPECT_EQ(store.ConditionName(), "B");
    EXPECT_EQ(FileBytes(), before);

    // Deleting "B" makes the long set current; its defaults again stay in memory only.
    EXPECT_EQ(store.DeleteConditionSet("B"), longName);
    EXPECT_EQ(store.ConditionName(), longName);
    EXPECT_EQ(OnDisk("cond", longName), "2.5,,");
}

// --- Saving and deleting ----------------------------------------------------------------------

TEST_F(SettingsDir, SavingWritesTheSetAndMakesItCurrent)
{
    WriteSettings("[size]\nFontSize=12\n[cond]\n標準=1.000,10.0,,,,2,9,0,1,3,1,0,0\n"
                  "店B=2.500,25.0,,,,2,9,0,1,3,1,0,0\n");
    TConditionStore store(Path);
    store.ReplaceConditions(DefaultConditions());
    store.SaveConditionSet(Sj("標準"));

    EXPECT_EQ(store.ConditionName(), Sj("標準"));
    const std::string bytes = FileBytes();
    EXPECT_NE(bytes.find(Sj("標準=") + DefaultValue + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(Sj("CondName=標準") + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("FontSize=12\r\n"), std::string::npos);
    // Replaced in place, not added: the file order of the sets stays.
    EXPECT_EQ(store.ConditionSetNames(), (std::vector<std::string>{Sj("標準"), Sj("店B")}));

    ChangeConditions(store, [&](ConditionSet& changed) { changed.Rate = 3; });
    store.SaveConditionSet(Sj("新店"));
    EXPECT_EQ(store.ConditionSetNames().back(), Sj("新店"));
    EXPECT_EQ(OnDisk("size", "CondName"), Sj("新店"));
}

TEST_F(SettingsDir, SavingUnderANameAKeyCannotHoldChangesNothing)
{
    WriteSettings(std::string("[size]\nCondName=標準\n[cond]\n標準=") + DefaultValue + "\n");
    const std::string before = FileBytes();
    TTestStore store(Path);
    store.LoadStartConditions(); // the current name from "CondName"
    for (const std::string name : {"", "a=b", "[x]", ";x", "a\nb", " x"}) {
        SCOPED_TRACE(name);
        try {
            store.SaveConditionSet(name);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_FALSE(e.Message.empty());
        }
        EXPECT_EQ(store.ConditionName(), Sj("標準"));
    }
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(store.ConditionSetNames(), std::vector<std::string>{Sj("標準")});
}

TEST_F(SettingsDir, DeletingNeverRemovesTheLastSet)
{
    WriteSettings(std::string("[size]\nCondName=標準\n[cond]\n標準=") + DefaultValue + "\n");
    TTestStore store(Path);
    store.LoadStartConditions(); // the current name from "CondName"
    EXPECT_EQ(store.DeleteConditionSet(Sj("標準")), Sj("標準"));
    EXPECT_EQ(store.ConditionSetNames(), std::vector<std::string>{Sj("標準")});
    EXPECT_EQ(OnDisk("cond", Sj("標準")), DefaultValue);
}

TEST_F(SettingsDir, DeletingMakesTheFirstRemainingSetCurrent)
{
    const std::string setA = "3.000,30.0,0000111111111110,0000000000000000,1111111111111111,"
                             "4,11,1,1,1,1,2,1";
    WriteSettings("[size]\nCondName=C\n[cond]\nA=" + setA + "\nB=" + DefaultValue +
                  "\nC=4.000,20.0,,,,2,9,0,1,3,1,0,0\n");
    TTestStore store(Path);
    store.LoadStartConditions(); // the current name from "CondName"

    // The deleted set was not the current one; the first set becomes current all the same.
    EXPECT_EQ(store.DeleteConditionSet("B"), "A");
    EXPECT_EQ(store.ConditionName(), "A");
    EXPECT_EQ(store.Conditions().Rate, 3.0);
    EXPECT_EQ(OnDisk("size", "CondName"), "A");
    EXPECT_EQ(store.ConditionSetNames(), (std::vector<std::string>{"A", "C"}));

    EXPECT_EQ(store.DeleteConditionSet("A"), "C");
    EXPECT_EQ(store.Conditions().Rate, 4.0);
    EXPECT_EQ(OnDisk("cond", "A"), "<absent>");
    EXPECT_EQ(OnDisk("size", "CondName"), "C");
}

// --- The exchange-rate list -------------------------------------------------------------------

TEST_F(SettingsDir, RatesAreReadSortedWithoutDuplicates)
{
    struct Case {
        const char* Stored; // nullptr: no key
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {nullptr, {"2.500", "3.000", "4.000"}},
        {"3.000,2.500,3.000", {"2.500", "3.000"}},
        {"2.5,,3", {"", "2.5", "3"}},
        {"4.000,", {"", "4.000"}},
        {"abc,ABC,1", {"1", "abc"}}, // letter case ignored: the first spelling stays
        {"", {"9.9"}},               // an empty text leaves the list as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored ? c.Stored : "(absent)");
        WriteSettings(c.Stored ? std::string("[rates]\ncolRates=") + c.Stored + "\n" : "");
        TConditionStore store(Path);
        store.AddRate("9.9");
        store.LoadRates();
        EXPECT_EQ(store.Rates().Items(), c.Expected);
    }
}

TEST_F(SettingsDir, RatesAreWrittenInListOrder)
{
    TConditionStore store(Path);
    store.SaveRates();
    EXPECT_EQ(OnDisk("rates", "colRates"), ""); // an empty list writes the empty text

    for (const char* rate : {"4.000", "2.500", "", "3.000", "2.500"})
        store.AddRate(rate);
    store.SaveRates();
    EXPECT_EQ(OnDisk("rates", "colRates"), ",2.500,3.000,4.000");
}

// --- The start --------------------------------------------------------------------------------

TEST_F(SettingsDir, FirstStartCreatesTheStandardSet)
{
    TTestStore store(Path);
    ChangeConditions(store, [&](ConditionSet& changed) { changed.Kakutei = 0; });
    store.LoadStartConditions();

    EXPECT_EQ(store.ConditionName(), Sj("標準"));
    EXPECT_EQ(store.Conditions(), DefaultConditions()); // Kakutei 1 again
    EXPECT_EQ(store.Rates().Items(), (std::vector<std::string>{"2.500", "3.000", "4.000"}));
    EXPECT_NE(FileBytes().find(Sj("標準=") + DefaultValue + "\r\n"), std::string::npos);
    EXPECT_EQ(OnDisk("size", "CondName"), Sj("標準"));
}

TEST_F(SettingsDir, StartGoesOnWhenTheSettingsCannotBeWritten)
{
    TTestStore store((Dir / "missing" / "Tsryn.ini").string());
    ChangeConditions(store, [&](ConditionSet& changed) { changed.Kakutei = 0; });
    EXPECT_NO_THROW(store.LoadStartConditions());
    EXPECT_EQ(store.ConditionName(), Sj("標準"));
    EXPECT_EQ(store.Conditions(), DefaultConditions());
    // The next write still tells of the failure.
    EXPECT_THROW(store.SaveRates(), EWriteError);
}

TEST_F(SettingsDir, StartLoadsTheSetNamedCurrent)
{
    WriteSettings("[size]\nCondName=店B\n[rates]\ncolRates=3.000\n[cond]\n標準=" + DefaultValue +
                  "\n店B=3.000,28.0,,,,3,12,0,1,3,1,0,1\n");
    TTestStore store(Path);
    store.LoadStartConditions();
    EXPECT_EQ(store.ConditionName(), Sj("店B"));
    EXPECT_EQ(store.Conditions().Sennen, 28.0);
    EXPECT_EQ(store.Conditions().Kakutei, 1);
    EXPECT_EQ(store.Rates().Items(), std::vector<std::string>{"3.000"});
}

TEST_F(SettingsDir, StartWithASelectionThatCanNameNoSetUsesTheStandardName)
{
    WriteSettings("[size]\nCondName=\n[cond]\n標準=3.000,28.0,,,,3,12,0,1,3,1,0,1\n");
    TTestStore store(Path);
    store.LoadStartConditions();
    EXPECT_EQ(store.ConditionName(), Sj("標準"));
    EXPECT_EQ(store.Conditions().Sennen, 28.0);
}

TEST_F(SettingsDir, ReadOnlyStoreNeverWritesTheDisk)
{
    {
        TTestStore store(Path, true); // no file at all
        store.LoadStartConditions();
        store.SaveConditionSet("x");
        store.SaveRates();
        EXPECT_EQ(store.Conditions(), DefaultConditions());
        EXPECT_EQ(store.ConditionSetNames(), (std::vector<std::string>{Sj("標準"), "x"}));
    }
    EXPECT_FALSE(fs::exists(Path));

    WriteSettings("[size]\nCondName=broken\n[cond]\nbroken=2.5,,\n");
    const std::string before = FileBytes();
    TTestStore store(Path, true);
    store.LoadStartConditions(); // falls back to the defaults in memory only
    EXPECT_EQ(store.ConditionName(), "broken");
    EXPECT_EQ(store.Conditions(), DefaultConditions());
    EXPECT_EQ(store.DeleteConditionSet("broken"), "broken");
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(fs::directory_iterator(Dir)->path().filename(), "Tsryn.ini"); // no temporary left
}
