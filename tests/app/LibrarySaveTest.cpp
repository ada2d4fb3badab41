// The close's save of the whole library in one commit: what counts as saved afterwards, a
// sheet file that cannot be written (Abort takes the whole save back, Ignore saves the rest),
// a close with only sheet changes, and a sheet file that did not load whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/LibrarySave.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/SaveError.h"
#include "platform/TIniFile.h"
#include "sheets/SheetFile.h"
#include "support/ScratchDir.h"
#include "support/SheetMachines.h"

namespace fs = std::filesystem;

namespace
{

const std::string OldLine = "M,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100";
const std::string NewLine = "M,319.7,2100,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100";

class LibrarySaveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Old files: the machine files end their lines in LF (the save writes CR LF).
        for (const char* name : {"a.txt", "b.txt"})
            ASSERT_TRUE(WriteFileAtomically(Dir.File(name), OldLine + "\n"));
        fs::create_directories(Dir.File("far"));
        for (const std::string name : {"one.toml", "far/two.toml"})
            ASSERT_TRUE(WriteFileAtomically(Dir.File(name), SheetFileOf({"Old"})));
        ASSERT_TRUE(WriteFileAtomically(Settings(), "[size]\r\nGen=old\r\n"));
        Classic.emplace(Settings());
        OldSettings = Bytes("Tsryn.ini"); // with the condition set the start added
        std::vector<std::string> problems;
        for (const std::string name : {"one.toml", "far/two.toml"})
            ASSERT_EQ(Sheets.AddFile(Dir.File(name), problems), TSheetLibrary::AddResult::Added);
    }
    std::string Settings() const { return Dir.File("Tsryn.ini"); }
    std::string Bytes(const std::string& name) const
    {
        std::string bytes;
        ReadWholeFile(Dir.File(name), bytes);
        return bytes;
    }
    void ChangeEverything()
    {
        ASSERT_TRUE(Classic->LoadLibraryFile(Dir.File("a.txt"), OpenMode::Read));
        ASSERT_TRUE(Classic->LoadLibraryFile(Dir.File("b.txt"), OpenMode::Read));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Classic->SelectMachine(i, 0));
            Classic->ParseMachineLine(NewLine);
            ASSERT_TRUE(Classic->StoreMachine(1));
        }
        Classic->MarkModified();
        ChangeSheets();
    }
    void ChangeSheets()
    {
        const Sheet renewed = ParseSheetText(SheetFileOf({"New"})).Machines.at(0);
        for (int i = 0; i < 2; ++i)
            Sheets.StoreMachine(i, 0, renewed);
    }
    // The save with the settings' new text, each failure answered with `answer` and noted.
    LibrarySaveOutcome Save(SaveAnswer answer)
    {
        const std::string text = "[size]\r\nGen=new\r\n";
        return SaveLibrary(
            *Classic, Sheets, &text,
            [this, answer](const std::string& path, int error) {
                Asked.push_back(path + ": " + Cp932ToUtf8(SaveErrorReason(error)));
                return answer;
            },
            [](const SheetFileEntry&) { return true; });
    }
    bool SheetIsNew(const std::string& name) const
    {
        return Bytes(name).find("\"New\"") != std::string::npos;
    }

    TScratchDir Dir;
    std::optional<TPFile> Classic;
    TSheetLibrary Sheets;
    std::vector<std::string> Asked;
    std::string OldSettings;
};

TEST_F(LibrarySaveTest, EveryFileInOneCommitAndEachCountsAsSaved)
{
    ChangeEverything();
    const LibrarySaveOutcome outcome = Save(SaveAnswer::Abort);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_TRUE(outcome.SettingsSaved);
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(Bytes("a.txt"), NewLine + "\r\n");
    EXPECT_EQ(Bytes("b.txt"), NewLine + "\r\n");
    EXPECT_TRUE(SheetIsNew("one.toml"));
    EXPECT_TRUE(SheetIsNew("far/two.toml"));
    EXPECT_EQ(Bytes("Tsryn.ini"), "[size]\r\nGen=new\r\n");
    EXPECT_FALSE(Classic->Modified());
    EXPECT_FALSE(Sheets.Modified());
    EXPECT_FALSE(fs::exists(CommitRecordPath(Settings())));
}

// A sheet file whose folder went away: Abort leaves every file as it was, the libraries still
// changed, and no temporary behind; the user was told which file and why.
TEST_F(LibrarySaveTest, AFailedSheetWriteTakesTheWholeSaveBack)
{
    ChangeEverything();
    fs::remove_all(Dir.File("far"));
    const LibrarySaveOutcome outcome = Save(SaveAnswer::Abort);
    EXPECT_FALSE(outcome.Saved);
    EXPECT_FALSE(outcome.SettingsSaved);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], Dir.File("far/two.toml") + ": 保存先のﾌｫﾙﾀﾞがありません");
    EXPECT_EQ(Bytes("a.txt"), OldLine + "\n");
    EXPECT_EQ(Bytes("b.txt"), OldLine + "\n");
    EXPECT_FALSE(SheetIsNew("one.toml"));
    EXPECT_EQ(Bytes("Tsryn.ini"), OldSettings);
    EXPECT_TRUE(Classic->Modified());
    EXPECT_TRUE(Sheets.File(0).Modified);
    EXPECT_TRUE(Sheets.File(1).Modified);
    for (const auto& entry : fs::directory_iterator(Dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(TempInfix), std::string::npos)
            << entry.path();
    EXPECT_FALSE(fs::exists(CommitRecordPath(Settings())));
}

