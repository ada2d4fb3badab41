// Sheet files: reading, every refusal with its line and column, the rest of the file still
// loading, and the rewrite giving back the same machines.
#include <gtest/gtest.h>

#include <filesystem>

#include "SheetTestSheets.h"
#include "sheets/SheetFile.h"

namespace
{

const char* const GoodMachine = R"([[machine]]
name = "テスト銀河 ST"
heso_prize = 3
support_net = -0.2
support_seconds = 5.0

[machine.states.normal]
odds = 319.7
table = "heso"
ceiling = { spins = 950, to = "yutime" }

[machine.states.st]
odds = 99.4
table = "denchu"
support = true
spins = 163
after = "normal"

[machine.states.yutime]
odds = 319.7
table = "denchu"
support = true
spins = 379
after = "normal"

[[machine.tables.heso]]
share = 50
balls = 450
to = "st"
[[machine.tables.heso]]
share = 50
balls = 450
to = "normal"

[[machine.tables.denchu]]
share = 100
balls = 1500
to = "st"
)";

// Joins all problems in their order, one per line, so a single string comparison catches a
// missing, an extra or a misplaced one. An empty result means the text was read without any.
std::string Problems(const SheetFileContents& contents)
{
    std::string text;
    for (const SheetFileProblem& problem : contents.Problems)
        text += FormatSheetProblem("f.toml", problem) + "\n";
    return text;
}

TEST(SheetFile, ReadsAMachineInFileOrder)
{
    const SheetFileContents contents = ParseSheetText(GoodMachine);
    ASSERT_EQ("", Problems(contents));
    ASSERT_EQ(1u, contents.Machines.size());
    const Sheet& sheet = contents.Machines[0];
    EXPECT_EQ("テスト銀河 ST", sheet.Name);
    EXPECT_EQ(-0.2, sheet.SupportNet);
    // No key in the text names the base state; the reader fills it in.
    EXPECT_EQ("normal", sheet.Base);
    ASSERT_EQ(3u, sheet.States.size());
    EXPECT_EQ("normal", sheet.States[0].Name);
    EXPECT_EQ("st", sheet.States[1].Name);
    EXPECT_EQ("yutime", sheet.States[2].Name);
    EXPECT_EQ((SheetCeiling::Of(950, "yutime")), sheet.States[0].Ceiling);
    EXPECT_EQ(163, sheet.States[1].Spins);
    ASSERT_EQ(2u, sheet.Tables.size());
    // The state names happen to be in alphabetical order in the text too. It is heso coming before
    // denchu that tells file order from sorted order.
    EXPECT_EQ("heso", sheet.Tables[0].Name);
    // The extra parentheses keep the preprocessor from splitting the macro arguments at the commas
    // inside the braces.
    EXPECT_EQ((SheetRow{50, 450, "normal"}), sheet.Tables[0].Rows[1]);
    EXPECT_FALSE(contents.HasComments);
}

TEST(SheetFile, WriteThenReadGivesTheSameMachines)
{
    std::vector<Sheet> machines = ParseSheetText(GoodMachine).Machines;
    machines.push_back(StSheet());
    machines.push_back(CeilingSheet());
    // Quotes and a backslash must be escaped on writing, or the text would not parse back to this
    // name.
    machines.back().Name = "名前に \"引用符\" と \\ を含む機";
    // The sum is 0.30000000000000004, so a writer that rounds it to 0.3 would fail the equality
    // below.
    machines.back().SupportNet = 0.1 + 0.2; // not the shortest text of a decimal
    const std::string text = WriteSheetText(machines);
    const SheetFileContents back = ParseSheetText(text);
    ASSERT_EQ("", Problems(back));
    EXPECT_EQ(machines, back.Machines);
    // Writing what was just read gives identical text, so saving an unchanged file again does not
    // alter it.
    EXPECT_EQ(text, WriteSheetText(back.Machines));

    const std::string path =
        (std::filesystem::temp_directory_path() / "tessaryn-sheet-test.toml").string();
    ASSERT_TRUE(SaveSheetFile(path, machines));
    EXPECT_EQ(machines, ReadSheetFile(path).Machines);
    std::filesystem::remove(path);
    // An unreadable file is reported as a problem without line or column, not as an exception. The
    // at(0) call throws if the list is empty, where an index would be undefined behaviour.
    EXPECT_EQ("/no/such/dir/x.toml: ファイルを読めません\n",
              FormatSheetProblem("/no/such/dir/x.toml",
                                 ReadSheetFile("/no/such/dir/x.toml").Problems.at(0)) +
                  "\n");
}

struct RefusalCase {
    const char* What;
    const char* Replace; // a line of the good machine
    // May hold more or fewer lines than Replace, which moves the positions of everything after it
    // in the same text.
    const char* With;
    const char* Expected; // the one problem, as printed
};

class SheetRefusal : public testing::TestWithParam<RefusalCase>
{
};

