// Adding and reading machine files: the line checks of a load, the report of skipped lines,
// the 199-byte pieces, the open modes and the file limit.
#include "LibraryTestSupport.h"

#include <algorithm>

#include "platform/ConvertError.h"

namespace
{

const std::string Fixtures = TSR_TEST_DATA_DIR "/library/";

class LoadTest : public LibraryTest
{
protected:
    std::vector<std::pair<int, std::string>> Skipped() const
    {
        std::vector<std::pair<int, std::string>> list;
        for (const SkippedLine& s : Lib->LastSkippedLines())
            list.emplace_back(s.LineNumber, s.Reason);
        return list;
    }
};

TEST_F(LoadTest, KeepsTheFirstOfLinesEqualByNameOrIgnoringCase)
{
    // CR LF lines: an exact repeat, a repeat of a name with other values, a line differing
    // only in letter case, a full-width variant of a name and a line with blanks around it.
    ASSERT_TRUE(Lib->LoadLibraryFile(Fixtures + "dupes.csv", OpenMode::Read));
    EXPECT_EQ(Lib->FileCount(), 1);
    EXPECT_EQ(Lib->CurrentFile(), 0);
    std::vector<std::string> lines = Lines(0);
    std::vector<std::string> expected = {
        Sj("CR花火,319.7,2000,4,1.800,3,0.600,1,2000,0,1,0.650,9999,0"),
        Sj("CR海峡,99.9,1200,5,1.500,3,0.300,1,1200,0,1,0.400,9999,0"),
        Sj("ｃｒ花火,319.7,2000,4,1.800,3,0.600,1,2000,0,1,0.650,9999,0"),
        Sj("CR青空,399.6,2400,3,1.900,3,0.500,1,2400,0,1,0.500,9999,100"),
    };
    std::vector<std::string> sortedLines = lines;
    std::sort(sortedLines.begin(), sortedLines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLines, expected);
    EXPECT_EQ(Lib->CurrentRecord(), 3);
    // Only the repeated name with other values is worth telling; the repeats lose nothing.
    EXPECT_EQ(Skipped(),
              (std::vector<std::pair<int, std::string>>{{4, Sj("同じ機種名がすでにあります")}}));
}

TEST_F(LoadTest, SkipsBadLinesReadsOnAndReportsThemByLineNumber)
{
    // LF lines, no newline after the last one.
    ASSERT_TRUE(Lib->LoadLibraryFile(Fixtures + "badlines.csv", OpenMode::Read));
    EXPECT_EQ(Names(0), (std::vector<std::string>{Sj("羽根物A"), Sj("羽根物F")}));
    EXPECT_EQ(Lines(0)[0], Sj("羽根物A,199.8,1000,5,1.200,0,0.000,0,0,0,0,0.000,9999,0"));
    EXPECT_EQ(Lib->CurrentRecord(), 1);
    EXPECT_EQ(Skipped(), (std::vector<std::pair<int, std::string>>{
                             {3, Sj("項目が14個ではありません（15個）")},
                             {4, Sj("項目が14個ではありません（13個）")},
                             {5, Sj("'12a' は数値ではありません")},
                             {6, Sj("初当り確率の値が範囲外です")},
                             {7, Sj("機種名がありません")},
                             {9, Sj("同じ機種名がすでにあります")},
                         }));
}

TEST_F(LoadTest, ReadsTheLineAfterAnEmptyLineAndABadNumber)
{
    Load("a.csv", MachineLine("A") + "\n\n" + MachineLine("B", 3, "x") + "\n" + MachineLine("C"));
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "C"}));
    ASSERT_EQ(Lib->LastSkippedLines().size(), 1u);
    EXPECT_EQ(Lib->LastSkippedLines()[0].LineNumber, 3);
}

TEST_F(LoadTest, ALongLineIsReadIn199BytePiecesOfBytes)
{
    // Line 1: 198 blanks-free bytes, then "ア" (0x83 0x41) whose trail byte starts the second
    // piece, then the rest of a machine line. The second piece thus reads as a machine named
    // "A" (the trail byte), the first as a one-field line.
    std::string katakanaA = Sj("ア");
    ASSERT_EQ(katakanaA, "\x83\x41");
    std::string first(198, 'x');
    std::string rest = MachineLine("A").substr(1);
    std::string bytes = first + katakanaA + rest + "\r\n" + MachineLine("B") + "\r\n";
    Load("long.csv", bytes);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(Lib->LastSkippedLines().size(), 1u);
    EXPECT_EQ(Lib->LastSkippedLines()[0].LineNumber, 1);
}

TEST_F(LoadTest, PiecesOfOneLineShareItsLineNumber)
{
    // 450 bytes before the line end: three pieces (199, 199, 52 bytes), each of one field.
    std::string bytes =
        MachineLine("A") + "\n" + std::string(450, 'y') + "\n" + MachineLine("B", 13, "x");
    Load("pieces.csv", bytes);
    std::vector<int> numbers;
    for (const SkippedLine& s : Lib->LastSkippedLines())
        numbers.push_back(s.LineNumber);
    EXPECT_EQ(numbers, (std::vector<int>{2, 2, 2, 3}));
}

