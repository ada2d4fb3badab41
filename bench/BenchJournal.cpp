// The journal's list and totals over 10 000 sessions, as the CLI's list and stats and the
// window's refresh run them: read the rows, compute every session's figures, sum them; and the
// import of days the journal holds already.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "conditions/ConditionStore.h"
#include "journal/JournalTotals.h"
#include "journal/PoissonInterval.h"
#include "journal/TJournal.h"

namespace
{

constexpr int Sessions = 10000;

const char* const Machines[] = {
    "現金機ハヤテ流星,219.5,2200,6,1.836,4,0.500,1,2200,0,1,0.400,9999,0",
    "保留連ツバメ返し,255.0,2300,6,2.004,1,0.250,4,2300,0,0,0.000,9999,0",
    "CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0",
    "権利物カラクリ城,201.4,1300,5,4.752,2,1.000,3,1300,0,2,0.200,9999,0"};

// The folder of the benchmark's journal, removed when the program ends.
struct TBenchFolder {
    TBenchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tsr-bench-journal-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TBenchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
    std::filesystem::path Path;
};

// A journal of ten thousand days over four machines and three halls, made once.
TJournal& SampleJournal()
{
    static TBenchFolder folder;
    static TJournal journal((folder.Path / "journal.sqlite").string());
    if (journal.Count() == 0) {
        std::mt19937 random(20261220);
        std::vector<JournalSession> sessions;
        const char* const halls[] = {"標準", "駅前", "郊外"};
        for (int i = 0; i < Sessions; ++i) {
            JournalSession s;
            s.Date = "20" + std::to_string(10 + i / 365 % 17) + "-" + std::to_string(10 + i % 3) +
                     "-" + std::to_string(10 + i % 19);
            s.Start = "10:00";
            s.End = "18:00";
            s.Hall = halls[i % 3];
            ConditionSet set = DefaultConditions();
            set.Rate = 2.5 + 0.5 * (i % 3);
            s.HallValues = EncodeHallValues(set);
            const char* line = Machines[i % 4];
            s.MachineSpec = line;
            s.Machine = std::string(line, std::string_view(line).find(','));
            s.Cash = 1000 * static_cast<int64_t>(1 + random() % 40);
            s.CashSpins = s.Cash / 1000 * (18 + static_cast<int64_t>(random() % 12));
            s.HeldSpins = static_cast<int64_t>(random() % 2000);
            s.BallsOut = static_cast<int64_t>(random() % 20000);
            sessions.push_back(std::move(s));
        }
        journal.AddAll(sessions);
    }
    return journal;
}

void BM_ListAndTotals(benchmark::State& state)
{
    TJournal& journal = SampleJournal();
    for (auto _ : state) {
        TFigureCalculator calculator;
        const auto entries = ComputeEntries(journal.List({}), calculator);
        benchmark::DoNotOptimize(Summarize(entries, TotalsBy::None));
        benchmark::DoNotOptimize(Summarize(entries, TotalsBy::Month));
    }
}
BENCHMARK(BM_ListAndTotals)->Unit(benchmark::kMillisecond);

// The window's list asks only for the ids of the filter; rows are read as they are shown.
void BM_ListIds(benchmark::State& state)
{
    TJournal& journal = SampleJournal();
    for (auto _ : state)
        benchmark::DoNotOptimize(journal.ListIds({}));
}
BENCHMARK(BM_ListIds)->Unit(benchmark::kMillisecond);

// An export of the whole journal read back into it: every day is looked up and found, so
// nothing is added.
void BM_ImportOfDaysHeld(benchmark::State& state)
{
    TJournal& journal = SampleJournal();
    const std::vector<JournalSession> sessions = journal.List({});
    for (auto _ : state) {
        const JournalImport added = journal.AddNew(sessions);
        if (!added.Ids.empty())
            state.SkipWithError("days were added again");
    }
}
BENCHMARK(BM_ImportOfDaysHeld)->Unit(benchmark::kMillisecond);

// 20 000 days of one date and start time (a spreadsheet whose times were all filled in the
// same), imported into a fresh journal and then again into the journal that holds them: the
// duplicate check finds its day through an index, not by walking every day of that date.
void BM_ImportOfSameDayRows(benchmark::State& state)
{
    std::vector<JournalSession> sessions;
    for (int i = 0; i < 20000; ++i) {
        JournalSession s;
        s.Date = "2026-12-20";
        s.Start = "10:00";
        s.End = "18:00";
        s.Hall = "標準";
        s.HallValues = EncodeHallValues(DefaultConditions());
        s.MachineSpec = Machines[2];
        s.Machine = "CR新基準";
        s.Cash = 1000 * (1 + i % 40);
        s.CashSpins = s.Cash / 1000 * 20 + i % 7;
        s.HeldSpins = i % 2000; // a day a machine can play: at most 30 spins a minute
        s.BallsOut = i % 20000;
        sessions.push_back(std::move(s));
    }
    for (auto _ : state) {
        state.PauseTiming();
        TBenchFolder folder;
        TJournal journal((folder.Path / "journal.sqlite").string());
        state.ResumeTiming();
        if (journal.AddNew(sessions).Ids.size() != sessions.size() ||
            journal.AddNew(sessions).Skipped != sessions.size())
            state.SkipWithError("the duplicate check went wrong");
    }
}
BENCHMARK(BM_ImportOfSameDayRows)->Unit(benchmark::kMillisecond);

// The spin-rate intervals of 10 000 different counts, none of them known yet: the cost the
// first list of a journal pays once.
void BM_IntervalsOfNewCounts(benchmark::State& state)
{
    int64_t first = 0;
    for (auto _ : state) {
        double sum = 0;
        for (int64_t n = 1; n <= Sessions; ++n)
            sum += GammaQuantile(static_cast<double>(first + n), 0.025) +
                   GammaQuantile(static_cast<double>(first + n + 1), 0.975);
        benchmark::DoNotOptimize(sum);
        first += Sessions;
    }
}
BENCHMARK(BM_IntervalsOfNewCounts)->Unit(benchmark::kMillisecond);

} // namespace
