#pragma once
// The passes of a graph run played side by side. Each pass reseeds its own generator, so the
// passes are independent except for the play time, which the graph modes carry from pass to
// pass: every pass here plays on a DayEngine of its own and logs each value it adds to the play
// time, and the run replays those additions in pass order (ReplayPlayTime), so that every figure
// has the bits of the passes played one after the other.
//
// Neighbouring passes that replay the same draws (the same seed, last played slot and time per
// spin: the least time a spin takes makes the passes at the highest spin rates alike) are
// played on one walk of a DayEngine, up to four of them, each with its money of its own
// (DayEngine::AddSharedPass): the bits of each pass played apart, for a share of the work.
//
// The owner (TMsimu's body) takes the passes in order: it waits for pass k, hands it over, then
// releases it. Workers start walks in order and never start one whose first pass lies
// `maxInFlight` passes or more beyond the first one not yet released, which bounds the memory
// their logs take.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "simulation/DayEngine.h"
#include "simulation/RunStatistics.h"
#include "simulation/WorkerPool.h"

// Plays one day and answers its figures (those of the walk's own pass).
DayFigures PlayDay(DayEngine& engine);
// The figures of the day just played for the engine's shared pass i, from the walk's own.
DayFigures SharedDay(const DayEngine& engine, size_t i, const DayFigures& walkDay);

struct PassPlan {
    double Sennen = 0;
    int32_t PlayEnd = 0;
    uint32_t Seed = 0;
};

struct PassOutput {
    PassTotals Totals; // PlayTime: this pass's own additions only, until replayed
    std::vector<DayFigures> Days;
    std::vector<double> PlayTimeLog;
    double LastSlotTime = 0;
};

// The play time after a pass, from the run's play time before it and the slot time the run
// carries in (the last slot of the last pass that played one, not yet counted); updates both.
void ReplayPlayTime(const PassOutput& pass, double& playTime, double& carriedSlotTime);

class TParallelPasses
{
public:
    TParallelPasses(const EngineInputs& inputs, const std::vector<PassPlan>& plans, int threads,
                    size_t maxInFlight);
    // Stops the workers and joins them.
    ~TParallelPasses();
    TParallelPasses(const TParallelPasses&) = delete;
    TParallelPasses& operator=(const TParallelPasses&) = delete;

    // Waits at most `wait` for pass k to end; true once it has, or once any pass has failed.
    bool WaitFor(size_t k, std::chrono::microseconds wait);
    // Days of pass k played so far.
    int32_t DaysDone(size_t k) const;
    // Pass k's output, once WaitFor(k) answered true; the owner may change it. Throws what the
    // pass's worker failed with.
    PassOutput& Output(size_t k);
    // The owner is done with pass k: its output goes, and a further pass may start.
    void Release(size_t k);
    // No further day is played (a stop request, or a run that ended early).
    void Cancel();

private:
    struct Job;
    // Passes [First, First + Count), played on one walk.
    struct Walk {
        size_t First = 0;
        size_t Count = 1;
    };
    void PlanWalks();
    void Work();
    // False when cancelled.
    bool Play(const Walk& walk);
    void EndWalk(const Walk& walk, const DayEngine& engine);

    const EngineInputs FInputs;
    const size_t FMaxInFlight;
    std::vector<std::unique_ptr<Job>> FJobs; // one a pass
    std::vector<Walk> FWalks;
    std::atomic<bool> FCancel{false};
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    size_t FNext = 0;            // the next walk a worker takes
    size_t FReleased = 0;        // passes the owner is done with
    std::exception_ptr FFailure; // the first failure of a worker
    std::vector<std::thread> FWorkers;
};
