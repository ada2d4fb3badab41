// simulate on a machine whose run is predicted to take hours: said before it starts, refused
// without a terminal unless --yes is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cli/CliRunner.h"
#include "platform/Cp932.h"

namespace fs = std::filesystem;

namespace
{

const std::string Samples = TSR_SAMPLES_DIR;

class LongRunCli : public ::testing::Test
{
protected:
    LongRunCli()
    {
        Folder = fs::temp_directory_path() / ("tsr-longrun-" + std::to_string(::getpid()));
        fs::create_directories(Folder);
        // Every first hit enters, continuation 99.9 % with an add-on of 20, no limiter short of
        // 2^31: every chain runs to the limiter.
        std::ofstream(Folder / "long.txt", std::ios::binary) << Utf8ToCp932(
            "CR長い一日,359.0,2300,6,1.940,3,1.000,20,2300,0,1,0.999,2147483647,0\r\n"
            "CR短い一日,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0\r\n");
        Base = "--settings '" + Samples + "/Tsryn.ini' simulate '" +
               (Folder / "long.txt").string() + "' ";
    }
    ~LongRunCli() override { fs::remove_all(Folder); }
    fs::path Folder;
    std::string Base;
};

TEST_F(LongRunCli, WithoutATerminalALongRunIsRefusedWithItsTime)
{
    const CliRun refused = RunCli(Base + "CR長い一日 --mode 0 --days 1000 < /dev/null");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Out, "");
    EXPECT_NE(refused.Err.find("tessaryn-cli: この実行（1000日）には約"), std::string::npos)
        << refused.Err;
    EXPECT_NE(refused.Err.find("かかる見込みです（実行するには --yes）\n"), std::string::npos)
        << refused.Err;

    // An ordinary machine is not asked about.
    const CliRun usual = RunCli(Base + "CR短い一日 --mode 1 --days 200 < /dev/null");
    EXPECT_EQ(usual.Status, 0) << usual.Err;
    EXPECT_EQ(usual.Err, "");
}

TEST_F(LongRunCli, YesStartsTheRun)
{
    // Still at work when the time is up: the run started (timeout's status), nothing refused.
    const CliRun started =
        RunCliAfter("timeout 2 ", Base + "CR長い一日 --mode 0 --days 1000 --yes < /dev/null");
    EXPECT_EQ(started.Status, 124) << started.Err;
    EXPECT_EQ(started.Err, "");
}

} // namespace
