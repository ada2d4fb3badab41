// tessaryn-cli simulate on the sample library: the three modes in plain and JSON output, the
// wages checked against the theory run in this process with the same seed, and the early ends
// (closing time, refused passes, a machine without a wage).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "conditions/Theory.h"
#include "library/TPFile.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace
{

const std::string Samples = TSR_SAMPLES_DIR;
const std::string SampleSettings = Samples + "/Tsryn.ini";
const std::string Standard = Samples + "/standard.txt";
// Contains no spaces, so it can stand unquoted in the command lines below.
const std::string Machine = "CR銀河ランナーST";

// The seed 42 is the one that the fixture sets in this process, and wages computed here can be
// compared exactly only while the two agree.
CliRun Simulate(const std::string& arguments, const std::string& settings = SampleSettings)
{
    return RunCli("--settings " + Quote(settings) + " --seed 42 simulate " + arguments);
}

// Output that is not JSON is reported together with standard error. The check cannot be an ASSERT,
// which would need a function without a return value.
Json ParseOut(const CliRun& run)
{
    Json out = Json::parse(run.Out, nullptr, false);
    EXPECT_FALSE(out.is_discarded()) << run.Out << run.Err;
    return out;
}

// The output's lines up to the blank line before the risk of a day.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line) && !line.empty();)
        lines.push_back(line);
    return lines;
}

// The risk of a day after that blank line, label to value.
std::map<std::string, std::string> RiskLines(const std::string& text)
{
    std::map<std::string, std::string> risk;
    const size_t blank = text.find("\n\n");
    if (blank == std::string::npos)
        return risk;
    std::istringstream in(text.substr(blank + 2));
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        risk[line.substr(0, tab == std::string::npos ? 0 : tab)] =
            tab == std::string::npos ? line : line.substr(tab + 1);
    }
    return risk;
}

// A settings file of our own in a temporary folder, with one condition set made current.
class TTempSettings
{
public:
    explicit TTempSettings(const std::string& condLineUtf8, const std::string& sizeExtra = "")
    {
        Dir = fs::temp_directory_path() /
              ("tsr-simcli-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter));
        fs::create_directories(Dir);
        Path = (Dir / "Tsryn.ini").string();
        std::ofstream(Path, std::ios::binary) << Utf8ToCp932(
            "[size]\r\nCondName=試験\r\n" + sizeExtra + "[cond]\r\n試験=" + condLineUtf8 + "\r\n");
    }
    ~TTempSettings() { fs::remove_all(Dir); }
    std::string File(const std::string& name, const std::string& contentUtf8) const
    {
        std::string path = (Dir / name).string();
        std::ofstream(path, std::ios::binary) << Utf8ToCp932(contentUtf8);
        return path;
    }
    fs::path Dir;
    std::string Path;

private:
    // Shared by all objects and raised before use, so the first folder of a process ends in 1.
    static inline int Counter = 0;
};

// The machine and condition set as the CLI opens them, for the wages computed here.
struct TSelected {
    TPFile Library;
    explicit TSelected(const std::string& settings, const std::string& file,
                       const std::string& nameUtf8)
        : Library(settings, true)
    {
        EXPECT_TRUE(Library.LoadLibraryFile(file, OpenMode::Read));
        const TLineList& lines = Library.Lines(Library.CurrentFile());
        for (int i = 0; i < lines.Count(); ++i)
            if (TPFile::LineName(lines[i]) == Utf8ToCp932(nameUtf8))
                Library.SelectMachine(Library.CurrentFile(), i);
    }
};

class SimulateCli : public ::testing::Test
{
protected:
    // The theory estimates its payout multiplier with random numbers. The same seed as in the CLI
    // runs makes both sides draw the same ones, which is why wages are compared with EXPECT_EQ and
    // not with a tolerance.
    void SetUp() override { SetFixedSeed(42); }
    // The seed is global to the process, so it is released for the tests that follow.
    void TearDown() override { ClearFixedSeed(); }
};

TEST_F(SimulateCli, Mode0PrintsTheTableAndItsPass)
{
    CliRun plain = Simulate(Standard + " " + Machine + " --mode 0 --days 60");
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_EQ(plain.Err, ""); // no progress bar when stderr is not a terminal
    std::vector<std::string> rows = Lines(plain.Out);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "回転数／千円\t25.0");
    EXPECT_EQ(rows[11].rfind("初当り回数\t", 0), 0u);

