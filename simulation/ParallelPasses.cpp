#include "simulation/ParallelPasses.h"

#include <exception>

#include "model/Money.h"

DayFigures PlayDay(DayEngine& engine)
{
    const PassTotals& totals = engine.Totals();
    const int64_t spinsBefore = totals.Spins;
    engine.SimulateDay();
    const DayState& d = engine.Day();
    DayFigures day;
    day.Result = d.DayBalance;
    day.Hours = d.Seconds / Money::SecondsPerHour;
    day.Cash = d.Invested;
    day.ExchangedBalls = d.ExchangedBalls;
    day.Spins = totals.Spins - spinsBefore;
    day.Jackpots = d.Jackpots;
    day.HeldBalls = d.HeldPlay;
    day.BoughtBalls = d.BoughtBalls;
    day.MostCashInPlay = d.MostCashInPlay;
    return day;
}

void ReplayPlayTime(const PassOutput& pass, double& playTime, double& carriedSlotTime)
{
    // A pass that played no slot added nothing and leaves the carried slot time as it was.
    if (pass.PlayTimeLog.empty())
        return;
    // The pass's first addition is the slot time carried in: its own engine began at 0.
    playTime += carriedSlotTime;
    for (size_t i = 1; i < pass.PlayTimeLog.size(); ++i)
        playTime += pass.PlayTimeLog[i];
    carriedSlotTime = pass.LastSlotTime;
}

struct TParallelPasses::Job {
    PassPlan Plan;
    std::atomic<int32_t> DaysDone{0};
    bool Done = false; // under FMutex
    PassOutput Output;
};

TParallelPasses::TParallelPasses(const EngineInputs& inputs, const std::vector<PassPlan>& plans,
                                 int threads, size_t maxInFlight)
    : FInputs(inputs), FMaxInFlight(maxInFlight < 1 ? 1 : maxInFlight)
{
    for (const PassPlan& plan : plans) {
        FJobs.push_back(std::make_unique<Job>());
        FJobs.back()->Plan = plan;
    }
    const size_t workers = std::min<size_t>(threads < 1 ? 1 : size_t(threads), FJobs.size());
    for (size_t i = 0; i < workers; ++i) {
        // A thread the system refuses (no memory for its stack, a process limit) leaves the
        // passes to the workers already started; without any, the run ends with that failure.
        try {
            FWorkers.emplace_back([this] { Work(); });
        } catch (...) {
            if (FWorkers.empty()) {
                FFailure = std::current_exception();
                FCancel.store(true, std::memory_order_relaxed);
            }
            break;
        }
    }
}

TParallelPasses::~TParallelPasses()
{
    Cancel();
    for (std::thread& worker : FWorkers)
        worker.join();
}

void TParallelPasses::Cancel()
{
    FCancel.store(true, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(FMutex);
    FChanged.notify_all();
}

void TParallelPasses::Work()
{
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FChanged.wait(lock, [this] {
                return FCancel.load(std::memory_order_relaxed) || FNext >= FJobs.size() ||
                       FNext < FReleased + FMaxInFlight;
            });
            if (FCancel.load(std::memory_order_relaxed) || FNext >= FJobs.size())
                return;
            job = FJobs[FNext++].get();
        }
        try {
            if (!Play(*job))
                return;
        } catch (...) {
            // Out of memory for a pass's days, say: the run ends with the failure, never the
            // program.
            std::lock_guard<std::mutex> lock(FMutex);
            if (!FFailure)
                FFailure = std::current_exception();
            FCancel.store(true, std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> lock(FMutex);
        job->Done = true;
        FChanged.notify_all();
    }
}

bool TParallelPasses::Play(Job& job)
{
    DayEngine engine(FInputs);
    engine.SetStopFlag(&FCancel);
    engine.SetPlayTimeLog(&job.Output.PlayTimeLog);
    engine.StartPass(job.Plan.Sennen, job.Plan.PlayEnd, job.Plan.Seed);
    job.Output.Days.reserve(static_cast<size_t>(std::max(FInputs.SimulationDays, 0)));
    for (int32_t day = 0; day < FInputs.SimulationDays; ++day) {
        job.Output.Days.push_back(PlayDay(engine));
        if (FCancel.load(std::memory_order_relaxed))
            return false;
        job.DaysDone.store(day + 1, std::memory_order_relaxed);
    }
    job.Output.Totals = engine.Totals();
    job.Output.LastSlotTime = engine.Day().SlotTime;
    return true;
}

bool TParallelPasses::WaitFor(size_t k, std::chrono::microseconds wait)
{
    std::unique_lock<std::mutex> lock(FMutex);
    return FChanged.wait_for(lock, wait, [this, k] { return FJobs[k]->Done || FFailure; });
}

int32_t TParallelPasses::DaysDone(size_t k) const
{
    return FJobs[k]->DaysDone.load(std::memory_order_relaxed);
}

PassOutput& TParallelPasses::Output(size_t k)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FFailure)
            std::rethrow_exception(FFailure);
    }
    return FJobs[k]->Output;
}

void TParallelPasses::Release(size_t k)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FJobs[k]->Output = PassOutput{};
    FReleased = k + 1;
    FChanged.notify_all();
}
