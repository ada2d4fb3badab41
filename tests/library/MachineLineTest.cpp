// The single-line operations: formatting, parsing, the name and the line check.
#include "LibraryTestSupport.h"

#include "model/MachineLine.h"
#include "platform/ConvertError.h"
#include "support/ChangeConditions.h"

namespace
{

// Pins down how one comma-separated machine line becomes a record, how a record becomes a line
// again, and which lines are accepted. Parsing and formatting go through the current machine of
// the fixture's TPFile, so those tests set or parse a record before reading it back. The checks
// compare names with the lines of the current file, so a file is added or loaded first; mode 0
// checks a line to be added, mode 1 one that replaces the current machine. An unacceptable line
// gives false, a field that does not convert throws EConvertError, and ReadMachineLine turns both
// into false with a reason.
class MachineLineTest : public LibraryTest
{
};

TEST_F(MachineLineTest, FormatsTheWorkedExample)
{
    Lib->SetCurrentMachine({Sj("CR新基準"), 359, 2300, 6, 1.94, 3, 0.5, 1, 2300, 0, 1, 0.5, 5, 0});
    EXPECT_EQ(Lib->FormatMachineLine(),
              Sj("CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0"));
}

TEST_F(MachineLineTest, FormatRoundsHalvesAwayFromZero)
{
    // 99.25 and 1.0625 have exact binary forms, so they are true halves at one and three decimals.
    // Rounding half to even would give 99.2 and 1.062; the expected 99.3 and 1.063 show that
    // halves go away from zero.
    Lib->SetCurrentMachine({"R", 99.25, 1, 0, 1.0625, 0, 0, 0, 0, -50, 0, 0, 1, 0});
    EXPECT_EQ(Lib->FormatMachineLine(), "R,99.3,1,0,1.063,0,0.000,0,0,-50,0,0.000,1,0");
}

TEST_F(MachineLineTest, ParseThenFormatGivesTheLineBack)
{
    std::string line = Sj("CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0");
    Lib->ParseMachineLine(line);
    EXPECT_EQ(Lib->CurrentMachine(), (MachineRecord{Sj("CR新基準"), 359, 2300, 6, 1.94, 3, 0.5, 1,
                                                    2300, 0, 1, 0.5, 5, 0}));
    EXPECT_EQ(Lib->FormatMachineLine(), line);
}

TEST_F(MachineLineTest, NameKeepsItsTrailingBlank)
{
    std::string line = "AB ,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0";
    Lib->ParseMachineLine(line);
    EXPECT_EQ(Lib->CurrentMachine().Name, "AB ");
    EXPECT_EQ(TPFile::LineName(line), "AB ");
    EXPECT_EQ(TPFile::LineName("no comma"), "no comma");
}

TEST_F(MachineLineTest, ParseStopsAtABadFieldKeepingTheFieldsBefore)
{
    // The old values differ from those in the line, so each field shows whether it was written.
    // Name and Ratio are replaced before "12a" stops the parse; Dedama stays 3, and Sidou stays 4
    // because the line's 6 is never reached.
    Lib->SetCurrentMachine({"old", 2, 3, 4, 5, 0, 0.1, 1, 1, 1, 1, 0.1, 1, 1});
    try {
        Lib->ParseMachineLine("new,99.9,12a,6,1.940,3,0.500,1,2300,0,1,0.500,5,0");
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, Sj("'12a' は数値ではありません"));
    }
    EXPECT_EQ(Lib->CurrentMachine().Name, "new");
    EXPECT_EQ(Lib->CurrentMachine().Ratio, 99.9);
    EXPECT_EQ(Lib->CurrentMachine().Dedama, 3);
    EXPECT_EQ(Lib->CurrentMachine().Sidou, 4);
}

class KakuteiFromType : public MachineLineTest, public testing::WithParamInterface<int>
{
};

