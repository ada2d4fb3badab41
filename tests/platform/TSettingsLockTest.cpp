// One program per settings file: a second lock on the same file (under any spelling) is
// refused (the lock lives beside the settings, not in a runtime folder); a lock of a process that
// died does not block; the lock file goes at a normal release, and only the holder's release
// removes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TSettingsLock.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

namespace
{

class SettingsLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(Dir / "real");
        fs::create_directory_symlink(Dir / "real", Dir / "link");
        Settings = (Dir / "real" / "Tsryn.ini").string();
    }
    TScratchDir Scratch{"tsr-lock-"};
    const fs::path& Dir = Scratch.Path();
    std::string Settings;
};

TEST_F(SettingsLockTest, SecondLockOnTheSameSettingsIsRefusedUnderAnySpelling)
{
    TSettingsLock first;
    ASSERT_TRUE(first.Acquire(Settings)); // the settings file need not exist yet
    for (const fs::path& other :
         {fs::path(Settings), Dir / "link" / "Tsryn.ini", Dir / "real" / "." / "Tsryn.ini"}) {
        TSettingsLock second;
        EXPECT_FALSE(second.Acquire(other.string())) << other;
    }
    TSettingsLock elsewhere;
    EXPECT_TRUE(elsewhere.Acquire((Dir / "Tsryn.ini").string()));
    first.Release();
    TSettingsLock after;
    EXPECT_TRUE(after.Acquire(Settings));
}

TEST_F(SettingsLockTest, LockOfAProcessThatDiedDoesNotBlock)
{
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TSettingsLock lock;
        ::_exit(lock.Acquire(Settings) ? 0 : 1); // ends without releasing
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(Settings + ".lock"));
    TSettingsLock lock;
    EXPECT_TRUE(lock.Acquire(Settings));
    lock.Release();
    EXPECT_FALSE(fs::exists(Settings + ".lock"));
}

TEST_F(SettingsLockTest, OnlyTheHoldersReleaseRemovesTheLockFile)
{
    const std::string lockFile = Settings + ".lock";
    TSettingsLock first;
    ASSERT_TRUE(first.Acquire(Settings));
    {
        TSettingsLock refused;
        EXPECT_FALSE(refused.Acquire(Settings));
    }
    // The refused start ended: the running program's file and lock are still there.
    ASSERT_TRUE(fs::exists(lockFile));
    TSettingsLock again;
    EXPECT_FALSE(again.Acquire(Settings));
    first.Release();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_TRUE(again.Acquire(Settings));

    // Somebody put another file in the lock's place: the release leaves that file alone.
    fs::rename(lockFile, Dir / "moved.lock");
    std::ofstream(lockFile) << "other";
    again.Release();
    EXPECT_TRUE(fs::exists(lockFile));
}

} // namespace
