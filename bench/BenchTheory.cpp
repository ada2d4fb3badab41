// One estimate of the payout multiplier (200000 first hits) and the standard border listing
// (five estimates and their texts), on the card-reader machine and on a long-streak machine.
#include <benchmark/benchmark.h>

#include "conditions/Calculators.h"
#include "conditions/Theory.h"

namespace
{

MachineRecord CardReaderMachine()
{
    MachineRecord m = NewMachineDefaults();
    m.Name = "CR";
    return m;
}

// Certain entry, 80% continuation every time, bonus spins: several draws per first hit.
MachineRecord LongStreakMachine()
{
    MachineRecord m = CardReaderMachine();
    m.Totunyu = 1;
    m.Keizoku = 0.8;
    m.Limit = NoLimiter;
    m.Omake = 100;
    return m;
}

void BM_EstimateBairitsu(benchmark::State& state, MachineRecord m)
{
    SetFixedSeed(1);
    for (auto _ : state) {
        EstimateBairitsu(m);
        benchmark::DoNotOptimize(m.Bairitsu);
    }
    state.SetItemsProcessed(state.iterations() * BairitsuTrials);
}
BENCHMARK_CAPTURE(BM_EstimateBairitsu, CardReader, CardReaderMachine())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstimateBairitsu, LongStreak, LongStreakMachine())
    ->Unit(benchmark::kMillisecond);

void BM_StandardBorderText(benchmark::State& state)
{
    SetFixedSeed(1);
    MachineRecord m = CardReaderMachine();
    ConditionSet c;
    for (auto _ : state)
        benchmark::DoNotOptimize(StandardBorderText(m, c));
}
BENCHMARK(BM_StandardBorderText)->Unit(benchmark::kMillisecond);

} // namespace