    CliRun json = Simulate(Standard + " " + Machine + " --mode 0 --days 60 --json");
    ASSERT_EQ(json.Status, 0) << json.Err;
    Json out = ParseOut(json);
    EXPECT_EQ(out["mode"], 0);
    EXPECT_EQ(out["days"], 60);
    EXPECT_EQ(out["stopped"], nullptr);
    ASSERT_EQ(out["passes"].size(), 1u);
    const Json& pass = out["passes"][0];
    std::vector<std::string> keys;
    for (auto it = pass.begin(); it != pass.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"index", "sennen", "play_end", "held_total",
                                              "bought_total", "balance_total", "invest_total",
                                              "collect_total", "play_time", "spins", "first_hits",
                                              "win_days", "lose_days", "moti", "wage"}));
    EXPECT_EQ(pass["index"], 4);
    EXPECT_EQ(pass["sennen"].get<double>(), 25);

    // The same seed gives the same table (all but the time taken), and its wage row is the
    // theory at the share the table shows, with a fresh payout multiplier.
    const Json& report = out["report"];
    ASSERT_EQ(report.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        if (i != 1) {
            EXPECT_EQ(report[i][0].get<std::string>() + "\t" + report[i][1].get<std::string>(),
                      rows[i]);
        }
    }
    TSelected s(SampleSettings, Standard, Machine);
    const double moti = pass["moti"].get<double>();
    EXPECT_EQ(report[2][1], FormatFloat("0.00", moti));
    MachineRecord machine = s.Library.CurrentMachine();
    const double wage = TheoreticalWage(machine, s.Library.Conditions(), true, 25, moti);
    EXPECT_EQ(pass["wage"].get<double>(), wage);
    EXPECT_EQ(report[3][1], Format("%d", TruncToInt(wage)) + "円/H");
}

TEST_F(SimulateCli, Mode1PrintsNinePassesAroundTheSetsSpins)
{
    CliRun plain = Simulate(Standard + " " + Machine + " --mode 1 --days 30");
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    CliRun json = Simulate(Standard + " " + Machine + " --mode 1 --days 30 --json");
    ASSERT_EQ(json.Status, 0) << json.Err;
    Json out = ParseOut(json);
    EXPECT_FALSE(out.contains("report"));
    const Json& passes = out["passes"];
    ASSERT_EQ(passes.size(), 9u);
    std::vector<std::string> lines = Lines(plain.Out);
    ASSERT_EQ(lines.size(), 9u);

    TSelected s(SampleSettings, Standard, Machine);
    MachineRecord m = s.Library.CurrentMachine();
    for (int i = 0; i < 9; ++i) {
        const Json& pass = passes[size_t(i)];
        EXPECT_EQ(pass["index"], i);
        EXPECT_EQ(pass["sennen"].get<double>(), 21 + i);
        // Only the first point estimates the payout multiplier anew.
        const double wage =
            TheoreticalWage(m, s.Library.Conditions(), i == 0, 21 + i, pass["moti"].get<double>());
        EXPECT_EQ(pass["wage"].get<double>(), wage) << i;
        EXPECT_EQ(lines[size_t(i)],
                  std::to_string(21 + i) + "回\t" + std::to_string(TruncToInt(wage)));
    }
    // The graph modes keep the play time from pass to pass.
    EXPECT_GT(passes[8]["play_time"].get<double>(), passes[0]["play_time"].get<double>());

    CliRun again = Simulate(Standard + " " + Machine + " --mode 1 --days 30 --json");
    EXPECT_EQ(again.Out, json.Out);
}

