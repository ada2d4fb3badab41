// Where the settings live: beside the executable only for a portable copy, otherwise in the XDG
// folders; and the first start of an installed program, which copies the samples and lists
// the copies without ever touching the installed files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/SettingsLocation.h"
#include "platform/TIniFile.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

namespace
{

// The names the programs pass (the settings schema's, app/LibraryList.h FirstStartListNames).
const SampleListNames Lists{"FileLib0", "SheetLib0", "file"};

// Builds a home folder and an install prefix inside a scratch folder and points the environment at
// them, so the tests neither read nor change the real user's settings. Each test starts as an
// installed program with an empty samples folder and no XDG variable set.
class SettingsLocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(Root / "home");
        fs::create_directories(Root / "prefix" / "bin");
        fs::create_directories(Root / "prefix" / "share" / "tessaryn" / "samples");
        // The old values are copied into strings before the first setenv, which may invalidate
        // what getenv returned. A variable that is unset gets no entry in Saved.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            if (const char* value = std::getenv(name))
                Saved.emplace_back(name, value);
        ::setenv("HOME", (Root / "home").c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_STATE_HOME");
    }
    void TearDown() override
    {
        // Unsetting all four first matters for a variable that was not set before the test: Saved
        // has no entry for it, so the loop below would leave the test's value behind.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            ::unsetenv(name);
        for (const auto& [name, value] : Saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::string Bin() const { return (Root / "prefix" / "bin").string(); }
    fs::path Samples() const { return Root / "prefix" / "share" / "tessaryn" / "samples"; }
    // The result of the read is dropped, so a failed read shows only as a mismatch in the text the
    // caller compares.
    static std::string Get(const fs::path& path)
    {
        std::string bytes;
        ReadWholeFile(path.string(), bytes);
        return bytes;
    }
    // Must return void, because ASSERT_TRUE leaves the function with a plain return. A failure
    // ends this helper but not the test that called it.
    static void Put(const fs::path& path, const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileAtomically(path.string(), bytes));
    }

    TScratchDir Scratch{"tsr-place-"};
    // Refers to the path inside Scratch, so Scratch has to be declared before it.
    const fs::path& Root = Scratch.Path();
    std::vector<std::pair<std::string, std::string>> Saved;
};

TEST_F(SettingsLocationTest, PortableCopyKeepsEverythingBesideTheExecutable)
{
    // This file alone makes the copy portable: the next test asks about the same folder without it
    // and gets the XDG folders.
    Put(Root / "prefix" / "bin" / "Tsryn.ini", "[size]\r\n");
    SettingsPlace place = LocateSettings(Bin());
    EXPECT_TRUE(place.Portable);
    EXPECT_EQ(place.SettingsFile, (Root / "prefix" / "bin" / "Tsryn.ini").string());
    EXPECT_EQ(place.DataFolder, Bin());
    EXPECT_EQ(place.StateFolder, Bin());
}

TEST_F(SettingsLocationTest, InstalledProgramUsesTheXdgFolders)
{
    struct Case {
        const char* Config; // nullptr: unset
        const char* Data;
        const char* State;
        std::string WantConfig, WantData, WantState;
    };
    const std::string home = (Root / "home").string();
    const Case cases[] = {
        {nullptr, nullptr, nullptr, home + "/.config", home + "/.local/share",
         home + "/.local/state"},
        // Empty and relative values count as unset.
        {"", "", "relative/state", home + "/.config", home + "/.local/share",
         home + "/.local/state"},
        {"/x/config", "/x/data", "/x/state", "/x/config", "/x/data", "/x/state"},
    };
    // Every case sets or unsets all three variables, so nothing carries over from the case before.
    // With the last one, /x/config gives the settings file /x/config/tessaryn/Tsryn.ini, while
    // /x/data and /x/state just gain the tessaryn folder.
    for (const Case& c : cases) {
        auto set = [](const char* name, const char* value) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        set("XDG_CONFIG_HOME", c.Config);
        set("XDG_DATA_HOME", c.Data);
        set("XDG_STATE_HOME", c.State);
        SettingsPlace place = LocateSettings(Bin());
        EXPECT_FALSE(place.Portable);
        EXPECT_EQ(place.SettingsFile, c.WantConfig + "/tessaryn/Tsryn.ini");
        EXPECT_EQ(place.DataFolder, c.WantData + "/tessaryn");
        EXPECT_EQ(place.StateFolder, c.WantState + "/tessaryn");
    }
}

TEST_F(SettingsLocationTest, SamplesFolderIsFoundOnlyWhenInstalled)
{
    // From prefix/bin the samples are found in prefix/share/tessaryn/samples. The home folder has
    // no share folder beside it, and the answer is then an empty string, which PrepareFirstStart
    // takes as no samples.
    EXPECT_EQ(InstalledSamplesFolder(Bin()), Samples().string());
    EXPECT_EQ(InstalledSamplesFolder((Root / "home").string()), "");
    EXPECT_EQ(InstalledSamplesFolder(""), "");
}

TEST_F(SettingsLocationTest, FirstStartCopiesTheSamplesAndListsTheCopies)
{
    // Written in the reverse of name order, while the list below expects a.csv as file0 and b.txt
    // as file1, so the numbering must not depend on the order of creation.
    Put(Samples() / "b.txt", "B\r\n");
    Put(Samples() / "a.csv", "A\r\n");
    Put(Samples() / "README.md", "not a machine file");
    Put(Samples() / "sheets.toml", "[[machine]]\n");
    Put(Samples() / "Tsryn.ini", Sj("[cond]\r\n標準=1\r\n"));
    // Takes the owner's write permission from the installed file, so a copy that kept its mode
    // would fail the permission check below.
    fs::permissions(Samples() / "a.csv", fs::perms::owner_read | fs::perms::group_read);
    SettingsPlace place = LocateSettings(Bin());
    std::string error;
    ASSERT_TRUE(PrepareFirstStart(place, InstalledSamplesFolder(Bin()), Lists, error)) << error;

    const fs::path data = place.DataFolder;
    EXPECT_EQ(Get(data / "a.csv"), "A\r\n");
    EXPECT_EQ(Get(data / "b.txt"), "B\r\n");
    EXPECT_FALSE(fs::exists(data / "README.md"));
    EXPECT_TRUE(fs::is_directory(place.StateFolder));
    // The copy is the user's to write, whatever the installed file's mode.
    EXPECT_NE(fs::status(data / "a.csv").permissions() & fs::perms::owner_write, fs::perms::none);

    TIniFile ini(place.SettingsFile, true);
    // Paths are stored in the settings as CP932, so the expected UTF-8 path is converted before
    // comparing.
    EXPECT_EQ(ini.ReadString("FileLib0", "file0", ""), Utf8ToCp932((data / "a.csv").string()));
    EXPECT_EQ(ini.ReadString("FileLib0", "file1", ""), Utf8ToCp932((data / "b.txt").string()));
    // The two machine files fill file0 and file1. A third entry would mean that the README, the
    // sheet file or the sample settings had been listed too.
    EXPECT_FALSE(ini.ValueExists("FileLib0", "file2"));
    EXPECT_EQ(Get(data / "sheets.toml"), "[[machine]]\n");
    EXPECT_EQ(ini.ReadString("SheetLib0", "file0", ""),
              Utf8ToCp932((data / "sheets.toml").string()));
    // The sample settings are the base of the new settings file: their condition survives beside
    // the lists added to it.
    EXPECT_EQ(ini.ReadString("cond", Sj("標準"), ""), "1");
    // A settings file here would turn the installed program into a portable copy at its next
    // start.
    EXPECT_FALSE(fs::exists(Root / "prefix" / "bin" / "Tsryn.ini"));
}

TEST_F(SettingsLocationTest, FirstStartLeavesWhatIsAlreadyThere)
{
    Put(Samples() / "a.txt", "installed\r\n");
    SettingsPlace place = LocateSettings(Bin());
    fs::create_directories(place.DataFolder);
    Put(fs::path(place.DataFolder) / "a.txt", "edited by the user\r\n");
    std::string error;
    // The copy skips a name that already exists in the data folder, and that counts as success,
    // not as an error.
    ASSERT_TRUE(PrepareFirstStart(place, Samples().string(), Lists, error)) << error;
    EXPECT_EQ(Get(fs::path(place.DataFolder) / "a.txt"), "edited by the user\r\n");

    // A second start finds its settings and changes nothing.
    Put(place.SettingsFile, "[size]\r\nLibNo=3\r\n");
    ASSERT_TRUE(PrepareFirstStart(place, Samples().string(), Lists, error)) << error;
    // The samples folder still holds a.txt, so an unchanged text shows that an existing settings
    // file stops the listing as well as the copying.
    EXPECT_EQ(Get(place.SettingsFile), "[size]\r\nLibNo=3\r\n");
    EXPECT_EQ(Get(Samples() / "a.txt"), "installed\r\n");
}

TEST_F(SettingsLocationTest, FirstStartRefusesABinFolderAndReportsFailures)
{
    Put(Samples() / "a.txt", "A\r\n");
    std::string error;
    // Filled in by hand, since LocateSettings gives a settings file in bin only together with
    // Portable set, and here Portable is false.
    SettingsPlace inBin{(Root / "prefix" / "bin" / "Tsryn.ini").string(), (Root / "data").string(),
                        (Root / "state").string(), false};
    EXPECT_FALSE(PrepareFirstStart(inBin, Samples().string(), Lists, error));
    EXPECT_NE(error.find("bin"), std::string::npos);
    EXPECT_FALSE(fs::exists(inBin.SettingsFile));
    // The refusal comes before any folder is made, so not even the data folder appears.
    EXPECT_FALSE(fs::exists(Root / "data"));

    // A data folder that is a file cannot be made.
    Put(Root / "blocked", "");
    // The settings file lies outside bin this time, so the failure can come only from the data
    // folder, whose parent is a plain file.
    SettingsPlace blocked{(Root / "config" / "Tsryn.ini").string(),
                          (Root / "blocked" / "tessaryn").string(), (Root / "state").string(),
                          false};
    // Empties the text of the first refusal, which could otherwise be mistaken for the message of
    // this one.
    error.clear();
    EXPECT_FALSE(PrepareFirstStart(blocked, Samples().string(), Lists, error));
    EXPECT_NE(error.find((Root / "blocked").string()), std::string::npos);
    // A settings file left by a failed start would make the next start take the setup as done and
    // never copy the samples.
    EXPECT_FALSE(fs::exists(blocked.SettingsFile));
}

TEST_F(SettingsLocationTest, NoSamplesWritesNothing)
{
    SettingsPlace place = LocateSettings(Bin());
    std::string error;
    // An empty samples path is no failure: the call succeeds and leaves the settings file to be
    // created later.
    EXPECT_TRUE(PrepareFirstStart(place, "", Lists, error));
    EXPECT_FALSE(fs::exists(place.SettingsFile));
}

} // namespace
