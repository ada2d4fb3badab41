// tessaryn-cli theory and rank on the sample library, checked against the core run in this
// process with the same seed and the same condition set.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HallTerms.h"
#include "cli/CliRunner.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "library/TPFile.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace
{

// Settings is built from Samples while statics are initialized, in the order they are declared, so
// Samples has to stay above it. TSR_SAMPLES_DIR must come from the build.
const std::string Samples = TSR_SAMPLES_DIR;
const std::string Settings = Samples + "/Tsryn.ini";

// The settings option goes in front, so callers write the other global options (--seed, --cond)
// first, then the command. Every run through here reads the ini that TLibrary opens, which is what
// makes the two sides comparable.
CliRun RunWithSamples(const std::string& arguments)
{
    return RunCli("--settings " + Quote(Settings) + " " + arguments);
}

// The sample library as the CLI opens it: read-only, with a condition set applied.
struct TLibrary {
    TPFile File{Settings, true};

    // An empty name keeps the set the settings start with and counts as success; nothing is
    // loaded. Names are UTF-8 in the tests and CP932 in the library, hence the conversion.
    bool UseConditionSet(const std::string& condUtf8)
    {
        return condUtf8.empty() || File.LoadConditionSet(Utf8ToCp932(condUtf8));
    }
    // Loads the file, then selects the first line whose name matches. False means that the file
    // did not load, the name is not in it, or the selection failed; callers assert on it before
    // they read CurrentMachine.
    bool Select(const std::string& path, const std::string& nameUtf8)
    {
        if (!File.LoadLibraryFile(path, OpenMode::Read))
            return false;
        const TLineList& lines = File.Lines(File.CurrentFile());
        for (int i = 0; i < lines.Count(); ++i)
            if (TPFile::LineName(lines[i]) == Utf8ToCp932(nameUtf8))
                return File.SelectMachine(File.CurrentFile(), i);
        return false;
    }
};

Json ParseOut(const CliRun& run)
{
    // With exceptions off, bad text gives a discarded value instead of a throw, so the check below
    // can show what the program printed. The value is returned even then; callers assert the exit
    // status first where a failed run would leave nothing to parse.
    Json out = Json::parse(run.Out, nullptr, false);
    EXPECT_FALSE(out.is_discarded()) << run.Out << run.Err;
    return out;
}

class SeededCli : public ::testing::Test
{
protected:
    // SetFixedSeed acts on the whole process, so the seed is dropped after each test, also when an
    // ASSERT has ended the test early. Otherwise later tests in this process would inherit it.
    void TearDown() override { ClearFixedSeed(); }
};

} // namespace

