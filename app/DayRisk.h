#pragma once
// The risk of a day in words, as the graph window, the daily-result chart and the CLI show it:
// how far a day's result spreads, the worst of it, the longest losing run, and the cash a day
// needs (the 90 % and 99 % points of the most cash in play during a day). UTF-8.
#include <string>

#include "app/FigureTable.h"
#include "simulation/RunStatistics.h"

// Two columns, 項目 and 値; a run without days gives "-" for every value.
FigureTable DayRiskTable(const RunSummary& summary);

// The same as "label\tvalue" lines, each after `prefix`.
std::string DayRiskText(const RunSummary& summary, const std::string& prefix = "");
