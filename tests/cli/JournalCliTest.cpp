// tessaryn-cli journal on the sample library: a day recorded and read back with its work done,
// totals, CSV out and in, and the files and rows it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace
{

const std::string Samples = TSR_SAMPLES_DIR;

// Gives each test its own folder and a journal path inside it. The journal file does not exist
// until a command creates it, so a fresh journal numbers its records from 1, which several tests
// rely on.
class JournalCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so it needs a writable buffer, and it returns that
        // same buffer, which is copied into Folder.
        std::string pattern = (fs::temp_directory_path() / "tsr-journal-cli-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        Journal = (Folder / "journal.sqlite").string();
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Journal is read at each call, so a test that assigns another path to it sends the following
    // runs to that file. The single quotes keep each path one word for the shell.
    CliRun Run(const std::string& arguments)
    {
        return RunCli("--settings '" + Samples + "/Tsryn.ini' journal --journal '" + Journal +
                      "' " + arguments);
    }
    // The sample day: 20000 yen for 540 spins at the 3-yen hall, 800 more on held balls.
    CliRun AddDay(const std::string& date, const std::string& extra = "")
    {
        // The extra options go before the file and the machine name. The fixed figures give 8
        // hours and a result of 6000 * 3 - 20000 = -2000 yen.
        return Run("add --date " + date +
                   " --start 10:00 --end 18:00 --cond 駅前3円交換 "
                   "--cash 20000 --cash-spins 540 --held-spins 800 --balls-out 6000 " +
                   extra + " '" + Samples + "/timeshort.csv' 現金機ハヤテ流星");
    }
    std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path Folder;
    std::string Journal;
};

// Checks the derived figures of one day against a calculation made here, then the totals, the
// filter and the deletion over two days with equal figures.
TEST_F(JournalCliTest, RecordedDayListsWithItsWorkDoneAndLuck)
{
    const CliRun added = AddDay("2026-12-20", "--jackpots 3 --note '角台'");
    ASSERT_EQ(added.Status, 0) << added.Err;
    // The later date is recorded first, so the list order below must come from the dates and not
    // from the order of entry.
    ASSERT_EQ(AddDay("2026-11-02").Status, 0);

    const CliRun list = Run("list --json");
    ASSERT_EQ(list.Status, 0) << list.Err;
    const Json sessions = Json::parse(list.Out);
    ASSERT_EQ(sessions.size(), 2u);
    const Json& day = sessions[0]; // newest first
    EXPECT_EQ(day["date"], "2026-12-20");
    EXPECT_EQ(day["hall"], "駅前3円交換");
    EXPECT_EQ(day["machine"], "現金機ハヤテ流星");
    EXPECT_EQ(day["jackpots"], 3);
    EXPECT_EQ(day["note"], "角台");
    // By hand: the stored Bairitsu 1.836 at Rate 3, s = 540 / 20 = 27, m = 800 / 1340.
    const double m = 800.0 / 1340;
    // The first term is about 55.2 yen won per spin. The second is the cost: 250 / 27 balls per
    // spin, at 4 yen for the bought share and 3 yen for the held share, about 31.5 yen. The net of
    // about 23.7 yen over 1340 spins makes roughly 31753 yen of work.
    const double net = 2200 * 1.836 * 3 / 219.5 - (250 / 27.0) * ((1 - m) * 4 + 3 * m);
    EXPECT_DOUBLE_EQ(day["result"].get<double>(), 6000 * 3 - 20000);
    EXPECT_DOUBLE_EQ(day["spin_rate"].get<double>(), 27);
    EXPECT_DOUBLE_EQ(day["held_share"].get<double>(), m);
    EXPECT_NEAR(day["work_done"].get<double>(), net * 1340, 1e-9);
    // Luck is the result less the work done: -2000 - 31753, about -33753 yen.
    EXPECT_NEAR(day["luck"].get<double>(), -2000 - net * 1340, 1e-9);
    // The bounds are checked just for lying on the right side of the value, not for their size.
    EXPECT_LT(day["spin_rate_low"].get<double>(), 27);
    EXPECT_GT(day["work_done_high"].get<double>(), day["work_done"].get<double>());
    EXPECT_DOUBLE_EQ(day["hours"].get<double>(), 8);

    const CliRun stats = Run("stats --by month --json");
    ASSERT_EQ(stats.Status, 0) << stats.Err;
    const Json totals = Json::parse(stats.Out);
    EXPECT_EQ(totals["total"]["sessions"], 2);
    // Two days with the same figures double both the work and the hours, so the hourly value
    // equals that of one day, about 3969 yen.
    EXPECT_NEAR(totals["total"]["work_per_hour"].get<double>(), net * 1340 / 8, 1e-9);
    ASSERT_EQ(totals["groups"].size(), 2u);
    // Groups run from the oldest month, while the list runs from the newest day.
    EXPECT_EQ(totals["groups"][0]["key"], "2026-11");

    // Both days carry the same hall, so it is the date that drops the November one.
    const CliRun filtered = Run("list --from 2026-12-01 --hall 駅前3円交換 --json");
    EXPECT_EQ(Json::parse(filtered.Out).size(), 1u);

    const int64_t id = day["id"].get<int64_t>();
    EXPECT_EQ(Run("delete " + std::to_string(id)).Status, 0);
    // The record is gone by now, so the same command must fail and say so instead of passing as a
    // deletion of nothing.
    const CliRun again = Run("delete " + std::to_string(id));
    EXPECT_EQ(again.Status, 1);
    EXPECT_NE(again.Err.find("ありません"), std::string::npos);
}

// Records a day on a machine described by a TOML sheet, where --name picks the machine instead of
// a second positional word.
TEST_F(JournalCliTest, SheetMachineDay)
{
    // One state, one table: 100 spins a cycle for 1000 balls, so a spin is worth 10 balls.
    const fs::path sheet = Folder / "sheets.toml";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // program opens it.
    std::ofstream(sheet) << "[[machine]]\nname = \"テスト機\"\n"
                            "[machine.states.normal]\nodds = 100.0\ntable = \"heso\"\n"
                            "[[machine.tables.heso]]\nshare = 100\nballs = 1000\n"
                            "to = \"normal\"\n";
    // No --cond is given, so the standard set applies. 20000 yen is 20 units of 1000 yen, and 500
    // spins over them make 25, or 250 / 25 = 10 balls per spin.
    const CliRun added = Run("add --date 2026-12-20 --start 10:00 --end 14:00 --cash 20000 "
                             "--cash-spins 500 --held-spins 0 --balls-out 3000 '" +
                             sheet.string() + "' --name テスト機");
    ASSERT_EQ(added.Status, 0) << added.Err;
    const Json day = Json::parse(Run("list --json").Out)[0];
    EXPECT_EQ(day["machine_kind"], "sheet");
    EXPECT_EQ(day["machine"], "テスト機");
    // The standard set: Rate 2.5, s = 25, every ball bought at 4 yen.
    EXPECT_NEAR(day["work_done"].get<double>(), (10 * 2.5 - 10 * 4) * 500, 1e-9);
    // 3000 balls at 2.5 yen are 7500 yen, less 20000: -12500.
    EXPECT_DOUBLE_EQ(day["result"].get<double>(), 3000 * 2.5 - 20000);

    // The other values are zero, and the refusal must name the machine the sheet lacks.
    const CliRun missing = Run("add --date 2026-12-20 --start 10:00 --end 14:00 --cash 0 "
                               "--cash-spins 0 --held-spins 0 --balls-out 0 '" +
                               sheet.string() + "' --name 無い機種");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("無い機種"), std::string::npos);
}