TEST_F(LoadTest, APieceEndsAfter199Bytes)
{
    // 199 bytes before the LF: the first piece is the whole line, the LF alone an empty one.
    std::string whole = MachineLine(std::string(199 - MachineLine("").size(), 'N'));
    ASSERT_EQ(whole.size(), 199u);
    // 200 bytes: the first piece ends before the last digit of Omake "10".
    std::string cut = MachineLine(std::string(199 - MachineLine("").size(), 'M'), 13, "10");
    ASSERT_EQ(cut.size(), 200u);
    Load("exact.csv", whole + "\n" + cut + "\n");
    EXPECT_EQ(Lines(0), (std::vector<std::string>{cut.substr(0, 199), whole}));
    ASSERT_EQ(Lib->LastSkippedLines().size(), 1u);
    EXPECT_EQ(Lib->LastSkippedLines()[0].LineNumber, 2);
}

TEST_F(LoadTest, BytesBelowBlankAreTrimmedAtBothEnds)
{
    std::string bytes = std::string("\t \x01") + MachineLine("A") + " \x1f\r\n";
    Load("trim.csv", bytes);
    EXPECT_EQ(Lines(0), std::vector<std::string>{MachineLine("A")});
}

TEST_F(LoadTest, ALargeFileLoadsAsIfItsLinesWereAddedOneByOne)
{
    // Enough lines for the keys to be computed on several threads; names and whole lines
    // repeat in other letter cases and with other values, and some lines are bad.
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        int n = i * 7919 % 6007;
        std::string name = (n % 3 ? "cr" : "CR") + std::to_string(n % 2000) + Sj("号機");
        std::string line = MachineLine(name, 2, std::to_string(1000 + n % 4));
        if (i % 97 == 0)
            line = MachineLine(name, 13, "x");
        lines.push_back(line);
    }
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    Load("large.csv", bytes);

    TPFile reference(Dir.File("reference.ini"), true);
    ASSERT_TRUE(reference.AddLibraryFile("one-by-one"));
    int skipped = 0;
    for (const std::string& line : lines) {
        // A paste of one line: the add's check against the lines taken before it.
        try {
            reference.PasteMachines(line);
        } catch (const EConvertError&) {
        }
        if (reference.Lines(0).IndexOf(line) < 0)
            ++skipped;
    }
    EXPECT_EQ(Lines(0), reference.Lines(0).Lines());
    EXPECT_EQ(static_cast<int>(Lib->LastSkippedLines().size()), skipped);
}

TEST_F(LoadTest, CreateModeMakesAnEmptyFileAndReadsNothingOfAnExistingOne)
{
    std::string fresh = Dir.File("new.csv");
    ASSERT_TRUE(Lib->LoadLibraryFile(fresh, OpenMode::Create));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(Lib->Lines(0).Count(), 0);
    EXPECT_EQ(Lib->CurrentRecord(), -1);

    std::string old = Dir.File("old.csv");
    WriteBytes(old, MachineLine("A") + "\r\n");
    ASSERT_TRUE(Lib->LoadLibraryFile(old, OpenMode::Create));
    EXPECT_EQ(Lib->CurrentFile(), 1);
    EXPECT_EQ(Lib->Lines(1).Count(), 0);
    EXPECT_EQ(ReadBytes(old), MachineLine("A") + "\r\n");
}

TEST_F(LoadTest, AFileThatCannotBeOpenedAddsNothing)
{
    EXPECT_FALSE(Lib->LoadLibraryFile(Dir.File("missing.csv"), OpenMode::Read));
    EXPECT_FALSE(Lib->LoadLibraryFile(Dir.Path().string(), OpenMode::Read));
    EXPECT_FALSE(Lib->LoadLibraryFile(Dir.File("no/such/dir.csv"), OpenMode::Create));
    EXPECT_EQ(Lib->FileCount(), 0);
    EXPECT_EQ(Lib->CurrentFile(), -1);
}

TEST_F(LoadTest, TheSamePathIsAddedOnce)
{
    std::string path = Load("a.csv", MachineLine("A") + "\n");
    Lib->MarkModified();
    EXPECT_FALSE(Lib->LoadLibraryFile(path, OpenMode::Read));
    EXPECT_EQ(Lib->FileCount(), 1);
    EXPECT_TRUE(Lib->Modified());
}

TEST_F(LoadTest, AddingAFileClearsModifiedAndMakesItCurrent)
{
    Load("a.csv", MachineLine("A") + "\n" + MachineLine("B") + "\n" + MachineLine("C") + "\n");
    Lib->MarkModified();
    Load("b.csv", MachineLine("D") + "\n");
    EXPECT_FALSE(Lib->Modified());
    EXPECT_EQ(Lib->CurrentFile(), 1);
    EXPECT_EQ(Lib->CurrentRecord(), 0);
}

TEST_F(LoadTest, Takes255FilesAndRefusesThe256th)
{
    for (int i = 0; i < MaxLibraryFiles; ++i)
        ASSERT_TRUE(Lib->LoadLibraryFile(Dir.File(std::to_string(i) + ".csv"), OpenMode::Create))
            << i;
    EXPECT_EQ(Lib->FileCount(), 255);
    std::string last = Dir.File("255.csv");
    EXPECT_FALSE(Lib->LoadLibraryFile(last, OpenMode::Create));
    EXPECT_FALSE(fs::exists(last)); // a refused file is not created either
    WriteBytes(last, MachineLine("A") + "\n");
    EXPECT_FALSE(Lib->LoadLibraryFile(last, OpenMode::Read));
    EXPECT_EQ(Lib->FileCount(), 255);
    EXPECT_EQ(Lib->CurrentFile(), 254);
    EXPECT_TRUE(Lib->Lines(255).Empty());
}

} // namespace
