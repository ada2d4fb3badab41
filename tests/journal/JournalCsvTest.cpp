// CSV export and import: a journal taken out comes back whole; a player's own spreadsheet comes
// in through a mapping of its columns, in UTF-8 or Shift-JIS, with its halls and machines found
// by name; a file with a bad row is refused with the row's line before anything is imported.
#include <gtest/gtest.h>
#include <sstream>

#include "JournalTestSupport.h"
#include "journal/JournalCsv.h"
#include "platform/Cp932.h"

namespace
{

std::vector<JournalEntry> Entries(std::vector<JournalSession> sessions)
{
    TFigureCalculator calculator;
    return ComputeEntries(std::move(sessions), calculator);
}

std::string Exported(const std::vector<JournalSession>& sessions)
{
    std::ostringstream out;
    WriteJournalCsv(out, Entries(sessions));
    return out.str();
}

const char* const TwoLineSheet = R"([[machine]]
name = "テスト機"

[machine.states.normal]
odds = 100.0
table = "heso"

[[machine.tables.heso]]
share = 100
balls = 1000
to = "normal"
)";

TEST(JournalCsvTest, ExportReadsBackAsTheSameSessions)
{
    JournalSession a = ClassicSession();
    a.Id = 3;
    a.Note = "メモ, \"引用\"\n二行目";
    a.Jackpots = 4;
    JournalSession b = ClassicSession();
    b.Id = 9;
    b.Date = "2026-12-21";
    HallRules replay;
    replay.Replay = true;
    b.HallValues = EncodeHallValues(DefaultConditions(), &replay);
    b.SavedBallsUsed = 250;
    b.StartCount = 120;
    b.EndCount = 40;
    b.HeldBalls = 3000;
    b.Note = "=HYPERLINK(\"http://example.invalid\")";
    JournalSession c = ClassicSession();
    c.Kind = MachineKind::Sheet;
    c.Machine = "テスト機";
    c.MachineSpec = TwoLineSheet;
    c.Note = "'=そのまま";
    const std::string text = Exported({a, b, c});

    // A byte-order mark, Japanese headers, the copies last.
    const std::string header = text.substr(0, text.find("\r\n"));
    EXPECT_EQ(header, "\xEF\xBB\xBF"
                      "ID,日付,開始,終了,ホール,機種,投資,現金回転数,持ち玉回転数,大当り,交換玉数,"
                      "貯玉再プレイ,開始カウンタ,終了カウンタ,持ち玉の玉数,メモ,収支,仕事量,"
                      "仕事量（下限）,仕事量（上限）,余剰,回転率,回転率（下限）,回転率（上限）,"
                      "持ち玉比率,時間,ホールの条件,機種の種類,機種の諸元");
    // No formula runs, and the sheet's copy is one line.
    EXPECT_NE(text.find(",\"'=HYPERLINK("), std::string::npos);
    EXPECT_EQ(text.find(",\"=HYPERLINK("), std::string::npos);
    EXPECT_NE(text.find("[[machine]]\\nname"), std::string::npos);

    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(text, calculator);
    ASSERT_TRUE(read.Errors.empty()) << read.Errors[0].Line << ": " << read.Errors[0].Message;
    ASSERT_EQ(read.Sessions.size(), 3u);
    a.Id = b.Id = 0; // ids are the journal's own; an import gets new ones
    EXPECT_EQ(read.Sessions[0], a);
    EXPECT_EQ(read.Sessions[1], b);
    EXPECT_EQ(read.Sessions[2], c);
}

// The names a test's settings know: the standard set as 駅前店, the card-reader machine.
CsvNames TestNames()
{
    CsvNames names;
    names.Hall = [](const std::string& name) -> std::optional<CsvHallCopy> {
        if (name == "駅前店")
            return CsvHallCopy{EncodeHallValues(DefaultConditions())};
        return std::nullopt;
    };
    names.Machine = [](const std::string& name) -> std::optional<CsvMachineCopy> {
        if (name == "CR新基準")
            return CsvMachineCopy{MachineKind::Classic, ClassicLine};
        return std::nullopt;
    };
    return names;
}

