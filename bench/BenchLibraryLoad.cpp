// Loading a large machine file: 100000 lines of distinct, realistic machines (CP932 names,
// CR LF), in an order unrelated to the sorted one. Also the add of one machine to that file and
// a full search, the two operations that touch every line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "library/TPFile.h"
#include "platform/Cp932.h"

namespace
{

namespace fs = std::filesystem;

constexpr int LineCount = 100000;

struct TBenchFiles {
    TBenchFiles()
    {
        Dir = fs::temp_directory_path() / ("tsr-bench-library-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        Machines = (Dir / "machines.csv").string();
        std::ofstream out(Machines, std::ios::binary);
        const std::string prefixes[] = {Sj("CR花火"), Sj("ぱちんこ"), Sj("海峡ライト"),
                                        Sj("ﾊﾈﾓﾉ"),   "CR Sky",       Sj("羽根物")};
        for (int i = 0; i < LineCount; ++i) {
            // A multiplicative scramble of i, so neighbours in the file are far apart sorted.
            unsigned n = static_cast<unsigned>(i) * 2654435761u % 1000003u;
            out << prefixes[i % 6] << n << ',' << 99 + i % 300 << ".9," << 1000 + i % 1400
                << ",4,1.800,3,0.600,1,2000,0,1,0.650,9999," << i % 100 << "\r\n";
        }
    }
    ~TBenchFiles() { fs::remove_all(Dir); }
    std::string Settings() const { return (Dir / "Tsryn.ini").string(); }

    fs::path Dir;
    std::string Machines;
};

TBenchFiles& Files()
{
    static TBenchFiles files;
    return files;
}

void BM_LoadLibraryFile(benchmark::State& state)
{
    TPFile lib(Files().Settings(), true);
    for (auto _ : state) {
        lib.RemoveFile();
        if (!lib.LoadLibraryFile(Files().Machines, OpenMode::Read))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(lib.Lines(0).Count());
    }
    state.counters["lines"] = lib.Lines(0).Count();
    state.SetItemsProcessed(state.iterations() * LineCount);
}
BENCHMARK(BM_LoadLibraryFile)->Unit(benchmark::kMillisecond);

void BM_StoreMachineInLargeFile(benchmark::State& state)
{
    TPFile lib(Files().Settings(), true);
    lib.LoadLibraryFile(Files().Machines, OpenMode::Read);
    lib.SelectMachine(0, 0);
    MachineRecord machine = lib.CurrentMachine();
    int n = 0;
    for (auto _ : state) {
        machine.Name = "New" + std::to_string(n++);
        lib.SetCurrentMachine(machine);
        lib.StoreMachine(0);
        lib.DeleteMachine();
    }
}
BENCHMARK(BM_StoreMachineInLargeFile)->Unit(benchmark::kMicrosecond);

void BM_FindNextByNameMiss(benchmark::State& state)
{
    TPFile lib(Files().Settings(), true);
    lib.LoadLibraryFile(Files().Machines, OpenMode::Read);
    lib.SetSearchText("zz");
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.FindNextByName());
}
BENCHMARK(BM_FindNextByNameMiss)->Unit(benchmark::kMillisecond);

} // namespace
