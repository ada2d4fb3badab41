#pragma once
// Machines side by side: the theory's wage of several machines, classic and sheet, against the
// spins per 1000 yen under one hall and one held share, each with its border (the spins at
// which the wage is 0 at that share). The comparison chart draws these.
//
// One hall for both kinds, as every other figure takes it: a sheet under the hall's rules
// (exchange, lending, replay), a classic machine, whose theory knows no more, at the set's
// rate and 250 balls per 1000 yen (BothHallsText says both).
#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FigureTable.h"
#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"
#include "model/MachineRecord.h"
#include "sheets/Sheet.h"

struct ComparedMachine {
    std::optional<MachineRecord> Classic; // one of the two
    std::optional<Sheet> SheetMachine;
    std::string Name() const; // UTF-8
};

struct WageCurve {
    std::string Name;                              // UTF-8
    std::vector<std::pair<double, double>> Points; // spins per 1000 yen, yen per hour
    std::optional<double> Border;                  // within the bounds searched (1 to 1000 spins)
    std::optional<double> WageAtSennen;            // at the set's own spins per 1000 yen
    std::string Problem;                           // UTF-8; set when the machine has no curve
};

struct WageComparison {
    double Low = 0, High = 0; // the spins per 1000 yen the curves span
    double HeldShare = 0;
    std::vector<WageCurve> Curves; // in the machines' order
};

// The curves from `low` to `high` in `steps` steps. A classic machine's payout multiplier is
// estimated first (as the ranking does); `stop` ends that early, and the answer is then empty.
std::optional<WageComparison> CompareWages(const std::vector<ComparedMachine>& machines,
                                           const ConditionSet& set, const HallRules& rules,
                                           double heldShare, double low, double high,
                                           int steps = 80, const std::atomic<bool>* stop = nullptr);

// One row a machine: its name, kind, border and wage at the set's spins (UTF-8).
FigureTable ComparisonTable(const WageComparison& comparison,
                            const std::vector<ComparedMachine>& machines, double sennen);

// The span a comparison around the set's spins shows: 8 either side, widened to hold every
// border found with 2 to spare, never below 1 spin nor wider than 80.
std::pair<double, double> ComparisonSpan(double sennen, const std::vector<double>& borders);
