/*
 * Simulates days one after another on a single engine in a single pass, feeding each day to both
 * the list of results and the running statistics.
 */
#include "app/DailyResults.h"

#include "simulation/DayEngine.h"
#include "simulation/ParallelPasses.h"

bool ClassicDailyResults(const MachineRecord& machine, const ConditionSet& set, int32_t days,
                         uint32_t seed, const std::atomic<bool>* stop, DailyResults& out)
{
    EngineInputs inputs;
    if (!MakeEngineInputs(machine, set, days, inputs) || !PassSennenUsable(set.Sennen))
        return false;
    DayEngine engine(inputs);
    engine.SetStopFlag(stop);
    engine.StartPass(set.Sennen, inputs.PlayEndBase, seed);
    RunStatistics statistics;
    out.Results.clear();
    for (int32_t d = 0; d < days; ++d) {
        const DayFigures day = PlayDay(engine);
        // Checked before the day is stored, so a day during which the stop came does not count;
        // the days before it stay in out.Results, without a new Summary.
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return false;
        statistics.Add(day);
        out.Results.push_back(day.Result);
    }
    out.Summary = statistics.Summarize();
    return true;
}
