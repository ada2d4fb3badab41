#pragma once
// Days of play at a sheet machine, drawn with the program's generator. A visit's spins are not
// drawn one by one: the count of spins to the next outcome of the spin's lottery (a jackpot, a
// small prize, a move) is drawn at once, a geometric count from 62 bits of two draws, then one
// draw picks the outcome by its slice, and one a jackpot's row (against the cumulative shares).
// The counters, once-ceilings, the daily cap and a hidden state the player leaves behind at the
// end of the day play as the theory has them. A day starts in the base state at the start of the
// play time; spins without support are paid with held balls while there are any, then with bought
// balls (or replayed saved balls where the hall allows it, up to its daily cap); at the end of the
// play time the running cycle is played out unless the hall closes first, when the rest is lost;
// the balls on hand are exchanged at the end of the day.
//
// A pass is a run of days at one spin rate with a generator of its own, seeded with the
// pass's seed, so a pass gives the same figures whichever thread runs it; passes run on as
// many threads as asked and come back in their order.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "conditions/ConditionSet.h"
#include "conditions/ConditionStore.h"
#include "conditions/HallRules.h"
#include "sheets/Sheet.h"
#include "sheets/SheetTheory.h"
#include "simulation/RunStatistics.h"

struct SheetSimulationInputs {
    Sheet Machine;                          // sound (ValidateSheet empty)
    ConditionSet Set = DefaultConditions(); // the play time and the hall's open slots
    HallRules Rules;                        // lending, exchange, replay
    int32_t Days = 1000;
};

// Totals over the cycles a pass completed. A cycle that closing time cuts counts too, finished
// off the record with a generator of its own: leaving it out would keep only the cycles short
// enough to end before closing, and the means would sit below the theory. The days' money and
// counts end at closing as they always did.
struct SheetCycleStats {
    int64_t Completed = 0;
    double Balls = 0, Spins = 0, SupportSpins = 0;
    double BallsSquares = 0, SpinsSquares = 0, SupportSquares = 0;

    double MeanBalls() const { return Completed ? Balls / static_cast<double>(Completed) : 0; }
    double MeanSpins() const { return Completed ? Spins / static_cast<double>(Completed) : 0; }
    double MeanSupportSpins() const
    {
        return Completed ? SupportSpins / static_cast<double>(Completed) : 0;
    }
    // Standard errors of those means.
    double BallsError() const { return Error(Balls, BallsSquares); }
    double SpinsError() const { return Error(Spins, SpinsSquares); }
    double SupportSpinsError() const { return Error(SupportSpins, SupportSquares); }

private:
    double Error(double sum, double squares) const;
};

// One day, for the day-by-day table.
struct SheetDay {
    double Cash = 0;           // yen paid for bought and replayed balls
    double ExchangedBalls = 0; // balls taken to the counter at the end of the day
    double Result = 0;         // yen
    int64_t Spins = 0;         // without support
    int64_t SupportSpins = 0;
    int64_t Jackpots = 0;
    int64_t Cycles = 0;  // completed
    double Seconds = 0;  // of play
    bool Capped = false; // the daily cap stopped the machine
};

struct SheetPassResult {
    double Sennen = 0;
    RunSummary Summary; // TheoryWage filled in: the theory's wage at the share play produced
    SheetCycleStats Cycles;
    int64_t SupportSpins = 0;
    int64_t CappedDays = 0;     // days the daily cap ended
    std::vector<SheetDay> Days; // only when asked for
    bool Stopped = false;       // a stop request ended the pass early
};

// One pass. `stop` is read every few milliseconds of work, inside a day too.
SheetPassResult SimulateSheetPass(const SheetSimulationInputs& inputs, double sennen, uint32_t seed,
                                  bool keepDays, const std::atomic<bool>* stop = nullptr);

// Passes at the given spin rates, each seeded with `seed`, on up to `threads` threads
// (0: one per core).
std::vector<SheetPassResult> SimulateSheetPasses(const SheetSimulationInputs& inputs,
                                                 const std::vector<double>& sennens, uint32_t seed,
                                                 int threads, bool keepDays,
                                                 const std::atomic<bool>* stop = nullptr);

// The day player alone, without a pass's statistics: what the benchmarks set beside the classic
// engine's days. The sheet is compiled once; each call plays the next day of one generator.
class TSheetDays
{
public:
    TSheetDays(const SheetSimulationInputs& inputs, double sennen, uint32_t seed);
    ~TSheetDays();
    SheetDay PlayDay();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
