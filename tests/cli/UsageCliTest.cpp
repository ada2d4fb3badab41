// Bad command lines: each is a usage error (status 2) with the program's own Japanese message
// naming what was wrong, then where the usage is shown; nothing is printed on stdout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace
{

const std::string Samples = TSR_SAMPLES_DIR;
const std::string Standard = Samples + "/standard.txt";
// The commands in the order the messages list them. Messages are compared whole, so a new command
// has to be added here at the same place.
const std::string Commands = "list, theory, simulate, rank, html, ceiling, journal, check, pocket";

struct UsageRow {
    // Read by a shell: the rows use '' for an empty value and $(printf ...) to make a byte that
    // cannot be written in the source.
    std::string Arguments;
    std::string Message; // every line before the pointer to the usage
    std::string HelpFor; // the command whose --help the pointer names ("" for the program)
};

TEST(UsageCli, BadCommandLinesGetJapaneseMessagesAndStatus2)
{
    // Complete except for --mode; the rows append it, so each can break one option at a time.
    const std::string simulate = "simulate " + Standard + " CR銀河ランナーST ";
    // Leaves out --cash and the machine, which the rows add in good or bad form.
    const std::string journalAdd = "journal add --date 2026-12-20 --start 10:00 --end 18:00 "
                                   "--cash-spins 1 --held-spins 1 --balls-out 1 ";
    // Each row's message is the full list of complaints. An unknown option takes no value, so in
    // "--seeed 1 list" the 1 is reported as surplus, while -5 counts as an argument and not as an
    // option. 4294967296 is one more than 32 bits hold. The twenty nines exceed 64 bits and get a
    // message of their own, apart from "not an integer". Octal 377 is the byte 0xFF, which never
    // occurs in UTF-8.
    const std::vector<UsageRow> rows = {
        // commands
        {"", "コマンドを指定してください（" + Commands + "）", ""},
        {"frobnicate " + Standard,
         "「frobnicate」というコマンドはありません（コマンド: " + Commands + "）", ""},
        {"--seed 1 frobnicate",
         "「frobnicate」というコマンドはありません（コマンド: " + Commands + "）", ""},
        {"journal",
         "journal のコマンドを指定してください（add, list, stats, export, import, backup, delete）",
         "journal"},
        {"journal --journal x.sqlite frob",
         "journal に「frob」というコマンドはありません（コマンド: add, list, stats, export, "
         "import, backup, delete）",
         "journal"},
        // missing arguments and values
        {"list", "FILE を指定してください", "list"},
        {"theory " + Standard, "NAME を指定してください", "theory"},
        {"simulate " + Standard + " CR銀河ランナーST", "--mode を指定してください", "simulate"},
        {"ceiling x.toml", "--name を指定してください", "ceiling"},
        {"theory " + Samples + "/sheets.toml", "--name を指定してください", "theory"},
        {"simulate " + Samples + "/sheets.toml --days 5", "--name を指定してください", "simulate"},
        {journalAdd + "--cash 1 " + Samples + "/sheets.toml",
         "台の諸元表の機種は FILE.toml --name NAME の形で指定してください", "journal add"},
        {"html --out", "--out の値がありません", "html"},
        {"--settings", "--settings の値がありません", ""},
        // unknown options and surplus arguments
        {"list --foo " + Standard, "list には --foo というオプションはありません", "list"},
        {"--foo list " + Standard, "list には --foo というオプションはありません", "list"},
        {"list " + Standard + " --json=3 -x",
         "list には --json というオプションはありません\n"
         "list には -x というオプションはありません",
         "list"},
        {"--foo", "--foo というオプションはありません", ""},
        {"--seeed 1 list " + Standard,
         "list には --seeed というオプションはありません\nlist には余分な引数があります: 1",
         "list"},
        {"html extra -5", "html には余分な引数があります: extra -5", "html"},
        {"theory --json=abc " + Standard + " X", "--json は値をとりません", "theory"},
        {simulate + "--mode 1 --mode 2", "--mode は一度しか指定できません", "simulate"},
        {simulate + "--mode 0 --csv - --json",
         "--csv - と --json は一緒に使えません（どちらも標準出力に書きます）", "simulate"},
        // bad numbers
        {simulate + "--mode 3", "--mode の値「3」は 0 から 2 までの整数ではありません", "simulate"},
        {simulate + "--mode abc", "--mode の値「abc」は整数ではありません", "simulate"},
        {simulate + "--mode 1 --days 1.5", "--days の値「1.5」は整数ではありません", "simulate"},
        {simulate + "--mode 1 --days 0x10", "--days の値「0x10」は整数ではありません", "simulate"},
        {simulate + "--mode 1 --days ''", "--days の値「」は整数ではありません", "simulate"},
        {simulate + "--mode 1 --threads 0",
         "--threads の値「0」は 1 から 1024 までの整数ではありません", "simulate"},
        {"--seed -1 list " + Standard, "--seed の値「-1」は 0 以上の整数ではありません", "list"},
        {"--seed 4294967296 list " + Standard,
         "--seed の値「4294967296」は 0 から 4294967295 までの整数ではありません", "list"},
        {"theory " + Standard + " X --sennen nan", "--sennen の値「nan」は正の数ではありません",
         "theory"},
        {"rank --sennen 0 " + Standard, "--sennen の値「0」は正の数ではありません", "rank"},
        {"rank --moti 1.5 " + Standard, "--moti の値「1.5」は 0 から 1 までの数ではありません",
         "rank"},
        {"ceiling x.toml --name x --step 0",
         "--step の値「0」は 1 から 100000 までの整数ではありません", "ceiling"},
        {"journal stats --by year", "--by の値「year」は month, hall, machine のどれでもありません",
         "journal stats"},
        {"journal list --from 2026-13-01",
         "--from の値「2026-13-01」の月 13 は1から12までにしてください", "journal list"},
        {journalAdd + "--cash 1 --note \"$(printf 'bad\\377')\" f n",
         "--note の値は UTF-8 の文字列ではありません", "journal add"},
        {"journal delete abc", "ID の値「abc」は整数ではありません", "journal delete"},
        {journalAdd + "--cash 99999999999999999999 f n",
         "--cash の値「99999999999999999999」は扱える範囲の整数ではありません", "journal add"},
    };
    for (const UsageRow& row : rows) {
        // Names the row in each failure, since all rows share the checks below.
        SCOPED_TRACE(row.Arguments);
        const CliRun run = RunCli(row.Arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        std::string expected;
        // Puts the program's prefix before each line of the message. For "a\nb", of size 3, at
        // goes 0, 2, 4 and the ends are 1 and 3. min turns npos into the size for the last line,
        // and at then passes the size, which ends the loop.
        for (size_t at = 0; at <= row.Message.size();) {
            const size_t end = std::min(row.Message.find('\n', at), row.Message.size());
            expected += "tessaryn-cli: " + row.Message.substr(at, end - at) + "\n";
            at = end + 1;
        }
        // The pointer names the narrowest command known: "journal add" once the subcommand is
        // recognized, "journal" when it is not, and the bare program when there is no valid
        // command.
        const std::string command = "tessaryn-cli" + (row.HelpFor.empty() ? "" : " " + row.HelpFor);
        expected += "tessaryn-cli: 使い方は「" + command + " --help」で見られます\n";
        // The whole of stderr is compared, so an extra line or a changed order fails as well.
        EXPECT_EQ(run.Err, expected);
    }
}

TEST(UsageCli, WholeNumbersAreReadInDecimal)
{
    // A leading zero does not make the number octal: 010 days are ten, and the seed 010 is 10;
    // blanks and a plus sign before the number are read as the program reads its numbers.
    const std::string run = "--settings " + Quote(Samples + "/Tsryn.ini") + " --seed ";
    // The inner quotes keep the blank in the seed's value. Read as octal, 010 would be 8 for both
    // the seed and the days.
    const CliRun padded = RunCli(run + "' 010' simulate " + Standard +
                                 " CR銀河ランナーST --mode 1 --days +010 --json");
    const CliRun plain =
        RunCli(run + "10 simulate " + Standard + " CR銀河ランナーST --mode 1 --days 10 --json");
    // Asserted first because the parse below throws on text that is not JSON.
    ASSERT_EQ(padded.Status, 0) << padded.Err;
    const nlohmann::json out = nlohmann::json::parse(padded.Out);
    EXPECT_EQ(out["days"], 10);
    // The days are checked by value above; the seed is checked by this comparison, since both runs
    // must simulate the same ten days.
    EXPECT_EQ(padded.Out, plain.Out);
}

} // namespace
