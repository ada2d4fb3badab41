// The recovery file read back: counts held to the file's length, and every line put through
// the check a machine file's line passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/RecoveryFormat.h"
#include "library/TPFile.h"
#include "platform/Cp932.h"
#include "tests/support/ScratchDir.h"

namespace
{

std::string Line(const std::string& name, const char* ratio = "319.7")
{
    return name + "," + ratio + ",2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100";
}

// A recovery file of one library file holding `lines` as they are, checksum and all.
// The current machine is the line named `current`, when given.
std::string Formatted(const std::vector<std::string>& lines, const std::string& current = "")
{
    TScratchDir scratch{"tsr-recovery-"};
    TPFile lib(scratch.File("Tsryn.ini"), true);
    lib.ReplaceFiles({{"a.txt", lines}}, -1, -1);
    for (int i = 0; i < lib.Lines(0).Count(); ++i) {
        if (!current.empty() && lib.Lines(0)[i] == current)
            lib.SelectMachine(0, i);
    }
    return FormatRecovery(lib, "/s/Tsryn.ini", "0");
}

// Replaces the first `from` by `to` and mends the checksum, as a crafted file would.
std::string Crafted(std::string bytes, const std::string& from, const std::string& to)
{
    bytes.replace(bytes.find(from), from.size(), to);
    bytes.erase(bytes.rfind("end "));
    // The hash is the format's own: FNV-1a of every byte before "end ".
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return bytes + "end " + text + "\n";
}

} // namespace

TEST(RecoveryFormat, ACountBeyondTheFilesLengthIsRefusedBeforeAnythingIsMade)
{
    const std::string sound = Formatted({Line("Alpha"), Line("Beta")});
    RecoveredLibrary read;
    std::string error;
    ASSERT_TRUE(ParseRecovery(sound, read, error)) << error;
    ASSERT_EQ(read.Files.at(0).Lines.size(), 2u);

    // Three bytes at least per line: a count the rest of the file cannot hold is a damaged
    // heading, refused before room is made for that many lines (not once the lines run out).
    for (const char* count : {"lines 100000000\n", "lines 2147483647\n", "lines 100\n"}) {
        SCOPED_TRACE(count);
        RecoveredLibrary crafted;
        EXPECT_FALSE(ParseRecovery(Crafted(sound, "lines 2\n", count), crafted, error));
        EXPECT_EQ(error, "ﾌｧｲﾙの見出しが壊れています");
        EXPECT_TRUE(crafted.Files.empty());
    }
}

TEST(RecoveryFormat, EveryLineGoesThroughTheLineCheck)
{
    const std::vector<std::string> lines = {
        Line("Alpha"),
        "Broken,1,2",          // three fields
        Line("Delta", "-5"),   // a ratio out of range
        Line("Evil\nZeta"),    // a line end inside: saved, it would be two lines
        Line("Alpha", "99.9"), // a second line of the name
        Line("ALPHA"),         // the line again but for case: dropped unreported
        " " + Line("Gamma"),   // blanks the reading of a file trims
        Line("Omega"),
    };
    RecoveredLibrary read;
    std::string error;
    ASSERT_TRUE(ParseRecovery(Formatted(lines, Line("Omega")), read, error)) << error;
    const std::vector<RefusedRecoveredLine> refused = CheckRecoveredLines(read);
    ASSERT_EQ(read.Files.size(), 1u);
    EXPECT_EQ(read.Files[0].Lines, (std::vector<std::string>{Line("Alpha"), Line("Omega")}));
    std::vector<std::string> refusedLines;
    for (const RefusedRecoveredLine& line : refused) {
        EXPECT_EQ(line.File, 0);
        EXPECT_FALSE(line.Reason.empty()) << line.Line;
        refusedLines.push_back(line.Line);
    }
    std::sort(refusedLines.begin(), refusedLines.end());
    std::vector<std::string> expected = {"Broken,1,2", Line("Delta", "-5"), Line("Evil\nZeta"),
                                         Line("Alpha", "99.9"), " " + Line("Gamma")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(refusedLines, expected);
    // The current place follows its line.
    EXPECT_EQ(read.CurrentFile, 0);
    ASSERT_GE(read.CurrentRecord, 0);
    EXPECT_EQ(read.Files[0].Lines[size_t(read.CurrentRecord)], Line("Omega"));
}
