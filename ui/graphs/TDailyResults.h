#pragma once
// The histogram of daily results for either kind of machine: the days of one pass at the set's
// spins per 1000 yen, played by the classic engine or by the sheet simulation, behind a
// progress box that can stop them.
#include <atomic>
#include <cstdint>
#include <vector>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "simulation/RunStatistics.h"

class TForm1;

struct TDailyResults {
    std::vector<double> Results; // yen, one per day
    RunSummary Summary;
};

// `days` days of a classic machine at the set's spins, seeded with `seed`. False when the
// machine cannot be simulated or the stop flag ended the run.
bool ClassicDailyResults(const MachineRecord& machine, const ConditionSet& set, int32_t days,
                         uint32_t seed, const std::atomic<bool>* stop, TDailyResults& out);

// The menu item: the selected machine's daily results in a chart window.
void ShowDailyResults(TForm1& form);
