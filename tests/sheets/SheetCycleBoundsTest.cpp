// Sheets whose cycle no machine can have: refused with the state named and its place in the
// file, warned of where only implausible; and a simulation that stops inside a long day.
#include <gtest/gtest.h>

#include <atomic>

#include "SheetTestSheets.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetSimulation.h"
#include "sheets/SheetTheory.h"

namespace
{

// StSheet with another ST: its odds and spin count.
Sheet StWith(double odds, int32_t spins)
{
    Sheet sheet = StSheet();
    sheet.States[1].Odds = odds;
    sheet.States[1].Spins = spins;
    return sheet;
}

struct BoundCase {
    const char* What;
    double Odds;
    int32_t Spins;
    const char* Refusal; // empty: accepted
    bool Warned;
};

class SheetCycleBounds : public testing::TestWithParam<BoundCase>
{
};

TEST_P(SheetCycleBounds, RefusesOrWarnsNamingTheState)
{
    const BoundCase& c = GetParam();
    const Sheet sheet = StWith(c.Odds, c.Spins);
    const std::vector<SheetIssue> issues = ValidateSheet(sheet);
    if (*c.Refusal == 0) {
        EXPECT_TRUE(issues.empty()) << c.What << ": " << issues.front().Message;
    } else {
        ASSERT_EQ(1u, issues.size()) << c.What;
        EXPECT_EQ(SheetPlace::Kind::State, issues[0].Place.Of);
        EXPECT_EQ(1, issues[0].Place.State);
        EXPECT_NE(std::string::npos, issues[0].Message.find("状態 'st'")) << issues[0].Message;
        EXPECT_NE(std::string::npos, issues[0].Message.find(c.Refusal)) << issues[0].Message;
    }
    EXPECT_EQ(c.Warned, !SheetCycleIssues(sheet, true).empty()) << c.What;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetCycleBounds,
    testing::Values(BoundCase{"today's ST", 99.4, 163, "", false},
                    BoundCase{"a long but real ST", 30, 163, "", true},
                    BoundCase{"odds 9.94 typed for 99.4", 9.94, 163, "続きすぎます", false},
                    BoundCase{"odds 2 with 60 spins", 2, 60, "終わりません", false},
                    BoundCase{"odds 1.5 with the most spins", 1.5, 100000, "終わりません", false},
                    BoundCase{"a streak that never ends in doubles", 1.0000000000000002, 1,
                              "続きすぎます", false}));

TEST(SheetCycleBounds, LongPlayIsRefusedToo)
{
    // Some four thousand jackpots a cycle is legal, but not at the most balls a jackpot may
    // pay: paying them out alone takes more than a year.
    Sheet sheet = StWith(20, 163);
    ASSERT_TRUE(ValidateSheet(sheet).empty());
    sheet.Tables[1].Rows[0].Balls = 100000;
    const std::vector<SheetIssue> issues = ValidateSheet(sheet);
    ASSERT_EQ(1u, issues.size());
    EXPECT_NE(std::string::npos, issues[0].Message.find("長すぎます")) << issues[0].Message;
}

TEST(SheetCycleBounds, FileNamesLineAndColumnAndStillLoadsTheWarned)
{
    const std::string text = R"([[machine]]
name = "typo"
[machine.states.normal]
odds = 319.7
table = "heso"
[machine.states.st]
odds = 9.94
table = "denchu"
support = true
spins = 163
after = "normal"
[[machine.tables.heso]]
share = 100
balls = 450
to = "st"
[[machine.tables.denchu]]
share = 100
balls = 1500
to = "st"

[[machine]]
name = "long"
[machine.states.normal]
odds = 319.7
table = "heso"
[machine.states.st]
odds = 30
table = "denchu"
support = true
spins = 163
after = "normal"
[[machine.tables.heso]]
share = 100
balls = 450
to = "st"
[[machine.tables.denchu]]
share = 100
balls = 1500
to = "st"
)";
    const SheetFileContents contents = ParseSheetText(text);
    ASSERT_EQ(1u, contents.Machines.size());
    EXPECT_EQ("long", contents.Machines[0].Name);
    EXPECT_EQ(std::vector<int>{21}, contents.MachineLines);
    ASSERT_EQ(2u, contents.Problems.size());
    const std::string refusal = FormatSheetProblem("f.toml", contents.Problems[0]);
    EXPECT_EQ(0u, refusal.rfind("f.toml:7:8: 状態 'st' の大当りが続きすぎます", 0)) << refusal;
    EXPECT_FALSE(contents.Problems[0].Warning);
    const std::string warning = FormatSheetProblem("f.toml", contents.Problems[1]);
    EXPECT_EQ(0u, warning.rfind("f.toml:27:8: 警告: 状態 'st' の大当りが1サイクルに平均", 0))
        << warning;
    EXPECT_TRUE(HasSheetErrors(contents));
    EXPECT_EQ("f.toml:21: 機種「long」: 計算できません",
              SheetMachineMessage("f.toml", contents, contents.Machines[0], "計算できません"));
}

TEST(SheetCycleBounds, SimulationStopsInsideADay)
{
    // Close to the bound: a day of it is thousands of jackpots in one cycle.
    SheetSimulationInputs inputs;
    inputs.Machine = StWith(20, 163);
    inputs.Machine.SupportSeconds = 0.5;
    ASSERT_TRUE(ValidateSheet(inputs.Machine).empty());
    inputs.Days = 1000000;
    std::atomic<bool> stop{true};
    const SheetPassResult pass = SimulateSheetPass(inputs, 25, 1, false, &stop);
    EXPECT_TRUE(pass.Stopped);
    EXPECT_EQ(0, pass.Summary.Days);
}

} // namespace

namespace
{

// A counter of 100000 spins spread over every value by moves that keep it, out of a state of
// 1000 spins: some hundred million exits. Refused at the ceiling, not computed until memory
// runs out.
TEST(SheetCycleBounds, AChainTooLargeToHoldIsRefused)
{
    Sheet sheet = PlainSheet();
    sheet.States[0].Odds = 100000;
    SheetCeiling ceiling = SheetCeiling::Of(100000, "jitan");
    ceiling.Counts = std::vector<std::string>{"normal", "jitan"};
    sheet.States[0].Ceiling = ceiling;
    sheet.States[0].Moves = {{500, "jitan", 0, false}};
    sheet.States.push_back(MakeState("jitan", 100000, "heso", true, 1000, "normal"));
    sheet.States[1].Moves = {{700, "normal", 0, false}};
    const std::vector<SheetIssue> issues = ValidateSheet(sheet);
    ASSERT_EQ(1u, issues.size());
    EXPECT_EQ(0, issues[0].Place.State);
    EXPECT_NE(std::string::npos, issues[0].Message.find("多すぎて計算できません"))
        << issues[0].Message;
}

} // namespace
