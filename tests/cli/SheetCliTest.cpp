// The CLI on sheet files: theory, ceiling, rank, list and check, against the core's figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "conditions/ConditionStore.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"
#include "support/ScratchDir.h"

namespace
{

// Defined before the strings built from it: within one source file these are initialised in the
// order they are written.
const std::string Samples = TSR_SAMPLES_DIR;
// Quoted for the shell and ending in a space, so a command can be appended directly.
const std::string Settings = "--settings '" + Samples + "/Tsryn.ini' ";
// Carries its shell quotes, so it fits in a command line but not in ReadSheetFile; tests that read
// the file themselves build the plain path from Samples.
const std::string SheetFile = "'" + Samples + "/sheets.toml'";
// Chosen because it has a ceiling, at 950 spins, which the tests of the theory's table and of the
// ceiling command need.
const char* const CeilingMachine = "Pさくら並木 遊タイム";

// The expected value comes first. The JSON library writes NaN and infinity as null, so the number
// check also catches figures that are not finite. A failed ASSERT leaves this helper but not the
// test that called it.
void ExpectNear(double expected, const nlohmann::json& actual, const std::string& what)
{
    ASSERT_TRUE(actual.is_number()) << what;
    EXPECT_NEAR(expected, actual.get<double>(), 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// The sample set 駅前3円交換 carries hall rules (saved-ball replay): the CLI must use them.
TEST(SheetCli, TheoryJsonIsTheCoreTheoryUnderTheSetsHallRules)
{
    const SheetFileContents file = ReadSheetFile(Samples + "/sheets.toml");
    ASSERT_TRUE(file.Problems.empty());
    const TIniFile ini(Samples + "/Tsryn.ini", true);
    const HallRules rules = LoadHallRules(ini, Sj("駅前3円交換"));
    // If the sample set lost its replay rule, the figures below would no longer show that the
    // command applies the hall rules, so the test stops here.
    ASSERT_TRUE(rules.Replay);
    ConditionSet set;
    // The rate is typed in, as the sample's, and the spins and held share go to MakeSheetMoney as
    // 30 and 0.25. They must stay equal to the --sennen and --moti values on the command line
    // below.
    set.Rate = 3.0;
    const SheetTheory expected =
        ComputeSheetTheory(*FindSheet(file, CeilingMachine), MakeSheetMoney(set, rules, 30, 0.25));

    const CliRun run = RunCli(Settings + "--cond 駅前3円交換 theory " + SheetFile + " --name '" +
                              CeilingMachine + "' --sennen 30 --moti 0.25 --json");
    ASSERT_EQ(0, run.Status) << run.Err;
    const nlohmann::json out = nlohmann::json::parse(run.Out);
    EXPECT_EQ(CeilingMachine, out["machine"]);
    EXPECT_EQ("sheet", out["kind"]);
    ExpectNear(3.0, out["rate"], "rate");
    ExpectNear(30, out["sennen"], "sennen");
    ExpectNear(expected.Cycle.Balls, out["cycle"]["balls"], "balls");
    ExpectNear(expected.Cycle.Spins, out["cycle"]["spins"], "spins");
    ExpectNear(expected.Cycle.SupportSpins, out["cycle"]["support_spins"], "support spins");
    ExpectNear(expected.Cycle.Jackpots, out["cycle"]["jackpots"], "jackpots");
    ExpectNear(expected.Cycle.Seconds, out["cycle"]["seconds"], "seconds");
    ExpectNear(expected.BaseHitProbability, out["base_hit_probability"], "h");
    ExpectNear(expected.Wage.CostPerBall, out["cost_per_ball"], "cost per ball");
    ExpectNear(expected.Wage.NetPerSpin, out["net_per_spin"], "net per spin");
    ExpectNear(expected.Wage.SpinsPerHour, out["spins_per_hour"], "spins per hour");
    ExpectNear(expected.Wage.HourlyWage, out["hourly_wage"], "wage");
    // The hall's own 3.00 yen row comes first, followed by the five rates players compare.
    ASSERT_EQ(6u, out["borders"].size());
    ExpectNear(3.0, out["borders"][0]["rate"], "first border rate");
    // Index 2 is the same row on both sides, so this also checks that the command keeps the core's
    // order of borders.
    ExpectNear(*expected.Borders[2].Held, out["borders"][2]["held"], "held border");
    // The core holds visits by the position of the state in the sheet, the JSON by its name;
    // position 3 is yutime here. In the same way States[1] below is st.
    ExpectNear(expected.Visits[3], out["visits"]["yutime"], "visits");
    ExpectNear(expected.MeanJackpotsPerBaseJackpot, out["mean_jackpots_per_base_jackpot"],
               "streak");
    const nlohmann::json& ceiling = out["ceiling"];
    EXPECT_EQ(950, ceiling["spins"]);
    EXPECT_EQ(*expected.Ceiling->BreakEven, ceiling["break_even"]);
    // One row every 50 spins by default: 900 / 50 + 1 = 19 rows, so row 18 is the one for count
    // 900.
    ASSERT_EQ(19u, ceiling["table"].size()); // 0, 50, ..., 900
    EXPECT_EQ(900, ceiling["table"][18]["count"]);
    ExpectNear(expected.Ceiling->Yen[900], ceiling["table"][18]["yen"], "yen at 900");

    ExpectNear(expected.Ceiling->RestSpins[900], ceiling["table"][18]["spins"], "spins at 900");
    ExpectNear(*expected.BallsPerFirstHit, out["balls_per_first_hit"], "balls per first hit");
    ExpectNear(expected.States[1].HitProbability, out["states"]["st"]["hit_probability"], "継続率");
    ExpectNear(expected.States[1].ReachProbability, out["states"]["st"]["reach_probability"],
               "reach");
    ExpectNear(*expected.States[1].MeanJackpotsFromEntry,
               out["states"]["st"]["mean_jackpots_from_entry"], "from entry");
    ExpectNear(*expected.States[1].EffectiveContinuation,
               out["states"]["st"]["effective_continuation"], "実質継続率");
    // The key is left out for a state without a hidden share, not written as null or zero.
    EXPECT_FALSE(out["states"]["st"].contains("hidden_share"));

    const CliRun steps = RunCli(Settings + "--cond 駅前3円交換 ceiling " + SheetFile + " --name '" +
                                CeilingMachine + "' --sennen 30 --moti 0.25 --step 100 --json");
    ASSERT_EQ(0, steps.Status) << steps.Err;
    const nlohmann::json table = nlohmann::json::parse(steps.Out);
    // With --step 100 the counts run 0, 100, up to 900, which is 10 rows, and row 3 is count 300.
    ASSERT_EQ(10u, table["table"].size());
    ExpectNear(expected.Ceiling->Yen[300], table["table"][3]["yen"], "ceiling command");
}

// The text says the hall's terms and lists each rate players compare once, the hall's marked,
// with the replay border labelled as such and the figures said to be priced at replay: the
// hall's 3.00円 is none of the five, and at 2.50円 (the sample's other sets) the hall's rate is the
// 40-ball row, not a second one.
TEST(SheetCli, TheoryTextSaysTheHallAndListsEachRateOnce)
{
    // No --moti here, so the expected text shows a held share of 0.
    const CliRun replay = RunCli(Settings + "--cond 駅前3円交換 theory " + SheetFile + " --name '" +
                                 CeilingMachine + "' --sennen 30");
    ASSERT_EQ(0, replay.Status) << replay.Err;
    EXPECT_NE(std::string::npos,
              replay.Out.find("条件: 交換 3.00円 (33.3玉)・4円貸し・貯玉再プレイ 手数料なし、"
                              "1日2500玉まで  持ち玉比率 0 (貯玉再プレイ 手数料なし)\n"))
        << replay.Out;
    EXPECT_NE(std::string::npos, replay.Out.find("  3.00円 (33.3玉) ← このホール:  現金 "))
        << replay.Out;
    EXPECT_NE(std::string::npos, replay.Out.find(" / 貯玉再プレイ (手数料なし) ")) << replay.Out;
    // Two 平均連チャン and two reach figures, each said for what it counts.
    EXPECT_NE(std::string::npos, replay.Out.find("\n平均連チャン数 (初当り1回から): "))
        << replay.Out;
    EXPECT_NE(std::string::npos, replay.Out.find("\t1サイクルの到達率\t入ってからの平均連チャン\t"))
        << replay.Out;

    // Without --cond the settings' current set applies, which has no replay and exchanges at 2.50
    // yen.
    const CliRun plain =
        RunCli(Settings + "theory " + SheetFile + " --name '" + CeilingMachine + "'");
    ASSERT_EQ(0, plain.Status) << plain.Err;
    // The label gives balls per 100 yen, so 100 / 40 = 2.50 falls on the 40-ball row and that row
    // takes the hall's mark.
    for (const char* rate : {"等価:", "3.57円 (28玉):", "3.33円 (30玉):", "3.03円 (33玉):",
                             "2.50円 (40玉) ← このホール:"}) {
        const size_t at = plain.Out.find(std::string("  ") + rate);
        EXPECT_NE(std::string::npos, at) << rate << "\n" << plain.Out;
        // at stands on the two leading spaces, so at + 3 is one byte into the rate just found. The
        // second search can therefore match only a further copy of the label.
        EXPECT_EQ(std::string::npos, plain.Out.find(rate, at + 3)) << rate << " twice";
    }
    EXPECT_EQ(std::string::npos, plain.Out.find("貯玉再プレイ")) << plain.Out;
}

TEST(SheetCli, EverySampleMachineHasFiniteFiguresInBothForms)
{
    // Binding the loop to the member keeps the whole returned object alive until the loop ends.
    for (const Sheet& sheet : ReadSheetFile(Samples + "/sheets.toml").Machines) {
        const CliRun json =
            RunCli(Settings + "theory " + SheetFile + " --name '" + sheet.Name + "' --json");
        ASSERT_EQ(0, json.Status) << sheet.Name << json.Err;
        const nlohmann::json out = nlohmann::json::parse(json.Out);
        // A figure that is NaN or infinite would arrive as null and fail the number check.
        for (const char* key : {"value_per_spin", "net_per_spin", "spins_per_hour", "hourly_wage"})
            EXPECT_TRUE(out[key].is_number()) << sheet.Name << " " << key;
        EXPECT_TRUE(out["borders"][0]["cash"].is_number()) << sheet.Name;
        const CliRun text =
            RunCli(Settings + "theory " + SheetFile + " --name '" + sheet.Name + "'");
        ASSERT_EQ(0, text.Status) << sheet.Name;
        // The text's wage is the JSON's, rounded as the sheet windows show it.
        char wage[64];
        // The same rounding to whole yen as the text output, so the two forms are compared as
        // strings.
        std::snprintf(wage, sizeof wage, "時給: %.0f円", out["hourly_wage"].get<double>());
        EXPECT_NE(std::string::npos, text.Out.find(wage)) << text.Out;
        EXPECT_EQ(std::string::npos, text.Out.find("nan")) << text.Out;
    }
}

TEST(SheetCli, RankAndListTakeSheetAndClassicFilesTogether)
{
    const CliRun run =
        RunCli(Settings + "rank " + SheetFile + " '" + Samples + "/standard.txt' --json");
    ASSERT_EQ(0, run.Status) << run.Err;
    const nlohmann::json rows = nlohmann::json::parse(run.Out);
    bool sawSheet = false, sawClassic = false;
    // Starts above any wage, so the first row passes; after that wages may stay equal or fall, but
    // not rise.
    double last = INFINITY;
    for (const nlohmann::json& row : rows) {
        (row["file"] == "sheets" ? sawSheet : sawClassic) = true;
        // Asserted before the value is read, because get<double> on a null wage would throw.
        ASSERT_TRUE(row["wage"].is_number()) << row.dump();
        EXPECT_LE(row["wage"].get<double>(), last);
        last = row["wage"].get<double>();
    }
    EXPECT_TRUE(sawSheet && sawClassic);

    const CliRun list = RunCli(Settings + "list " + SheetFile + " '" + Samples + "/standard.txt'");
    ASSERT_EQ(0, list.Status) << list.Err;
    // The count follows sheets.toml and changes with it.
    EXPECT_NE(std::string::npos, list.Out.find("sheets.toml: 11 machines\n"));
    // Name, odds and the state names, separated by tabs, with the states in the sheet's order.
    EXPECT_NE(std::string::npos, list.Out.find("P流星ダイブ 転落\t1/319.6\t通常,RUSH\n"));
    EXPECT_NE(std::string::npos,
              list.Out.find("P蒼穹ツインドライブ\t1/319.9\tnormal,lower,upper\n"));
    EXPECT_NE(std::string::npos, list.Out.find("standard.txt: "));
}

// A sheet's border in the ranking is its cash border, as a classic row's is, also where the
// hall has replay (which prices bought balls below the lending's price in the sheet's own
// m = 0 border): 1000 / (b × rate), which is the held border 250 / b times 4 yen / rate.
TEST(SheetCli, RankBorderIsTheCashBorderUnderReplay)
{
    const CliRun theory = RunCli(Settings + "--cond 駅前3円交換 theory " + SheetFile + " --name '" +
                                 CeilingMachine + "' --json");
    ASSERT_EQ(0, theory.Status) << theory.Err;
    const nlohmann::json figures = nlohmann::json::parse(theory.Out);
    // The held border does not depend on how balls are bought, so it serves as the base for the
    // cash border worked out below.
    const double held = figures["borders"][0]["held"].get<double>();

    const CliRun run = RunCli(Settings + "--cond 駅前3円交換 rank " + SheetFile + " --json");
    ASSERT_EQ(0, run.Status) << run.Err;
    bool found = false;
    for (const nlohmann::json& row : nlohmann::json::parse(run.Out)) {
        if (row["name"] != CeilingMachine)
            continue;
        found = true;
        // The factor 4/3 is the lending price of 4 yen over the hall's 3 yen. A held border of 15
        // spins gives a cash border of 20.
        ExpectNear(held * 4.0 / 3.0, row["border"], "cash border");
        // Replay without a fee prices a ball at 3 yen, so the theory's own first border is close
        // to the held one. For a held border of 15 it is 15 against 20, and the margin of 1 is
        // enough to tell them apart.
        EXPECT_GT(row["border"].get<double>(), figures["borders"][0]["cash"].get<double>() + 1)
            << "the replay border";
    }
    // If the machine were missing from the ranking, the loop would have checked nothing.
    EXPECT_TRUE(found);
}

TEST(SheetCli, CheckPrintsEveryProblemAndFails)
{
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::filesystem::path broken = std::filesystem::temp_directory_path() /
                                         ("tsr-check-" + std::to_string(::getpid()) + ".toml");
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // CLI opens it. The text has two separate problems: odds below 1 and shares that add up to 90.
    std::ofstream(broken)
        << "[[machine]]\nname = \"壊れた機\"\n\n[machine.states.normal]\nodds = 0.5\n"
           "table = \"heso\"\n\n[[machine.tables.heso]]\nshare = 90\nballs = 10\n"
           "to = \"normal\"\n";
    const CliRun run = RunCli(Settings + "check '" + broken.string() + "' " + SheetFile + " '" +
                              Samples + "/standard.txt'");
    // One file with problems makes the whole check fail, although the two others given with it
    // have none.
    EXPECT_EQ(1, run.Status);
    // Positions are line and column: 5:8 is where the value 0.5 begins, 8:18 is where heso begins
    // in the table header. Comparing the whole output also shows that the two other files print
    // nothing.
    EXPECT_EQ(broken.string() + ":5:8: odds は 1 より大きく 100000 以下です\n" + broken.string() +
                  ":8:18: 出玉テーブル 'heso' の share の合計が 100 ではありません（90.0）\n",
              run.Out);
    std::filesystem::remove(broken);

    const CliRun sound =
        RunCli(Settings + "check " + SheetFile + " '" + Samples + "/timeshort.csv'");
    EXPECT_EQ(0, sound.Status) << sound.Out;
    EXPECT_EQ("", sound.Out);
    // A file that cannot be read fails the check as a problem in it would.
    EXPECT_EQ(1, RunCli(Settings + "check /no/such/file.toml").Status);
}

// A cycle no machine has is refused where the state's odds stand; one only implausible is a
// warning: printed, but the file checks clean and its machine computes.
// The second edition's figures reach the JSON by the names and with the values of the core.
TEST(SheetCli, SecondEditionFiguresAndTheCappedShare)
{
    const SheetFileContents file = ReadSheetFile(Samples + "/sheets.toml");
    const CliRun hidden =
        RunCli(Settings + "theory " + SheetFile + " --name 'P忍びの里 潜伏確変' --json");
    ASSERT_EQ(0, hidden.Status) << hidden.Err;
    const nlohmann::json out = nlohmann::json::parse(hidden.Out);
    ASSERT_TRUE(out["states"]["sen"]["hidden_share"].is_number());
    EXPECT_GT(out["states"]["sen"]["hidden_share"].get<double>(), 0);
    // A machine without a ceiling still has the key, with null as its value.
    EXPECT_TRUE(out["ceiling"].is_null());
    // The fixed seed makes the simulated share the same from run to run, so the bounds below
    // cannot fail by chance.
    const CliRun capped = RunCli(Settings + "--seed 3 simulate " + SheetFile +
                                 " --name 'P黄金郷 コンプリート' --days 200 --json");
    ASSERT_EQ(0, capped.Status) << capped.Err;
    const double share = nlohmann::json::parse(capped.Out)["capped_share"].get<double>();
    // A share strictly between 0 and 1 shows that the cap was reached in part of the run and not
    // throughout.
    EXPECT_GT(share, 0);
    EXPECT_LT(share, 1);
    const CliRun plain = RunCli(Settings + "--seed 3 simulate " + SheetFile + " --name '" +
                                CeilingMachine + "' --days 20 --json");
    // Exactly zero, not merely small, for the machine used as the contrast.
    EXPECT_EQ(0, nlohmann::json::parse(plain.Out)["capped_share"].get<double>());
}

TEST(SheetCli, CheckRefusesEndlessCyclesAndWarnsOfLongOnes)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tsr-bounds-" + std::to_string(::getpid()) + ".toml");
    auto write = [&](const char* odds) {
        std::ofstream(file) << "[[machine]]\nname = \"長い機\"\n[machine.states.normal]\n"
                               "odds = 319.7\ntable = \"heso\"\n[machine.states.st]\nodds = "
                            << odds
                            << "\ntable = \"heso\"\nsupport = true\nspins = 163\n"
                               "after = \"normal\"\n[[machine.tables.heso]]\nshare = 100\n"
                               "balls = 1500\nto = \"st\"\n";
    };
    // The state lasts 163 spins and a hit leads back into it. At 1/9.94 the chance of getting
    // through them without a hit is about 3 in 100 million, so the chain would run to tens of
    // millions of jackpots.
    write("9.94");
    const CliRun typo = RunCli(Settings + "check '" + file.string() + "'");
    EXPECT_EQ(1, typo.Status);
    // Must be the very start of the output; the rest of the message is left open.
    EXPECT_EQ(0u, typo.Out.rfind(file.string() + ":7:8: 状態 'st' の大当りが続きすぎます", 0))
        << typo.Out;
    // The same bound stops the theory command, not just the check.
    const CliRun theory = RunCli(Settings + "theory '" + file.string() + "' --name 長い機");
    EXPECT_EQ(1, theory.Status);
    // At 1/30 the chance of 163 misses is (29/30)^163, about 0.4 %, so a chain averages some 250
    // jackpots: long, but it ends.
    write("30");
    const CliRun warned = RunCli(Settings + "check '" + file.string() + "'");
    EXPECT_EQ(0, warned.Status);
    // The same position as the refusal, now marked as a warning, and the status stays 0.
    EXPECT_EQ(0u, warned.Out.rfind(file.string() + ":7:8: 警告: 状態 'st'", 0)) << warned.Out;
    EXPECT_EQ(0, RunCli(Settings + "theory '" + file.string() + "' --name 長い機").Status);
    std::filesystem::remove(file);
}

TEST(SheetCli, CheckReadsARelativePathAgainstTheWorkingFolder)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tsr-check-cwd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "bad.txt") << "only,three,fields\r\n";
    const std::filesystem::path before = std::filesystem::current_path();
    // The shell that runs the CLI inherits the test process's working folder, which is what makes
    // the relative path resolve.
    std::filesystem::current_path(dir);
    const CliRun run = RunCli(Settings + "check bad.txt");
    // Put back before the folder is removed and before anything is checked, so a failed
    // expectation cannot leave later tests in a folder that is gone.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(1, run.Status);
    // The message shows the path as the user typed it, not the absolute one it was resolved to.
    EXPECT_EQ(0u, run.Out.rfind("bad.txt:1: ", 0)) << run.Out;
}

