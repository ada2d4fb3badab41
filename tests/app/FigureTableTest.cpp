// The figures' table as it leaves the program: cells that would break a CSV row or a pasted
// line are quoted or flattened, and the risk of a day says "-" for a run without days.
#include <gtest/gtest.h>

#include "app/DayRisk.h"
#include "app/FigureTable.h"

namespace
{

TEST(FigureTable, CsvQuotesAndTextFlattens)
{
    FigureTable t;
    t.Headers = {"回転数", "期待値"};
    t.Rows = {{"0", "-1,234円"}, {"say \"hi\"", "two\nlines"}, {"tab\there", "plain"}};
    EXPECT_EQ(FigureTableCsv(t), "\xEF\xBB\xBF"
                                 "回転数,期待値\r\n"
                                 "0,\"-1,234円\"\r\n"
                                 "\"say \"\"hi\"\"\",\"two\nlines\"\r\n"
                                 "tab\there,plain\r\n");
    EXPECT_EQ(FigureTableText(t), "回転数\t期待値\n"
                                  "0\t-1,234円\n"
                                  "say \"hi\"\ttwo lines\n"
                                  "tab here\tplain\n");
}

TEST(DayRisk, RowsOfARunAndOfNone)
{
    RunSummary s;
    s.Days = 3;
    s.Mean = -1500.4;
    s.StandardDeviation = 12000;
    s.Quantiles = {-20000, -8000, -1000, 5000, 30000};
    s.WorstDay = -25000;
    s.LosingShare = 2.0 / 3;
    s.LongestLosingRun = 2;
    s.CashNeeded = {18000, 24500};
    s.MostCashNeeded = 25000;
    const std::string text = DayRiskText(s, "  ");
    EXPECT_NE(text.find("  1日の収支の平均\t-1,500円\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  収支の5%点\t-20,000円\n"), std::string::npos);
    EXPECT_NE(text.find("  収支の中央値 (50%点)\t-1,000円\n"), std::string::npos);
    EXPECT_NE(text.find("  負けた日の割合\t66.7%\n"), std::string::npos);
    EXPECT_NE(text.find("  最長の連敗\t2日\n"), std::string::npos);
    EXPECT_NE(text.find("  1日に要る現金 (99%の日はこれで足りる)\t24,500円\n"), std::string::npos);

    const FigureTable none = DayRiskTable(RunSummary{});
    for (const auto& row : none.Rows)
        EXPECT_EQ(row[1], "-") << row[0];
}

} // namespace