// Takes an export back in three ways: with a broken row, into the journal it came from, and into
// an empty one.
TEST_F(JournalCliTest, ExportAndImportMoveTheYear)
{
    ASSERT_EQ(AddDay("2026-12-20").Status, 0);
    ASSERT_EQ(AddDay("2026-12-21").Status, 0);
    const CliRun exported = Run("export --csv");
    ASSERT_EQ(exported.Status, 0) << exported.Err;

    // A copy with one bad row: nothing is imported, and the row's line is named.
    std::string bad = exported.Out;
    const size_t at = bad.find("2026-12-21");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same ten characters, so the rest of the row stays as it was and just
    // the date is wrong.
    bad.replace(at, 10, "2026-12-32");
    const fs::path badFile = Folder / "bad.csv";
    std::ofstream(badFile, std::ios::binary) << bad;
    const fs::path goodFile = Folder / "good.csv";
    std::ofstream(goodFile, std::ios::binary) << exported.Out;

    const CliRun refused = Run("import '" + badFile.string() + "'");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("bad.csv:2: "), std::string::npos) << refused.Err;
    // The other row was good, yet the import is refused as a whole. The journal still holds the
    // two days recorded above.
    EXPECT_EQ(Json::parse(Run("list --json").Out).size(), 2u);

    // The days the journal holds already are not added again, and the message says so.
    const CliRun partly = Run("import --good-rows '" + badFile.string() + "'");
    // With --good-rows the bad row is passed over and the run succeeds. The remaining row is a day
    // the journal has, so the count of added days is still 0.
    EXPECT_EQ(partly.Status, 0) << partly.Err;
    EXPECT_EQ(
        partly.Out,
        "0 件を取り込みました（すでに記録にある 1 件と誤りのある 1 行は取り込んでいません）\n");
    // An import that adds nothing because the days are there already is a success, with status 0.
    const CliRun whole = Run("import '" + goodFile.string() + "'");
    EXPECT_EQ(whole.Status, 0) << whole.Err;
    EXPECT_EQ(whole.Out, "0 件を取り込みました（すでに記録にある 2 件は取り込んでいません）\n");
    EXPECT_EQ(Json::parse(Run("list --json").Out).size(), 2u);

    // Into another journal the export brings the year whole.
    Journal = (Folder / "other.sqlite").string();
    // Journal now names a file that does not exist yet, and the import creates it.
    const CliRun moved = Run("import '" + goodFile.string() + "'");
    EXPECT_EQ(moved.Out, "2 件を取り込みました\n");
    EXPECT_EQ(Json::parse(Run("list --json").Out).size(), 2u);
}

