// A close's save of twelve machine files and the settings file, killed at random moments: the
// next start finds every file old or every file new, never some of each.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "library/TPFile.h"
#include "platform/FileIo.h"
#include "platform/SaveCommit.h"
#include "platform/TIniFile.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

namespace
{

constexpr int Files = 12;

std::string Line(const std::string& name, const char* generation)
{
    return name + "," + generation + ",2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100";
}

class SaveKillTest : public ::testing::Test
{
protected:
    std::string Settings() const { return Scratch.File("Tsryn.ini"); }
    std::string MachineFile(int i) const { return Scratch.File("m" + std::to_string(i) + ".txt"); }

    // Every file old: generation 319.7 in the machine files, "old" in the settings.
    void WriteOld() const
    {
        for (int i = 0; i < Files; ++i)
            ASSERT_TRUE(WriteFileAtomically(MachineFile(i), Line("M", "319.7") + "\r\n"));
        ASSERT_TRUE(WriteFileAtomically(Settings(), "[size]\r\nGen=old\r\n"));
        // The temporaries of a save killed before its record are stale; the files' next
        // load would remove them.
        for (const auto& entry : fs::directory_iterator(Scratch.Path()))
            if (entry.path().filename().string().find(TempInfix) != std::string::npos)
                fs::remove(entry.path());
    }

    // The close's save in this process: the machine files new (generation 99.9), the
    // settings file's new text with them.
    void SaveNew() const
    {
        TPFile lib(Settings());
        std::vector<TPFile::TReplacement> files;
        for (int i = 0; i < Files; ++i)
            files.push_back({MachineFile(i), {Line("M", "99.9")}});
        lib.ReplaceFiles(std::move(files), -1, -1);
        TIniFile& ini = lib.Settings();
        ini.BeginBatch();
        ini.WriteString("size", "Gen", "new");
        const bool saved = lib.SaveAllFiles(nullptr, {{ini.Path(), ini.BatchText()}});
        ini.EndBatchWritten(saved);
    }

    // A child that saves; killed after `delay` unless it ends first. The time it took.
    std::chrono::microseconds SaveInChild(std::chrono::microseconds delay) const
    {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            SaveNew();
            ::_exit(0);
        }
        if (delay.count() >= 0) {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    }

    // After the next start: 0 every file old, 1 every file new, -1 some of each.
    int Generation() const
    {
        TPFile start(Settings()); // finishes a save its record names
        int old = 0, renewed = 0;
        for (int i = 0; i < Files; ++i) {
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(MachineFile(i), bytes));
            (bytes.find("319.7") != std::string::npos ? old : renewed) += 1;
        }
        (start.Settings().ReadString("size", "Gen", "") == "old" ? old : renewed) += 1;
        if (old != Files + 1 && renewed != Files + 1) {
            std::string state;
            for (int i = 0; i < Files; ++i) {
                std::string bytes;
                ReadWholeFile(MachineFile(i), bytes);
                state += bytes.find("319.7") != std::string::npos ? 'o' : 'n';
            }
            state += start.Settings().ReadString("size", "Gen", "");
            ADD_FAILURE() << state;
        }
        return old == Files + 1 ? 0 : renewed == Files + 1 ? 1 : -1;
    }

    TScratchDir Scratch{"tsr-savekill-"};
};

} // namespace

TEST_F(SaveKillTest, AKillAtAnyMomentLeavesEveryFileOldOrEveryFileNew)
{
    WriteOld();
    const auto whole = SaveInChild(std::chrono::microseconds(-1));
    ASSERT_EQ(Generation(), 1);
    std::mt19937 random(20270103);
    std::uniform_int_distribution<long> moment(0, whole.count() * 5 / 4);
    int halfSaved = 0, old = 0, renewed = 0;
    for (int trial = 0; trial < 100; ++trial) {
        WriteOld();
        SaveInChild(std::chrono::microseconds(moment(random)));
        const int generation = Generation();
        halfSaved += generation < 0;
        old += generation == 0;
        renewed += generation == 1;
        EXPECT_FALSE(fs::exists(CommitRecordPath(Settings())));
    }
    EXPECT_EQ(halfSaved, 0) << old << " old, " << renewed << " new";
}