// The plain output ends with the risk of a day at the set's own spins, the figures of the
// middle pass's statistics; --json carries the cash a day needs under its own keys.
TEST_F(SimulateCli, RiskOfADayAtTheSetsOwnPass)
{
    for (const char* mode : {"0", "1"}) {
        CliRun plain = Simulate(Standard + " " + Machine + " --mode " + mode + " --days 200");
        ASSERT_EQ(plain.Status, 0) << plain.Err;
        CliRun json = Simulate(Standard + " " + Machine + " --mode " + mode + " --days 200 --json");
        const Json out = ParseOut(json);
        const Json& own = out["statistics"][std::string(mode) == "0" ? 0 : 4];
        EXPECT_EQ(own["index"], 4);
        const double cash90 = own["cash_needed"]["90"].get<double>();
        const double cash99 = own["cash_needed"]["99"].get<double>();
        EXPECT_GT(cash90, 0);
        EXPECT_GE(cash99, cash90);
        EXPECT_GE(own["most_cash_needed"].get<double>(), cash99);
        // A day never needs more cash than it spent, and some day spent at least as much.
        EXPECT_LE(own["most_cash_needed"].get<double>(), own["cash"].get<double>());

        EXPECT_NE(plain.Out.find("\n\n# 1日のリスク (千円あたり 25回)\n"), std::string::npos)
            << plain.Out;
        std::map<std::string, std::string> risk = RiskLines(plain.Out);
        auto yen = [](double v) { return FormatFloat("0,", v) + "円"; };
        EXPECT_EQ(risk["標準偏差"], yen(own["standard_deviation"].get<double>())) << mode;
        EXPECT_EQ(risk["収支の5%点"], yen(own["quantiles"]["5"].get<double>()));
        EXPECT_EQ(risk["収支の95%点"], yen(own["quantiles"]["95"].get<double>()));
        EXPECT_EQ(risk["最悪の日"], yen(own["worst_day"].get<double>()));
        EXPECT_EQ(risk["最長の連敗"], std::to_string(own["longest_losing_run"].get<int>()) + "日");
        EXPECT_EQ(risk["1日に要る現金 (90%の日はこれで足りる)"], yen(cash90));
        EXPECT_EQ(risk["1日に要る現金 (99%の日はこれで足りる)"], yen(cash99));
    }
}

TEST_F(SimulateCli, Mode2StopsAtClosingTimeKeepingItsPasses)
{
    // Open 10:00-22:00 (last open slot 13), play slots 2..11: pass 7 would end at slot 14.
    TTempSettings settings("2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,11,0,1,"
                           "3,1,0,0");
    CliRun json = Simulate(Standard + " " + Machine + " --mode 2 --days 20 --json", settings.Path);
    ASSERT_EQ(json.Status, 0) << json.Err;
    const std::string message = "閉店時間に到達したので、これ以上ｸﾞﾗﾌを作成出来ません。\nﾌﾟﾚｰ"
                                "開始時間などを修正してみてください。";
    Json out = ParseOut(json);
    EXPECT_EQ(out["stopped"], message);
    ASSERT_EQ(out["passes"].size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out["passes"][size_t(i)]["play_end"], 7 + i);

    CliRun plain = Simulate(Standard + " " + Machine + " --mode 2 --days 20", settings.Path);
    EXPECT_EQ(plain.Status, 0);
    EXPECT_NE(plain.Err.find(message), std::string::npos) << plain.Err;
    std::vector<std::string> lines = Lines(plain.Out);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("6h\t", 0), 0u); // ten play hours: 6h to 14h
    EXPECT_EQ(lines[6].rfind("12h\t", 0), 0u);
}

TEST_F(SimulateCli, PassesAtNoSpinsAreSkipped)
{
    TTempSettings settings("2.500,2.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,"
                           "1,0,0");
    CliRun json = Simulate(Standard + " " + Machine + " --mode 1 --days 20 --json", settings.Path);
    ASSERT_EQ(json.Status, 0) << json.Err;
    Json out = ParseOut(json);
    ASSERT_EQ(out["passes"].size(), 9u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out["passes"][size_t(i)],
                  Json({{"index", i}, {"sennen", double(i - 2)}, {"skipped", true}}));
    EXPECT_TRUE(out["passes"][3]["wage"].is_number());

    CliRun plain = Simulate(Standard + " " + Machine + " --mode 1 --days 20", settings.Path);
    std::vector<std::string> lines = Lines(plain.Out);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "-2回\t-");
    EXPECT_EQ(lines[2], "0回\t-");
}