// Checks that a foreign file is left untouched, and that an add refused for its values stores
// nothing.
TEST_F(JournalCliTest, RefusedInputChangesNothing)
{
    std::ofstream(Journal, std::ios::binary) << "not a journal";
    const CliRun foreign = Run("list");
    EXPECT_EQ(foreign.Status, 1);
    EXPECT_NE(foreign.Err.find("稼働記録のファイルではありません"), std::string::npos);
    // The bytes are compared, since a refused file must not be turned into a journal or emptied.
    EXPECT_EQ(ReadFile(Journal), "not a journal");
    // The cases below need a path without the foreign file, or they would fail for that reason and
    // not for their own.
    fs::remove(Journal);

    // One refused command, with a part of the message that shows it was refused for the intended
    // reason.
    struct Case {
        const char* Label;
        std::string Arguments;
        const char* Message;
    };
    const std::string machine = " '" + Samples + "/timeshort.csv' 現金機ハヤテ流星";
    const Case cases[] = {
        {"unknown set",
         "add --date 2026-12-20 --start 10:00 --end 18:00 --cond 無い店 --cash 1000 "
         "--cash-spins 20 --held-spins 0 --balls-out 0" +
             machine,
         "無い店"},
        {"end before start",
         "add --date 2026-12-20 --start 18:00 --end 10:00 --cash 1000 --cash-spins 20 "
         "--held-spins 0 --balls-out 0" +
             machine,
         "終了時刻"},
        {"unknown machine",
         "add --date 2026-12-20 --start 10:00 --end 18:00 --cash 1000 --cash-spins 20 "
         "--held-spins 0 --balls-out 0 '" +
             Samples + "/timeshort.csv' 無い台",
         "無い台"},
        // An extra 0: 18 000 spins in an hour, for 1000 yen.
        {"spins no machine makes",
         "add --date 2026-12-22 --start 10:00 --end 11:00 --cash 1000 --cash-spins 18000 "
         "--held-spins 0 --balls-out 0 '" +
             Samples + "/standard.txt' CRからくり灯台",
         "現金の回転数 18000 回"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.Arguments);
        // These command lines are well formed and wrong in their data, hence status 1 and not 2.
        EXPECT_EQ(run.Status, 1) << c.Label << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Label << run.Err;
    }
    // One check after the loop covers the cases together: if one of them had stored its day, the
    // list would not be empty.
    EXPECT_EQ(Run("list --json").Out, "[]\n");
}