TEST(JournalCsvTest, APlayersOwnSpreadsheetInShiftJis)
{
    // The columns a player keeps, in Shift-JIS as a spreadsheet saves them: dates with slashes,
    // amounts with separators and full-width digits, no times, a column of the player's own.
    const std::string utf8 = "日付,ホール,機種,投資額(円),回転数,持ち玉回転数,出玉,大当り,メモ\r\n"
                             "2026/1/5,駅前店,CR新基準,\"20,000\",500,500,6000,3,角台\r\n"
                             "1/6,駅前店,CR新基準,１００００,250,0,0,,\r\n"
                             ",,,,,,,,\r\n";
    const std::string cp932 = Utf8ToCp932(utf8);
    ASSERT_NE(cp932, utf8);
    CsvImportOptions options;
    options.Mapping["cash"] = "投資額(円)"; // --map cash=投資額(円)
    options.Year = 2026;
    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(cp932, options, TestNames(), calculator);
    ASSERT_TRUE(read.Errors.empty()) << read.Errors[0].Line << ": " << read.Errors[0].Message;
    EXPECT_EQ(read.Mapping.at("cash_spins"), "回転数");
    EXPECT_EQ(read.Mapping.at("balls_out"), "出玉");
    ASSERT_EQ(read.Sessions.size(), 2u);
    JournalSession first = ClassicSession();
    first.Date = "2026-01-05";
    first.Hall = "駅前店";
    first.Jackpots = 3;
    first.Note = "角台";
    EXPECT_EQ(read.Sessions[0], first); // the hall's play hours stand in for the times
    EXPECT_EQ(read.Sessions[1].Date, "2026-01-06");
    EXPECT_EQ(read.Sessions[1].Cash, 10000);

    // Without the year the short date says what it lacks.
    options.Year = 0;
    const CsvImport noYear = ReadJournalCsv(cp932, options, TestNames(), calculator);
    ASSERT_EQ(noYear.Errors.size(), 1u);
    EXPECT_EQ(noYear.Errors[0].Line, 3);
    EXPECT_NE(noYear.Errors[0].Message.find("年がありません"), std::string::npos);

    // Without the mapping the cash column is missing, and the header is what is said to be
    // wrong.
    const CsvImport unmapped = ReadJournalCsv(cp932, {}, TestNames(), calculator);
    ASSERT_TRUE(unmapped.FileProblem);
    EXPECT_NE(unmapped.Errors[0].Message.find("投資（cash）"), std::string::npos)
        << unmapped.Errors[0].Message;
}

TEST(JournalCsvTest, NamesThatMatchNothingAreListedThenMappedOrSkipped)
{
    const std::string text = "日付,ホール,機種,投資,回転数,出玉\n"
                             "2026-12-20,駅前店,CR新基準,20000,500,6000\n"
                             "2026-12-21,駅前,CR新基準,20000,500,6000\n"
                             "2026-12-22,駅前,P新台,20000,500,6000\n";
    TFigureCalculator calculator;
    CsvImportOptions options;
    const CsvImport listed = ReadJournalCsv(text, options, TestNames(), calculator);
    EXPECT_TRUE(listed.Errors.empty());
    EXPECT_EQ(listed.Sessions.size(), 1u);
    EXPECT_EQ(listed.UnmatchedHalls, (std::map<std::string, int>{{"駅前", 2}}));
    EXPECT_EQ(listed.UnmatchedMachines, (std::map<std::string, int>{{"P新台", 1}}));

    options.HallAs["駅前"] = "駅前店";
    const CsvImport mapped = ReadJournalCsv(text, options, TestNames(), calculator);
    EXPECT_EQ(mapped.Sessions.size(), 2u);
    EXPECT_EQ(mapped.Sessions[1].Hall, "駅前店");
    EXPECT_TRUE(mapped.UnmatchedHalls.empty());
    EXPECT_EQ(mapped.UnmatchedMachines.size(), 1u);

    options.SkipUnmatched = true;
    const CsvImport skipped = ReadJournalCsv(text, options, TestNames(), calculator);
    EXPECT_FALSE(skipped.Unmatched());
    EXPECT_EQ(skipped.Skipped, 1);
    EXPECT_EQ(skipped.Sessions.size(), 2u);
}