// Each case breaks one line of a good machine; the problem names that line and column, the
// broken machine is left out and the good machine after it still loads.
TEST_P(SheetRefusal, NamesThePlaceAndLoadsTheRest)
{
    const RefusalCase& c = GetParam();
    std::string broken = GoodMachine;
    // Finds the first match only, so Replace carries enough neighbouring text to pick its place:
    // support = true stands under both st and yutime, but only st follows it with spins = 163.
    const size_t at = broken.find(c.Replace);
    // Stops a case whose text is no longer in GoodMachine, since replacing at npos would throw.
    ASSERT_NE(std::string::npos, at) << c.Replace;
    broken.replace(at, std::string(c.Replace).size(), c.With);
    std::string second = GoodMachine;
    // The second machine needs its own name, because a repeated name is a problem in itself and
    // would add a line to the output.
    second.replace(second.find("テスト銀河 ST"), std::string("テスト銀河 ST").size(), "二台目");
    const SheetFileContents contents = ParseSheetText(broken + "\n" + second);
    EXPECT_EQ(std::string(c.Expected) + "\n", Problems(contents));
    // This holds for the syntax error case too, so a text that fails to parse in one machine must
    // not end the reading of the whole file.
    ASSERT_EQ(1u, contents.Machines.size());
    EXPECT_EQ("二台目", contents.Machines[0].Name);
    // The broken machine is known by its name, as broken, not as absent.
    EXPECT_EQ(1u, contents.RefusedNames.size());
    // The control character case replaces the name itself, so the old name cannot be looked up
    // there and just the count above applies.
    if (broken.find("\"テスト銀河 ST\"") != std::string::npos) {
        EXPECT_TRUE(IsRefusedSheet(contents, "テスト銀河 ST"));
    }
    EXPECT_FALSE(IsRefusedSheet(contents, "二台目"));
    EXPECT_FALSE(IsRefusedSheet(contents, "ない機種"));
}

