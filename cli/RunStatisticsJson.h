#pragma once
// The spread of a simulated run as the CLI prints it: the JSON object under "statistics" and
// the rows of --csv, for every kind of machine the simulation plays.
#include <ostream>
#include <string>

#include "cli/CliCommon.h"
#include "simulation/RunStatistics.h"

// {"days", "mean", "standard_error", "standard_deviation", "quantiles": {"5", "25", "50",
// "75", "95"}, "losing_share", "worst_day", "longest_losing_run", "held_share", "wage",
// "wage_low", "wage_high", "theory_wage", "hours", "cash", "exchanged_balls", "spins",
// "jackpots"}; a figure that does not exist is null.
Json RunSummaryJson(const RunSummary& summary);

// The CSV header and one row per day: day (from 1), cash, exchanged balls, result, spins,
// jackpots. `lead` names extra leading columns (for example "pass"), whose values a row gets
// as `leadValues` (each already followed by its comma).
std::string DayCsvHeader(const std::string& lead = "");
std::string DayCsvRow(const std::string& leadValues, int64_t day, const DayFigures& figures);
