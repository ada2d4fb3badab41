// The atomic write: the old file stays whole on failure, the temporary never follows a planted
// link, the new file keeps the old one's mode, and no temporary is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileIo.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

namespace
{

class FileIoTest : public ::testing::Test
{
protected:
    static std::string Get(const std::string& path)
    {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }
    // Everything in the folder but the names given.
    std::vector<std::string> Others(std::initializer_list<std::string> known) const
    {
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(Dir)) {
            std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }
    TScratchDir Scratch{"tsr-fileio-"};
    const fs::path& Dir = Scratch.Path();
    std::string Path = Scratch.File("a.txt");
};

TEST_F(FileIoTest, LinkPlantedAtTheOldTemporaryNameIsNotFollowed)
{
    std::string victim = (Dir / "victim").string();
    ASSERT_TRUE(WriteFileAtomically(victim, "keep"));
    ASSERT_TRUE(WriteFileAtomically(Path, "old"));
    fs::create_symlink(victim, Path + ".tmp-" + std::to_string(::getpid()));
    ASSERT_TRUE(WriteFileAtomically(Path, "new"));
    EXPECT_EQ(Get(victim), "keep");
    EXPECT_EQ(Get(Path), "new");
    EXPECT_FALSE(fs::is_symlink(Path));
}

TEST_F(FileIoTest, ReplacementKeepsTheModeAndLeavesNoTemporary)
{
    ASSERT_TRUE(WriteFileAtomically(Path, "old"));
    fs::permissions(Path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(Path, "new"));
    struct stat info {
    };
    ASSERT_EQ(::stat(Path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_TRUE(Others({"a.txt"}).empty());
}

TEST_F(FileIoTest, FailedRenameRemovesTheTemporaryAndTellsWhy)
{
    // A folder cannot be replaced by a file: the last step fails after the temporary exists.
    fs::create_directories(Path);
    int error = 0;
    EXPECT_FALSE(WriteFileAtomically(Path, "x", &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(IsDirectory(Path));
    EXPECT_TRUE(Others({"a.txt"}).empty());
}

TEST_F(FileIoTest, PreparedWritesAreCommittedTogetherOrNotAtAll)
{
    std::string second = (Dir / "b.txt").string();
    ASSERT_TRUE(WriteFileAtomically(Path, "a0"));
    {
        TAtomicWrite a, b;
        ASSERT_TRUE(a.Prepare(Path, "a1"));
        ASSERT_TRUE(b.Prepare(second, "b1"));
        EXPECT_EQ(Get(Path), "a0"); // nothing renamed before Commit
        EXPECT_EQ(Others({"a.txt"}).size(), 2u);
        EXPECT_TRUE(a.Commit());
    } // b is abandoned: its temporary goes, its target never appeared
    EXPECT_EQ(Get(Path), "a1");
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(Others({"a.txt"}).empty());
}

TEST_F(FileIoTest, TouchCreatesOnlyWhatIsMissing)
{
    ASSERT_TRUE(TouchFile(Path));
    EXPECT_EQ(Get(Path), "");
    ASSERT_TRUE(WriteFileAtomically(Path, "text"));
    ASSERT_TRUE(TouchFile(Path));
    EXPECT_EQ(Get(Path), "text");
    EXPECT_FALSE(TouchFile((Dir / "no" / "such").string()));
}

} // namespace
