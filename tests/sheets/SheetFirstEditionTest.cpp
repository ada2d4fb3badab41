// Every first-edition sheet reads and computes as before: the sample machines' figures, written
// down from the first edition's theory (tests/data/sheets/first-edition.json), are held at
// 1e-12 relative under two sets of money.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"

namespace
{

using Json = nlohmann::json;

void ExpectClose(const Json& expected, double actual, const std::string& what)
{
    ASSERT_TRUE(expected.is_number()) << what;
    const double e = expected.get<double>();
    EXPECT_NEAR(e, actual, 1e-12 * std::max(1.0, std::fabs(e))) << what;
}

// A JSON null stands for an empty optional, and the two must agree before any value is compared.
// The dereferenced double then selects the overload above, so this does not call itself.
void ExpectClose(const Json& expected, const std::optional<double>& actual, const std::string& what)
{
    ASSERT_EQ(expected.is_null(), !actual) << what;
    if (actual)
        ExpectClose(expected, *actual, what);
}

// The money number of each stored item is an index into this vector, so the order and the values
// belong to the recorded figures and cannot change without them.
std::vector<SheetMoney> Moneys()
{
    std::vector<SheetMoney> moneys(2);
    moneys[0].Lend = 250;
    moneys[0].Rate = 2.5;
    moneys[0].Sennen = 25;
    moneys[1].Lend = 250;
    moneys[1].Rate = 3.0;
    moneys[1].Sennen = 18;
    moneys[1].Moti = 0.5;
    moneys[1].Replay = true;
    moneys[1].ReplayFee = 10;
    return moneys;
}

TEST(SheetFirstEdition, SampleFiguresAreUnchanged)
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    std::ifstream in(std::string(TSR_TEST_DATA_DIR) + "/sheets/first-edition.json");
    const Json golden = Json::parse(in);
    const std::vector<SheetMoney> moneys = Moneys();
    // Guards against a cut-down data file, with which the loop would pass while checking little or
    // nothing.
    ASSERT_GE(golden.size(), 10u);
    for (const Json& item : golden) {
        const std::string name = item["machine"].get<std::string>();
        const Sheet* sheet = FindSheet(file, name);
        ASSERT_NE(nullptr, sheet) << name;
        const SheetTheory t = ComputeSheetTheory(*sheet, moneys[item["money"].get<size_t>()]);
        const std::string at = name + " money " + item["money"].dump() + ": ";
        // The JSON array holds bare numbers, so position alone links each figure to its field.
        // Reordering this list, or the wage list below, would compare unrelated figures.
        const double cycle[] = {t.Cycle.Balls, t.Cycle.Spins, t.Cycle.SupportSpins,
                                t.Cycle.Jackpots, t.Cycle.Seconds};
        for (size_t i = 0; i < 5; ++i)
            ExpectClose(item["cycle"][i], cycle[i], at + "cycle " + std::to_string(i));
        ExpectClose(item["base_hit_probability"], t.BaseHitProbability, at + "base hit");
        const double wage[] = {t.Wage.ValuePerSpin, t.Wage.CostPerBall,  t.Wage.CostPerSpin,
                               t.Wage.NetPerSpin,   t.Wage.SpinsPerHour, t.Wage.HourlyWage};
        for (size_t i = 0; i < 6; ++i)
            ExpectClose(item["wage"][i], wage[i], at + "wage " + std::to_string(i));
        // Sizes are asserted before indexing, because reading past the end of a const JSON array
        // is undefined behaviour.
        ASSERT_EQ(item["borders"].size(), t.Borders.size()) << at;
        for (size_t i = 0; i < t.Borders.size(); ++i) {
            ExpectClose(item["borders"][i][0], t.Borders[i].Rate, at + "border rate");
            ExpectClose(item["borders"][i][1], t.Borders[i].Cash, at + "border cash");
            ExpectClose(item["borders"][i][2], t.Borders[i].Held, at + "border held");
        }
        ASSERT_EQ(item["visits"].size(), t.Visits.size()) << at;
        for (size_t i = 0; i < t.Visits.size(); ++i)
            ExpectClose(item["visits"][i], t.Visits[i], at + "visits " + std::to_string(i));
        ExpectClose(item["mean_jackpots_per_base_jackpot"], t.MeanJackpotsPerBaseJackpot,
                    at + "mean jackpots");
        ExpectClose(item["rush_entry"], t.RushEntry, at + "rush entry");
        ASSERT_EQ(item["ceiling_yen"].is_null(), !t.Ceiling) << at;
        // The rest of the loop body is about the ceiling; a check added below this point is
        // skipped for machines without one.
        if (!t.Ceiling)
            continue;
        ASSERT_EQ(item["ceiling_yen"].size(), t.Ceiling->Yen.size()) << at;
        for (size_t c = 0; c < t.Ceiling->Yen.size(); ++c)
            ExpectClose(item["ceiling_yen"][c], t.Ceiling->Yen[c], at + "yen " + std::to_string(c));
        // A ceiling can exist without a break-even, stored as null. When present it is a whole
        // number and is compared exactly.
        ASSERT_EQ(item["ceiling_break_even"].is_null(), !t.Ceiling->BreakEven) << at;
        if (t.Ceiling->BreakEven) {
            EXPECT_EQ(item["ceiling_break_even"].get<int>(), *t.Ceiling->BreakEven) << at;
        }
    }
}

} // namespace
