// Nanoseconds per simulated spin of a sheet machine beside the classic engine's, in one run:
// the card-reader classic machine and an ST sheet of the same first-hit odds, under the
// default set's play time, 2000 days an iteration; the sheet's day player alone (as the classic
// engine is measured) and a whole pass with its statistics.
#include <benchmark/benchmark.h>

#include "sheets/SheetSimulation.h"
#include "simulation/DayEngine.h"

namespace
{

constexpr int32_t DaysPerIteration = 2000;

// Both benchmarks below take their set from here. Their per_spin counters compare only while they
// share it.
ConditionSet Conditions()
{
    ConditionSet c;
    c.SlotKind = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    c.NRule.fill(2);
    return c;
}

// `spins` alone decides three fields: State("st", 99.4, "denchu", 163) gets Support true, Spins
// 163 and After "normal", while nullopt gives no support, no count and an empty After.
SheetState State(std::string name, double odds, std::string table, std::optional<int32_t> spins)
{
    SheetState state;
    state.Name = std::move(name);
    state.Odds = odds;
    state.Table = std::move(table);
    state.Support = spins.has_value();
    state.Spins = spins;
    state.After = spins ? "normal" : "";
    return state;
}

Sheet StSheet()
{
    Sheet sheet;
    sheet.Name = "ベンチST機";
    sheet.SupportNet = -0.2;
    // States and tables refer to each other by name, so a rename must be made in both. From
    // "normal", table "heso" leads to "st" with 60 and to "jitan" with 40.
    sheet.States = {State("normal", 359.0, "heso", std::nullopt), State("st", 99.4, "denchu", 163),
                    State("jitan", 359.0, "denchu", 100)};
    sheet.Tables = {{"heso", {{60, 450, "st"}, {40, 450, "jitan"}}},
                    {"denchu", {{100, 1500, "st"}}}};
    return sheet;
}

void BM_ClassicEngineDays(benchmark::State& state)
{
    MachineRecord machine = NewMachineDefaults();
    machine.Name = "CR";
    EngineInputs inputs;
    MakeEngineInputs(machine, Conditions(), DaysPerIteration, inputs);
    DayEngine engine(inputs);
    // One pass is started once, outside the timed loop, and every iteration adds its days to it.
    engine.StartPass(25, inputs.PlayEndBase, 1);
    int64_t spins = 0;
    for (auto _ : state) {
        // The totals run on from one iteration to the next, so only the difference belongs to this
        // one.
        const int64_t before = engine.Totals().Spins;
        for (int32_t day = 0; day < DaysPerIteration; ++day)
            engine.SimulateDay();
        spins += engine.Totals().Spins - before;
    }
    // The rate divides spins by elapsed seconds and the inversion turns that into seconds per
    // spin: 100 million spins in 0.5 s show as 5n.
    state.counters["per_spin"] = benchmark::Counter(double(spins), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClassicEngineDays)->Unit(benchmark::kMillisecond);

// The sheet's day player as the classic engine's is measured: days alone, no statistics.
// Every spin counts, with support or without.
void BM_SheetDays(benchmark::State& state)
{
    SheetSimulationInputs inputs;
    inputs.Machine = StSheet();
    inputs.Set = Conditions();
    TSheetDays days(inputs, 25, 1);
    int64_t spins = 0;
    for (auto _ : state)
        for (int32_t day = 0; day < DaysPerIteration; ++day) {
            const SheetDay played = days.PlayDay();
            spins += played.Spins + played.SupportSpins;
        }
    state.counters["per_spin"] = benchmark::Counter(double(spins), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SheetDays)->Unit(benchmark::kMillisecond);

// A whole pass as the windows and the CLI run it: the days, their statistics and quantiles, the
// theory's wage beside them.
void BM_SheetPass(benchmark::State& state)
{
    SheetSimulationInputs inputs;
    inputs.Machine = StSheet();
    inputs.Set = Conditions();
    inputs.Days = DaysPerIteration;
    int64_t spins = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        const SheetPassResult pass = SimulateSheetPass(inputs, 25, seed++, false);
        spins += pass.Summary.Spins + pass.SupportSpins;
    }
    state.counters["per_spin"] = benchmark::Counter(double(spins), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SheetPass)->Unit(benchmark::kMillisecond);

} // namespace
