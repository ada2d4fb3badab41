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

DayFigures SharedDay(const DayEngine& engine, size_t i, const DayFigures& walkDay)
{
    const AccountState& a = engine.SharedPass(i);
    DayFigures day = walkDay;
    day.Result = a.DayBalance;
    day.Cash = a.Invested;
    day.ExchangedBalls = a.ExchangedBalls;
    day.HeldBalls = a.HeldPlay;
    day.BoughtBalls = a.BoughtBalls;
    day.MostCashInPlay = a.MostCashInPlay;
    return day;
}

void ReplayPlayTime(const PassOutput& pass, double& playTime, double& carriedSlotTime)
{
    // A pass that played no slot added nothing and leaves the carried slot time as it was.
    if (pass.PlayTimeLog.empty())
        return;
    // The pass's first addition is the slot time carried in: its own engine began at 0.
    playTime += carriedSlotTime;
    // Entry 0 is skipped because the carried slot time took its place. Adding value by value
    // repeats the rounding of passes played in turn, which adding a subtotal might not: 100
    // played, 25 carried and a log of 0, 30, 40 go through 125, 155 and 195.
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
    PlanWalks();
    const size_t workers = std::min<size_t>(threads < 1 ? 1 : size_t(threads), FWalks.size());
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

void TParallelPasses::PlanWalks()
{
    auto sameDraws = [this](const PassPlan& a, const PassPlan& b) {
        return a.Seed == b.Seed && a.PlayEnd == b.PlayEnd &&
               SecondsPerSpin(FInputs.Sidou, a.Sennen) == SecondsPerSpin(FInputs.Sidou, b.Sennen);
    };
    // Each row of neighbours alike in their draws goes into as few walks as a walk's limit
    // allows, of sizes as even as they can be (nine: three of three, not four, four and one),
    // so that walks played side by side end together.
    const size_t most = DayEngine::MaxSharedPasses + 1;
    for (size_t first = 0; first < FJobs.size();) {
        size_t end = first + 1;
        while (end < FJobs.size() && sameDraws(FJobs[first]->Plan, FJobs[end]->Plan))
            ++end;
        const size_t walks = (end - first + most - 1) / most;
        for (size_t w = 0; w < walks; ++w) {
            const size_t from = first + (end - first) * w / walks;
            const size_t to = first + (end - first) * (w + 1) / walks;
            FWalks.push_back({from, to - from});
        }
        first = end;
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
    // The lock taken after the store closes the gap between a worker's test of the flag and its
    // sleep; without it the notification could fall in between and be lost.
    FCancel.store(true, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(FMutex);
    FChanged.notify_all();
}

void TParallelPasses::Work()
{
    for (;;) {
        const Walk* walk = nullptr;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FChanged.wait(lock, [this] {
                return FCancel.load(std::memory_order_relaxed) || FNext >= FWalks.size() ||
                       FWalks[FNext].First < FReleased + FMaxInFlight;
            });
            if (FCancel.load(std::memory_order_relaxed) || FNext >= FWalks.size())
                return;
            walk = &FWalks[FNext++];
        }
        try {
            if (!Play(*walk))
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
        for (size_t k = walk->First; k < walk->First + walk->Count; ++k)
            FJobs[k]->Done = true;
        FChanged.notify_all();
    }
}

bool TParallelPasses::Play(const Walk& walk)
{
    Job& own = *FJobs[walk.First];
    DayEngine engine(FInputs);
    engine.SetStopFlag(&FCancel);
    engine.SetPlayTimeLog(&own.Output.PlayTimeLog);
    engine.StartPass(own.Plan.Sennen, own.Plan.PlayEnd, own.Plan.Seed);
    for (size_t k = walk.First + 1; k < walk.First + walk.Count; ++k)
        engine.AddSharedPass(FJobs[k]->Plan.Sennen); // PlanWalks saw that they share the walk
    const auto days = static_cast<size_t>(std::max(FInputs.SimulationDays, 0));
    for (size_t k = walk.First; k < walk.First + walk.Count; ++k)
        FJobs[k]->Output.Days.reserve(days);
    for (int32_t day = 0; day < FInputs.SimulationDays; ++day) {
        const DayFigures walkDay = PlayDay(engine);
        own.Output.Days.push_back(walkDay);
        for (size_t i = 0; i + 1 < walk.Count; ++i)
            FJobs[walk.First + 1 + i]->Output.Days.push_back(SharedDay(engine, i, walkDay));
        if (FCancel.load(std::memory_order_relaxed))
            return false;
        for (size_t k = walk.First; k < walk.First + walk.Count; ++k)
            FJobs[k]->DaysDone.store(day + 1, std::memory_order_relaxed);
    }
    EndWalk(walk, engine);
    return true;
}

void TParallelPasses::EndWalk(const Walk& walk, const DayEngine& engine)
{
    PassOutput& own = FJobs[walk.First]->Output;
    own.Totals = engine.Totals();
    own.LastSlotTime = engine.Day().SlotTime;
    for (size_t i = 0; i + 1 < walk.Count; ++i) {
        PassOutput& out = FJobs[walk.First + 1 + i]->Output;
        out.Totals = engine.SharedTotals(i);
        out.PlayTimeLog = own.PlayTimeLog; // the same slots, the same times
        out.LastSlotTime = own.LastSlotTime;
    }
}

bool TParallelPasses::WaitFor(size_t k, std::chrono::microseconds wait)
{
    std::unique_lock<std::mutex> lock(FMutex);
    // A cancel alone does not end the wait early, so the caller's loop must check its own stop
    // request.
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
    // A reference obtained from Output(k) sees an empty output from here on.
    FJobs[k]->Output = PassOutput{};
    FReleased = k + 1;
    FChanged.notify_all();
}
