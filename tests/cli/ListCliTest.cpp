#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "platform/Cp932.h"

namespace fs = std::filesystem;

TEST(ListCli, PrintsGoodLinesInLibraryOrderAndReportsBadOnes)
{
    fs::path dir = fs::temp_directory_path() / ("tsr-list-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "hall.txt";
    std::ofstream(file, std::ios::binary)
        << Utf8ToCp932("zeta,99.9,600,5,3.662,3,1.000,1,600,0,1,0.500,9999,20\r\n"
                       "alpha,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n"
                       "bad,12a,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n"
                       "short,1,2\r\n"
                       "\r\n"
                       "ALPHA,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n"
                       "機種,199.8,1300,4,2.246,3,0.500,1,1300,0,1,0.500,9999,50\r\n");
    CliRun run = RunCli("--settings " + (dir / "Tsryn.ini").string() + " list " + file.string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "# " + file.string() +
                           ": 3 machines\n"
                           "alpha,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\n"
                           "zeta,99.9,600,5,3.662,3,1.000,1,600,0,1,0.500,9999,20\n"
                           "機種,199.8,1300,4,2.246,3,0.500,1,1300,0,1,0.500,9999,50\n");
    EXPECT_NE(run.Err.find(file.string() + ":3: '12a' は浮動小数点数ではありません"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find(file.string() + ":4: "), std::string::npos) << run.Err;
    // The empty line and the case-only repeat are not reported.
    EXPECT_EQ(run.Err.find(":5:"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(":6:"), std::string::npos) << run.Err;
    // The settings file is never written.
    EXPECT_FALSE(fs::exists(dir / "Tsryn.ini"));
    fs::remove_all(dir);
}

TEST(ListCli, UnreadableFileIsADataErrorAndUsageErrorsAreTwo)
{
    CliRun missing = RunCli("list /nonexistent/none.txt");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("/nonexistent/none.txt"), std::string::npos);
    EXPECT_EQ(RunCli("list").Status, 2);
    EXPECT_EQ(RunCli("frobnicate").Status, 2);
}

TEST(ListCli, ListsTheSampleLibrary)
{
    CliRun run = RunCli(std::string("list ") + TSR_SAMPLES_DIR + "/standard.txt");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_NE(run.Out.find("machines\n"), std::string::npos);
}

TEST(ListCli, AnyNumberOfFilesAndRepeatsAreListed)
{
    // More files than a library holds, all the same one: each is read and listed.
    const std::string file = std::string(TSR_SAMPLES_DIR) + "/lightspec.txt";
    std::string arguments = "list";
    for (int i = 0; i < 300; ++i)
        arguments += " " + file;
    CliRun run = RunCli(arguments);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    size_t listings = 0;
    for (size_t at = 0;
         (at = run.Out.find("# " + file + ": 7 machines\n", at)) != std::string::npos; ++at)
        ++listings;
    EXPECT_EQ(listings, 300u);

    CliRun rank = RunCli("--seed 1 rank --json " + file + " " + file);
    EXPECT_EQ(rank.Status, 0) << rank.Err;
    EXPECT_EQ(nlohmann::json::parse(rank.Out).size(), 14u);
}
