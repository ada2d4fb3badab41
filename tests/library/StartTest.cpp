// The start of a run from an empty folder, and the read-only mode of the CLI.
#include "LibraryTestSupport.h"

namespace
{

TEST(StartTest, AnEmptyFolderGetsTheStandardConditionSet)
{
    TScratchDir dir;
    std::string settings = dir.File("Tsryn.ini");
    {
        // The block ends the library's life before the file is read, because part of the settings
        // text is written only by its destructor.
        TPFile lib(settings);
        EXPECT_EQ(lib.ConditionName(), Sj("標準"));
        EXPECT_EQ(lib.Conditions().Kakutei, 1);
        EXPECT_EQ(lib.FileCount(), 0);
        EXPECT_EQ(lib.CurrentFile(), -1);
        EXPECT_EQ(lib.CurrentRecord(), -1);
        EXPECT_FALSE(lib.Modified());
        EXPECT_FALSE(lib.UndoAvailable());
        EXPECT_EQ(lib.Rates().Items(), (std::vector<std::string>{"2.500", "3.000", "4.000"}));
    }
    std::string text = ReadBytes(settings);
    std::string line =
        Sj("標準=2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0");
    size_t section = text.find("[cond]");
    ASSERT_NE(section, std::string::npos) << text;
    size_t at = text.find(line, section);
    ASSERT_NE(at, std::string::npos) << text;
    // The byte before the match must end a line, so a longer condition name that merely ends in
    // the same text would fail here. The two bytes after it show that nothing follows the last
    // field.
    EXPECT_EQ(text[at - 1], '\n');
    EXPECT_EQ(text.substr(at + line.size(), 2), "\r\n");
    // The rates are written back at destruction.
    EXPECT_NE(text.find("colRates=2.500,3.000,4.000"), std::string::npos) << text;
}

TEST(StartTest, ReadOnlyWritesNoSettingsFile)
{
    TScratchDir dir;
    std::string settings = dir.File("Tsryn.ini");
    {
        TPFile lib(settings, true);
        EXPECT_EQ(lib.ConditionName(), Sj("標準"));
        EXPECT_EQ(lib.Conditions().Sennen, 25.0);
    }
    // Checked after the library is gone, so a write made by its destructor would be caught as
    // well.
    EXPECT_FALSE(fs::exists(settings));
}

} // namespace