TEST(SheetCli, SimulateIsTheSameForASeedOnAnyThreadsAndWritesTheDays)
{
    const std::string simulate = Settings + "--seed 5 simulate " + SheetFile + " --name '" +
                                 CeilingMachine + "' --days 300 --json --threads ";
    const CliRun one = RunCli(simulate + "1");
    ASSERT_EQ(0, one.Status) << one.Err;
    // The whole output is compared as text, so splitting the days among threads must not change
    // even the last digit of a figure.
    EXPECT_EQ(one.Out, RunCli(simulate + "4").Out);
    const nlohmann::json out = nlohmann::json::parse(one.Out);
    EXPECT_EQ("sheet", out["kind"]);
    EXPECT_EQ(300, out["days"]);
    // No --sennen is given, so the 25 spins come from the condition set in the settings.
    ExpectNear(25, out["sennen"], "the set's spins");
    EXPECT_EQ(300, out["statistics"]["days"]);
    EXPECT_TRUE(out["statistics"]["wage_low"].is_number());
    EXPECT_TRUE(out["statistics"]["theory_wage"].is_number());
    const nlohmann::json& cycles = out["cycles"];
    ASSERT_GT(cycles["completed"].get<double>(), 0);
    // The theory's cycle, roughly: the statistics test in the core holds it to the errors.
    const double meanSpins = cycles["spins"].get<double>() / cycles["completed"].get<double>();
    // A wide margin, about 10 %, because 300 simulated days still scatter around the theory's
    // 303.3.
    EXPECT_NEAR(303.3, meanSpins, 30);
    ASSERT_EQ(9u, out["passes"].size());
    // The first pass lies 4 spins below the set's 25.
    ExpectNear(21, out["passes"][0]["sennen"], "first pass");

    const std::filesystem::path csv = std::filesystem::temp_directory_path() /
                                      ("tsr-sheet-days-" + std::to_string(::getpid()) + ".csv");
    const CliRun written = RunCli(Settings + "--seed 5 simulate " + SheetFile + " --name '" +
                                  CeilingMachine + "' --days 300 --csv '" + csv.string() + "'");
    ASSERT_EQ(0, written.Status) << written.Err;
    std::ifstream in(csv);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    // 300 days at one line each, and one line more.
    EXPECT_EQ(301, lines);
    std::filesystem::remove(csv);
}

