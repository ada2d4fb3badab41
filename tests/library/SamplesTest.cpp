// The sample library that a new checkout starts with: its settings file gives two readable
// condition sets and its machine files load without a skipped line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conditions/ConditionStore.h"
#include "library/TPFile.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"

namespace
{

// Checks the shipped sample folder through the same TPFile calls that load a user's data. One test
// opens the sample settings file, loads each condition set and compares the file's bytes before
// and after; the other loads every .txt and .csv file into a single library and compares what was
// kept with the raw bytes.
const std::string SamplesDir = TSR_SAMPLES_DIR;

int Count(const std::string& bytes, std::string_view what)
{
    int n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(SampleLibrary, SettingsHoldTwoReadableSets)
{
    const std::string path = SamplesDir + "/Tsryn.ini";
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));

    TPFile library(path, true);
    EXPECT_EQ(library.ConditionName(), Sj("標準"));
    EXPECT_EQ(library.Conditions(), DefaultConditions());
    EXPECT_EQ(library.Rates().Items(), (std::vector<std::string>{"2.500", "3.000", "4.000"}));
    const std::vector<std::string> names = library.ConditionSetNames();
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names)
        EXPECT_TRUE(library.LoadConditionSet(name)) << Cp932ToUtf8(name);
    // These values are read after the loop, so they reflect the set loaded last.
    EXPECT_EQ(library.RuleName(), Sj("1回交換"));
    EXPECT_EQ(library.ServiceHours(), 2);

    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
}

TEST(SampleLibrary, EveryMachineLineIsAccepted)
{
    // The settings path lies outside the samples, keeping their Tsryn.ini out of this test.
    TPFile library((std::filesystem::temp_directory_path() / "tsr_no_settings.ini").string(), true);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SamplesDir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".txt" && ext != ".csv")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(entry.path().string(), bytes));
        EXPECT_EQ(Count(bytes, "\r\n"), Count(bytes, "\n")); // CR LF line ends
        ASSERT_TRUE(library.LoadLibraryFile(entry.path().string(), OpenMode::Read));
        EXPECT_TRUE(library.LastSkippedLines().empty());
        // Empty lines and repeats differing only in letter case are dropped without being reported
        // as skipped, so only this count reveals them. It also requires a line end after the last
        // line.
        EXPECT_EQ(library.Lines(library.CurrentFile()).Count(), Count(bytes, "\n"));
        ++files;
    }
    // Guards against passing on a folder where nothing was loaded.
    EXPECT_GE(files, 3);

    std::vector<std::string> duplicates;
    EXPECT_TRUE(library.FindDuplicateNames(duplicates)); // the check has something to find
}