// A journal the user may only read (another user's file, a folder the user may not write):
// the commands that only read read it; a write says why it cannot. Root may write anywhere,
// so as root the commands run as nobody.
TEST_F(JournalCliTest, AJournalTheUserMayOnlyReadIsRead)
{
    ASSERT_EQ(AddDay("2026-12-20").Status, 0);
    // Kept to show at the end that neither the reads nor the refused deletion changed a byte.
    const std::string before = ReadFile(Journal);
    fs::permissions(Journal,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder loses its write permission too, because SQLite puts its side files next to the
    // database and must do without them here.
    fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string asReader =
        ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    // Does what Run does, with the change of user put in front of the program on the shell's
    // command line.
    auto run = [&](const std::string& arguments) {
        return RunCliAfter(asReader, "--settings '" + Samples + "/Tsryn.ini' journal --journal '" +
                                         Journal + "' " + arguments);
    };
    for (const char* command : {"list", "stats", "export --csv"}) {
        const CliRun read = run(command);
        EXPECT_EQ(read.Status, 0) << command << ": " << read.Err;
        // The totals of stats show no single date, so the day's cash is looked for there. Wrapping
        // the literal in std::string compares the text and not the pointers.
        EXPECT_NE(read.Out.find(command == std::string("stats") ? "20000" : "2026-12-20"),
                  std::string::npos)
            << command << ": " << read.Out;
    }
    // Record 1 exists, so the deletion can fail just for want of permission.
    const CliRun write = run("delete 1");
    EXPECT_EQ(write.Status, 1);
    EXPECT_NE(write.Err.find("権限がありません"), std::string::npos) << write.Err;
    // Removing files needs write permission on their folder, so without this TearDown could not
    // clean up for an ordinary user.
    fs::permissions(Folder, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(Journal), before);
    EXPECT_FALSE(fs::exists(Journal + "-wal"));

    // A folder given as the journal is refused with a message of its own that names the cause.
    const CliRun folder = RunCli("journal --journal '" + Folder.string() + "' list");
    EXPECT_EQ(folder.Status, 1);
    EXPECT_NE(folder.Err.find("を開けません（ファイルではなくフォルダです）"), std::string::npos)
        << folder.Err;
}

// Entering the same day a second time is refused with the number of the record that matches and a
// hint at --force. With that option the copy becomes a second record.
TEST_F(JournalCliTest, ADayTwiceIsOneDayUnlessForced)
{
    ASSERT_EQ(AddDay("2026-12-20").Status, 0);
    const CliRun twice = AddDay("2026-12-20");
    EXPECT_EQ(twice.Status, 1);
    EXPECT_NE(twice.Err.find("同じ日の同じ記録がすでにあります（記録 1）"), std::string::npos)
        << twice.Err;
    EXPECT_NE(twice.Err.find("--force"), std::string::npos);
    EXPECT_EQ(Json::parse(Run("list --json").Out).size(), 1u);
    ASSERT_EQ(AddDay("2026-12-20", "--force").Status, 0);
    EXPECT_EQ(Json::parse(Run("list --json").Out).size(), 2u);
}

// The counters and the held balls are optional. This checks how they are stored, what the held
// balls do to the spin rate, and what a day without them shows.
TEST_F(JournalCliTest, SeatCountersAndHeldBallsAreKept)
{
    const CliRun added = AddDay("2026-12-20", "--start-count 120 --end-count 35 --held-balls 2400");
    ASSERT_EQ(added.Status, 0) << added.Err;
    const Json day = Json::parse(Run("list --json").Out)[0];
    EXPECT_EQ(day["start_count"], 120);
    EXPECT_EQ(day["end_count"], 35);
    EXPECT_EQ(day["held_balls"], 2400);
    // Every spin over every ball: 1340 spins for 5000 bought and 2400 held balls.
    EXPECT_DOUBLE_EQ(day["spin_rate"].get<double>(), 1340 / (7400 / 250.0));
    ASSERT_EQ(AddDay("2026-12-21").Status, 0);
    // The newest day comes first, so index 0 is now the day recorded without the extra options.
    const Json plain = Json::parse(Run("list --json").Out)[0];
    EXPECT_EQ(plain["start_count"], 0);
    // An omitted number of held balls is null and not 0, unlike the counters, so that "not given"
    // stays distinct from "none".
    EXPECT_TRUE(plain["held_balls"].is_null());
}

// The amounts as a player types them into the journal window: full-width digits and
// thousands separators in groups of three; a misplaced separator is refused, never read as
// some other number, and adds nothing.
TEST_F(JournalCliTest, AmountsAreReadAsTheWindowReadsThem)
{
    const std::string machine = " '" + Samples + "/timeshort.csv' 現金機ハヤテ流星";
    struct Case {
        const char* Cash;
        int64_t Stored;      // -1: refused
        const char* Refusal; // the message's text when refused
    };
    // The fourth entry is quoted for the shell, so that its leading space reaches the program as
    // part of the value.
    const Case cases[] = {
        {"10,000", 10000, ""},
        {"１０，０００", 10000, ""},
        {"1,234,567", 1234567, ""},
        {"' 20000'", 20000, ""},
        {"10,00", -1, "--cash の値「10,00」は整数ではありません"},
        {"1,5", -1, "--cash の値「1,5」は整数ではありません"},
        {"１２．５", -1, "--cash の値「１２．５」は整数ではありません"},
        {"1e4", -1, "--cash の値「1e4」は整数ではありません"},
    };
    // Counts the accepted cases. In a fresh journal this is also the id of the latest record.
    int64_t added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cash);
        // --force is needed because the first two cases both store 10000 yen and would otherwise
        // count as the same day twice. The two spin counts use a separator and full-width digits
        // as well, so each accepted case tests three options.
        const CliRun run =
            Run("add --force --date 2026-12-20 --start 10:00 --end 18:00 --cash " +
                std::string(c.Cash) + " --cash-spins 1,080 --held-spins ８００ --balls-out 6000" +
                machine);
        if (c.Stored < 0) {
            // An amount that cannot be read is a fault of the command line, so the status is 2.
            EXPECT_EQ(run.Status, 2) << run.Err;
            EXPECT_NE(run.Err.find(c.Refusal), std::string::npos) << run.Err;
            continue;
        }
        ASSERT_EQ(run.Status, 0) << run.Err;
        const Json days = Json::parse(Run("list --json").Out);
        // The count grows by one for an accepted case and stays as it was after a refused one,
        // which shows that refusals add nothing.
        ASSERT_EQ(days.size(), static_cast<size_t>(++added));
        // The records share one date, so the new one is found by its id and not by its place in
        // the list.
        for (const Json& day : days) {
            if (day["id"] != added)
                continue;
            EXPECT_EQ(day["cash"], c.Stored);
            EXPECT_EQ(day["cash_spins"], 1080);
            EXPECT_EQ(day["held_spins"], 800);
        }
    }
}

