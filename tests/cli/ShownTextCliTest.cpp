// Text from files in the CLI's messages: the names a sheet file gives, the fields of a machine
// line and of an imported row reach the terminal with their controls escaped and cut at a
// readable length, never raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/CliRunner.h"
#include "platform/Cp932.h"

namespace fs = std::filesystem;

namespace
{

const std::string Samples = TSR_SAMPLES_DIR;
const std::string Settings = "--settings '" + Samples + "/Tsryn.ini' ";

class ShownTextCli : public ::testing::Test
{
protected:
    ShownTextCli()
    {
        Folder = fs::temp_directory_path() / ("tsr-shown-" + std::to_string(::getpid()));
        fs::create_directories(Folder);
    }
    ~ShownTextCli() override { fs::remove_all(Folder); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string path = (Folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path Folder;
};

// A sheet whose table name is `name` (a TOML basic string's contents) and whose shares miss 100.
std::string SheetWithTable(const std::string& name)
{
    return "[[machine]]\nname = \"m\"\n\n[machine.states.normal]\nodds = 99.5\ntable = \"" + name +
           "\"\n\n[[machine.tables.\"" + name + "\"]]\nshare = 90\nballs = 10\nto = \"normal\"\n";
}

TEST_F(ShownTextCli, CheckEscapesNamesAndCutsLongOnes)
{
    const std::string escape = Write("escape.toml", SheetWithTable("\\u001b[2J\\u0007"));
    const CliRun run = RunCli(Settings + "check '" + escape + "'");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("出玉テーブル '\\x1b[2J\\x07' の share"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find('\x1b'), std::string::npos);

    const std::string huge = Write("huge.toml", SheetWithTable(std::string(100000, 'x')));
    const CliRun cut = RunCli(Settings + "check '" + huge + "'");
    EXPECT_EQ(cut.Status, 1);
    EXPECT_LT(cut.Out.size(), 2000u);
    EXPECT_NE(cut.Out.find("文字）"), std::string::npos) << cut.Out.substr(0, 400);

    // A machine line's field quoted in the reason.
    const std::string classic =
        Write("lines.txt", "Bad,\x1b]0;title\x07,1500,4,1.000,3,0.500,1,0,0,1,0.500,9999,0\r\n");
    const CliRun line = RunCli(Settings + "check '" + classic + "'");
    EXPECT_EQ(line.Status, 1);
    EXPECT_NE(line.Out.find("\\x1b]0;title\\x07"), std::string::npos) << line.Out;
    EXPECT_EQ(line.Out.find('\x1b'), std::string::npos);
}

// A sound sheet whose machine is `name` and whose one played-to state is `state` (both TOML
// basic-string contents).
std::string SheetNamed(const std::string& name, const std::string& state)
{
    return "[[machine]]\nname = \"" + name +
           "\"\nbase = \"normal\"\n\n"
           "[machine.states.normal]\nodds = 99.5\ntable = \"heso\"\n\n"
           "[machine.states.\"" +
           state +
           "\"]\nodds = 99.5\ntable = \"heso\"\n"
           "support = true\nspins = 10\nafter = \"normal\"\n\n"
           "[[machine.tables.heso]]\nshare = 100\nballs = 300\nto = \"" +
           state + "\"\n";
}

// Theory and simulate, plain or --json, on a sheet whose names carry a control or run long: the
// sheet is refused at loading, and every line that quotes a name (the file's and the one typed
// after --name) shows it escaped and cut.
TEST_F(ShownTextCli, TheoryAndSimulateQuoteTheSheetsNamesShown)
{
    const std::string longName(5000, 'y');
    struct Case {
        const char* Label;
        std::string Name;  // as typed after --name
        std::string Toml;  // the same in the file
        std::string State; // TOML contents of the second state's name
        std::string Shown; // what the messages must hold
    };
    const std::vector<Case> cases = {
        {"escape", "\x1b[2J", "\\u001b[2J", "st\\u001b[2J", "機種「\\x1b[2J」には"},
        {"long", longName, longName, std::string(3000, 'z'), "文字）」には"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string sheet =
            Write(std::string(c.Label) + ".toml", SheetNamed(c.Toml, c.State));
        const std::string named = " '" + sheet + "' --name '" + c.Name + "'";
        for (const std::string& command :
             {"theory" + named, "theory" + named + " --json", "ceiling" + named,
              "--seed 2 simulate" + named + " --days 3"}) {
            SCOPED_TRACE(command.substr(0, 20));
            const CliRun run = RunCli(Settings + command);
            EXPECT_EQ(run.Status, 1);
            const std::string all = run.Out + run.Err;
            EXPECT_EQ(all.find('\x1b'), std::string::npos);
            EXPECT_EQ(all.find(std::string(400, c.Name.back())), std::string::npos);
            EXPECT_EQ(all.find(std::string(400, 'z')), std::string::npos);
            EXPECT_NE(run.Err.find(c.Shown), std::string::npos) << run.Err.substr(0, 600);
        }
    }
}

// The classic simulate's stop names the machine and its file; a name holding ESC reaches the
// terminal escaped, whichever way the run stops.
TEST_F(ShownTextCli, ClassicSimulateStopShowsTheNamesEscaped)
{
    const std::string name = "CR\x1b[2J確変ゼロ";
    const std::string file =
        Write("zero\x1b[2J.txt",
              Utf8ToCp932(name) + ",299.4,1500,4,1.000,3,0.500,1,0,0,1,0.500,9999,0\r\n");
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        const CliRun run = RunCli(Settings + "simulate '" + file + "' '" + name + "' --mode " +
                                  mode + " --days 20");
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_EQ((run.Out + run.Err).find('\x1b'), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("zero\\x1b[2J.txt: 機種「CR\\x1b[2J確変ゼロ」: "), std::string::npos)
            << run.Err;
    }
}

TEST_F(ShownTextCli, ImportMessagesEscapeTheRowsText)
{
    const std::string csv =
        Write("bad.csv", "date,start,end,hall,hall_values,machine,machine_spec,cash,cash_spins,"
                         "held_spins,balls_out\r\n2026-12-20,10:00,18:00,h,,m,,\x1b[2J,10,0,0\r\n");
    const CliRun run =
        RunCli("journal --journal '" + (Folder / "j.sqlite").string() + "' import '" + csv + "'");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("投資 の値「\\x1b[2J」"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find('\x1b'), std::string::npos);
}

} // namespace
