// The held share in the settings file: read, refused with a word and read as 0, written only
// once chosen (so a cash player's file keeps every byte), and as a player types it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/SettingsValues.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"

namespace
{

// Most tests here put raw text into a settings file on disk, open it through TIniFile, and compare
// the share ReadFloatSetting returns, or the bytes left after WriteFloatSetting, with what is
// expected. The fixture makes the directory before each test and deletes it afterwards, so no file
// carries over to the next one. The check of typed text touches no file and runs without the
// fixture.
class SettingsValuesTest : public ::testing::Test
{
protected:
    std::string Path() const { return (Dir / "Tsryn.ini").string(); }
    void WriteFile(const std::string& text) const
    {
        // Binary mode keeps \n and \r\n as given. The stream is a temporary, so the file is
        // flushed and closed when this statement ends, before a TIniFile opens it.
        std::ofstream(Path(), std::ios::binary) << text;
    }
    std::string FileText() const
    {
        std::ifstream in(Path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        Dir = std::filesystem::temp_directory_path() /
              ("tsr-settings-values-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::filesystem::path Dir;
};

TEST_F(SettingsValuesTest, StoredShareIsReadOrRefusedAsCashPlay)
{
    struct Row {
        const char* Stored; // nullptr: no key
        double Value;
        bool Refused;
    };
    // An empty value counts as no key: 0 without a problem. Blanks around a number are allowed,
    // but text after it refuses the whole value, so "0.5円" gives 0 and not 0.5. 1e400 is too large
    // for a double.
    const Row rows[] = {{nullptr, 0, false}, {"", 0, false},    {"0.5", 0.5, false},
                        {" 1 ", 1, false},   {"0", 0, false},   {"abc", 0, true},
                        {"1.5", 0, true},    {"-0.1", 0, true}, {"0.5円", 0, true},
                        {"nan", 0, true},    {"1e400", 0, true}};
    for (const Row& row : rows) {
        std::string text = "[size]\nFontSize=10\n";
        if (row.Stored != nullptr)
            text += "[figures]\nHeldShare=" + Utf8ToCp932(row.Stored) + "\n"; // the file's CP932
        WriteFile(text);
        const TIniFile ini(Path());
        const TFloatSetting read = ReadFloatSetting(ini, Settings::HeldShare);
        EXPECT_EQ(read.Value, row.Value) << (row.Stored ? row.Stored : "(none)");
        EXPECT_EQ(!read.Problem.empty(), row.Refused) << (row.Stored ? row.Stored : "(none)");
        if (row.Refused) {
            // The message must quote the stored text in UTF-8, although the file held it in CP932,
            // as the row with 円 shows.
            EXPECT_NE(read.Problem.find(std::string("「") + row.Stored + "」は 0〜1 の数では"),
                      std::string::npos)
                << read.Problem;
        }
    }
}

TEST_F(SettingsValuesTest, ShareIsWrittenOnceChosen)
{
    const std::string before = "[size]\r\nFontSize=10\r\n";
    WriteFile(before);
    {
        TIniFile ini(Path());
        WriteFloatSetting(ini, Settings::HeldShare, 0);
    }
    EXPECT_EQ(FileText(), before); // cash play, never chosen: not a byte changes
    // The order matters: 0.0 comes last, when the key already holds 1, so this zero has to be
    // written. 1.0 / 3 has no finite decimal form and compares equal only if enough digits reach
    // the file.
    for (const double share : {0.5, 0.62, 1.0 / 3, 1.0, 0.0}) {
        {
            TIniFile ini(Path());
            WriteFloatSetting(ini, Settings::HeldShare, share);
        }
        const TIniFile ini(Path());
        EXPECT_EQ(ReadFloatSetting(ini, Settings::HeldShare).Value, share);
    }
    // Once chosen, a share back at 0 is written as 0, not left at the last one.
    EXPECT_NE(FileText().find("HeldShare=0\r\n"), std::string::npos) << FileText();
    EXPECT_EQ(FloatSettingText(0.5), "0.5");
    EXPECT_EQ(FloatSettingText(0.62), "0.62");
}

TEST(SettingsValues, TypedShare)
{
    struct Row {
        const char* Typed;
        bool Read;
        double Share;
    };
    // Full-width digits and point read like plain ones. Unlike a stored value, an empty text is
    // refused here.
    const Row rows[] = {{"0.5", true, 0.5}, {"０．６２", true, 0.62}, {" 1 ", true, 1},
                        {"0", true, 0},     {"-0", true, 0},          {"1.01", false, 0},
                        {"-0.1", false, 0}, {"abc", false, 0},        {"", false, 0},
                        {"1/2", false, 0}};
    for (const Row& row : rows) {
        // -1 lies outside 0 to 1, so a write to the share on refusal would show.
        double share = -1;
        EXPECT_EQ(ReadTypedHeldShare(row.Typed, share), row.Read) << row.Typed;
        if (row.Read) {
            EXPECT_EQ(share, row.Share) << row.Typed;
            // -0.0 == 0 holds, so the comparison above cannot tell them apart; the sign bit shows
            // that "-0" became plain 0.
            EXPECT_FALSE(std::signbit(share)) << row.Typed;
        } else {
            EXPECT_EQ(share, -1) << row.Typed; // a refused text leaves the share alone
        }
    }
}

} // namespace
