// One program per settings file: a second lock on the same file (under any spelling) is
// refused (the lock lives beside the settings, not in a runtime folder); a lock of a process that
// died does not block.
#include <gtest/gtest.h>

#include <filesystem>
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
}

} // namespace
