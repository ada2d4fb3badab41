// Odd inputs as a user meets them: folders where files are expected, "-" as a path, a settings
// file that cannot be read, runs that end without a result. Each is a clear Japanese message
// with every error line in the program's own form, and a status that says it failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "platform/Cp932.h"

namespace fs = std::filesystem;

namespace
{

// The build supplies TSR_SAMPLES_DIR as a macro. It is joined to file names with a leading slash
// here and below.
const std::string Samples = TSR_SAMPLES_DIR;
const std::string SampleSettings = Samples + "/Tsryn.ini";

// Each test gets a new folder of its own, so names such as Tsryn.ini or j.sqlite can be used again
// in several tests without one seeing the files of another.
class OddInputCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp needs the template to end in six X characters and writes the chosen name over
        // them, so the pattern has to be a modifiable string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "tsr-odd-cli-XXXXXX").string();
        // The returned pointer points into the local pattern. Folder takes its own copy before the
        // pattern goes out of scope.
        Folder = mkdtemp(pattern.data());
    }
    // Removes whatever the test or the program left in the folder. A symbolic link is removed as a
    // link, without following it.
    void TearDown() override { fs::remove_all(Folder); }

    std::string Path(const std::string& name) const { return (Folder / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the path is handed to a CLI run. Binary mode keeps CRLF and CP932 bytes as
        // given.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    // The CLI run by the shell with its address space limited to `kilobytes`.
    CliRun RunUnderLimit(int kilobytes, const std::string& arguments) const
    {
        // The limit is set in the shell that then starts the CLI, so the test process keeps its
        // own address space. The shell counts in units of 1024 bytes: 80000 means 81,920,000
        // bytes.
        return RunCliAfter("ulimit -v " + std::to_string(kilobytes) + "; ", arguments);
    }

    fs::path Folder;
};

// One command line and all that it must give back. Both streams are compared whole, so an extra
// line on either one fails the row.
struct OddRow {
    std::string Label;
    std::string Arguments;
    int Status;
    std::string Err; // exact standard error
    std::string Out; // exact standard output ("*": not checked)
};

TEST_F(OddInputCli, FailuresAreReportedAsFailures)
{
    const std::string sheetFolder = Path("folder.toml");
    const std::string classicFolder = Path("folder.txt");
    fs::create_directories(sheetFolder);
    fs::create_directories(classicFolder);
    const std::string journal = " journal --journal " + Quote(Path("j.sqlite")) + " ";
    const std::string notAJournal = Write("notes.sqlite", "not a journal\n");
    const std::string noSpins =
        Write("Tsryn.ini", Utf8ToCp932("[size]\r\nCondName=t\r\n[cond]\r\nt=2.500,0.0,"
                                       "0011111111111100,2222222222222222,0000000000000000,2,9,0,"
                                       "1,3,1,0,0\r\n"));
    const std::string add = "add --date 2026-12-20 --start 10:00 --end 18:00 --cash 1000 "
                            "--cash-spins 10 --held-spins 0 --balls-out 0 ";
    const std::vector<OddRow> rows = {
        {"a folder named as a sheet file", "list " + sheetFolder, 1,
         "tessaryn-cli: " + sheetFolder + " を開けません\n", ""},
        {"check of a folder named as a sheet file", "check " + sheetFolder, 1, "",
         sheetFolder + ": ファイルを開けません\n"},
        {"rank goes on past a folder", "rank " + sheetFolder + " " + classicFolder, 1,
         "tessaryn-cli: " + sheetFolder + " を開けません\n" + "tessaryn-cli: " + classicFolder +
             ": 開けません\n",
         "*"},
        {"a folder as the file to import", journal + "import " + Quote(classicFolder), 1,
         "tessaryn-cli: " + classicFolder + " を開けません\n", ""},
        {"a day on a sheet file that is not there",
         journal + add + Quote(Path("none.toml")) + " --name x", 1,
         "tessaryn-cli: " + Path("none.toml") + " を開けません\n", ""},
        {"a condition set name CP932 cannot hold",
         "--cond 😀 theory " + Quote(Samples + "/standard.txt") + " CR銀河ランナーST", 1,
         "tessaryn-cli: --cond の値「😀」はShift-JISで表せません\n", ""},
        {"a date text CP932 cannot hold", "html --date 😀", 1,
         "tessaryn-cli: --date の値「😀」はShift-JISで表せません\n", ""},
        {"a file that is not a journal, in two lines",
         " journal --journal " + notAJournal + " list", 1,
         "tessaryn-cli: " + notAJournal +
             " は稼働記録のファイルではありません（file is not a database）\n"
             "tessaryn-cli: 新しい稼働記録を使うには、このファイルを別の名前に移してください\n",
         ""},
    };
    for (const OddRow& row : rows) {
        SCOPED_TRACE(row.Label);
        const CliRun run = RunCli("--settings " + Quote(SampleSettings) + " " + row.Arguments);
        EXPECT_EQ(run.Status, row.Status);
        EXPECT_EQ(run.Err, row.Err);
        if (row.Out != "*") {
            EXPECT_EQ(run.Out, row.Out);
        }
    }
    EXPECT_FALSE(fs::exists(Path("j.sqlite"))); // nothing was recorded

    // A set asked for by name that no editor could make is refused in the program's own
    // error form, before any run.
    const CliRun run = RunCli("--settings " + Quote(noSpins) + " --seed 1 --cond t simulate " +
                              Quote(Samples + "/standard.txt") + " CR銀河ランナーST --mode 0");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "tessaryn-cli: 条件セット「t」の回転数／千円 0.0 は 1 から 100 の範囲にありません\n");
}

