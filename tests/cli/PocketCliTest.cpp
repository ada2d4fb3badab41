// tessaryn-cli pocket: the page of the sample library, the constants it carries against the
// theories, the halls it is asked for, and the writes it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "conditions/Calculators.h"
#include "conditions/ConditionStore.h"
#include "conditions/HallRules.h"
#include "conditions/Theory.h"
#include "model/MachineLine.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace
{

// Binary mode keeps the bytes as they stand on disk, so sizes and before-and-after comparisons are
// exact. A file that cannot be opened comes back as an empty string; no error is raised here, and
// the caller's checks on the content have to catch it.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The data the page carries, read back from its script element.
Json PageData(const std::string& page)
{
    // Matched byte for byte, attribute order included: a change to how the page writes this tag
    // makes PageData return null.
    const std::string open = "<script type=\"application/json\" id=\"pocket-data\">";
    const size_t start = page.find(open);
    // The data ends at the first closing tag after the opening one, as a browser would end it, so
    // a closing tag inside the data would cut the JSON short. When the opening tag was not found,
    // start is npos and this search finds nothing either.
    const size_t end = page.find("</script>", start);
    if (start == std::string::npos || end == std::string::npos)
        return nullptr;
    // Malformed JSON makes parse throw, which fails the calling test.
    return Json::parse(page.substr(start + open.size(), end - start - open.size()));
}

// The tolerance is relative above 1 and absolute below it: for an expected 2500 it is 2.5e-9, for
// 0.004 it is 1e-12. That leaves room for rounding but not for a figure printed with fewer digits.
void ExpectNear(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

// Each test gets its own scratch folder with a copy of the sample settings whose library entries
// point at the sample machine files by full path. Tests may therefore rewrite the settings or
// leave output there without touching the samples.
class PocketCli : public testing::Test
{
protected:
    void SetUp() override
    {
        Settings = Dir.File("Tsryn.ini");
        fs::copy_file(fs::path(TSR_SAMPLES_DIR) / "Tsryn.ini", Settings);
        // The writer is a local, so it is gone when SetUp returns and before a test starts the CLI
        // on the same file.
        TIniFile ini(Settings);
        // Numbers the keys in list order, file0 for highspec.txt up to file3 for timeshort.csv.
        int i = 0;
        for (const char* file : {"highspec.txt", "lightspec.txt", "standard.txt", "timeshort.csv"})
            ini.WriteString("FileLib0", "file" + std::to_string(i++),
                            (fs::path(TSR_SAMPLES_DIR) / file).string());
        ini.WriteString("SheetLib0", "file0", (fs::path(TSR_SAMPLES_DIR) / "sheets.toml").string());
    }

    // The settings option belongs to the program and not to the command, so it stands before the
    // word pocket; the arguments follow the command.
    CliRun Pocket(const std::string& arguments)
    {
        return RunCli("--settings " + Quote(Settings) + " pocket " + arguments);
    }

    TScratchDir Dir;
    std::string Settings;
};

// The library comes from the settings alone here: with no machine file and no --cond, the page
// takes in the library's classic and sheet files and both halls.
TEST_F(PocketCli, TheSampleLibrarysPageIsOneSelfContainedFileUnder300KB)
{
    const std::string out = Dir.File("pocket.html");
    const CliRun run = Pocket("--out " + Quote(out));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string page = ReadFile(out);
    EXPECT_LT(page.size(), 300u * 1024) << "the sample library's page";
    // rfind from position 0 can match only at the very start, so this is a starts-with test: even
    // a blank line before the doctype would fail it.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // Nothing outside the file: no script, style sheet, picture or frame is fetched.
    for (const char* reference : {"src=", "<link", "http://", "https://", "@import", "url("})
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    const Json data = PageData(page);
    ASSERT_TRUE(data.is_object());
    ASSERT_EQ(data["halls"].size(), 2u);
    EXPECT_EQ(data["halls"][0]["name"], "標準");
    EXPECT_EQ(data["halls"][1]["name"], "駅前3円交換");
    size_t classic = 0, sheets = 0;
    // The conditional picks one of the two counters by reference, and anything that is not a sheet
    // counts as classic.
    for (const Json& m : data["machines"])
        (m["kind"] == "sheet" ? sheets : classic) += 1;
    // Both counts follow the sample files: a machine added to or taken from them changes these
    // numbers.
    EXPECT_EQ(classic, 31u);
    EXPECT_EQ(sheets, 11u);
}

// Every classic constant is the theory's at the stored Bairitsu, under each hall.
TEST_F(PocketCli, ClassicConstantsAreTheTheorysAtTheStoredBairitsu)
{
    const std::string out = Dir.File("pocket.html");
    ASSERT_EQ(
        Pocket("--out " + Quote(out) + " " + Quote(std::string(TSR_SAMPLES_DIR) + "/standard.txt"))
            .Status,
        0);
    const Json data = PageData(ReadFile(out));
    // The page names machines in UTF-8 while the file is CP932, so the raw line is kept under the
    // converted name and can be parsed again by the core.
    std::map<std::string, std::string> lines; // by name, UTF-8
    std::ifstream in(std::string(TSR_SAMPLES_DIR) + "/standard.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // getline leaves the carriage return of a CRLF line in place; it would otherwise become
        // part of the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Cutting at the first comma byte is right in CP932 too, because the second byte of a
        // two-byte character is 0x40 or above and so is never a comma.
        lines[Cp932ToUtf8(line.substr(0, line.find(',')))] = line;
    }
    size_t checked = 0;
    for (const Json& m : data["machines"]) {
        // Checked before the lookup below, since operator[] on the map would quietly add an empty
        // line for an unknown name.
        ASSERT_TRUE(lines.count(m["name"])) << m["name"];
        MachineRecord machine;
        std::string reason;
        ASSERT_TRUE(ReadMachineLine(lines[m["name"]], machine, reason)) << reason;
        EXPECT_EQ(m["name"], Cp932ToUtf8(machine.Name));
        ExpectNear(m["jps"], JackpotSecondsPerSpin(machine), "jps");
        // The hall list and a machine's own halls array run in parallel: entry h of one describes
        // entry h of the other.
        for (size_t h = 0; h < data["halls"].size(); ++h) {
            const Json& hall = data["halls"][h];
            ConditionSet set = DefaultConditions();
            set.Rate = hall["rate"];
            set.Sennen = hall["sennen"];
            WageParts parts;
            // A fresh copy for each hall keeps anything the theory calls do to their machine from
            // carrying over to the next hall.
            MachineRecord copy = machine;
            const double wage = TheoreticalWage(copy, set, false, set.Sennen, 0, &parts);
            const Json& f = m["halls"][h];
            ExpectNear(f["vps"], parts.ValuePerSpin, "vps");
            ExpectNear(f["wage"], wage, "wage");
            ExpectNear(f["cash"], BorderSpins(copy, set), "cash border");
            // The same border at 4 yen a ball. The hall's own rate has to go back into the set
            // before the held check below.
            set.Rate = 4;
            ExpectNear(f["eq"], BorderSpins(copy, set), "等価 border");
            // Held balls: NetPerSpin is 0 at the held border.
            set.Rate = hall["rate"];
            // Called for the parts it fills in, at the page's held border and with held balls
            // alone; the wage it returns is not needed.
            TheoreticalWage(copy, set, false, f["held"], 1, &parts);
            EXPECT_NEAR(parts.NetPerSpin, 0, 1e-12);
            ++checked;
        }
    }
    // Two halls for each machine, so a hall missing from the page shows up here.
    EXPECT_EQ(checked, 2 * data["machines"].size());
    // With no machines at all the line above would compare 0 with 0 and pass.
    EXPECT_GT(checked, 0u);
}

// A sheet's constants give the theory's wage at any spin rate and the ceiling table's yen.
TEST_F(PocketCli, SheetConstantsGiveTheTheorysWageAndCeilingTable)
{
    const std::string sheets = std::string(TSR_SAMPLES_DIR) + "/sheets.toml";
    const std::string out = Dir.File("pocket.html");
    // One --cond gives one hall, which is why index 0 is used for the hall below.
    ASSERT_EQ(Pocket("--out " + Quote(out) + " --cond 駅前3円交換 " + Quote(sheets)).Status, 0);
    const Json data = PageData(ReadFile(out));
    ASSERT_EQ(data["halls"].size(), 1u);
    const Json& hall = data["halls"][0];
    TIniFile ini(Settings, true);
    // The settings file is CP932, so the name must be converted before it is looked up; the page
    // itself carries it in UTF-8.
    const HallRules rules = LoadHallRules(ini, Utf8ToCp932("駅前3円交換"));
    EXPECT_EQ(hall["lend"], rules.Lend);
    EXPECT_EQ(hall["replay"], rules.Replay);
    const SheetFileContents file = ReadSheetFile(sheets);
    // Machines are paired by index below, so the page has to keep the sheet file's order and leave
    // none out.
    ASSERT_EQ(data["machines"].size(), file.Machines.size());
    bool sawCeiling = false;
    for (size_t i = 0; i < file.Machines.size(); ++i) {
        const Sheet& sheet = file.Machines[i];
        const Json& m = data["machines"][i];
        ConditionSet set = DefaultConditions();
        set.Rate = hall["rate"];
        set.Sennen = hall["sennen"];
        // The page stores constants that do not depend on the spin rate. Three rates, none of them
        // taken from the page, show that one set of constants serves them.
        for (const double s : {17.5, 21.0, 30.25}) {
            const SheetTheory theory =
                ComputeSheetTheory(sheet, MakeSheetMoney(set, rules, s, 0.25));
            // The page's spins per hour and NetPerSpin, as its script computes them.
            const double lend = hall["lend"];
            // Seconds for one spin, with a floor of 9 before the extra 1. With lend 250 and s
            // 17.5, lend / s is 14.29, so the floor holds until heso passes 0.71; at s 21 it is
            // 11.90 and the floor holds until 3.10.
            const double t1 = std::max(9.0, 0.6 * (lend / s + m["heso"].get<double>())) + 1;
            const double seconds = m["cycle_spins"].get<double>() * t1 +
                                   m["support_seconds"].get<double>() +
                                   m["ball_seconds"].get<double>();
            // Support and payout time lengthen the cycle without adding normal spins, so they
            // lower the spins per hour.
            const double spinsPerHour = 3600 * m["cycle_spins"].get<double>() / seconds;
            // A replayed ball costs its exchange value plus the fee in percent; a bought one costs
            // 1000 yen over the balls lent, 4 yen at 250.
            const double price = theory.Money.Replay
                                     ? theory.Money.Rate * (1 + theory.Money.ReplayFee / 100)
                                     : 1000 / lend;
            // The 0.75 and 0.25 split must match the 0.25 given to MakeSheetMoney above. Held
            // balls are priced at the exchange rate.
            const double costPerBall = 0.75 * price + 0.25 * theory.Money.Rate;
            // Value of a spin less its cost. At 250 balls, s 21 and 3 yen a ball the cost is 11.90
            // × 3, about 35.7 yen.
            const double net = m["halls"][0]["vps"].get<double>() - (lend / s) * costPerBall;
            ExpectNear(spinsPerHour, theory.Wage.SpinsPerHour, sheet.Name + " spins per hour");
            ExpectNear(net, theory.Wage.NetPerSpin, sheet.Name + " NetPerSpin");
            if (!theory.Ceiling)
                continue;
            sawCeiling = true;
            const Json& ceiling = m["ceiling"];
            ASSERT_EQ(ceiling["spins"], theory.Ceiling->Spins);
            // A sample of the table, counts 0, 7, 14 and so on, is compared.
            for (size_t c = 0; c < theory.Ceiling->Yen.size(); c += 7) {
                // Balls still to come at the exchange rate, less the spins still to pay for at the
                // cost of one spin.
                const double yen = ceiling["balls"][c].get<double>() * theory.Money.Rate -
                                   ceiling["n"][c].get<double>() * ((lend / s) * costPerBall);
                ExpectNear(yen, theory.Ceiling->Yen[c],
                           sheet.Name + " V(" + std::to_string(c) + ")");
            }
        }
    }
    // Without this the ceiling part could be skipped for every machine and the test would still
    // pass.
    EXPECT_TRUE(sawCeiling);
}

// In a hall with 貯玉再プレイ and a fee, a sheet's listed borders are the window's: 等価 and the
// cash border bought with cash (not the replay border the theory lists first), held, and the
// replay border beside them; its wage is the theory's with the balls replayed.
TEST_F(PocketCli, SheetBordersUnderReplayAreCashHeldAndReplayApart)
{
    {
        // The inner block ends the writer before the command reads the settings.
        TIniFile ini(Settings);
        ini.WriteString("cond", Utf8ToCp932("28玉貯玉"),
                        "3.571,18.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,"
                        "3,1,0,0");
        // The two lines have to agree with the SheetMoney filled in below: rate 3.571, 18 spins,
        // replay on, fee 10.
        ini.WriteString("hall", Utf8ToCp932("28玉貯玉"), "250,3.571,1,2500,10");
    }
    const std::string sheets = std::string(TSR_SAMPLES_DIR) + "/sheets.toml";
    const std::string out = Dir.File("pocket.html");
    ASSERT_EQ(Pocket("--out " + Quote(out) + " --cond 28玉貯玉 " + Quote(sheets)).Status, 0);
    const Json data = PageData(ReadFile(out));
    const SheetFileContents file = ReadSheetFile(sheets);
    ASSERT_EQ(data["machines"].size(), file.Machines.size());
    // Filled in by hand and not through LoadHallRules, so the test also covers the command's
    // reading of the hall line.
    SheetMoney replay;
    replay.Rate = 3.571;
    replay.Sennen = 18;
    replay.Replay = true;
    replay.ReplayFee = 10;
    SheetMoney bought = replay;
    bought.Replay = false;
    // Derived from the cash terms, not the replay ones, so that at 4 yen the border is again for
    // bought balls.
    SheetMoney equal = bought;
    equal.Rate = 4;
    for (size_t i = 0; i < file.Machines.size(); ++i) {
        const Sheet& sheet = file.Machines[i];
        const Json& f = data["machines"][i]["halls"][0];
        const SheetTheory withReplay = ComputeSheetTheory(sheet, replay);
        const SheetTheory withCash = ComputeSheetTheory(sheet, bought);
        ExpectNear(f["eq"], *ComputeSheetTheory(sheet, equal).Borders.front().Cash,
                   sheet.Name + " 等価");
        // The theory puts the replay border in Cash when replay is on. The page's cash border
        // therefore comes from the theory with replay off, and its replay border from the one with
        // replay on.
        ExpectNear(f["cash"], *withCash.Borders.front().Cash, sheet.Name + " 現金");
        ExpectNear(f["held"], *withCash.Borders.front().Held, sheet.Name + " 持玉");
        ExpectNear(f["replay"], *withReplay.Borders.front().Cash, sheet.Name + " 貯玉再プレイ");
        ExpectNear(f["wage"], withReplay.Wage.HourlyWage, sheet.Name + " 時給");
    }
}

// Asked for in the reverse of the order the library's page uses, so neither the settings' order
// nor a sort by it would pass.
TEST_F(PocketCli, HallsAreTheOnesAskedForInTheirOrder)
{
    const std::string out = Dir.File("pocket.html");
    ASSERT_EQ(Pocket("--out " + Quote(out) + " --cond 駅前3円交換 --cond 標準").Status, 0);
    const Json data = PageData(ReadFile(out));
    ASSERT_EQ(data["halls"].size(), 2u);
    EXPECT_EQ(data["halls"][0]["name"], "駅前3円交換");
    EXPECT_EQ(data["halls"][0]["rate"], 3.0);
    EXPECT_EQ(data["halls"][1]["name"], "標準");
}

// A name of the library goes into the page as data, never as markup.
TEST_F(PocketCli, ANameCannotCloseThePagesScript)
{
    const std::string file = Dir.File("odd.txt");
    // The name runs to the first comma and holds a closing script tag; the remaining fields make
    // an ordinary machine, so the line loads.
    std::ofstream(file, std::ios::binary)
        << "</script><b>x,319.7,1900,4,2.299,3,0.500,1,1900,0,1,0.500,9999,100\r\n";
    const std::string out = Dir.File("pocket.html");
    const CliRun run = Pocket("--out " + Quote(out) + " " + Quote(file));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string page = ReadFile(out);
    EXPECT_EQ(page.find("</script><b>"), std::string::npos);
    const Json data = PageData(page);
    ASSERT_EQ(data["machines"].size(), 1u);
    // Parsing gives the exact name back, so the page's escaping must be one that JSON undoes, not
    // a change to the name.
    EXPECT_EQ(data["machines"][0]["name"], "</script><b>x");
}

TEST_F(PocketCli, RefusedRunsWriteNothing)
{
    const std::string settingsBefore = ReadFile(Settings);
    struct Case {
        std::string Arguments;
        std::string Message;
    };
    const std::string out = Dir.File("pocket.html");
    // In turn an unknown set, a missing machine file, a folder that does not exist, and the
    // settings file as the output. The messages are fragments, looked for anywhere in standard
    // error.
    const Case cases[] = {
        {"--out " + Quote(out) + " --cond 無いホール",
         "条件セット「無いホール」は設定ファイルにありません"},
        {"--out " + Quote(out) + " " + Quote(Dir.File("missing.txt")), "missing.txt"},
        {"--out " + Quote(Dir.File("no/such/folder/pocket.html")), "に書き込めません"},
        {"--out " + Quote(Settings), "は設定ファイルなので書き込みません"},
    };
    for (const Case& c : cases) {
        const CliRun run = Pocket(c.Arguments);
        EXPECT_EQ(run.Status, 1) << c.Arguments;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        // Checked after each case, also where the output was to go elsewhere, so a page left by
        // one case is not blamed on a later one.
        EXPECT_FALSE(fs::exists(out)) << c.Arguments;
    }
    EXPECT_EQ(ReadFile(Settings), settingsBefore);
    // Only the file asked for is there: no temporary is left beside it.
    size_t files = 0;
    // The bool adds 1 for a regular file and 0 for a folder.
    for (const auto& entry : fs::directory_iterator(Dir.Path()))
        files += entry.is_regular_file();
    // The one file is the settings copy made in SetUp.
    EXPECT_EQ(files, 1u);
    // A command line that lacks a required option ends with 2, where the failures above end with
    // 1.
    EXPECT_EQ(Pocket("--cond 標準").Status, 2) << "--out is required";
}

} // namespace
