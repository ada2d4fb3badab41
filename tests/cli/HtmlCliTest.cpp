/*
 * Runs the html command of the built program and compares its page with one built in the test
 * process. Each test gets a fresh folder with two small CSV files and a settings file that lists
 * them as library 0. The command reads that settings file in a process of its own, so it has to be
 * complete before the run. Exit status 0 means success, 1 an output that cannot be written and 2 a
 * wrong command line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/CliRunner.h"
#include "app/LibraryList.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"

namespace fs = std::filesystem;

namespace
{

class HtmlCli : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("tsr-html-cli-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an aborted run is cleared first.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Settings = (Dir / "Tsryn.ini").string();
        // Two lines here and one in B.csv give the "TOTAL 3" that the page must show.
        std::ofstream(Dir / "A.csv", std::ios::binary) << "a\r\nb\r\n";
        std::ofstream(Dir / "B.csv", std::ios::binary) << "c\r\n";
        TIniFile ini(Settings);
        ini.WriteString("FileLib0", "file0", (Dir / "A.csv").string());
        ini.WriteString("FileLib0", "file1", (Dir / "B.csv").string());
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Expected(const std::string& date)
    {
        // The date goes in as CP932 because the page is compared byte for byte in that encoding.
        return BuildLibraryHtml(TIniFile(Settings, true), Utf8ToCp932(date));
    }

    fs::path Dir;
    std::string Settings;
};

TEST_F(HtmlCli, PrintsThePageOfTheCurrentLibraryWithTheGivenDate)
{
    CliRun run = RunCli("--settings " + Settings + " html --date 2001/02/03");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, Expected("2001/02/03"));
    EXPECT_NE(run.Out.find(Sj(u8"2001/02/03更新</td>")), std::string::npos);
    EXPECT_NE(run.Out.find("TOTAL 3</td></tr>\r\n</table>"), std::string::npos);
}

TEST_F(HtmlCli, WritesTheFileAndLeavesTheSettingsAlone)
{
    const std::string before = [&] {
        std::ifstream in(Settings, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Without --date the day is not known beforehand, so the test checks the form of the date
    // instead of the whole page.
    const fs::path out = Dir / "PDataList.html";
    CliRun run = RunCli("html --out " + out.string() + " --settings " + Settings);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    std::ifstream in(out, std::ios::binary);
    const std::string page(std::istreambuf_iterator<char>(in), {});
    // Today's date, year/month/day.
    const std::regex dated(Sj(u8"colspan=3>[0-9]{4}/[0-9]{2}/[0-9]{2}更新<"));
    EXPECT_TRUE(std::regex_search(page, dated)) << page;
    std::ifstream settings(Settings, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), before);
}

TEST_F(HtmlCli, UnwritableOutputIsADataErrorAndBadOptionsAUsageError)
{
    // The folder "no" does not exist, so the file cannot be created.
    CliRun run =
        RunCli("--settings " + Settings + " html --out " + (Dir / "no/such.html").string());
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("no/such.html に書き込めません"), std::string::npos) << run.Err;
    EXPECT_EQ(RunCli("html --frobnicate").Status, 2);
    EXPECT_EQ(RunCli("html --date").Status, 2);
}

} // namespace