// The program must refuse to write over its settings, the libraries named in them and the machine
// file being read, whichever option names the target. Every file is compared byte for byte after
// each attempt.
TEST_F(OddInputCli, OutputNeverReplacesTheSettingsOrAMachineFile)
{
    std::ifstream sample(Samples + "/standard.txt", std::ios::binary);
    // The braces make this a variable. With parentheses the line could be read as the declaration
    // of a function.
    const std::string machines{std::istreambuf_iterator<char>(sample), {}};
    // A copy of the sample, so that a write that is not refused damages only the temporary folder.
    const std::string machineFile = Write("hall.txt", machines);
    // A second name for the same file. Comparing path texts would let it through, so the row that
    // uses it passes only if the program looks at which file the path leads to.
    fs::create_symlink(machineFile, Path("other-name.txt"));
    // Holds no machine at all, only a TOML comment. It is refused because the settings list it,
    // not because of its content.
    const std::string sheetFile = Write("today.toml", "# the hall's sheets\n");
    // The libraries are listed by bare file names, which have to be resolved against the folder of
    // the settings file for the refusals below to happen.
    const std::string settingsBytes =
        Utf8ToCp932("[size]\r\nCondName=標準\r\n[cond]\r\n標準=2.500,25.0,0011111111111100,"
                    "2222222222222222,0000000000000000,2,9,0,1,3,1,0,0\r\n[FileLib0]\r\n"
                    "file0=hall.txt\r\n[SheetLib0]\r\nfile0=today.toml\r\n");
    const std::string settings = Write("Tsryn.ini", settingsBytes);
    // Ends with the option itself, so each row only adds the target. The machine file is both the
    // input of this command and a possible target.
    const std::string simulate =
        "--seed 1 simulate " + Quote(machineFile) + " CR銀河ランナーST --mode 0 --days 5 --csv ";
    // The html rows name no machine file as input, so the program can know hall.txt and today.toml
    // only from the settings. The message repeats the path as the user typed it: for the link, the
    // link's own name.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"html --out " + Quote(settings), settings + " は設定ファイルなので書き込みません"},
        {"html --out " + Quote(machineFile), machineFile + " は機種ファイルなので書き込みません"},
        {"html --out " + Quote(sheetFile), sheetFile + " は機種ファイルなので書き込みません"},
        {simulate + Quote(Path("other-name.txt")),
         Path("other-name.txt") + " は機種ファイルなので書き込みません"},
        {simulate + Quote(settings), settings + " は設定ファイルなので書き込みません"},
    };
    for (const auto& [arguments, message] : rows) {
        SCOPED_TRACE(arguments);
        const CliRun run = RunCli("--settings " + Quote(settings) + " " + arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "tessaryn-cli: " + message + "\n");
        // The files are read again after every row, so a lost file is reported under the command
        // that overwrote it.
        std::ifstream keptSettings(settings, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptSettings), {}), settingsBytes);
        std::ifstream keptMachines(machineFile, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptMachines), {}), machines);
        std::ifstream keptSheets(sheetFile, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptSheets), {}),
                  "# the hall's sheets\n");
    }
    // A new file is written as asked.
    const CliRun page =
        RunCli("--settings " + Quote(settings) + " html --out " + Quote(Path("page.html")));
    // The counterpart of the refusals: a program that refused every target would pass the loop
    // above but fail here.
    EXPECT_EQ(page.Status, 0) << page.Err;
    EXPECT_TRUE(fs::exists(Path("page.html")));
}

