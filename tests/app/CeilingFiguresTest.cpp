// The ceiling's table: the rows every step, the break-even count marked on its own row where
// the steps pass it by, and the wage of each row its yen over its expected time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CeilingFigures.h"
#include "sheets/SheetFile.h"

namespace
{

// 25 counts; the gain at count c is c − breakEven + 1 yen from the break-even on, over half
// an hour of play.
SheetCeilingTable Table(std::optional<int32_t> breakEven)
{
    SheetCeilingTable t;
    t.Spins = 25;
    t.BreakEven = breakEven;
    for (int c = 0; c < 25; ++c) {
        t.Yen.push_back(breakEven ? c - *breakEven + 1 : -100);
        t.Seconds.push_back(1800);
    }
    return t;
}

struct Case {
    const char* Name;
    std::optional<int32_t> BreakEven;
    std::vector<std::string> Counts;
};

class CeilingRows : public ::testing::TestWithParam<Case>
{
};

TEST_P(CeilingRows, EveryStepAndTheBreakEven)
{
    const Case& c = GetParam();
    const FigureTable table = CeilingFigureTable(Table(c.BreakEven), 10);
    std::vector<std::string> counts;
    for (const auto& row : table.Rows) {
        counts.push_back(row[0]);
        EXPECT_EQ(row[3], c.BreakEven && row[0] == std::to_string(*c.BreakEven) ? "損益分岐" : "");
        // Half an hour: the wage is twice the yen.
        EXPECT_EQ(std::stod(row[2]), 2 * std::stod(row[1])) << row[0];
    }
    EXPECT_EQ(counts, c.Counts);
}

INSTANTIATE_TEST_SUITE_P(Cases, CeilingRows,
                         ::testing::Values(Case{"BetweenSteps", 13, {"0", "10", "13", "20"}},
                                           Case{"OnAStep", 10, {"0", "10", "20"}},
                                           Case{"AfterTheLastStep", 24, {"0", "10", "20", "24"}},
                                           Case{"AtTheStart", 0, {"0", "10", "20"}},
                                           Case{"None", std::nullopt, {"0", "10", "20"}}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(CeilingFigures, SampleMachineAndItsStep)
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    const SheetTheory theory = ComputeSheetTheory(*FindSheet(file, "Pさくら並木 遊タイム"), {});
    ASSERT_TRUE(theory.Ceiling);
    const SheetCeilingTable& ceiling = *theory.Ceiling;
    ASSERT_EQ(ceiling.Seconds.size(), ceiling.Yen.size());
    EXPECT_EQ(CeilingTableStep(ceiling),
              ceiling.Spins <= 1000 ? 10 : (ceiling.Spins + 999) / 1000 * 10);
    const FigureTable table = CeilingFigureTable(ceiling);
    for (const auto& row : table.Rows) {
        const size_t c = std::stoul(row[0]);
        ASSERT_GT(ceiling.Seconds[c], 0);
        // Nearer the ceiling the visit is shorter and worth more an hour.
        EXPECT_EQ(std::stod(row[2]) > 0, ceiling.Yen[c] > 0) << c;
    }
    EXPECT_GT(ceiling.Seconds.front(), ceiling.Seconds.back());
}

} // namespace