// A bad value is reported where the value starts, and a missing key at what calls for it: the
// state's name in its header for odds, the spins value for after. Sums are reported for the whole
// group. With the st odds of 99.4, the outcomes 1/99.4 + 1/1.5 + 1/2 give 1.1767 and are refused
// at the state's odds; shares of 50 and 49.5 give 99.5 and are refused at the table's first
// header.
const RefusalCase RefusalCases[] = {
    {"unknown table", "table = \"denchu\"\nsupport = true\nspins = 163",
     "table = \"denchuu\"\nsupport = true\nspins = 163",
     "f.toml:14:9: 出玉テーブル 'denchuu' がありません"},
    {"unknown state in a row", "to = \"normal\"", "to = \"nomal\"",
     "f.toml:33:6: 状態 'nomal' がありません"},
    {"missing after", "after = \"normal\"\n\n[machine.states.yutime]", "\n[machine.states.yutime]",
     "f.toml:16:9: spins を指定した状態には after が必要です"},
    {"counted ceiling whose state is not counted", "spins = 163",
     "spins = 163\nceiling = { spins = 10, to = \"normal\", counts = [\"normal\"] }",
     "f.toml:17:49: ceiling の counts にはこの状態 'st' を含めます"},
    {"counted ceiling naming no state", "spins = 163",
     "spins = 163\nceiling = { spins = 10, to = \"normal\", counts = [\"st\", \"stt\"] }",
     "f.toml:17:49: ceiling の counts の状態 'stt' がありません"},
    {"prize paying too much", "support = true\nspins = 163",
     "support = true\nprizes = [{ odds = 2, balls = 10 }, { odds = 5, balls = 10001 }]\nspins = "
     "163",
     "f.toml:16:57: prizes の balls は 0〜10000 の整数です"},
    {"move to no state", "support = true\nspins = 163",
     "support = true\nmoves = [{ odds = 300, to = \"tenraku\", from = 10 }]\nspins = 163",
     "f.toml:16:29: moves の状態 'tenraku' がありません"},
    {"outcomes above 1", "support = true\nspins = 163",
     "support = true\nprizes = [{ odds = 1.5, balls = 10 }]\nmoves = [{ odds = 2, to = \"normal\" "
     "}]\nspins = 163",
     "f.toml:13:8: 大当り・小当り・移行の確率の合計が 1 を超えています（1.176727028839705）"},
    {"support net without support", "table = \"heso\"\nceiling",
     "table = \"heso\"\nsupport_net = 1.5\nceiling",
     "f.toml:10:15: support_net は support のある状態にだけ指定できます"},
    {"looks_like in a loop", "support = true\nspins = 163",
     "support = true\nlooks_like = \"st\"\nspins = 163",
     "f.toml:16:14: looks_like が輪になっています"},
    {"day cap out of range", "heso_prize = 3", "heso_prize = 3\nday_cap = 0",
     "f.toml:4:11: day_cap は 1〜10000000 の整数です"},
    {"shares not adding to 100", "share = 50\nballs = 450\nto = \"normal\"",
     "share = 49.5\nballs = 450\nto = \"normal\"",
     "f.toml:26:18: 出玉テーブル 'heso' の share の合計が 100 ではありません（99.5）"},
    {"odds out of range", "odds = 99.4", "odds = 1",
     "f.toml:13:8: odds は 1 より大きく 100000 以下です"},
    {"spins out of range", "spins = 163", "spins = 0",
     "f.toml:16:9: spins は 1〜100000 の整数です"},
    {"balls not whole", "balls = 1500", "balls = 1500.5", "f.toml:37:9: balls は整数で指定します"},
    {"heso prize out of range", "heso_prize = 3", "heso_prize = 16",
     "f.toml:3:14: heso_prize は 0〜15 の整数です"},
    {"name with a control character", "name = \"テスト銀河 ST\"", "name = \"テスト\\t銀河\"",
     "f.toml:2:8: 機種名は1〜40文字で、制御文字を含められません"},
    {"unknown key", "support = true\nspins = 163", "suport = true\nspins = 163",
     "f.toml:15:1: 不明なキー 'suport' です"},
    {"missing odds", "odds = 99.4\n", "", "f.toml:12:17: odds がありません"},
    {"state name with a control character", "[machine.states.st]",
     "[machine.states.\"S\\u0007t\"]\nodds = 5\ntable = \"heso\"\n[machine.states.st]",
     "f.toml:12:17: 状態名 'S\at' は1〜20文字で、制御文字を含められません"},
    {"unlimited rush that never returns", "balls = 1500\nto = \"st\"",
     "balls = 1500\nto = \"rush\"\n\n[machine.states.rush]\nodds = 10\ntable = "
     "\"rush\"\n[[machine.tables.rush]]\nshare = 100\nballs = 10\nto = \"rush\"",
     "f.toml:40:17: 状態 'rush' から通常状態に戻れません"},
    {"syntax error", "balls = 1500", "balls = = 1500",
     "f.toml:37:9: TOML の書式が正しくありません（Error while parsing value: could not determine "
     "value type）"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetRefusal, testing::ValuesIn(RefusalCases));

TEST(SheetFile, EveryProblemOfAMachineIsReported)
{
    std::string text = GoodMachine;
    text.replace(text.find("odds = 99.4"), 11, "odds = \"99\"");
    text.replace(text.find("spins = 379"), 11, "spins = -5");
    text.replace(text.find("balls = 1500"), 12, "balls = 100001");
    const SheetFileContents contents = ParseSheetText(text);
    EXPECT_EQ("f.toml:13:8: odds は数で指定します\n"
              "f.toml:23:9: spins は 1〜100000 の整数です\n"
              "f.toml:37:9: balls は 0〜100000 の整数です\n",
              Problems(contents));
    EXPECT_TRUE(contents.Machines.empty());
}

TEST(SheetFile, RepeatedNamesAndOtherShapes)
{
    const std::string twice = std::string(GoodMachine) + "\n" + GoodMachine;
    SheetFileContents contents = ParseSheetText(twice);
    EXPECT_EQ("f.toml:41:8: 機種名 'テスト銀河 ST' はこのファイルに既にあります\n",
              Problems(contents));
    EXPECT_EQ(1u, contents.Machines.size());
    EXPECT_FALSE(IsRefusedSheet(contents, "テスト銀河 ST")); // the first one loads

    // A broken machine and a sound one of the same name: the sound one is the machine.
    std::string broken = GoodMachine;
    broken.replace(broken.find("odds = 99.4"), 11, "odds = \"abc\"");
    contents = ParseSheetText(broken + "\n" + GoodMachine);
    // Here the broken machine comes first, so a refused machine must not claim its name and turn
    // the sound one into a repeat.
    EXPECT_EQ(1u, contents.Machines.size());
    EXPECT_FALSE(IsRefusedSheet(contents, "テスト銀河 ST"));

    contents = ParseSheetText("machine = 3\ntitle = \"x\"\n");
    // Both top-level faults are reported; the wrong shape of machine does not stop the check of
    // the other keys.
    EXPECT_EQ("f.toml:1:1: machine は [[machine]] の並びで指定します\n"
              "f.toml:2:1: 不明なキー 'title' です\n",
              Problems(contents));

    // An empty text is a valid file with no machines.
    contents = ParseSheetText("");
    EXPECT_EQ("", Problems(contents));
    EXPECT_TRUE(contents.Machines.empty());

    contents = ParseSheetText(std::string("# a comment\n") + GoodMachine);
    // WriteSheetText is given nothing but the machines, so a rewrite cannot keep comments; this
    // flag lets a caller know that there are some to lose.
    EXPECT_TRUE(contents.HasComments);
    EXPECT_EQ(1u, contents.Machines.size());
    // Each # is inside the string, one of them between escaped quotes, so the search for comments
    // has to follow TOML quoting and escapes. The machine is incomplete, which does not matter for
    // the flag.
    contents = ParseSheetText("[[machine]]\nname = \"#1 '機' \\\"#\\\"\"\n");
    EXPECT_FALSE(contents.HasComments);
}

TEST(SheetFile, SheetPathsAreTomlFiles)
{
    EXPECT_TRUE(IsSheetFilePath("a/b.toml"));
    EXPECT_TRUE(IsSheetFilePath("B.TOML"));
    EXPECT_FALSE(IsSheetFilePath("standard.txt"));
    // Shorter than the extension itself, so a comparison of the last five characters has to check
    // the length first.
    EXPECT_FALSE(IsSheetFilePath(".tom"));
}

} // namespace