// Ignore saves the rest; only the file left out stays changed.
TEST_F(LibrarySaveTest, AnIgnoredSheetFileAloneStaysChanged)
{
    ChangeEverything();
    fs::remove_all(Dir.File("far"));
    const LibrarySaveOutcome outcome = Save(SaveAnswer::Ignore);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_TRUE(outcome.SettingsSaved);
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Bytes("a.txt"), NewLine + "\r\n");
    EXPECT_TRUE(SheetIsNew("one.toml"));
    EXPECT_FALSE(Classic->Modified());
    EXPECT_FALSE(Sheets.File(0).Modified);
    EXPECT_TRUE(Sheets.File(1).Modified);
    EXPECT_TRUE(Sheets.Modified());
}

// A close with only sheet changes commits them with the settings, and leaves the classic
// files as they are on the disk.
TEST_F(LibrarySaveTest, OnlySheetChangesAreSavedWithoutTouchingTheClassicFiles)
{
    ASSERT_TRUE(Classic->LoadLibraryFile(Dir.File("a.txt"), OpenMode::Read));
    Classic->MarkSaved();
    ChangeSheets();
    const LibrarySaveOutcome outcome = Save(SaveAnswer::Abort);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_TRUE(SheetIsNew("one.toml"));
    EXPECT_TRUE(SheetIsNew("far/two.toml"));
    EXPECT_EQ(Bytes("a.txt"), OldLine + "\n");
    EXPECT_EQ(Bytes("Tsryn.ini"), "[size]\r\nGen=new\r\n");
    EXPECT_FALSE(Sheets.Modified());
}

// Opening files changes the list alone; a changed classic file whose reading skipped lines is
// written only with the user's word, and one left out keeps the library changed.
TEST_F(LibrarySaveTest, OnlyChangedClassicFilesAreWrittenAndSkippedLinesNeedTheUsersWord)
{
    const std::string bad = OldLine + "\nabc,def\n";
    ASSERT_TRUE(WriteFileAtomically(Dir.File("bad.txt"), bad));
    for (const char* name : {"a.txt", "b.txt", "bad.txt"})
        ASSERT_TRUE(Classic->LoadLibraryFile(Dir.File(name), OpenMode::Read));
    Classic->MarkModified();
    ASSERT_TRUE(Classic->SelectMachine(2, 0));
    Classic->ParseMachineLine(NewLine);
    ASSERT_TRUE(Classic->StoreMachine(1));
    std::vector<std::string> asked;
    auto save = [&](bool agree) {
        return SaveLibrary(
            *Classic, Sheets, nullptr, nullptr, [](const SheetFileEntry&) { return true; },
            [&asked, agree](const std::string& path, int skipped) {
                asked.push_back(path + " " + std::to_string(skipped));
                return agree;
            });
    };
    EXPECT_TRUE(save(false).Saved);
    EXPECT_EQ(asked, std::vector<std::string>{Dir.File("bad.txt") + " 1"});
    EXPECT_EQ(Bytes("bad.txt"), bad);
    EXPECT_EQ(Bytes("a.txt"), OldLine + "\n");
    EXPECT_TRUE(Classic->Modified());
    EXPECT_TRUE(save(true).Saved);
    EXPECT_EQ(Bytes("bad.txt"), NewLine + "\r\n");
    EXPECT_EQ(Bytes("bad.txt.bak"), bad);
    EXPECT_EQ(Bytes("a.txt"), OldLine + "\n");
    EXPECT_EQ(Bytes("b.txt"), OldLine + "\n");
    EXPECT_FALSE(Classic->Modified());
}

// The machines the reader left out are still in the file; only the user's word writes over
// them, and a file not written stays changed.
TEST_F(LibrarySaveTest, ASheetFileThatDidNotLoadWholeIsWrittenOnlyWhenTheUserAgrees)
{
    ASSERT_TRUE(WriteFileAtomically(Dir.File("bad.toml"),
                                    SheetFileOf({"A"}) + "[[machine]]\nname = \"X\"\n"));
    std::vector<std::string> problems;
    ASSERT_EQ(Sheets.AddFile(Dir.File("bad.toml"), problems), TSheetLibrary::AddResult::Added);
    EXPECT_FALSE(problems.empty());
    Sheets.DeleteMachine(2, 0);
    Sheets.DeleteMachine(0, 0);
    int asked = 0;
    const LibrarySaveOutcome outcome =
        SaveLibrary(*Classic, Sheets, nullptr, nullptr, [&asked](const SheetFileEntry& file) {
            ++asked;
            EXPECT_NE(file.Path.find("bad.toml"), std::string::npos);
            return false;
        });
    EXPECT_TRUE(outcome.Saved);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Sheets.File(0).Modified);
    EXPECT_TRUE(Sheets.File(2).Modified);
    EXPECT_TRUE(ReadSheetFile(Dir.File("one.toml")).Machines.empty());
    EXPECT_EQ(ReadSheetFile(Dir.File("bad.toml")).Problems.size(), size_t(1));
}

} // namespace
