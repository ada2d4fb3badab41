// The hall said as players say it, and the border list: each standard rate once with the
// hall's own marked, the replay border in its own labelled column, and every figure the one
// the sheet theory gives for the same money.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HallTerms.h"
#include "conditions/ConditionStore.h"
#include "platform/NumberText.h"
#include "sheets/SheetFile.h"

namespace
{

TEST(HallTerms, Words)
{
    struct Row {
        double Rate;
        int Lend;
        const char* Expected;
    };
    const Row exchange[] = {{4.0, 250, "等価"},
                            {100.0 / 28, 250, "3.57円 (28玉)"},
                            {3.571, 250, "3.57円 (28玉)"},
                            {2.5, 250, "2.50円 (40玉)"},
                            {3.0, 250, "3.00円 (33.3玉)"},
                            {1.0, 1000, "等価"},
                            {4.0, 1000, "4.00円 (25玉)"}};
    for (const Row& r : exchange)
        EXPECT_EQ(ExchangeTerm(r.Rate, r.Lend), r.Expected) << r.Rate;
    EXPECT_EQ(LendingTerm(250), "4円貸し");
    EXPECT_EQ(LendingTerm(1000), "1円貸し");
    EXPECT_EQ(LendingTerm(400), "2.50円貸し (400玉/千円)");

    HallRules rules;
    EXPECT_EQ(ReplayTerm(rules), "貯玉再プレイなし");
    rules.Replay = true;
    EXPECT_EQ(ReplayTerm(rules), "貯玉再プレイ 手数料なし");
    rules.ReplayFee = 10;
    rules.ReplayCap = 2500;
    EXPECT_EQ(ReplayTerm(rules), "貯玉再プレイ 手数料10%、1日2500玉まで");

    ConditionSet set = DefaultConditions(); // 2.5 yen
    EXPECT_EQ(HallText(set, HallRules{}), "交換 2.50円 (40玉)・4円貸し");
    EXPECT_EQ(BothHallsText(set, HallRules{}), "交換 2.50円 (40玉)・4円貸し");
    rules.Exchange = 100.0 / 28;
    EXPECT_EQ(BothHallsText(set, rules), "交換 3.57円 (28玉)・4円貸し・貯玉再プレイ 手数料10%、"
                                         "1日2500玉まで（従来機は 2.50円 (40玉)）");
    EXPECT_EQ(HeldShareTerm(0), "持ち玉比率 0 (現金のみ)");
    EXPECT_EQ(HeldShareTerm(0.625), "持ち玉比率 0.63");
}

// A sheet's figure under a replay hall buys its balls by replay and says so, the day's cap
// left to the hall's text; without replay it reads as a classic figure.
TEST(HallTermsTest, SheetSharesSayTheirPrice)
{
    HallRules cash;
    HallRules replay;
    replay.Replay = true;
    replay.ReplayFee = 10;
    replay.ReplayCap = 2500;
    struct Case {
        const HallRules& Rules;
        double Share;
        const char* Term;
        const char* Brief;
        const char* Both;
    };
    const Case cases[] = {
        {cash, 0, "持ち玉比率 0 (現金のみ)", "現金のみ", "持ち玉比率 0 (現金のみ)"},
        {cash, 0.5, "持ち玉比率 0.50", "持ち玉比率 0.50", "持ち玉比率 0.50"},
        {replay, 0, "持ち玉比率 0 (貯玉再プレイ 手数料10%)", "貯玉再プレイ 手数料10%",
         "持ち玉比率 0 (貯玉再プレイ 手数料10%。従来機は現金のみ)"},
        {replay, 0.5, "持ち玉比率 0.50 (残りは貯玉再プレイ 手数料10%)",
         "持ち玉比率 0.50 (残りは貯玉再プレイ 手数料10%)",
         "持ち玉比率 0.50 (残りは貯玉再プレイ 手数料10%。従来機は現金)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SheetShareTerm(c.Share, c.Rules), c.Term);
        EXPECT_EQ(SheetShareBrief(c.Share, c.Rules), c.Brief);
        EXPECT_EQ(BothSharesTerm(c.Share, c.Rules), c.Both);
    }
    replay.ReplayFee = 0;
    EXPECT_EQ(SheetShareTerm(0, replay), "持ち玉比率 0 (貯玉再プレイ 手数料なし)");
}

std::vector<std::string> Exchanges(const std::vector<BorderListRow>& rows)
{
    std::vector<std::string> out;
    for (const BorderListRow& row : rows)
        out.push_back(row.Exchange + (row.Hall ? " *" : ""));
    return out;
}

TEST(HallTerms, EachRateOnceWithTheHallsMarked)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Exchanges(BorderList(0.05, 250, 2.5)),
              (V{"等価", "3.57円 (28玉)", "3.33円 (30玉)", "3.03円 (33玉)", "2.50円 (40玉) *"}));
    EXPECT_EQ(Exchanges(BorderList(0.05, 250, 4.0)),
              (V{"等価 *", "3.57円 (28玉)", "3.33円 (30玉)", "3.03円 (33玉)", "2.50円 (40玉)"}));
    EXPECT_EQ(Exchanges(BorderList(0.05, 250, 2.0)),
              (V{"等価", "3.57円 (28玉)", "3.33円 (30玉)", "3.03円 (33玉)", "2.50円 (40玉)",
                 "2.00円 (50玉) *"}));
    EXPECT_EQ(Exchanges(BorderList(0.2, 1000, 0.9)), (V{"等価", "0.90円 (111.1玉) *"}));
    // The held border is the cash border at 等価.
    const std::vector<BorderListRow> rows = BorderList(0.05, 250, 2.5);
    EXPECT_DOUBLE_EQ(*rows[0].Cash, *rows[0].Held);
    EXPECT_DOUBLE_EQ(*rows[4].Cash, 1000 / (0.05 * 2.5));
    EXPECT_FALSE(BorderList(0, 250, 2.5)[0].Cash); // a machine that pays nothing back
}