// A set no editor could make (spins 0 per 1000 yen) is said, and the run is the defaults' run.
TEST_F(SimulateCli, ASetOutOfRangeNeverReachesTheEngine)
{
    TTempSettings settings("2.500,0.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,"
                           "1,0,0");
    TTempSettings defaults("2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,"
                           "3,1,0,0");
    const std::string args = Standard + " " + Machine + " --mode 0 --days 20 --json";
    CliRun json = Simulate(args, settings.Path);
    EXPECT_EQ(json.Status, 0);
    EXPECT_EQ(json.Err, "tessaryn-cli: 条件セット「試験」の回転数／千円 0.0 は 1 から 100 の範囲に"
                        "ありません。既定の条件を使います\n");
    Json run = ParseOut(json);
    Json expected = ParseOut(Simulate(args, defaults.Path));
    run["report"][1] = expected["report"][1]; // the time the run took
    EXPECT_EQ(run, expected);
}

TEST_F(SimulateCli, MachineWithoutWage)
{
    TTempSettings settings("2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,"
                           "3,1,0,0");
    const std::string file =
        settings.File("zero.txt", "CR確変ゼロ,299.4,1500,4,1.000,3,0.500,1,0,0,1,0.500,9999,0\r\n");
    const std::string message = Cp932ToUtf8(Sj(TheoryMessage::KakuhenZero));

    CliRun graph = Simulate(file + " CR確変ゼロ --mode 1 --days 20", settings.Path);
    EXPECT_EQ(graph.Status, 1);
    EXPECT_NE(graph.Err.find(message), std::string::npos) << graph.Err;
    EXPECT_EQ(Lines(graph.Out), (std::vector<std::string>{"21回\t-"}));

    // The table still comes, with "-" for the wage and the difference, and the theory's
    // message says why.
    CliRun table = Simulate(file + " CR確変ゼロ --mode 0 --days 20", settings.Path);
    EXPECT_EQ(table.Status, 1);
    EXPECT_NE(table.Err.find(message), std::string::npos) << table.Err;
    std::vector<std::string> rows = Lines(table.Out);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[3], "時給（理論値）\t-");
    EXPECT_EQ(rows[5], "（差異）\t-");
}

TEST_F(SimulateCli, DaysComeFromTheSettings)
{
    TTempSettings settings("2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,"
                           "3,1,0,0",
                           "Simdays=35\r\n");
    CliRun run = Simulate(Standard + " " + Machine + " --mode 0 --json", settings.Path);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ParseOut(run)["days"], 35);
    CliRun defaults = Simulate(Standard + " " + Machine + " --mode 0 --json");
    ASSERT_EQ(defaults.Status, 0) << defaults.Err;
    EXPECT_EQ(ParseOut(defaults)["days"], 1000);
}

TEST_F(SimulateCli, UsageAndDataErrors)
{
    // Without --mode the command is incomplete, and a mode beyond 2 or a run of zero days is out
    // of range: these three are usage errors with status 2.
    EXPECT_EQ(Simulate(Standard + " " + Machine).Status, 2);
    EXPECT_EQ(Simulate(Standard + " " + Machine + " --mode 3").Status, 2);
    EXPECT_EQ(Simulate(Standard + " " + Machine + " --mode 1 --days 0").Status, 2);
    CliRun unknown = Simulate(Standard + " no-such-machine --mode 0");
    // The command is well formed but the file has no such machine, so this is a data error with
    // status 1, and nothing may reach standard output.
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_EQ(unknown.Out, "");
}