TEST(JournalCsvTest, BadRowsAreReportedWithTheirLines)
{
    JournalSession multiLine = ClassicSession();
    multiLine.Note = "一行目\n二行目";
    JournalSession badDate = ClassicSession();
    badDate.Date = "2026-02-30";
    JournalSession badMachine = ClassicSession();
    badMachine.MachineSpec = "CR新基準,359.0";
    JournalSession typo = ClassicSession(); // an extra 0: more spins than the balls bought
    typo.CashSpins = 5400;
    std::string text = Exported({multiLine, badDate, ClassicSession(), badMachine, typo});
    // A number a spreadsheet wrote as text in the last row.
    text += "0,2026-12-22,10:00,11:00,標準,CR新基準,1万,10\r\n";

    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(text, calculator);
    EXPECT_EQ(read.Rows, 6);
    ASSERT_EQ(read.Errors.size(), 4u);
    EXPECT_EQ(read.Errors[0].Line, 4); // the header, then a row of two lines
    EXPECT_NE(read.Errors[0].Message.find("2月は28日まで"), std::string::npos);
    EXPECT_EQ(read.Errors[1].Line, 6);
    EXPECT_NE(read.Errors[1].Message.find("14"), std::string::npos);
    EXPECT_EQ(read.Errors[2].Line, 7);
    EXPECT_NE(read.Errors[2].Message.find("現金の回転数 5400 回"), std::string::npos)
        << read.Errors[2].Message;
    EXPECT_EQ(read.Errors[3].Line, 8);
    EXPECT_NE(read.Errors[3].Message.find("投資"), std::string::npos);
    EXPECT_EQ(read.Sessions.size(), 2u); // the good rows, for the user who asks for them
}

TEST(JournalCsvTest, FilesThatAreNoJournalCsv)
{
    struct Case {
        const char* Label;
        std::string Text;
        int Line;
    };
    const Case cases[] = {
        {"empty", "", 1},
        {"missing columns", "date,start,end\n2026-12-20,10:00,18:00\n", 1},
        {"open quote", "date,note\n2026-12-20,\"never closed\n", 2},
        {"neither UTF-8 nor Shift-JIS", "日付,ホール\n2026-12-20,\xFF\xFE\n", 2},
    };
    for (const Case& c : cases) {
        TFigureCalculator calculator;
        const CsvImport read = ReadJournalCsv(c.Text, calculator);
        ASSERT_EQ(read.Errors.size(), 1u) << c.Label;
        EXPECT_TRUE(read.FileProblem) << c.Label;
        // A byte that is no text has no row yet: its line is in the message.
        if (read.Errors[0].Line == 0)
            EXPECT_NE(read.Errors[0].Message.find(std::to_string(c.Line) + " 行目"),
                      std::string::npos)
                << read.Errors[0].Message;
        else
            EXPECT_EQ(read.Errors[0].Line, c.Line) << c.Label;
        EXPECT_TRUE(read.Sessions.empty()) << c.Label;
    }
}

TEST(JournalCsvTest, DatesAsSpreadsheetsWriteThem)
{
    struct Case {
        const char* Text;
        int Year;
        const char* Date;    // "" when refused
        const char* Problem; // part of the message when refused
    };
    const Case cases[] = {
        {"2026-12-20", 0, "2026-12-20", ""},    {"2026/12/20", 0, "2026-12-20", ""},
        {"2026/1/5", 0, "2026-01-05", ""},      {"2026年1月5日", 0, "2026-01-05", ""},
        {"12/20", 2026, "2026-12-20", ""},      {"12/20", 0, "", "年がありません"},
        {"2026-02-30", 0, "", "2月は28日まで"}, {"20/12/2026", 0, "", "の形の日付ではありません"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(CsvDate(c.Text, c.Year, problem), c.Date) << c.Text;
        EXPECT_NE(problem.find(c.Problem), std::string::npos) << c.Text << ": " << problem;
    }
}

} // namespace