// Checks that messages name the wrong value and the reason, and that the exit status tells wrong
// data from wrong usage.
TEST_F(JournalCliTest, MessagesSayWhatIsWrong)
{
    const std::string machine = " '" + Samples + "/timeshort.csv' 現金機ハヤテ流星";
    // 2026 is no leap year, so the message must give 28 as the last day of February.
    const CliRun february = Run("add --date 2026-02-30 --start 10:00 --end 18:00 --cash 1000 "
                                "--cash-spins 20 --held-spins 0 --balls-out 0" +
                                machine);
    EXPECT_EQ(february.Status, 1);
    EXPECT_NE(february.Err.find("2026-02-30"), std::string::npos) << february.Err;
    EXPECT_NE(february.Err.find("2月は28日まで"), std::string::npos) << february.Err;
    // The same impossible date is a usage error with status 2 as a filter, but a data error with
    // status 1 in add.
    const CliRun filter = Run("list --from 2026-02-30");
    EXPECT_EQ(filter.Status, 2);
    EXPECT_NE(filter.Err.find("2月は28日まで"), std::string::npos) << filter.Err;

    const CliRun help = Run("add --help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--cond"), std::string::npos) << help.Out;

    // The standard set replays no saved balls; the 3-yen hall does.
    const CliRun saved = Run("add --date 2026-12-20 --start 10:00 --end 18:00 --cond 標準 "
                             "--cash 1000 --cash-spins 20 --held-spins 0 --balls-out 0 "
                             "--saved-balls-used 250" +
                             machine);
    EXPECT_EQ(saved.Status, 1);
    EXPECT_NE(saved.Err.find("貯玉再プレイができない"), std::string::npos) << saved.Err;
    // The same option is accepted with the hall that AddDay uses, so the refusal above comes from
    // the set and not from the option.
    EXPECT_EQ(AddDay("2026-12-20", "--saved-balls-used 250").Status, 0);

    // export needs its format named, so leaving out --csv is a usage error.
    EXPECT_EQ(Run("export").Status, 2);
}