// Nothing derives the numbers from the options: Sennen and Moti go to the core, Options to the
// program. A new case has to state the same values in both forms.
struct TheoryCase {
    const char* Options; // after FILE NAME
    const char* Cond;    // UTF-8, empty for the start's set
    double Sennen;       // 0: the set's
    // Handed to the core as it stands. The first case gives no --moti and has 0 here, so it also
    // pins the program's default share.
    double Moti;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TheoryCase. Failures then show the options and the set instead of raw bytes.
void PrintTo(const TheoryCase& c, std::ostream* os)
{
    *os << "[" << c.Options << "] " << c.Cond;
}

class TheoryCli : public SeededCli, public ::testing::WithParamInterface<TheoryCase>
{
};

// Runs the program once, repeats the calculation in this process and compares field by field.
// Doubles are compared exactly, so the JSON has to carry enough digits for them to read back
// unchanged.
TEST_P(TheoryCli, PrintsWhatTheCoreComputes)
{
    const TheoryCase& c = GetParam();
    const std::string file = Samples + "/standard.txt";
    const std::string name = "CR銀河ランナーST";
    std::string cond = c.Cond[0] ? std::string(" --cond ") + c.Cond : "";
    CliRun run =
        RunWithSamples("--seed 42" + cond + " theory " + file + " " + name + " " + c.Options);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    Json out = ParseOut(run);

    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // Vector equality checks the order as well as the names, and ordered_json keeps the order in
    // which the program printed them. A field added to the output has to be added here at the same
    // place.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "name", "bairitsu", "spins_per_hour", "value_per_spin", "cost_per_ball",
                        "cost_per_spin", "net_per_spin", "wage", "border_text",
                        "standard_border_text", "box_text", "hamari_text", "hall", "borders"}));

    // The same number as --seed above, set before any core call so that both sides start from the
    // same random state.
    SetFixedSeed(42);
    TLibrary library;
    ASSERT_TRUE(library.UseConditionSet(c.Cond));
    ASSERT_TRUE(library.Select(file, name));
    MachineRecord m = library.File.CurrentMachine();
    ConditionSet set = library.File.Conditions();
    // The second case takes 30 from here; the other two have 0 and fall back to the set's own
    // value.
    const double sennen = c.Sennen > 0 ? c.Sennen : set.Sennen;
    // Has to precede the wage and the texts: all of them are computed from m, and m.Bairitsu is
    // read back below. m is a local object, so the estimate stays out of the library's record.
    EstimateBairitsu(m);
    WageParts parts;
    // One call gives both the wage and its parts, so the per-spin figures below belong to exactly
    // this wage.
    const double wage = TheoreticalWage(m, set, false, sennen, c.Moti, &parts);

    EXPECT_EQ(out["name"], name);
    EXPECT_EQ(out["bairitsu"].get<double>(), m.Bairitsu);
    EXPECT_EQ(out["spins_per_hour"].get<int>(), SpinsPerHour(m, sennen));
    EXPECT_EQ(out["value_per_spin"].get<double>(), parts.ValuePerSpin);
    EXPECT_EQ(out["cost_per_ball"].get<double>(), parts.CostPerBall);
    EXPECT_EQ(out["cost_per_spin"].get<double>(), parts.CostPerSpin);
    EXPECT_EQ(out["net_per_spin"].get<double>(), parts.NetPerSpin);
    EXPECT_EQ(out["wage"].get<double>(), wage);
    EXPECT_EQ(out["border_text"], Cp932ToUtf8(OneTimeBorderBoxText(m, set)));
    EXPECT_EQ(out["standard_border_text"], Cp932ToUtf8(StandardBorderText(m, set)));
    // The box uses the set's Sennen whatever --sennen says.
    EXPECT_EQ(out["box_text"], Cp932ToUtf8(BoxLossText(m, set, library.File.CurrentFile())));
    // The streak length is the machine's Ratio cut to a whole number; a Ratio of 299.4 would ask
    // for 299.
    EXPECT_EQ(out["hamari_text"], LosingStreakProbability(m, 0, TruncToInt(m.Ratio)).Text); // ASCII
    // The border list: the set's rate among the standard ones, marked, its cash border the
    // one-time border.
    EXPECT_EQ(out["hall"], ClassicHallText(set));
    int marked = 0;
    for (const Json& row : out["borders"]) {
        if (!row["hall"].get<bool>())
            continue;
        ++marked;
        EXPECT_NEAR(row["cash"].get<double>(), BorderSpins(m, set), 1e-9);
    }
    // Without this count, a list with no marked row would pass the loop above unchecked.
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(out["borders"][0]["exchange"], "等価");
}

// The cases are the start's set with no options, both options overriding it, and a named set with
// a share of 1. The last leaves Sennen to the named set, which shows that --cond reaches the spins
// too.
INSTANTIATE_TEST_SUITE_P(Cli, TheoryCli,
                         ::testing::Values(TheoryCase{"", "", 0, 0},
                                           TheoryCase{"--sennen 30 --moti 0.5", "", 30, 0.5},
                                           TheoryCase{"--moti 1", "駅前3円交換", 0, 1}));

TEST(TheoryCliSamples, EveryMachineGetsFiniteFiguresAndTexts)
{
    for (const char* stem : {"standard.txt", "highspec.txt", "lightspec.txt", "timeshort.csv"}) {
        const std::string file = Samples + "/" + stem;
        TLibrary library;
        ASSERT_TRUE(library.File.LoadLibraryFile(file, OpenMode::Read));
        const TLineList& lines = library.File.Lines(library.File.CurrentFile());
        // The names come from the library read in this process, so lines added to the sample files
        // are covered without a change here.
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string name = Cp932ToUtf8(TPFile::LineName(lines[i]));
            CliRun run = RunWithSamples("--seed 7 theory " + file + " " + Quote(name));
            ASSERT_EQ(run.Status, 0) << name << ": " << run.Err;
            Json out = ParseOut(run);
            // is_number comes first because get<double> throws on null, and null is what
            // nlohmann::json writes for a NaN or an infinity.
            for (const char* key : {"bairitsu", "value_per_spin", "cost_per_ball", "cost_per_spin",
                                    "net_per_spin", "wage"})
                EXPECT_TRUE(out[key].is_number() && std::isfinite(out[key].get<double>()))
                    << name << " " << key;
            EXPECT_GT(out["spins_per_hour"].get<int>(), 0) << name;
            EXPECT_GE(out["bairitsu"].get<double>(), 1) << name;
            for (const char* key :
                 {"border_text", "standard_border_text", "box_text", "hamari_text"}) {
                const std::string text = out[key];
                // The texts are formatted strings, so a bad figure would show only as the
                // lower-case words that printf-style formatting gives it.
                EXPECT_EQ(text.find("nan"), std::string::npos) << name << " " << key;
                EXPECT_EQ(text.find("inf"), std::string::npos) << name << " " << key;
            }
        }
    }
}