// SHEETS and STANDARD stand for the quoted sample paths, which the loop puts in. Status 1 means
// the request was well formed but the data cannot answer it; 2 means the command line itself is
// wrong.
TEST(SheetCli, DataErrors)
{
    struct Case {
        const char* Arguments;
        int Status;
    };
    const Case cases[] = {
        {"theory SHEETS --name 'ない機種'", 1},
        {"ceiling SHEETS --name 'Pスターダスト航路 ST'", 1}, // no ceiling
        {"ceiling STANDARD --name x", 1},                    // not a sheet file
        {"ceiling SHEETS --name 'Pさくら並木 遊タイム' --step 0", 2},
        {"theory STANDARD", 2},                    // a classic machine still needs NAME
        {"simulate STANDARD 'CR黄金のクジラ'", 2}, // and --mode
        {"simulate SHEETS --name 'ない機種'", 1},
    };
    for (const Case& c : cases) {
        std::string arguments = c.Arguments;
        for (auto [token, path] : {std::pair{"SHEETS", SheetFile},
                                   std::pair{"STANDARD", "'" + Samples + "/standard.txt'"}}) {
            // Replaces the first occurrence of a token, which is enough as a case names one file
            // once.
            const size_t at = arguments.find(token);
            if (at != std::string::npos)
                arguments.replace(at, std::string(token).size(), path);
        }
        const CliRun run = RunCli(Settings + arguments);
        EXPECT_EQ(c.Status, run.Status) << c.Arguments << run.Err;
        // Both kinds of failure have to explain themselves on standard error.
        EXPECT_FALSE(run.Err.empty()) << c.Arguments;
    }
}