// Copies a journal of two days and reads the copy in place of the original.
TEST_F(JournalCliTest, BackupCopiesTheJournalInUse)
{
    ASSERT_EQ(AddDay("2026-12-20").Status, 0);
    ASSERT_EQ(AddDay("2026-12-21").Status, 0);
    const fs::path copy = Folder / "copy.sqlite";
    const CliRun backup = Run("backup '" + copy.string() + "'");
    ASSERT_EQ(backup.Status, 0) << backup.Err;
    EXPECT_NE(backup.Out.find("2 件"), std::string::npos) << backup.Out;
    // The copy must be complete in one file, since a leftover -wal file could hold changes that
    // are lost when the copy is moved alone.
    EXPECT_FALSE(fs::exists(copy.string() + "-wal"));
    const std::string original = Run("list --json").Out;
    Journal = copy.string();
    // Comparing the whole listing covers the ids and the derived values along with the days.
    EXPECT_EQ(Run("list --json").Out, original);
    // Journal names the copy by now, so source and target are the same file.
    EXPECT_EQ(Run("backup '" + copy.string() + "'").Status, 1); // not onto itself
}

// A settings file listing the sample library, as the window program's first start writes it.
std::string LibrarySettings(const fs::path& folder)
{
    std::ifstream in(Samples + "/Tsryn.ini", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // The new sections go at the end of the sample settings, which keep their own content. One
    // section lists a CSV file, the other a sheet file.
    text += "[FileLib0]\r\nfile0=" + Samples + "/timeshort.csv\r\n[SheetLib0]\r\nfile0=" + Samples +
            "/sheets.toml\r\n";
    const fs::path path = folder / "Tsryn.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Brings in a foreign spreadsheet step by step: first a column is missing, then two names are
// unknown, then the mapping is complete, and at last the same file comes again in another
// encoding.
TEST_F(JournalCliTest, APlayersSpreadsheetComesInWithAMapping)
{
    // The rows give machines by name and no file, so the import needs a library in which to look
    // them up.
    const std::string settings = LibrarySettings(Folder);
    auto run = [&](const std::string& arguments) {
        return RunCli("--settings '" + settings + "' journal --journal '" + Journal + "' " +
                      arguments);
    };
    // Shift-JIS, Japanese headers, a cash column of the player's own name, one hall spelled
    // short and a machine the library lacks.
    const std::string rows = "日付,ホール,機種,使った金額,回転数,持ち玉回転数,出玉,メモ\r\n"
                             "2026/12/20,駅前3円交換,現金機ハヤテ流星,\"20,000\",540,800,6000,\r\n"
                             "2026/12/21,駅前,現金機ハヤテ流星,10000,270,0,0,\r\n"
                             "2026/12/22,駅前3円交換,P新台,10000,180,0,0,=1+1\r\n";
    const fs::path file = Folder / "year.csv";
    std::ofstream(file, std::ios::binary) << rows; // UTF-8 here; Shift-JIS below
    const std::string quoted = " '" + file.string() + "'";

    const CliRun missing = run("import" + quoted);
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("投資（cash）"), std::string::npos) << missing.Err;
    // A missing column affects the file as a whole, so --good-rows would not help and must not be
    // suggested.
    EXPECT_EQ(missing.Err.find("--good-rows"), std::string::npos) << missing.Err;

    // With the cash column mapped, the import gets as far as the names. It reports the unknown
    // hall and the unknown machine in one run, each with its number of rows.
    const CliRun unmatched = run("import --map cash=使った金額" + quoted);
    EXPECT_EQ(unmatched.Status, 1);
    EXPECT_NE(unmatched.Err.find("条件セットにないホール「駅前」（1 行）"), std::string::npos)
        << unmatched.Err;
    EXPECT_NE(unmatched.Err.find("ライブラリにない機種「P新台」（1 行）"), std::string::npos);
    EXPECT_EQ(run("list --json").Out, "[]\n");

    // The hall's short name is mapped to a known set, and the machine the library lacks is
    // described on the command line.
    const CliRun imported = run("import --map cash=使った金額 --hall-as 駅前=駅前3円交換 "
                                "--quick-machine 'P新台=1/319.7,18.5'" +
                                quoted);
    ASSERT_EQ(imported.Status, 0) << imported.Err;
    EXPECT_EQ(imported.Out, "3 件を取り込みました\n");
    const Json days = Json::parse(run("list --json").Out);
    ASSERT_EQ(days.size(), 3u);
    // Newest first: index 0 is the row of the 22nd, index 2 that of the 20th.
    EXPECT_EQ(days[0]["machine"], "P新台");
    EXPECT_EQ(days[0]["machine_kind"], "sheet");
    // The note is stored as it was typed. The guard against formulas is added in the export, as
    // checked at the end.
    EXPECT_EQ(days[0]["note"], "=1+1");
    EXPECT_EQ(days[1]["hall"], "駅前3円交換");
    // The cell was "20,000" in quotes, so its comma is neither a column break nor an error.
    EXPECT_EQ(days[2]["cash"], 20000);
    EXPECT_EQ(days[2]["start"], "10:00"); // the hall's play hours
    EXPECT_EQ(days[2]["end"], "19:00");

    // The same spreadsheet again, in Shift-JIS: the mapping is remembered, and the days the
    // journal holds are not added twice.
    ASSERT_EQ(std::system(
                  ("iconv -f UTF-8 -t CP932 '" + file.string() + "' > '" + file.string() + ".sjis'")
                      .c_str()),
              0);
    // --map is left out to show that it is remembered. P新台 is not described again, so its row
    // counts as unmatched and is skipped, while the other two are days already held.
    const CliRun again =
        run("import --hall-as 駅前=駅前3円交換 --skip-unmatched '" + file.string() + ".sjis'");
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(again.Out, "0 件を取り込みました（すでに記録にある 2 件と対応づけのない 1 "
                         "行は取り込んでいません）\n");

    // The export opens right in a spreadsheet and guards the formula.
    const CliRun exported = run("export --csv");
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    EXPECT_EQ(exported.Out.substr(0, 3), "\xEF\xBB\xBF");
    // The apostrophe makes a spreadsheet take the cell as text instead of calculating it.
    EXPECT_NE(exported.Out.find(",'=1+1,"), std::string::npos);
}

// Looking at a journal that does not exist yet prints an empty result and makes no file, in the
// data folder as with --journal; only a change makes the journal.
TEST_F(JournalCliTest, ReadingAMissingJournalMakesNoFile)
{
    const fs::path data = Folder / "data";
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string before = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // No --journal here, so these runs use the default place under XDG_DATA_HOME, which the child
    // process inherits.
    const std::string settings = "--settings '" + Samples + "/Tsryn.ini' journal ";
    const std::string commands[] = {"list", "list --json", "stats --json", "export --csv",
                                    "delete 1"};
    // An empty file and an empty SQLite file of another program stay as they are.
    std::ofstream(Journal, std::ios::binary).flush();
    for (const char* command : {"list", "stats", "export --csv"}) {
        EXPECT_EQ(Run(command).Status, 0) << command;
        // The size shows that a read did not write a database header into the empty file.
        EXPECT_EQ(fs::file_size(Journal), 0u) << command;
    }
    fs::remove(Journal);
    for (const std::string& command : commands) {
        const CliRun own = Run(command);
        const CliRun byDefault = RunCli(settings + command);
        // The named journal and the default one must behave alike when neither exists.
        EXPECT_EQ(own.Out, byDefault.Out) << command;
        if (command == "delete 1") {
            EXPECT_EQ(own.Status, 1);
            EXPECT_NE(own.Err.find("記録 1 はありません"), std::string::npos) << own.Err;
        } else {
            EXPECT_EQ(own.Status, 0) << command << own.Err;
            EXPECT_EQ(byDefault.Status, 0) << command << byDefault.Err;
        }
    }
    EXPECT_EQ(Run("list --json").Out, "[]\n");
    // stats keeps its JSON form with no days, so a reader of it still finds a total.
    EXPECT_EQ(Json::parse(Run("stats --json").Out)["total"]["sessions"], 0);
    EXPECT_FALSE(fs::exists(Journal));
    // Even the data folder must not appear, not just the journal inside it.
    EXPECT_FALSE(fs::exists(data));
    if (saved)
        ::setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    // The counterpart: the first real change does create the file.
    ASSERT_EQ(AddDay("2026-12-20").Status, 0);
    EXPECT_TRUE(fs::exists(Journal));
}

} // namespace