// An allocation that fails deep in a simulation has to end as one ordinary error line with status
// 1, not as a crash.
TEST_F(OddInputCli, RunningOutOfMemoryIsAMessage)
{
    // A million days kept for --csv do not fit in 80 MB of address space; the program itself
    // does (checked first: a build with a sanitizer's shadow memory would not).
    if (RunUnderLimit(80000, "--version").Status != 0)
        GTEST_SKIP() << "the program does not start in 80 MB here";
    // One thread keeps thread stacks out of the limited space, so that it is the kept days that
    // use it up.
    const CliRun run =
        RunUnderLimit(80000, "--settings " + Quote(SampleSettings) + " --seed 1 simulate " +
                                 Quote(Samples + "/standard.txt") +
                                 " CR銀河ランナーST --mode 0 --threads 1 --days 1000000 --csv " +
                                 Quote(Path("days.csv")));
    EXPECT_EQ(run.Status, 1);
    // The exact text also shows that nothing else, such as the runtime's own message about an
    // uncaught exception, was printed.
    EXPECT_EQ(run.Err, "tessaryn-cli: メモリが足りません\n");
}

TEST_F(OddInputCli, ThreadsTheSystemRefusesLeaveTheWorkToTheOthers)
{
    // In 100 MB of address space only a few of the threads asked for get their stacks; the
    // others' work is done by those, with the same figures.
    if (RunUnderLimit(100000, "--version").Status != 0)
        GTEST_SKIP() << "the program does not start in 100 MB here";
    const std::string settings = "--settings " + Quote(SampleSettings) + " --seed 1 ";
    const std::string standard = Quote(Samples + "/standard.txt");
    // Each command ends with the thread option and lacks only the number. The classic simulation
    // uses mode 1 because the report of mode 0 holds the time taken, which would differ between
    // two runs.
    const std::vector<std::string> runs = {
        "rank " + standard + " " + Quote(Samples + "/lightspec.txt") + " --threads ",
        "simulate " + standard + " CR銀河ランナーST --mode 1 --days 50 --json --threads ",
        "simulate " + Quote(Samples + "/sheets.toml") +
            " --name 'Pスターダスト航路 ST' --days 50 --json --threads ",
    };
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        // The reference: one thread and no limit on memory.
        const CliRun alone = RunCli(settings + run + "1");
        const CliRun limited = RunUnderLimit(100000, settings + run + "64");
        // If the reference itself failed, comparing the outputs would prove nothing, so the test
        // stops here.
        ASSERT_EQ(alone.Status, 0) << alone.Err;
        EXPECT_EQ(limited.Status, 0) << limited.Err;
        // The entire output must match, so the work of threads that could not start may be neither
        // lost nor done with other random numbers.
        EXPECT_EQ(limited.Out, alone.Out);
    }
}

