// CSV export and import: a journal taken out comes back whole, and a file with a bad row is
// refused with the row's line number before anything is imported.
#include <gtest/gtest.h>
#include <sstream>

#include "JournalTestSupport.h"
#include "journal/JournalCsv.h"

namespace
{

std::vector<JournalEntry> Entries(std::vector<JournalSession> sessions)
{
    TFigureCalculator calculator;
    return ComputeEntries(std::move(sessions), calculator);
}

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
    std::ostringstream out;
    WriteJournalCsv(out, Entries({a, b}));
    const std::string text = out.str();
    EXPECT_EQ(
        text.substr(0, text.find("\r\n")),
        "id,date,start,end,hall,hall_values,machine,machine_kind,machine_spec,cash,"
        "cash_spins,held_spins,jackpots,balls_out,saved_balls_used,note,start_count,end_count,"
        "held_balls,result,spin_rate,"
        "spin_rate_low,spin_rate_high,held_share,work_done,work_done_low,work_done_high,"
        "luck,hours");

    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(text, calculator);
    ASSERT_TRUE(read.Errors.empty()) << read.Errors[0].Line << ": " << read.Errors[0].Message;
    ASSERT_EQ(read.Sessions.size(), 2u);
    a.Id = b.Id = 0; // ids are the journal's own; an import gets new ones
    EXPECT_EQ(read.Sessions[0], a);
    EXPECT_EQ(read.Sessions[1], b);
}

TEST(JournalCsvTest, SpreadsheetFileWithItsOwnColumnOrder)
{
    // A byte-order mark, LF line ends, columns in another order, no optional columns.
    const std::string text =
        "\xEF\xBB\xBF"
        "machine,machine_spec,date,start,end,hall,hall_values,cash,cash_spins,held_spins,"
        "balls_out\n"
        "CR新基準,\"" +
        std::string(ClassicLine) + "\",2026-12-20,10:00,18:00,標準,\"" +
        ClassicSession().HallValues + "\",20000,500,500,6000\n\n";
    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(text, calculator);
    ASSERT_TRUE(read.Errors.empty()) << read.Errors[0].Message;
    ASSERT_EQ(read.Sessions.size(), 1u);
    EXPECT_EQ(read.Sessions[0], ClassicSession());
}

TEST(JournalCsvTest, BadRowsAreReportedWithTheirLines)
{
    std::ostringstream out;
    JournalSession multiLine = ClassicSession();
    multiLine.Note = "一行目\n二行目";
    JournalSession badDate = ClassicSession();
    badDate.Date = "2026-13-01";
    JournalSession badMachine = ClassicSession();
    badMachine.MachineSpec = "CR新基準,359.0";
    WriteJournalCsv(out, Entries({multiLine, badDate, ClassicSession(), badMachine}));
    std::string text = out.str();
    // A number a spreadsheet wrote as text in the last row.
    text += "0,2026-12-22,10:00,11:00,標準,\"" + ClassicSession().HallValues +
            "\",CR新基準,classic,\"" + ClassicLine + "\",1万,10,0,,0,0,,,,,,,,,,,,,,\r\n";

    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(text, calculator);
    EXPECT_EQ(read.Rows, 5);
    ASSERT_EQ(read.Errors.size(), 3u);
    EXPECT_EQ(read.Errors[0].Line, 4); // the header, then a row of two lines
    EXPECT_NE(read.Errors[0].Message.find("日付"), std::string::npos);
    EXPECT_EQ(read.Errors[1].Line, 6);
    EXPECT_NE(read.Errors[1].Message.find("14"), std::string::npos);
    EXPECT_EQ(read.Errors[2].Line, 7);
    EXPECT_NE(read.Errors[2].Message.find("cash"), std::string::npos);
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
    };
    for (const Case& c : cases) {
        TFigureCalculator calculator;
        const CsvImport read = ReadJournalCsv(c.Text, calculator);
        ASSERT_EQ(read.Errors.size(), 1u) << c.Label;
        EXPECT_EQ(read.Errors[0].Line, c.Line) << c.Label;
        EXPECT_TRUE(read.Sessions.empty()) << c.Label;
    }
}

} // namespace
