/*
 * Turns the running test's name and the process id into a folder path under the system's temp
 * directory, so that test processes running side by side do not share one folder.
 */
#pragma once
// A folder of its own for each test, made empty before the test and removed after it (a
// folder the test made read-only included).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TScratchDir
{
public:
    explicit TScratchDir(const std::string& prefix = "tsr-test-")
    {
        // Null while no test is running, so the object has to be made inside a test or its
        // fixture.
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = prefix + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                           "." + info->name();
        // Names of parameterized tests contain slashes, which would otherwise nest folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        FPath = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TScratchDir()
    {
        std::error_code ignored;
        // Removing entries needs write permission on the folder; the error codes keep the
        // destructor from throwing.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(FPath, ignored);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};
