// The payout-multiplier estimate (200000 first hits): the card-reader and a long-streak machine,
// every machine of the sample library against a loop of the generator alone for the same
// number of draws, the standard border listing, and the estimate of many machines one by one
// against all cores (what rank does).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "model/MachineLine.h"
#include "simulation/WorkerPool.h"
#include "tests/support/ClassicMachines.h"

namespace
{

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
        ClearEstimateCache();
        EstimateBairitsu(m);
        benchmark::DoNotOptimize(m.Bairitsu);
    }
    ClearFixedSeed();
    state.SetItemsProcessed(state.iterations() * BairitsuTrials);
}
BENCHMARK_CAPTURE(BM_EstimateBairitsu, CardReader, CardReaderMachine())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EstimateBairitsu, LongStreak, LongStreakMachine())
    ->Unit(benchmark::kMillisecond);

// The machine lines of the sample library, read as the library reads a line.
std::vector<MachineRecord> SampleMachines()
{
    std::vector<MachineRecord> machines;
    for (const char* file : {"standard.txt", "highspec.txt", "lightspec.txt", "timeshort.csv"}) {
        std::ifstream in(std::string(TSR_SAMPLES_DIR) + "/" + file);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            MachineRecord m = NewMachineDefaults();
            std::string reason;
            if (ReadMachineLine(line, m, reason))
                machines.push_back(m);
        }
    }
    return machines;
}

// Each sample machine's estimate against the generator alone making the same draws (each
// reduced mod 1000, as the walk takes them): "ratio" is the estimate's time over the loop's.
// One machine's estimate against a loop of the generator alone for the same draws.
void EstimateAgainstGenerator(benchmark::State& state, MachineRecord m)
{
    SetFixedSeed(1);
    TRandom gen;
    EstimateBairitsu(m, gen);
    const uint64_t end = gen.State();
    int64_t draws = 0;
    for (TRandom walk(1); walk.State() != end; walk.Next())
        ++draws;
    double estimateNs = 0, generatorNs = 0;
    for (auto _ : state) {
        ClearEstimateCache();
        auto t0 = std::chrono::steady_clock::now();
        EstimateBairitsu(m, gen);
        auto t1 = std::chrono::steady_clock::now();
        TRandom bare(1);
        uint32_t sum = 0;
        for (int64_t i = 0; i < draws; ++i)
            sum += bare.Next() % 1000;
        benchmark::DoNotOptimize(sum);
        auto t2 = std::chrono::steady_clock::now();
        estimateNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        generatorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    ClearFixedSeed();
    const double n = double(state.iterations());
    state.counters["draws"] = double(draws);
    state.counters["estimate_ms"] = estimateNs / n * 1e-6;
    state.counters["ns_per_draw"] = estimateNs / n / double(draws);
    state.counters["ratio"] = estimateNs / generatorNs;
}

void BM_EstimateAgainstGenerator(benchmark::State& state)
{
    static const std::vector<MachineRecord> machines = SampleMachines();
    EstimateAgainstGenerator(state, machines.at(size_t(state.range(0))));
}
BENCHMARK(BM_EstimateAgainstGenerator)->DenseRange(0, 30)->Unit(benchmark::kMillisecond);

// The long-streak machine under limiters on both sides of the largest one the walk folds into
// its states (12 for this machine's four states).
void BM_LimiterAgainstGenerator(benchmark::State& state)
{
    MachineRecord m = LongStreakMachine();
    m.Limit = int32_t(state.range(0));
    EstimateAgainstGenerator(state, m);
}
BENCHMARK(BM_LimiterAgainstGenerator)
    ->Arg(2)
    ->Arg(5)
    ->Arg(12)
    ->Arg(13)
    ->Arg(20)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

void BM_StandardBorderText(benchmark::State& state)
{
    SetFixedSeed(1);
    MachineRecord m = CardReaderMachine();
    ConditionSet c;
    for (auto _ : state) {
        ClearEstimateCache();
        benchmark::DoNotOptimize(StandardBorderText(m, c));
    }
    ClearFixedSeed();
}
BENCHMARK(BM_StandardBorderText)->Unit(benchmark::kMillisecond);

// A generated library of legal machines estimated one by one (threads 1) and on every core
// (threads 0), as rank does; compare the two times.
void BM_RankEstimates(benchmark::State& state)
{
    std::vector<MachineRecord> machines;
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        MachineRecord m = CardReaderMachine();
        m.Ratio = std::uniform_real_distribution<double>(99, 400)(random);
        m.Totunyu = std::uniform_int_distribution<int>(0, 1000)(random) / 1000.0;
        m.Uwanose = std::uniform_int_distribution<int>(0, 3)(random);
        m.KeizokuMode = std::uniform_int_distribution<int>(0, 2)(random);
        m.Keizoku = std::uniform_int_distribution<int>(0, 700)(random) / 1000.0;
        m.Limit = std::uniform_int_distribution<int>(0, 1)(random) ? NoLimiter : 5;
        m.Omake = std::uniform_int_distribution<int>(0, 100)(random);
        machines.push_back(m);
    }
    const int threads = state.range(0) == 0 ? DefaultThreadCount() : int(state.range(0));
    SetFixedSeed(1);
    for (auto _ : state) {
        ClearEstimateCache();
        std::vector<MachineRecord> copies = machines;
        ParallelFor(copies.size(), threads, [&](size_t i) { EstimateBairitsu(copies[i]); });
        benchmark::DoNotOptimize(copies.back().Bairitsu);
    }
    ClearFixedSeed();
    state.counters["threads"] = threads;
}
BENCHMARK(BM_RankEstimates)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
