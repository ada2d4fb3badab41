// A close's save of twelve machine files, four sheet files and the settings file, killed at
// random moments: the next start finds every file old or every file new, never some of each.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/LibrarySave.h"
#include "library/TPFile.h"
#include "platform/FileIo.h"
#include "platform/SaveCommit.h"
#include "platform/TIniFile.h"
#include "sheets/SheetFile.h"
#include "support/ScratchDir.h"
#include "support/SheetMachines.h"

namespace fs = std::filesystem;

namespace
{

constexpr int ClassicFiles = 12;
constexpr int SheetFiles = 4;
constexpr int AllFiles = ClassicFiles + SheetFiles + 1;

std::string Line(const std::string& name, const char* generation)
{
    return name + "," + generation + ",2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100";
}

class SaveKillTest : public ::testing::Test
{
protected:
    std::string Settings() const { return Scratch.File("Tsryn.ini"); }
    std::string MachineFile(int i) const { return Scratch.File("m" + std::to_string(i) + ".txt"); }
    std::string SheetFile(int i) const { return Scratch.File("s" + std::to_string(i) + ".toml"); }

    // Every file old: generation 319.7 in the machine files, machine "Old" in the sheet
    // files, "old" in the settings.
    void WriteOld() const
    {
        for (int i = 0; i < ClassicFiles; ++i)
            ASSERT_TRUE(WriteFileAtomically(MachineFile(i), Line("M", "319.7") + "\r\n"));
        for (int i = 0; i < SheetFiles; ++i)
            ASSERT_TRUE(WriteFileAtomically(SheetFile(i), SheetFileOf({"Old"})));
        ASSERT_TRUE(WriteFileAtomically(Settings(), "[size]\r\nGen=old\r\n"));
        // The temporaries of a save killed before its record are stale; the files' next
        // load would remove them.
        for (const auto& entry : fs::directory_iterator(Scratch.Path()))
            if (entry.path().filename().string().find(TempInfix) != std::string::npos)
                fs::remove(entry.path());
    }

    // The close's save in this process: the machine files new (generation 99.9), the sheet
    // files' machine renamed "New", the settings file's new text with them.
    void SaveNew() const
    {
        TPFile lib(Settings());
        std::vector<TPFile::TReplacement> files;
        for (int i = 0; i < ClassicFiles; ++i)
            files.push_back({MachineFile(i), {Line("M", "99.9")}});
        lib.ReplaceFiles(std::move(files), 0, 0);
        TSheetLibrary sheets;
        std::vector<std::string> problems;
        const Sheet renewed = ParseSheetText(SheetFileOf({"New"})).Machines.at(0);
        for (int i = 0; i < SheetFiles; ++i) {
            sheets.AddFile(SheetFile(i), problems);
            sheets.StoreMachine(i, 0, renewed);
        }
        TIniFile& ini = lib.Settings();
        ini.BeginBatch();
        ini.WriteString("size", "Gen", "new");
        const std::string text = ini.BatchText();
        const LibrarySaveOutcome saved =
            SaveLibrary(lib, sheets, &text, nullptr, [](const SheetFileEntry&) { return true; });
        ini.EndBatchWritten(saved.SettingsSaved);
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

    // Each file after the next start, in order: 'o' old, 'n' new.
    std::string FileStates() const
    {
        TPFile start(Settings()); // finishes a save its record names
        std::string state;
        for (int i = 0; i < ClassicFiles; ++i) {
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(MachineFile(i), bytes));
            state += bytes.find("319.7") != std::string::npos ? 'o' : 'n';
        }
        for (int i = 0; i < SheetFiles; ++i) {
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(SheetFile(i), bytes));
            state += bytes.find("\"Old\"") != std::string::npos ? 'o' : 'n';
        }
        state += start.Settings().ReadString("size", "Gen", "") == "old" ? 'o' : 'n';
        return state;
    }

    // After the next start: 0 every file old, 1 every file new, -1 some of each.
    int Generation() const
    {
        const std::string state = FileStates();
        if (state == std::string(AllFiles, 'o'))
            return 0;
        if (state == std::string(AllFiles, 'n'))
            return 1;
        ADD_FAILURE() << state;
        return -1;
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