TEST(TheoryCliSamples, UsageAndDataErrors)
{
    // The trailing blank lets a name or an option be appended directly.
    const std::string file = Samples + "/standard.txt ";
    EXPECT_EQ(RunWithSamples("theory " + file + "CR銀河ランナーST --moti 1.5").Status, 2);
    EXPECT_EQ(RunWithSamples("theory " + file + "CR銀河ランナーST --sennen 0").Status, 2);
    // The NAME is left out altogether, which is a usage error too.
    EXPECT_EQ(RunWithSamples("theory " + file).Status, 2);
    EXPECT_EQ(RunWithSamples("rank --moti -1 " + file).Status, 2);
    // No comparison rejects "nan"; it is no share either.
    EXPECT_EQ(RunWithSamples("theory " + file + "CR銀河ランナーST --moti nan").Status, 2);
    EXPECT_EQ(RunWithSamples("rank --moti nan " + file).Status, 2);
    // A well-formed command whose machine does not exist is a data error: status 1 instead of 2,
    // and still nothing on stdout.
    CliRun unknown = RunWithSamples("theory " + file + "no-such-machine");
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_EQ(unknown.Out, "");
}

TEST(TheoryCliSamples, KakuhenZeroEndsTheTheoryAndIsRankedLast)
{
    // The process id keeps test processes that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("tsr-theory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "zero.txt").string();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the program reads it. The two lines differ only in the name and the ninth field, 0
    // against 1500. The zero line stands first, so finding it last in the ranking shows that it
    // was moved.
    std::ofstream(file, std::ios::binary)
        << Utf8ToCp932("CR確変ゼロ,299.4,1500,4,1.000,3,0.500,1,0,0,1,0.500,9999,0\r\n"
                       "CR普通,299.4,1500,4,1.000,3,0.500,1,1500,0,1,0.500,9999,0\r\n");
    const std::string message = "確変時出玉が0の機種は時給を計算できません。";

    CliRun theory = RunWithSamples("--seed 3 theory " + file + " CR確変ゼロ");
    EXPECT_EQ(theory.Status, 1);
    EXPECT_EQ(theory.Out, "");
    EXPECT_NE(theory.Err.find(message), std::string::npos) << theory.Err;

    CliRun rank = RunWithSamples("--seed 3 rank --json " + file);
    // One machine that cannot be calculated does not fail the ranking: the status stays 0 and the
    // message goes to stderr and into the row, whereas theory on that machine ends with 1.
    EXPECT_EQ(rank.Status, 0) << rank.Err;
    EXPECT_NE(rank.Err.find(message), std::string::npos) << rank.Err;
    Json rows = ParseOut(rank);
    // Asserted because the rows are indexed below.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["name"], "CR普通");
    EXPECT_EQ(rows[0]["error"], nullptr);
    EXPECT_EQ(rows[1]["name"], "CR確変ゼロ");
    EXPECT_EQ(rows[1]["wage"], nullptr);
    EXPECT_EQ(rows[1]["error"], message);
    // Its border needs no spins per hour.
    EXPECT_TRUE(rows[1]["border"].is_number());
    fs::remove_all(dir);
}

