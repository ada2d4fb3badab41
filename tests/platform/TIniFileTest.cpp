/*
 * Drives a TIniFile against real files in a scratch folder and compares the values it returns and
 * the exact bytes it leaves. A test seeds the file with Put, works on an ini object over the same
 * path, then looks at the disk with Get or with a second ini object, which cannot see the first
 * one's memory. Later tests make a write fail through folder or file permissions, or a missing
 * folder, and expect EWriteError with any old file unchanged. Batch, read-only and symbolic-link
 * use are covered as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ConvertError.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test
{
protected:
    // The assertion returns only from this helper, so a failed write marks the test as failed but
    // the test body still goes on.
    void Put(const std::string& bytes) { ASSERT_TRUE(WriteFileAtomically(Path, bytes)); }
    std::string Get()
    {
        std::string bytes;
        ReadWholeFile(Path, bytes);
        return bytes;
    }
    // Scratch stays first because members are initialised in declaration order, and both Dir and
    // Path are taken from it.
    TScratchDir Scratch{"tsr-ini-"};
    const fs::path& Dir = Scratch.Path();
    std::string Path = Scratch.File("Tsryn.ini");
};

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("size", "CondName", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("size", "FontSize", 10), 10);
    EXPECT_TRUE(ini.ReadSection("cond").empty());
}

TEST_F(IniFileTest, MatchesSectionsAndKeysWithoutCase)
{
    Put("[Size]\r\nSimdays=500\r\nbad=12a\r\n  spaced  =  v w  \r\n");
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadInteger("size", "SimDays", 1000), 500);
    EXPECT_EQ(ini.ReadInteger("SIZE", "bad", 7), 7); // not a whole number: the default
    EXPECT_EQ(ini.ReadString("size", "spaced", ""), "v w");
}

TEST_F(IniFileTest, WritesInPlaceAppendsAndKeepsOtherLinesByteForByte)
{
    Put("; comment\r\n[size]\r\nA=1\r\n\r\n[cond]\r\nx=1,2\r\n");
    TIniFile ini(Path);
    // The key matches A without case, and its line is rewritten with the caller's spelling: A=1
    // becomes a=2.
    ini.WriteString("size", "a", "2");
    // A new key goes after the section's last key, ahead of the blank line, while an unknown
    // section is added at the end of the file.
    ini.WriteString("size", "B", "3");
    ini.WriteString("rates", "colRates", "2.500");
    EXPECT_EQ(Get(), "; comment\r\n[size]\r\na=2\r\nB=3\r\n\r\n[cond]\r\nx=1,2\r\n"
                     "[rates]\r\ncolRates=2.500\r\n");
    TIniFile again(Path);
    EXPECT_EQ(again.ReadString("SIZE", "b", ""), "3");
}

TEST_F(IniFileTest, ListsDeletesAndErases)
{
    Put("[cond]\nb=1\na=2\nB=3\n[other]\nk=v\n");
    TIniFile ini(Path);
    // B repeats b when case is ignored, so the list holds the first spelling once, in file order.
    EXPECT_EQ(ini.ReadSection("COND"), (std::vector<std::string>{"b", "a"}));
    ini.DeleteKey("cond", "a");
    EXPECT_EQ(Get(), "[cond]\nb=1\nB=3\n[other]\nk=v\n");
    ini.EraseSection("cond");
    EXPECT_EQ(Get(), "[other]\nk=v\n");
}

TEST_F(IniFileTest, FileWithoutFinalLineEnd)
{
    Put("[size]\r\nA=1");
    TIniFile ini(Path);
    // The last line has no line end, so one must be added first or the file would read A=1B=2.
    ini.WriteString("size", "B", "2");
    EXPECT_EQ(Get(), "[size]\r\nA=1\r\nB=2\r\n");
}

TEST_F(IniFileTest, ReadOnlyNeverTouchesTheDisk)
{
    Put("[size]\r\nA=1\r\n");
    TIniFile ini(Path, true);
    ini.WriteString("size", "A", "9");
    EXPECT_EQ(ini.ReadString("size", "A", ""), "9");
    EXPECT_EQ(Get(), "[size]\r\nA=1\r\n");
}

TEST_F(IniFileTest, FailedWriteRaisesAndLeavesTheOldFileWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    Put("[size]\r\nA=1\r\n");
    TIniFile ini(Path);
    // Without write permission on the folder, no file can be created in it or renamed over the old
    // one.
    fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(ini.WriteString("size", "A", "2"), EWriteError);
    // The folder must be writable again before its entries can be removed.
    fs::permissions(Dir, fs::perms::owner_all);
    EXPECT_EQ(Get(), "[size]\r\nA=1\r\n");
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced)
{
    // The folder is writable, so only the file's own mark can stop the write. Root ignores
    // that mark, so as root the write runs in a child that has given root up.
    Put("[size]\r\nA=1\r\n");
    // Opened to everybody so that the child can still write in the folder under its new user id.
    fs::permissions(Dir, fs::perms::all);
    fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since after giving up root the process may no longer change it.
        // Exit code 2 keeps a failure here apart from a replaced file.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        TIniFile ini(Path);
        // Both outcomes leave through _exit, so the child runs neither the fixture's destructors
        // nor the rest of the test program.
        try {
            ini.WriteString("size", "A", "2");
        } catch (const EWriteError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the read-only file was replaced";
    EXPECT_EQ(Get(), "[size]\r\nA=1\r\n");
    // One entry means the refused write left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, FailedWriteIntoMissingFolderRaises)
{
    TIniFile ini((Dir / "no" / "Tsryn.ini").string());
    EXPECT_THROW(ini.WriteString("size", "A", "2"), EWriteError);
}

TEST_F(IniFileTest, BatchWritesOnce)
{
    TIniFile ini(Path);
    ini.BeginBatch();
    ini.WriteInteger("size", "A", 1);
    EXPECT_FALSE(fs::exists(Path));
    ini.WriteInteger("size", "B", 2);
    ini.EndBatch();
    EXPECT_EQ(Get(), "[size]\r\nA=1\r\nB=2\r\n");
}

TEST_F(IniFileTest, LastLineEndingInCrKeepsNoCrInItsValue)
{
    Put("[rates]\ncolRates=4\r");
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("rates", "colRates", ""), "4");
    // Adding a line after the lone CR must not turn that CR into part of the value 4 when the file
    // is read again.
    ini.WriteString("rates", "x", "1");
    TIniFile again(Path);
    EXPECT_EQ(again.ReadString("rates", "colRates", ""), "4");
}

TEST_F(IniFileTest, WritesThroughASymbolicLink)
{
    Put("[size]\r\nA=1\r\n");
    fs::path link = Dir / "link.ini";
    fs::create_symlink(Path, link);
    TIniFile ini(link.string());
    ini.WriteString("size", "A", "2");
    // Renaming a new file over the link's own path would leave a plain file here and the target
    // unchanged.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(), "[size]\r\nA=2\r\n");
}