// Every mode runs on a machine of every sample file, with finite figures throughout.
TEST_F(SimulateCli, EveryModeRunsOnTheSamples)
{
    for (const char* stem : {"standard.txt", "highspec.txt", "lightspec.txt", "timeshort.csv"}) {
        const std::string file = Samples + "/" + stem;
        TPFile library(SampleSettings, true);
        ASSERT_TRUE(library.LoadLibraryFile(file, OpenMode::Read));
        const TLineList& lines = library.Lines(library.CurrentFile());
        ASSERT_GT(lines.Count(), 0);
        const std::string name = Cp932ToUtf8(TPFile::LineName(lines[lines.Count() - 1]));
        for (int mode = 0; mode <= 2; ++mode) {
            CliRun run = Simulate(file + " " + Quote(name) + " --mode " + std::to_string(mode) +
                                  " --days 20 --json");
            ASSERT_EQ(run.Status, 0) << stem << " " << mode << ": " << run.Err;
            Json out = ParseOut(run);
            ASSERT_EQ(out["passes"].size(), mode == 0 ? 1u : 9u) << stem << " " << mode;
            for (const Json& pass : out["passes"])
                for (const char* key : {"balance_total", "play_time", "moti", "wage"})
                    EXPECT_TRUE(pass[key].is_number() && std::isfinite(pass[key].get<double>()))
                        << stem << " " << mode << " " << key;
        }
    }
}

} // namespace

namespace
{

struct CsvDays {
    std::vector<std::string> Header;
    std::vector<std::vector<std::string>> Rows;
};

// The first line becomes the header and the others become rows. Cells are split at each comma
// without regard to quotes, which is enough for these purely numeric columns. An empty cell at the
// end of a line is dropped, so "1,2," gives two cells.
CsvDays ParseCsv(const std::string& text)
{
    CsvDays csv;
    for (const std::string& line : Lines(text)) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');)
            cells.push_back(cell);
        if (csv.Header.empty())
            csv.Header = cells;
        else
            csv.Rows.push_back(cells);
    }
    return csv;
}

// The statistics of each played pass, beside the classic keys, and the days of --csv, which add
// up to the pass totals to the bit.
TEST_F(SimulateCli, StatisticsAndDaysOfARun)
{
    // The process number keeps test processes that run at the same time from sharing the file.
    const fs::path csvPath = fs::temp_directory_path() / ("tsr-days-" + std::to_string(::getpid()));
    CliRun json = Simulate(Standard + " " + Machine + " --mode 0 --days 50 --json --csv " +
                           Quote(csvPath.string()));
    ASSERT_EQ(json.Status, 0) << json.Err;
    Json out = ParseOut(json);
    const Json& pass = out["passes"][0];
    ASSERT_EQ(out["statistics"].size(), 1u);
    const Json& st = out["statistics"][0];
    EXPECT_EQ(st["index"], 4);
    EXPECT_EQ(st["days"], 50);
    // The statistics must repeat the wage of the pass and not estimate it a second time, so
    // equality is exact.
    EXPECT_EQ(st["theory_wage"], pass["wage"]);
    // The mean comes from a division, so multiplying it by the 50 days may differ from the total
    // in the last digits.
    EXPECT_NEAR(st["mean"].get<double>() * 50, pass["balance_total"].get<double>(), 1e-6);
    EXPECT_EQ(st["spins"], pass["spins"]);
    EXPECT_LE(st["quantiles"]["5"].get<double>(), st["quantiles"]["95"].get<double>());
    EXPECT_LE(st["wage_low"].get<double>(), st["wage_high"].get<double>());
    EXPECT_DOUBLE_EQ(st["losing_share"].get<double>(), pass["lose_days"].get<double>() / 50);

    std::ifstream file(csvPath, std::ios::binary);
    CsvDays csv = ParseCsv(std::string(std::istreambuf_iterator<char>(file), {}));
    // The content has been read, so the file is removed before the checks that could end the test.
    fs::remove(csvPath);
    EXPECT_EQ(csv.Header, (std::vector<std::string>{"day", "cash", "exchanged_balls", "result",
                                                    "spins", "jackpots"}));
    ASSERT_EQ(csv.Rows.size(), 50u);
    double cash = 0, result = 0;
    int64_t spins = 0;
    for (size_t i = 0; i < csv.Rows.size(); ++i) {
        // Stops the test before a short row is indexed.
        ASSERT_EQ(csv.Rows[i].size(), 6u);
        EXPECT_EQ(csv.Rows[i][0], std::to_string(i + 1));
        // Added up in the order of the days. Floating-point sums depend on that order, and the
        // totals below are compared without a tolerance.
        cash += std::stod(csv.Rows[i][1]);
        result += std::stod(csv.Rows[i][3]);
        spins += std::stoll(csv.Rows[i][4]);
    }
    // Holds only if the file prints each amount with enough digits to be read back as the same
    // number.
    EXPECT_EQ(cash, pass["invest_total"].get<double>());
    EXPECT_EQ(result, pass["balance_total"].get<double>());
    EXPECT_EQ(spins, pass["spins"].get<int64_t>());

    // To stdout, in place of the usual output; the graph modes name each row's pass.
    CliRun graph = Simulate(Standard + " " + Machine + " --mode 1 --days 20 --csv -");
    ASSERT_EQ(graph.Status, 0) << graph.Err;
    CsvDays days = ParseCsv(graph.Out);
    // The graph modes put the pass in front of the six columns of a single run.
    ASSERT_EQ(days.Header.size(), 7u);
    EXPECT_EQ(days.Header[0], "pass");
    // Nine passes of 20 days make 180 rows. They are grouped by pass, so the last row is day 20 of
    // pass 8.
    ASSERT_EQ(days.Rows.size(), 9u * 20);
    EXPECT_EQ(days.Rows.back()[0], "8");
    EXPECT_EQ(days.Rows.back()[1], "20");
}

