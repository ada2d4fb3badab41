#pragma once
// How long a run will take, told before it starts. A legal machine can make hit chains of
// millions of jackpots (a limiter of up to 2^31 jackpots with continuation near 1, bonus spins
// that hit again), and then one simulated day takes most of a minute: a 1000-day run, hours.
// The prediction is the mean of a hit chain from the machine's rates, and of the spins between
// first hits, priced at what a spin and a chain jackpot cost the engine; it is meant to tell
// seconds from minutes from hours, not to the second.
#include <cstdint>
#include <string>

#include "simulation/DayEngine.h"

// What the engine spends on a spin and on a jackpot of a hit chain, in nanoseconds, on one core
// of an ordinary machine (bench/BenchEngine measures both).
inline constexpr double PredictedNsPerSpin = 1.1;
inline constexpr double PredictedNsPerChainJackpot = 1.0;

// A run predicted to take longer than this is announced before it starts, and goes ahead only
// when the user agrees.
inline constexpr double LongRunSeconds = 60;

// The mean number of jackpots one first hit brings: its run of probability change, capped by
// the limiter, and the runs its bonus spins start again.
double MeanChainJackpots(const EngineInputs& inputs);

// The predicted seconds of a run of inputs.SimulationDays days in `passes` passes (1 for the
// result table, 9 for the graphs) on up to `threads` threads.
double PredictedRunSeconds(const EngineInputs& inputs, int passes, int threads);

// "約40秒", "約12分", "約3時間20分", "約2日" (CP932).
std::string DurationText(double seconds);
