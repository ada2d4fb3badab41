#pragma once
// The days of one pass of a classic machine at the set's spins per 1000 yen, for the histogram
// of daily results (the sheet machines' days come from the sheet simulation).
#include <atomic>
#include <cstdint>
#include <vector>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "simulation/RunStatistics.h"

struct DailyResults {
    std::vector<double> Results; // yen, one per day
    RunSummary Summary;
};

// `days` days of a classic machine at the set's spins, seeded with `seed`. False when the
// machine cannot be simulated or the stop flag ended the run.
bool ClassicDailyResults(const MachineRecord& machine, const ConditionSet& set, int32_t days,
                         uint32_t seed, const std::atomic<bool>* stop, DailyResults& out);