TEST_F(SimulateCli, CsvErrors)
{
    // Both options claim standard output, and mixing them would leave text that is neither CSV nor
    // JSON, so this is a usage error.
    EXPECT_EQ(Simulate(Standard + " " + Machine + " --mode 0 --days 20 --csv - --json").Status, 2);
    CliRun unwritable =
        Simulate(Standard + " " + Machine + " --mode 0 --days 20 --csv /nonexistent/days.csv");
    EXPECT_EQ(unwritable.Status, 1);
    // The message has to name the path, so that the user can see which file could not be written.
    EXPECT_NE(unwritable.Err.find("/nonexistent/days.csv"), std::string::npos);
}

// A set whose play lies outside the day gives no wage: the run says why and fails, and the
// JSON still comes.
TEST_F(SimulateCli, RunWithoutPlayIsADataError)
{
    // The play time lies where the hall is closed.
    TTempSettings settings("2.500,25.0,0000000000000000,2222222222222222,0000000000000000,2,9,0,"
                           "1,3,1,0,0");
    for (const char* mode : {"0", "1"}) {
        CliRun run = Simulate(Standard + " " + Machine + " --mode " + mode + " --days 20 --json",
                              settings.Path);
        EXPECT_EQ(run.Status, 1) << mode;
        EXPECT_FALSE(run.Err.empty()) << mode;
        Json out = ParseOut(run);
        EXPECT_EQ(out["passes"][0]["wage"], nullptr) << mode;
    }
}

} // namespace

namespace
{

// Every thread count prints the same run, to the last digit.
TEST_F(SimulateCli, ThreadsDoNotChangeTheRun)
{
    // The modes with several passes. Mode 0 is left out because its report contains the time taken
    // and could not be compared as a whole.
    for (const char* mode : {"1", "2"}) {
        const std::string args = Standard + " " + Machine + " --mode " + mode + " --days 40 --json";
        CliRun one = Simulate(args + " --threads 1");
        ASSERT_EQ(one.Status, 0) << one.Err;
        // Two threads have to share the nine passes unevenly, and nine match their number. Neither
        // split may show in the output.
        for (const char* threads : {"2", "9"}) {
            CliRun many = Simulate(args + " --threads " + threads);
            EXPECT_EQ(many.Out, one.Out) << mode << " " << threads;
        }
        EXPECT_EQ(Simulate(args).Out, one.Out) << mode; // the default: every core
    }
    // Zero threads could do no work, so the number is refused as a usage error and is not taken to
    // mean the default.
    EXPECT_EQ(Simulate(Standard + " " + Machine + " --mode 1 --threads 0").Status, 2);
}

} // namespace