TEST_F(OddInputCli, ANoteThatIsNotTextIsRefusedOnImportAsOnTheCommandLine)
{
    // A note with a byte that is not UTF-8, or a NUL, comes in through a CSV file: the row is
    // refused as --note refuses it, and nothing is imported.
    const std::string journal = "--settings " + Quote(SampleSettings) + " journal --journal ";
    const std::string first = Quote(Path("first.sqlite"));
    ASSERT_EQ(RunCli(journal + first +
                     " add --date 2026-12-20 --start 10:00 --end 18:00 --cash 1000 "
                     "--cash-spins 10 --held-spins 0 --balls-out 0 --note NOTE " +
                     Quote(Samples + "/standard.txt") + " CR銀河ランナーST")
                  .Status,
              0);
    const std::string csv = RunCli(journal + first + " export --csv").Out;
    const size_t note = csv.find(",NOTE,");
    ASSERT_NE(note, std::string::npos) << csv;
    // A byte that is neither UTF-8 nor Shift-JIS is named by its line; a NUL by its field.
    const std::pair<std::string, const char*> cases[] = {{"bad\xff", "2 行目"},
                                                         {std::string("bad\0x", 5), "メモ"}};
    for (const auto& [bad, message] : cases) {
        std::string changed = csv;
        changed.replace(note, 6, "," + bad + ",");
        const std::string second = Quote(Path("second.sqlite"));
        const CliRun import =
            RunCli(journal + second + " import " + Quote(Write("bad.csv", changed)));
        EXPECT_EQ(import.Status, 1);
        EXPECT_NE(import.Err.find(message), std::string::npos) << import.Err;
        EXPECT_EQ(RunCli(journal + second + " list --json").Out, "[]\n");
    }
}

TEST_F(OddInputCli, DashAsTheHtmlFileIsStandardOutput)
{
    // The date is fixed so that both runs print the same page even if midnight passes between
    // them.
    const std::string html = "--settings " + Quote(SampleSettings) + " html --date 2026/12/20";
    const CliRun plain = RunCli(html);
    const CliRun dash = RunCli(html + " --out -");
    ASSERT_EQ(dash.Status, 0) << dash.Err;
    EXPECT_FALSE(plain.Out.empty());
    EXPECT_EQ(dash.Out, plain.Out);
    // The relative name refers to the working folder of the test, where a program taking "-"
    // literally would have left a file.
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(OddInputCli, ASettingsFileThatIsAFolderIsRefused)
{
    // An installed program (no settings beside it) whose settings file is a folder: an error,
    // not an empty library shown as the user's.
    const fs::path bin = Folder / "bin";
    fs::create_directories(bin);
    // Only the program is copied, so it finds no settings next to itself and has to turn to the
    // user's configuration folder.
    fs::copy_file(TSR_CLI_PATH, bin / "tessaryn-cli");
    fs::permissions(bin / "tessaryn-cli", fs::perms::owner_exec, fs::perm_options::add);
    const fs::path settings = Folder / "config" / "tessaryn" / "Tsryn.ini";
    // Creates a folder under the very name at which the program looks for its settings file.
    fs::create_directories(settings);
    // The variable is set for this one command only. Standard error is joined to standard output
    // because popen gives back just the latter.
    const std::string command = "XDG_CONFIG_HOME=" + Quote((Folder / "config").string()) + " " +
                                Quote((bin / "tessaryn-cli").string()) + " html 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    // Reads until fread returns 0, so the program can finish writing before its status is
    // collected.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose waits for the program and returns a wait status, from which the exit code has to be
    // extracted.
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1);
    // Both streams are in this text, so equality also shows that no page was printed along with
    // the error.
    EXPECT_EQ(out, "tessaryn-cli: " + settings.string() + ": 設定ファイルを読めません\n");
}

} // namespace
