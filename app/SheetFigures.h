#pragma once
// The figures the windows show for a sheet beside its theory: the RUSH entry a player reads on
// a maker's sheet, and the money side under the window's current condition set.
#include <optional>
#include <string>

#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"
#include "sheets/Sheet.h"
#include "sheets/SheetTheory.h"

// A rush is a state other than the base state whose own table can lead back into it: the
// continuing part of a chain (an ST, a 確変 loop). Time-short states that only hand over to
// another state (時短, 遊タイム, 残保留, a one-time entry's trial spins) are not rushes.
bool IsRushState(const Sheet& sheet, int state);

// The share of base-state jackpots whose chain reaches a rush before the base state comes
// back (突入率), from 0 to 1; empty when the sheet has no rush. The sheet must be sound.
std::optional<double> RushEntry(const Sheet& sheet, const SheetSolution& solution);

// A sound sheet to start a new machine from: one base state whose jackpots pay and return to it.
Sheet NewSheetTemplate();

// What one sheet comes to under a condition set: the theory, or the reason there is none.
struct SheetFigures {
    std::optional<SheetTheory> Theory;
    std::optional<double> Entry;
    // The 継続率 of the rush a cycle visits most (ST継続率), when the sheet has a rush.
    std::optional<double> Continuation;
    std::string Problem; // UTF-8; set when Theory is empty
};
SheetFigures ComputeSheetFigures(const Sheet& sheet, const SheetMoney& money);
