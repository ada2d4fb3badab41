// One full theory of a sheet of ten states (a ceiling of 950 spins and its table, two rush
// tiers, time-shorts), a ceiling of 2000 spins counted over several states, and the wage alone
// from a solved sheet, as the journal evaluates it.
#include <benchmark/benchmark.h>

#include "sheets/SheetTheory.h"

namespace
{

SheetState State(std::string name, double odds, std::string table, std::optional<int32_t> spins,
                 std::string after)
{
    SheetState state;
    state.Name = std::move(name);
    state.Odds = odds;
    state.Table = std::move(table);
    state.Support = spins.has_value();
    state.Spins = spins;
    state.After = std::move(after);
    return state;
}

Sheet TenStateSheet()
{
    Sheet sheet;
    sheet.Name = "ベンチ十状態機";
    sheet.SupportNet = -0.2;
    sheet.States = {State("normal", 319.7, "heso", std::nullopt, ""),
                    State("jitan", 319.7, "denchu", 100, "zan"),
                    State("yutime", 319.7, "denchu", 1214, "zan"),
                    State("st1", 99.4, "low", 130, "zan"),
                    State("st2", 99.4, "mid", 130, "zan"),
                    State("st3", 99.4, "high", 160, "zan"),
                    State("top", 79.9, "high", 200, "zan"),
                    State("chance", 7.6, "low", 4, "zan"),
                    State("bonus", 49.9, "mid", 50, "zan"),
                    State("zan", 99.4, "low", 4, "normal")};
    sheet.States[0].Ceiling = SheetCeiling::Of(950, "yutime");
    sheet.Tables = {
        {"heso", {{50, 450, "st1"}, {30, 450, "jitan"}, {20, 300, "chance"}}},
        {"denchu", {{100, 1500, "st2"}}},
        {"low", {{40, 300, "st1"}, {40, 1500, "st2"}, {20, 1500, "bonus"}}},
        {"mid", {{50, 1500, "st2"}, {50, 1500, "st3"}}},
        {"high", {{70, 3000, "st3"}, {30, 1500, "top"}}},
    };
    return sheet;
}

void BM_FullSheetTheory(benchmark::State& state)
{
    const Sheet sheet = TenStateSheet();
    const SheetMoney money;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeSheetTheory(sheet, money));
}
BENCHMARK(BM_FullSheetTheory)->Unit(benchmark::kMicrosecond);

// 遊タイム at 2000 spins counted over the base state and two time-shorts after a jackpot, once
// per jackpot: the counter's value at the base state's entry varies, so the theory works over
// (state, count) pairs and fills a ceiling table of 2000 rows. Arg 1 adds a 突然時短 that keeps
// the count, which spreads it over every value.
Sheet CountedCeilingSheet(bool spread)
{
    Sheet sheet;
    sheet.Name = "ベンチ遊タイム時短込み";
    sheet.SupportNet = -0.2;
    sheet.States = {State("normal", 319.7, "heso", std::nullopt, ""),
                    State("jitan", 319.7, "denchu", 100, "normal"),
                    State("jitan2", 319.7, "denchu", 70, "normal"),
                    State("st", 99.4, "denchu", 130, "jitan2"),
                    State("yutime", 319.7, "denchu", 1214, "normal")};
    SheetCeiling ceiling = SheetCeiling::Of(2000, "yutime");
    ceiling.Counts = std::vector<std::string>{"normal", "jitan", "jitan2"};
    ceiling.Once = true;
    sheet.States[0].Ceiling = ceiling;
    if (spread)
        sheet.States[0].Moves = {{2000, "jitan", 0, false}};
    sheet.Tables = {{"heso", {{50, 450, "st"}, {50, 450, "jitan"}}},
                    {"denchu", {{100, 1500, "st"}}}};
    return sheet;
}

void BM_CountedCeilingTheory(benchmark::State& state)
{
    const Sheet sheet = CountedCeilingSheet(state.range(0) != 0);
    const SheetMoney money;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeSheetTheory(sheet, money));
}
BENCHMARK(BM_CountedCeilingTheory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sheet is solved once before the loop, so only the step from solution to wage is timed.
void BM_SheetWageFromSolution(benchmark::State& state)
{
    const Sheet sheet = TenStateSheet();
    const SheetSolution solution = SolveSheet(sheet);
    SheetMoney money;
    for (auto _ : state) {
        // Switching between 25 and 26 gives each call a different input from the one before, so
        // the wage can't be computed once and reused across iterations.
        money.Sennen = money.Sennen == 25 ? 26 : 25;
        benchmark::DoNotOptimize(SheetWageOf(sheet, solution, money));
    }
}
// With no Unit call the time is reported in the library's default, nanoseconds, not in
// microseconds as for the full theory.
BENCHMARK(BM_SheetWageFromSolution);

} // namespace