TEST(RankCli, RanksTheSampleLibraryBestFirst)
{
    const std::string files = Samples + "/standard.txt " + Samples + "/highspec.txt " + Samples +
                              "/lightspec.txt " + Samples + "/timeshort.csv";
    CliRun run = RunWithSamples("--seed 11 rank --json --sennen 27 --moti 0.3 " + files);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    Json rows = ParseOut(run);
    ASSERT_EQ(rows.size(), 31u); // every line of the four files
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["rank"].get<size_t>(), i + 1);
        if (i > 0) {
            // Equal wages may stand side by side, so the test asks for a falling order, not a
            // strictly falling one.
            EXPECT_GE(rows[i - 1]["wage"].get<double>(), rows[i]["wage"].get<double>());
        }
    }

    // A row holds the figures theory gives for that machine with the same seed and spins.
    const Json& best = rows[0];
    const std::string file = Samples + "/" + best["file"].get<std::string>();
    // A row's file name has no extension, so the path is rebuilt by trying .txt and then .csv.
    const std::string path = fs::exists(file + ".txt") ? file + ".txt" : file + ".csv";
    CliRun theory =
        RunWithSamples("--seed 11 theory " + path + " " + Quote(best["name"].get<std::string>()) +
                       " --sennen 27 --moti 0.3");
    Json one = ParseOut(theory);
    // The best machine is one of 31 in the ranking and alone in the theory run. The exact match
    // therefore requires that a machine's seeded figures do not depend on the others ranked with
    // it.
    EXPECT_EQ(best["bairitsu"].get<double>(), one["bairitsu"].get<double>());
    EXPECT_EQ(best["wage"].get<double>(), one["wage"].get<double>());
    EXPECT_EQ(best["spins_per_hour"], one["spins_per_hour"]);

    // The table: the set's line, the hall's terms, a header, then the same order.
    CliRun table = RunWithSamples("--seed 11 rank --sennen 27 --moti 0.3 " + files);
    ASSERT_EQ(table.Status, 0);
    std::vector<std::string> lines;
    size_t start = 0;
    // Collects the lines that end in a newline; anything after the last newline would be left out
    // of the count.
    for (size_t end; (end = table.Out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(table.Out.substr(start, end - start));
    // Three heading lines and the 31 machines.
    ASSERT_EQ(lines.size(), 34u);
    // The 27.0 spins and the 0.30 share are the options given above, not the set's own figures. In
    // the next line, 40 balls at 2.50 yen make 100 yen.
    EXPECT_EQ(lines[0], "# 標準: 交換率 2.500円  千円あたり 27.0回転  持ち玉比率 0.30");
    EXPECT_EQ(lines[1], "# 条件: 交換 2.50円 (40玉)・4円貸し・貯玉再プレイなし・持ち玉比率 0.30  "
                        "ボーダーは現金 (交換率どおり)");
    // rfind with position 0 can match only at the start, so this is a prefix test. Index 3 is the
    // first row after the headings.
    EXPECT_EQ(lines[3].rfind("   1  " + best["name"].get<std::string>(), 0), 0u) << lines[3];
    // The table shows the wage cut to a whole number. The blank before it keeps the tail of a
    // longer number from matching.
    EXPECT_NE(lines[3].find(" " + std::to_string(TruncToInt(best["wage"].get<double>()))),
              std::string::npos)
        << lines[3];
}

// Machines ranked side by side give the table of one after the other, byte for byte, with a
// Kakuhen-0 line's problem reported once and in file order.
TEST(RankCli, ThreadsDoNotChangeTheRanking)
{
    // standard.txt is named twice on purpose of the comparison: its machines appear twice with the
    // same seed, and such ties must also come out in the same order whatever the number of
    // threads.
    const std::string files = Samples + "/standard.txt " + Samples + "/highspec.txt " + Samples +
                              "/lightspec.txt " + Samples + "/timeshort.csv " + Samples +
                              "/standard.txt";
    CliRun one = RunWithSamples("--seed 5 rank --threads 1 " + files);
    ASSERT_EQ(one.Status, 0) << one.Err;
    for (const char* threads : {"2", "9"}) {
        CliRun many =
            RunWithSamples(std::string("--seed 5 rank --threads ") + threads + " " + files);
        EXPECT_EQ(many.Out, one.Out) << threads;
        EXPECT_EQ(many.Err, one.Err) << threads;
    }
    // With no --threads the program picks the number itself, and the table must still be the same.
    EXPECT_EQ(RunWithSamples("--seed 5 rank " + files).Out, one.Out);
    EXPECT_EQ(RunWithSamples("rank --threads 0 " + files).Status, 2);
}

TEST(TheoryCliConditions, CondLoadsOnTopOfTheStartSetAndWritesNothing)
{
    fs::path dir = fs::temp_directory_path() / ("tsr-cond-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string settings = (dir / "Tsryn.ini").string();
    // The start's set has Sennen 20; "短い" reaches only the rate (and Motidama).
    const std::string bytes =
        Utf8ToCp932("[size]\r\nCondName=試験\r\n[cond]\r\n"
                    "試験=2.000,20.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,"
                    "1,3,1,0,0\r\n短い=3.000,1\r\n");
    // The exact bytes are kept for the comparison at the end. The file lies in a directory of its
    // own so that anything written beside it shows up.
    std::ofstream(settings, std::ios::binary) << bytes;
    const std::string machine = Samples + "/standard.txt CR銀河ランナーST --moti 1";
    auto run = [&](const std::string& arguments) {
        return RunCli("--settings " + Quote(settings) + " --seed 5 " + arguments);
    };

    // Held balls cost the rate: the rate is the set's, the spins the start's.
    Json partial = ParseOut(run("--cond 短い theory " + machine));
    // A share of 1 means that all spins are played with held balls, so the cost per ball is the
    // exchange rate itself, the 3.000 of the short set.
    EXPECT_EQ(partial["cost_per_ball"].get<double>(), 3.0);
    // 1000 yen buy 250 balls at 4 yen. At the start set's 20 spins that is 12.5 balls a spin, and
    // at 3 yen a ball 37.5 yen.
    EXPECT_EQ(partial["cost_per_spin"].get<double>(), 250 / 20.0 * 3.0);
    // A missing set gives the defaults: rate 2.5 at 25 spins.
    Json missing = ParseOut(run("--cond 無い theory " + machine));
    EXPECT_EQ(missing["cost_per_ball"].get<double>(), 2.5);
    // Here 250 balls over 25 spins make 10 balls a spin, at 2.5 yen 25 yen. The start's 20 spins
    // would give 31.25, so this shows that its figures do not linger.
    EXPECT_EQ(missing["cost_per_spin"].get<double>(), 250 / 25.0 * 2.5);

    // The table names the set whose figures it shows.
    CliRun table = run("--cond 短い rank " + Samples + "/standard.txt");
    EXPECT_EQ(table.Status, 0) << table.Err;
    EXPECT_EQ(table.Out.rfind("# 短い: 交換率 3.000円  千円あたり 20.0回転", 0), 0u) << table.Out;

    std::ifstream in(settings, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    // A single entry in the directory is the ini itself: no backup, temporary or other file was
    // left by the runs.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(TheoryCliConditions, ASetOutOfRangeNeverReachesTheFigures)
{
    fs::path dir = fs::temp_directory_path() / ("tsr-cond-range-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string settings = (dir / "Tsryn.ini").string();
    std::ofstream(settings, std::ios::binary) << Utf8ToCp932(
        "[size]\r\nCondName=手書き\r\n[cond]\r\n手書き=-2147483648,25.0,0011111111111100,"
        "2222222222222222,0000000000000000,2,9,0,1,3,1,0,0\r\n");
    const std::string machine = Samples + "/standard.txt CR銀河ランナーST --moti 1";
    // The shared part of both messages. The first run adds that the defaults are used, the second
    // ends after the problem. The rate is written with three decimals, as the program prints it.
    const std::string problem =
        "条件セット「手書き」の両替レート -2147483648.000 は 1 から 4 の範囲にありません";

    // The current set of the settings: said, and the defaults used.
    CliRun current = RunCli("--settings " + Quote(settings) + " theory " + machine);
    ASSERT_EQ(current.Status, 0) << current.Err;
    // Falling back is a warning: the status is 0 and the figures are printed, with the rate 2.5 of
    // the defaults.
    EXPECT_EQ(current.Err, "tessaryn-cli: " + problem + "。既定の条件を使います\n");
    Json figures = ParseOut(current);
    EXPECT_EQ(figures["cost_per_ball"].get<double>(), 2.5);

    // simulate takes its conditions from the same settings, so it too has to get past the bad set
    // and finish.
    CliRun days = RunCli("--settings " + Quote(settings) + " --seed 3 simulate " + Samples +
                         "/standard.txt CR銀河ランナーST --mode 0 --days 5");
    EXPECT_EQ(days.Status, 0) << days.Err;

    // A set asked for by name is that set or nothing.
    CliRun named = RunCli("--settings " + Quote(settings) + " --cond 手書き theory " + machine);
    EXPECT_EQ(named.Status, 1);
    EXPECT_EQ(named.Out, "");
    EXPECT_EQ(named.Err, "tessaryn-cli: " + problem + "\n");
    fs::remove_all(dir);
}
