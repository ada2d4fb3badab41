// The simulation engine's speed: nanoseconds per simulated spin for the engine's days and for
// a bare loop of the generator's draw and the hit test alone (the floor set by the generator's
// serial multiply), and the time of a whole 20000-day run of mode 1 (nine passes).
#include <benchmark/benchmark.h>

#include "simulation/DayEngine.h"
#include "simulation/HitTest.h"
#include "simulation/ParallelPasses.h"
#include "simulation/TMsimu.h"
#include "tests/support/ClassicMachines.h"

namespace
{

// The default set (play 10:00-18:00, lucky numbers), or a hall open and played all 16 hours.
ConditionSet Conditions(bool wholeDay)
{
    ConditionSet c;
    c.SlotKind = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    c.NRule.fill(2);
    if (wholeDay) {
        c.SlotKind.fill(1);
        c.PlayStart = 0;
        c.PlayEnd = 15;
    }
    return c;
}

// The card-reader machine fires slowly enough (Sidou 6) that only its two fastest passes of
// a mode-1 run spin at the least time per spin; with Sidou 1 all nine do, and replay the same
// draws.
MachineRecord BenchMachine(bool quickSpins)
{
    MachineRecord m = CardReaderMachine();
    if (quickSpins)
        m.Sidou = 1;
    return m;
}

class TBenchHost : public TSimHost
{
public:
    TBenchHost(bool wholeDay, int32_t days, bool quickSpins = false)
        : FMachine(BenchMachine(quickSpins)), FConditions(Conditions(wholeDay)), FDays(days)
    {
    }
    MachineRecord& CurrentMachine() override { return FMachine; }
    const ConditionSet& CurrentConditions() override { return FConditions; }
    int32_t SimulationDays() override { return FDays; }
    void PassEnded(const PassResult& pass) override { Spins += pass.Totals.Spins; }
    int64_t Spins = 0;

private:
    MachineRecord FMachine;
    ConditionSet FConditions;
    int32_t FDays;
};

constexpr int32_t DaysPerIteration = 2000;

void BM_EngineDays(benchmark::State& state)
{
    EngineInputs inputs;
    MakeEngineInputs(CardReaderMachine(), Conditions(state.range(0) != 0), DaysPerIteration,
                     inputs);
    DayEngine engine(inputs);
    engine.StartPass(25, inputs.PlayEndBase, 1);
    int64_t spins = 0;
    for (auto _ : state) {
        int64_t before = engine.Totals().Spins;
        for (int32_t day = 0; day < DaysPerIteration; ++day)
            engine.SimulateDay();
        spins += engine.Totals().Spins - before;
    }
    benchmark::DoNotOptimize(engine.Totals().BalanceTotal);
    state.counters["per_spin"] = benchmark::Counter(double(spins), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineDays)->Arg(0)->Arg(1)->ArgNames({"whole_day"})->Unit(benchmark::kMillisecond);

// The draw and the hit test, as the engine takes them, and nothing else.
void BM_BareDrawAndHitTest(benchmark::State& state)
{
    const THitTest hitTest(718); // trunc(2 × 359)
    const int64_t spinsPerIteration = 5'000'000;
    TRandom gen(1);
    int64_t hits = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < spinsPerIteration; ++i)
            hits += hitTest.Hits(gen.Next());
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per_spin"] =
        benchmark::Counter(double(state.iterations()) * spinsPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareDrawAndHitTest)->Unit(benchmark::kMillisecond);

// The same with a plain division, for comparison.
void BM_BareDrawAndDivision(benchmark::State& state)
{
    volatile uint32_t rangeSource = 718;
    const uint32_t range = rangeSource;
    const int64_t spinsPerIteration = 5'000'000;
    TRandom gen(1);
    int64_t hits = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < spinsPerIteration; ++i)
            hits += gen.Next() % range <= 1;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per_spin"] =
        benchmark::Counter(double(state.iterations()) * spinsPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareDrawAndDivision)->Unit(benchmark::kMillisecond);

// The spin's floating-point chain alone: the slot time and the balls on hand, each added to once
// per spin in order (their order is part of the results), with the slot's end test. No draw:
// this is the floor that remains for the spin loop however its draws are made (in blocks with
// the generator's jump-ahead, say).
void BM_BareSlotTimeChain(benchmark::State& state)
{
    volatile double secSource = 10.6;
    volatile double ballsSource = 10;
    const double secPerSpin = secSource;
    const double ballsPerSpin = ballsSource;
    const int64_t spinsPerIteration = 5'000'000;
    double slotTime = 0;
    double balls = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < spinsPerIteration; ++i) {
            slotTime += secPerSpin;
            balls -= ballsPerSpin;
            if (__builtin_expect(slotTime > 1e300, 0))
                slotTime = 0;
        }
    }
    benchmark::DoNotOptimize(slotTime);
    benchmark::DoNotOptimize(balls);
    state.counters["per_spin"] =
        benchmark::Counter(double(state.iterations()) * spinsPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareSlotTimeChain)->Unit(benchmark::kMillisecond);

// A whole run as the graph window starts it: 20000 days, nine passes, the hand-overs direct,
// with the passes one by one (threads 1), on two threads (run it on two cores: taskset -c 0,1)
// and on every core (threads 0: the CLI's default); for the card-reader machine and for one
// whose nine passes all replay the same draws (quick_spins).
void BM_Mode1Run20000Days(benchmark::State& state)
{
    SetFixedSeed(1);
    const int threads = state.range(1) == 0 ? DefaultThreadCount() : int(state.range(1));
    int64_t spins = 0;
    for (auto _ : state) {
        TBenchHost host(state.range(0) != 0, 20000, state.range(2) != 0);
        TMsimu engine(GraphMode::WageBySpins, 51, 49, 0, host);
        engine.SetThreads(threads);
        engine.RunHere();
        spins += host.Spins;
    }
    ClearFixedSeed();
    state.counters["spins_per_run"] = double(spins) / double(state.iterations());
    state.counters["threads"] = threads;
}
BENCHMARK(BM_Mode1Run20000Days)
    ->ArgsProduct({{0, 1}, {1, 2, 0}, {0, 1}})
    ->ArgNames({"whole_day", "threads", "quick_spins"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

namespace
{

// Hit chains that run to a limiter of 20 million jackpots (every first hit enters, 99.9 %
// continuation, an add-on of 20): the cost of a chain jackpot, against BM_BareDrawAndHitTest's
// cost of one generator draw. Kakutei 1 (the symbol judged at every jackpot) and 0.
void BM_ChainJackpots(benchmark::State& state)
{
    MachineRecord m = CardReaderMachine();
    m.Totunyu = 1;
    m.Keizoku = 0.999;
    m.Uwanose = 20;
    m.Limit = 20'000'000;
    ConditionSet c = Conditions(false);
    c.Kakutei = int32_t(state.range(0));
    EngineInputs inputs;
    MakeEngineInputs(m, c, 1, inputs);
    DayEngine engine(inputs);
    engine.StartPass(25, inputs.PlayEndBase, 1);
    int64_t jackpots = 0;
    for (auto _ : state) {
        engine.SimulateDay();
        jackpots += engine.Day().Jackpots;
    }
    benchmark::DoNotOptimize(engine.Totals().BalanceTotal);
    state.counters["per_jackpot"] = benchmark::Counter(
        double(jackpots), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainJackpots)->Arg(1)->Arg(0)->ArgNames({"kakutei"})->Unit(benchmark::kMillisecond);

} // namespace

namespace
{

// Passes that replay the same draws on one walk: nanoseconds per spin of each pass, for one to
// four passes on the walk (one: the engine's own loop).
void BM_SharedWalkDays(benchmark::State& state)
{
    EngineInputs inputs;
    MakeEngineInputs(BenchMachine(true), Conditions(true), DaysPerIteration, inputs);
    DayEngine engine(inputs);
    engine.StartPass(25, inputs.PlayEndBase, 1);
    for (int64_t i = 1; i < state.range(0); ++i)
        engine.AddSharedPass(25.0 + double(i));
    int64_t spins = 0;
    for (auto _ : state) {
        int64_t before = engine.Totals().Spins;
        for (int32_t day = 0; day < DaysPerIteration; ++day)
            engine.SimulateDay();
        spins += (engine.Totals().Spins - before) * state.range(0);
    }
    benchmark::DoNotOptimize(engine.Totals().BalanceTotal);
    state.counters["per_pass_spin"] = benchmark::Counter(
        double(spins), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SharedWalkDays)->DenseRange(1, 4)->ArgNames({"passes"})->Unit(benchmark::kMillisecond);

} // namespace