// A machine of the file that did not load for its problems is said to be broken, not absent,
// by every command that looks a sheet machine up by name, whether its problem is a value or
// the TOML itself; the file's problems come first.
TEST(SheetCli, AMachineWithProblemsIsBrokenNotAbsent)
{
    const TScratchDir dir;
    // The capital ODDS is the place to fill in; the find below is case-sensitive and so passes
    // over the key odds.
    const std::string machine = "[[machine]]\nname = \"壊れ\"\n[machine.states.normal]\n"
                                "odds = ODDS\ntable = \"heso\"\n[[machine.tables.heso]]\n"
                                "share = 100\nballs = 450\nto = \"normal\"\n";
    for (const char* odds : {"\"abc\"", "abc"}) {
        std::string text = machine;
        text.replace(text.find("ODDS"), 4, odds);
        const std::string path = dir.File("bad.toml");
        std::ofstream(path, std::ios::binary) << text;
        for (const std::string command : {"theory", "simulate", "ceiling"}) {
            // simulate gets a short run, so the test stays quick even if the machine were to load.
            const CliRun run = RunCli(Settings + command + " " + Quote(path) + " --name 壊れ" +
                                      (command == "simulate" ? " --days 10" : ""));
            const std::string what = command + " odds = " + odds;
            EXPECT_EQ(1, run.Status) << what;
            // Position 0 means the file's own problem is the first thing on standard error, ahead
            // of the sentence that refers to it as above.
            EXPECT_EQ(0u, run.Err.find(path + ":4:8: ")) << what << "\n" << run.Err;
            EXPECT_NE(std::string::npos,
                      run.Err.find("機種「壊れ」には上の問題があるため計算できません"))
                << what << "\n"
                << run.Err;
            EXPECT_EQ(std::string::npos, run.Err.find("にありません")) << what << "\n" << run.Err;
        }
        // The other side of the rule: a name the broken file does not contain is still reported as
        // absent.
        const CliRun absent = RunCli(Settings + "theory " + Quote(path) + " --name ない");
        EXPECT_NE(std::string::npos, absent.Err.find("機種「ない」は " + path + " にありません"));
    }
}

} // namespace
