// The sheet library: one file under two paths, the store and its names, undo. Its save is
// LibrarySaveTest's.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/TSheetLibrary.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"
#include "sheets/SheetFile.h"
#include "support/ScratchDir.h"
#include "support/SheetMachines.h"

namespace
{

// These tests run TSheetLibrary on real files in a scratch directory: a.toml with machines A and
// B, and a symbolic link to it. The file list goes through a settings file, while storing, adding
// and undoing change only the machines held in memory. Each test builds its own library, so
// selection and undo steps start fresh.
class SheetLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFileAtomically(Dir.File("a.toml"), SheetFileOf({"A", "B"})));
        std::filesystem::create_symlink(Dir.File("a.toml"), Dir.File("link.toml"));
    }
    TScratchDir Dir;
    std::vector<std::string> Problems;
};

TEST_F(SheetLibraryTest, FileUnderTwoPathsIsListedOnceAndTheListDropsTheSecond)
{
    const std::string ini = Dir.File("Tsryn.ini");
    {
        TIniFile settings(ini);
        settings.WriteString("SheetLib3", "file0", Dir.File("a.toml"));
        settings.WriteString("SheetLib3", "file1", Dir.File("link.toml"));
        // Nothing here creates b.toml, so this path leads to a.toml only once the ".." is folded
        // away by name.
        settings.WriteString("SheetLib3", "file2", Dir.File("b.toml/../a.toml"));
    }
    TSheetLibrary lib;
    lib.LoadList(TIniFile(ini), "3", Problems);
    EXPECT_EQ(lib.FileCount(), 1);
    // Three entries shrank to one, so the list differs from the settings file and counts as
    // changed.
    EXPECT_TRUE(lib.ListModified());
    EXPECT_EQ(lib.IndexOfFile(Dir.File("link.toml")), 0);
    EXPECT_EQ(lib.AddFile(Dir.File("link.toml"), Problems), TSheetLibrary::AddResult::Listed);
    EXPECT_EQ(lib.IndexOfFile(Dir.File("none.toml")), -1);
    TIniFile settings(ini);
    lib.SaveList(settings, "3");
    EXPECT_EQ(settings.ReadString("SheetLib3", "file0", ""), Dir.File("a.toml"));
    // The leftover key must go, or the next load would meet the dropped path again.
    EXPECT_FALSE(settings.ValueExists("SheetLib3", "file1"));
}

TEST_F(SheetLibraryTest, StoreRefusesATakenNameAndAddedMachinesGetAFreeOne)
{
    TSheetLibrary lib;
    ASSERT_EQ(lib.AddFile(Dir.File("a.toml"), Problems), TSheetLibrary::AddResult::Added);
    lib.SelectFile(0);
    Sheet b = lib.File(0).Machines[1];
    // The copy of machine 1 takes machine 0's name, so storing it at 1 would leave two machines
    // called A.
    b.Name = "A";
    std::string problem;
    EXPECT_FALSE(lib.StoreMachine(0, 1, b, &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(lib.File(0).Modified);

    Sheet longName = b;
    // The limit counts characters, not bytes: these 40 take 44 bytes in UTF-8.
    longName.Name = std::string(38, 'x') + "あい"; // 40 characters
    lib.AddMachines(0, {b, b, longName, longName});
    // Each added machine is checked against those before it, so the second copy of A gets a 2. The
    // first long name is free and stays whole; the second is cut to 35 characters to fit the five
    // of the suffix, 40 in all.
    EXPECT_EQ(Names(lib.File(0).Machines),
              (std::vector<std::string>{"A", "B", "A~ｺﾋﾟｰ", "A~ｺﾋﾟｰ2", longName.Name,
                                        std::string(35, 'x') + "~ｺﾋﾟｰ"}));
    for (const Sheet& sheet : lib.File(0).Machines)
        EXPECT_TRUE(IsValidSheetName(sheet.Name)) << sheet.Name;
    // The last machine added becomes the current one: two old and four new make index 5.
    EXPECT_EQ(lib.CurrentMachine(), 5);
    // One undo takes the whole paste back.
    ASSERT_TRUE(lib.CanUndo());
    lib.Undo();
    EXPECT_EQ(Names(lib.File(0).Machines), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(lib.File(0).Modified);
    // The refused store left no undo step of its own, so nothing remains after the paste is
    // undone.
    EXPECT_FALSE(lib.CanUndo());
}

// A save killed before its commit record leaves its temporaries beside the files; reading a
// file removes its own, and nothing else.
TEST_F(SheetLibraryTest, ReadingAFileRemovesTheTemporariesOfAKilledSave)
{
    // The first name ends in six characters after the infix and is removed; the second ends in
    // seven and stays. The third belongs to b.toml, which is not read here.
    for (const char* name :
         {"a.toml.tsrtmp-Ab12cD", "a.toml.tsrtmp-notours", "b.toml.tsrtmp-Ab12cD"})
        ASSERT_TRUE(WriteFileAtomically(Dir.File(name), "x"));
    TSheetLibrary lib;
    ASSERT_EQ(lib.AddFile(Dir.File("a.toml"), Problems), TSheetLibrary::AddResult::Added);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("a.toml.tsrtmp-Ab12cD")));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("a.toml.tsrtmp-notours")));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("b.toml.tsrtmp-Ab12cD")));
}

} // namespace