TEST_P(KakuteiFromType, IsZeroOnlyForRightTypeAndCardReader)
{
    int type = GetParam();
    // Parsing a line also sets Kakutei in the conditions. Starting from 7, which is neither
    // expected result, proves that the parse wrote the value: types 2 and 3 give 0, types 0, 1 and
    // 4 give 1.
    ChangeConditions(*Lib, [&](ConditionSet& changed) { changed.Kakutei = 7; });
    Lib->ParseMachineLine(MachineLine("A", 5, std::to_string(type)));
    EXPECT_EQ(Lib->Conditions().Kakutei, (type == 2 || type == 3) ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Types, KakuteiFromType, testing::Range(0, 5));

// One field of a valid line replaced, and whether the check accepts the line.
struct RangeCase {
    // Index into the fourteen fields, with 0 for the name.
    int Field;
    const char* Text;
    bool Accepted;
};

class CheckRange : public MachineLineTest, public testing::WithParamInterface<RangeCase>
{
};

TEST_P(CheckRange, AcceptsExactlyTheRange)
{
    const RangeCase& c = GetParam();
    // Every field at the lower end of its range...
    std::vector<std::string> fields = {"X", "1.0001", "1",      "0", "1", "0", "0",
                                       "0", "0",      "-10000", "0", "0", "1", "0"};
    ASSERT_TRUE(Lib->AddLibraryFile(Dir.File("a.csv")));
    // The unchanged line has to pass first; otherwise a rejection below could come from some other
    // field than the one under test.
    ASSERT_TRUE(Lib->CheckMachineLine(JoinFields(fields), 0));
    // ...then the one under test.
    fields[c.Field] = c.Text;
    EXPECT_EQ(Lib->CheckMachineLine(JoinFields(fields), 0), c.Accepted) << JoinFields(fields);
}

// Cases sit on both sides of a limit where they can. The limits are not all inclusive: field 1
// must be above 1, so "1.0" fails while the base line's 1.0001 passes; field 6 may equal 1, but
// field 11 must stay below it, so 0.999 passes and 1 fails.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CheckRange,
    testing::Values(
        RangeCase{1, "1", false}, RangeCase{1, "1.0", false}, RangeCase{1, "99999", true},
        RangeCase{2, "0", false}, RangeCase{2, "10000", true}, RangeCase{2, "10001", false},
        RangeCase{3, "-1", false}, RangeCase{3, "7", true}, RangeCase{3, "8", false},
        RangeCase{4, "0.999", false}, RangeCase{4, "25", true}, RangeCase{5, "-1", false},
        RangeCase{5, "4", true}, RangeCase{5, "5", false}, RangeCase{6, "-0.001", false},
        RangeCase{6, "1", true}, RangeCase{6, "1.001", false}, RangeCase{7, "-1", false},
        RangeCase{7, "20", true}, RangeCase{7, "21", false}, RangeCase{8, "-1", false},
        RangeCase{8, "10000", true}, RangeCase{8, "10001", false}, RangeCase{9, "-10001", false},
        RangeCase{9, "10000", true}, RangeCase{9, "10001", false}, RangeCase{10, "-1", false},
        RangeCase{10, "2", true}, RangeCase{10, "3", false}, RangeCase{11, "-0.001", false},
        RangeCase{11, "0.999", true}, RangeCase{11, "1", false}, RangeCase{12, "0", false},
        RangeCase{12, "9999", true}, RangeCase{13, "-1", false}, RangeCase{13, "100", true}));

// Lines that are not machine lines are rejected before any field is converted, so none of
// these raises a conversion error.
class CheckShape : public MachineLineTest, public testing::WithParamInterface<std::string>
{
};

