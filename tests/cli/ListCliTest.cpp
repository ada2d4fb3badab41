/*
 * Runs the list command on small files, on the sample library and on faulty command lines, and
 * checks the exit status and both output streams. Machines go to standard output under a heading
 * for each file, complaints to standard error with the file and line. One test walks the help
 * texts by reading the command names out of the help itself. The tests share no state: those that
 * need their own files create a folder named after the process and remove it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "platform/Cp932.h"

namespace fs = std::filesystem;

// Seven lines go in and three machines come out, sorted by name and not in file order. Two lines
// are reported, while the empty one and the repeat are dropped in silence.
TEST(ListCli, PrintsGoodLinesInLibraryOrderAndReportsBadOnes)
{
    fs::path dir = fs::temp_directory_path() / ("tsr-list-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "hall.txt";
    // The file is written in CP932, but the expected output below is UTF-8, so this also covers
    // the conversion of the name 機種.
    std::ofstream(file, std::ios::binary)
        << Utf8ToCp932("zeta,99.9,600,5,3.662,3,1.000,1,600,0,1,0.500,9999,20\r\n"
                       "alpha,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n"
                       "bad,12a,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n"
                       "short,1,2\r\n"
                       "\r\n"
                       "ALPHA,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n"
                       "機種,199.8,1300,4,2.246,3,0.500,1,1300,0,1,0.500,9999,50\r\n");
    // Kept as a string so that the file can be compared byte for byte after the run.
    const std::string settings = "[size]\r\nCondName=x\r\n";
    std::ofstream(dir / "Tsryn.ini", std::ios::binary) << settings;
    CliRun run = RunCli("--settings " + (dir / "Tsryn.ini").string() + " list " + file.string());
    // Bad lines do not make the run fail as long as the file itself can be read.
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
    // ALPHA differs from alpha in case alone, so it counts as the same machine and the first
    // spelling stays.
    EXPECT_EQ(run.Err.find(":6:"), std::string::npos) << run.Err;
    // The settings file is never written.
    std::ifstream in(dir / "Tsryn.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), settings);
    fs::remove_all(dir);
}

// Here the whole file is refused, unlike the single bad lines above: status 1, no listing, and a
// message that says which encoding to save in.
TEST(ListCli, AUtf8FileIsRefusedWithItsPath)
{
    fs::path dir = fs::temp_directory_path() / ("tsr-list-utf8-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "utf8.txt";
    // Saved by a Linux editor: "海物語" in UTF-8 does not read as CP932.
    std::ofstream(file, std::ios::binary)
        << "海物語,199.8,1300,4,2.246,3,0.500,1,1300,0,1,0.500,9999,50\n";
    CliRun run = RunCli("list " + file.string());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "tessaryn-cli: " + file.string() +
                           ": UTF-8 で保存されています。Shift-JIS (CP932) で保存してください\n");
    fs::remove_all(dir);
}

// Every error line of the program's own starts with "tessaryn-cli: "; output that cannot be
// written is an error, however the run went otherwise.
struct ConventionRow {
    std::string Arguments;
    int Status;
    std::string Out;      // exact standard output ("*": not checked)
    std::string ErrStart; // the start of standard error ("" for none at all)
};

// Runs a table of command lines covering the version, missing or unreadable inputs, and output
// that cannot be written.
TEST(ListCli, CommandLineConventions)
{
    // Writing to /dev/full fails on Linux as on a full disk. The redirection sits in the
    // arguments, so the shell sends standard output there and the pipe receives nothing, hence the
    // empty Out in those rows.
    const std::string sample = std::string(TSR_SAMPLES_DIR) + "/standard.txt";
    const std::vector<ConventionRow> rows = {
        {"--version", 0, "tessaryn-cli (Tessaryn) 3.00\n", ""},
        {"-V", 0, "tessaryn-cli (Tessaryn) 3.00\n", ""},
        {"list /nonexistent/none.txt", 1, "", "tessaryn-cli: /nonexistent/none.txt: "},
        {"--settings /nonexistent/Tsryn.ini list " + sample, 1, "",
         "tessaryn-cli: /nonexistent/Tsryn.ini: 設定ファイルがありません\n"},
        {"--settings " + std::string(TSR_SAMPLES_DIR) + " html", 1, "",
         "tessaryn-cli: " + std::string(TSR_SAMPLES_DIR) + ": 設定ファイルを読めません\n"},
        {"list " + sample + " >/dev/full", 1, "", "tessaryn-cli: 標準出力に書き込めません\n"},
        {"--help >/dev/full", 1, "", "tessaryn-cli: 標準出力に書き込めません\n"},
        {"--version >/dev/full", 1, "", "tessaryn-cli: 標準出力に書き込めません\n"},
        {"html >/dev/full", 1, "", "tessaryn-cli: 標準出力に書き込めません\n"},
    };
    for (const ConventionRow& row : rows) {
        SCOPED_TRACE(row.Arguments);
        CliRun run = RunCli(row.Arguments);
        EXPECT_EQ(run.Status, row.Status);
        if (row.Out != "*") {
            EXPECT_EQ(run.Out, row.Out);
        }
        if (row.ErrStart.empty()) {
            EXPECT_EQ(run.Err, "");
            continue;
        }
        // Compares just the beginning, because the rest of the message may be the system's own
        // text.
        EXPECT_EQ(run.Err.substr(0, row.ErrStart.size()), row.ErrStart) << run.Err;
        std::istringstream lines(run.Err);
        // Searching backwards from position 0 can match at the start of the line alone, which
        // makes this a test for the prefix.
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("tessaryn-cli: ", 0), 0u) << line;
    }
}

TEST(ListCli, HelpTextsShowNoRawMarkers)
{
    // Every command's help, nested ones included, as a reader meets it.
    std::vector<std::string> commands = {""};
    // The vector grows while it is walked, so the loop goes by index and asks for the size anew
    // each round. An iterator would be invalidated by push_back. Commands found in one help text
    // are thus visited later, with their own subcommands.
    for (size_t i = 0; i < commands.size(); ++i) {
        CliRun run = RunCli(commands[i] + " --help");
        SCOPED_TRACE(commands[i]);
        EXPECT_EQ(run.Status, 0) << run.Err;
        for (const char* marker : {"=[]", "REQUIRED", "=0", ":INT", ":FLOAT", ":UINT", ":POSITIVE",
                                   "TEXT=", "Tsryn.ini="})
            EXPECT_EQ(run.Out.find(marker), std::string::npos) << marker << " in\n" << run.Out;
        const std::string heading = "コマンド:\n";
        // A command without subcommands has no such heading, so nothing is added for it.
        const size_t listed = run.Out.find(heading);
        if (listed == std::string::npos)
            continue;
        std::istringstream lines(run.Out.substr(listed + heading.size()));
        // A name starts after two blanks and ends at the next one: in "  list  ..." the blank is
        // found at 6, and 6 - 2 gives the four letters of "list". The first empty line ends the
        // section.
        for (std::string line; std::getline(lines, line) && !line.empty();)
            commands.push_back(commands[i] + " " + line.substr(2, line.find(' ', 2) - 2));
    }
    // Guards the walk itself: if the heading were worded differently, just the empty first entry
    // would be visited and the test would pass without checking much.
    EXPECT_GT(commands.size(), 5u);
}

TEST(ListCli, ListsTheSampleLibrary)
{
    CliRun run = RunCli(std::string("list ") + TSR_SAMPLES_DIR + "/standard.txt");
    EXPECT_EQ(run.Status, 0);
    // An empty error stream means that no line of the sample file was refused.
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
    // Moving on by one character after a match keeps the search from finding the same heading
    // again.
    for (size_t at = 0;
         (at = run.Out.find("# " + file + ": 7 machines\n", at)) != std::string::npos; ++at)
        ++listings;
    EXPECT_EQ(listings, 300u);

    CliRun rank = RunCli("--seed 1 rank --json " + file + " " + file);
    EXPECT_EQ(rank.Status, 0) << rank.Err;
    // Seven machines from each of the two copies: rank does not merge repeats across files either.
    EXPECT_EQ(nlohmann::json::parse(rank.Out).size(), 14u);
}