TEST(HallTerms, BordersAreTheSheetTheorys)
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    const Sheet& sheet = file.Machines.front();
    const ConditionSet set = DefaultConditions();
    HallRules rules;
    rules.Exchange = 100.0 / 28;
    rules.Replay = true;
    rules.ReplayFee = 10;
    const SheetTheory cash = ComputeSheetTheory(sheet, MakeSheetMoney(set, HallRules{}, 25, 0));
    const SheetTheory replay = ComputeSheetTheory(sheet, MakeSheetMoney(set, rules, 25, 0));
    const FigureTable table = BorderTable(BallsPerSpin(cash), set, rules);
    EXPECT_EQ(table.Headers,
              (std::vector<std::string>{"交換", "現金", "貯玉再プレイ (手数料10%)", "持ち玉"}));
    // The 40-ball row at the set's 2.5 yen, and the hall's 28-ball row.
    EXPECT_EQ(table.Rows[4][1], FormatFloat("0.0", *cash.Borders[0].Cash));
    EXPECT_EQ(table.Rows[4][3], FormatFloat("0.0", *cash.Borders[0].Held));
    EXPECT_EQ(table.Rows[1][0], "3.57円 (28玉) ← このホール");
    EXPECT_EQ(table.Rows[1][2], FormatFloat("0.0", *replay.Borders[0].Cash));
    const std::string text = BorderTableText(table);
    EXPECT_NE(text.find("等価:  現金 "), std::string::npos) << text;
    EXPECT_NE(text.find(" / 貯玉再プレイ (手数料10%) "), std::string::npos) << text;
}

// With a chosen share the table gains the border at that share, where the sheet theory's wage
// at the same share is 0; a classic figure that is cash play's says it does not take the share.
TEST(HallTerms, BorderAtTheChosenShare)
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    const Sheet& sheet = file.Machines.front();
    const ConditionSet set = DefaultConditions();
    for (const bool replay : {false, true}) {
        HallRules rules;
        rules.Exchange = 100.0 / 28;
        rules.Replay = replay;
        rules.ReplayFee = 10;
        const SheetTheory theory = ComputeSheetTheory(sheet, MakeSheetMoney(set, rules, 25, 0.5));
        const FigureTable table = BorderTable(BallsPerSpin(theory), set, rules, 0.5);
        EXPECT_EQ(table.Headers.back(), "持ち玉比率 0.50");
        const std::optional<double> border =
            BorderAtShare(theory.Borders[0].Cash, theory.Borders[0].Held, 0.5);
        ASSERT_TRUE(border);
        EXPECT_EQ(table.Rows[1].back(), FormatFloat("0.0", *border)) << replay;
        const SheetTheory even =
            ComputeSheetTheory(sheet, MakeSheetMoney(set, rules, *border, 0.5));
        EXPECT_NEAR(even.Wage.NetPerSpin, 0, 1e-9) << replay;
        // Without a share the table is as it always was.
        EXPECT_EQ(BorderTable(BallsPerSpin(theory), set, rules).Headers.back(), "持ち玉");
    }
    EXPECT_FALSE(BorderAtShare(std::nullopt, 18.0, 0.5));
    EXPECT_EQ(CashOnlyTerm(0), "持ち玉比率 0 (現金のみ)");
    EXPECT_EQ(CashOnlyTerm(0.5),
              "持ち玉比率 0 (現金のみ。この数値に持ち玉比率 0.50 の形はありません)");
}

} // namespace