// A conversion error would escape CheckMachineLine and fail the test, so a plain false also proves
// that the field count and the name are checked before any number is read.
TEST_P(CheckShape, RejectsWithoutConverting)
{
    ASSERT_TRUE(Lib->AddLibraryFile(Dir.File("a.csv")));
    EXPECT_FALSE(Lib->CheckMachineLine(GetParam(), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CheckShape,
    testing::Values("", "5", "abc",
                    // thirteen fields, otherwise valid
                    "A,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5",
                    // fifteen and sixteen fields
                    "A,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0,0",
                    "A,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0,0,0",
                    // a name with a comma shifts every field: fifteen fields
                    "A,B,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0",
                    // short lines with text where numbers belong
                    "A,x,y", ",,,,,,,,,,,,,,",
                    // an empty name is rejected before the bad number after it is read
                    ",359.0,12a,6,1.940,3,0.500,1,2300,0,1,0.500,5,0"));

// A field that does not convert is an error naming the field's text, not a rejection.
struct ConversionCase {
    int Field;
    const char* Text;
    const char* Message; // UTF-8
};

class CheckConversion : public MachineLineTest, public testing::WithParamInterface<ConversionCase>
{
};

// The message quotes the field's text and depends on the kind of number: fields 2 and 13 are read
// as integers, fields 1 and 11 as floating point. An empty last field still counts as a field, so
// a line ending in "5," has fourteen and gets as far as the conversion of ''.
TEST_P(CheckConversion, ThrowsTheFieldsMessage)
{
    const ConversionCase& c = GetParam();
    ASSERT_TRUE(Lib->AddLibraryFile(Dir.File("a.csv")));
    try {
        Lib->CheckMachineLine(MachineLine("A", c.Field, c.Text), 0);
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, Sj(c.Message));
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, CheckConversion,
                         testing::Values(ConversionCase{2, "12a", "'12a' は数値ではありません"},
                                         ConversionCase{13, "", "'' は数値ではありません"},
                                         ConversionCase{1, "x", "'x' は浮動小数点数ではありません"},
                                         ConversionCase{11, "0.5.1",
                                                        "'0.5.1' は浮動小数点数ではありません"}));

// Fields are converted and range-checked one at a time from left to right. Were all of them
// converted first, the "z" in field 12 would throw before the 0 in field 2 could be refused.
TEST_F(MachineLineTest, AFieldOutOfRangeStopsTheCheckBeforeALaterBadNumber)
{
    ASSERT_TRUE(Lib->AddLibraryFile(Dir.File("a.csv")));
    auto fields = ValidFields("A");
    fields[2] = "0";  // Dedama out of range
    fields[12] = "z"; // Limit not a number
    EXPECT_FALSE(Lib->CheckMachineLine(JoinFields({fields.begin(), fields.end()}), 0));
}

TEST_F(MachineLineTest, AddModeNeedsANameNoLineBearsByteForByte)
{
    std::string path = Dir.File("a.csv");
    WriteBytes(path, MachineLine("Abc") + "\r\n" + MachineLine(Sj("ｶﾅ")) + "\r\n");
    ASSERT_TRUE(Lib->LoadLibraryFile(path, OpenMode::Read));
    // Field 1 becomes 400.0 so that the whole line differs from the stored one, leaving the name
    // alone to decide. Letter case and kana width both make a different name here, although the
    // line list itself ignores letter case when comparing whole lines.
    EXPECT_FALSE(Lib->CheckMachineLine(MachineLine("Abc", 1, "400.0"), 0));
    EXPECT_TRUE(Lib->CheckMachineLine(MachineLine("ABC", 1, "400.0"), 0));
    EXPECT_FALSE(Lib->CheckMachineLine(MachineLine(Sj("ｶﾅ"), 1, "400.0"), 0));
    EXPECT_TRUE(Lib->CheckMachineLine(MachineLine(Sj("カナ"), 1, "400.0"), 0));
    // A trailing blank makes another name.
    EXPECT_TRUE(Lib->CheckMachineLine(MachineLine("Abc ", 1, "400.0"), 0));
}

TEST_F(MachineLineTest, ReplaceModeAcceptsTheCurrentMachinesOwnName)
{
    std::string path = Dir.File("a.csv");
    WriteBytes(path, MachineLine("A") + "\n" + MachineLine("B") + "\n");
    ASSERT_TRUE(Lib->LoadLibraryFile(path, OpenMode::Read));
    // Loading leaves the last line current, which would be B, so A has to be selected for the
    // own-name checks to mean anything.
    ASSERT_TRUE(Lib->SelectMachine(0, 0)); // A
    EXPECT_EQ(Lib->FindNameInFile("A"), 1);
    EXPECT_EQ(Lib->FindNameInFile("B"), 2);
    // 0 means that no line bears the name; the comparison heeds letter case.
    EXPECT_EQ(Lib->FindNameInFile("a"), 0);
    EXPECT_TRUE(Lib->CheckMachineLine(MachineLine("A", 2, "400"), 1));
    EXPECT_FALSE(Lib->CheckMachineLine(MachineLine("B", 2, "400"), 1));
    EXPECT_TRUE(Lib->CheckMachineLine(MachineLine("C", 2, "400"), 1));
    // Add mode refuses even the current machine's own name.
    EXPECT_FALSE(Lib->CheckMachineLine(MachineLine("A", 2, "400"), 0));
}

// ReadMachineLine needs neither a library nor a current machine. It must agree with
// ParseMachineLine on a good line, and on a bad one it hands back the CP932 reason instead of
// throwing, even for "12a".
TEST_F(MachineLineTest, ALineOnItsOwnIsCheckedThenReadAsTheCurrentMachineWouldBe)
{
    MachineRecord m;
    std::string reason;
    const std::string line = Sj("CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0");
    ASSERT_TRUE(ReadMachineLine(line, m, reason)) << reason;
    Lib->ParseMachineLine(line);
    EXPECT_EQ(m, Lib->CurrentMachine());

    struct Case {
        std::string Line;
        const char* Reason; // UTF-8
    };
    const Case refused[] = {
        {"A,359.0,2300", "項目が14個ではありません（3個）"},
        {MachineLine(""), "機種名がありません"},
        {MachineLine("A", 3, "8"), "始動口賞球の値が範囲外です"},
        {MachineLine("A", 2, "12a"), "'12a' は数値ではありません"},
    };
    // The reason string is reused between cases; as each expected text differs from the one
    // before, a stale reason would be noticed.
    for (const Case& c : refused) {
        EXPECT_FALSE(ReadMachineLine(c.Line, m, reason)) << c.Line;
        EXPECT_EQ(reason, Sj(c.Reason)) << c.Line;
    }
}

} // namespace
