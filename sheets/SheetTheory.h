#pragma once
// The exact theory of a sheet: expectations over one cycle (from an entry of the base state to
// the next), found by solving a small linear system over the states; no random draws.
//
// For a fresh visit of a state with p = 1/odds and spin limit L (the ceiling's count for the
// base state, none for unlimited states): a jackpot comes within the visit with probability
// h = 1 − (1 − p)^L, the visit lasts h / p spins on average, and then a row of the state's
// table (by share) or the state's `after` (or the ceiling's state) follows. X_s, the totals
// from a fresh visit of s to the next entry of the base state, solve
//   X_s = own_s + h_s Σ (share/100)(balls_row + X_to) + (1 − h_s) X_after,
// with X of the base state counted as 0 when it is reached again.
//
// Money follows the classic theory with the hall's rules: a bought ball costs 1000 / LEND yen
// (a replayed saved ball its exchange value plus the fee), a held ball its exchange value, and
// a spin without support takes t1 = max(9, 0.6 × (LEND / s + heso_prize)) + 1 seconds.
//
// Only sound sheets (ValidateSheet empty) are accepted; every function throws
// ECalculationError (CP932 message) for another sheet or for inputs without a result.
#include <optional>
#include <vector>

#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"
#include "sheets/Sheet.h"

// The money side of a calculation: the condition set, its hall rules and the player's figures.
struct SheetMoney {
    double Lend = 250;    // balls per 1000 yen
    double Rate = 2.5;    // exchange yen per ball
    double Sennen = 25;   // spins per 1000 yen without support
    double Moti = 0;      // share of the balls played that are held balls, 0..1
    bool Replay = false;  // bought balls are replayed saved balls
    double ReplayFee = 0; // percent
};
SheetMoney MakeSheetMoney(const ConditionSet& set, const HallRules& rules, double sennen,
                          double moti);

// Expected totals over one cycle.
struct SheetCycleTotals {
    double Balls = 0;        // paid by jackpots and small prizes
    double Spins = 0;        // spins without support
    double SupportSpins = 0; // spins with support
    double Jackpots = 0;
    double Seconds = 0;
    double SupportNet = 0;   // balls gained (lost) by the spins with support
    double SpinsAtT1 = 0;    // spins without support in states without their own seconds
    double FixedSeconds = 0; // seconds of every other spin
};

// The money-free part of the theory, solved once per sheet.
struct SheetSolution {
    // Totals from a fresh visit of each state (counters at 0) to the next entry of the base
    // state (seconds left 0 here: they depend on the money). For the base state: one whole
    // cycle, as Cycle.
    std::vector<SheetCycleTotals> FromState;
    SheetCycleTotals Cycle; // the long-run cycle (entries of the base state as they come)
    // Per state: visits ending in a jackpot over visits (a fresh visit's for a state never
    // reached), visits per cycle (base: 1), the chance that a cycle reaches it, spins per cycle.
    std::vector<double> HitProbability;
    std::vector<double> Visits;
    std::vector<double> Reach;
    std::vector<double> StateSpins;
    // Jackpots from the first entry of the state in a cycle to the base state, given it is
    // reached (counting a jackpot that caused the entry); none for a state never reached.
    std::vector<std::optional<double>> MeanJackpotsFromEntry;
    // For states with looks_like: their spins over the spins of every state that looks like
    // the same one.
    std::vector<std::optional<double>> HiddenShare;
    double BaseHitProbability = 0;
    double MeanJackpotsPerBaseJackpot = 0;
    // Rows of the ceiling table of a ceiling held by the base state: the totals from a base
    // visit with the count at c to the cycle's end.
    std::vector<SheetCycleTotals> CeilingRows;
    // The share of base jackpots followed by another jackpot before the base state is entered
    // again (連チャン率): for a one-time-entry machine, its rush entry.
    double RushEntry = 0;
    int Base = 0;
};
SheetSolution SolveSheet(const Sheet& sheet);

struct SheetWage {
    double ValuePerSpin = 0;
    double CostPerBall = 0;
    double CostPerSpin = 0;
    double NetPerSpin = 0; // 回転単価
    double SpinsPerHour = 0;
    double HourlyWage = 0;
};

struct SheetBorder {
    double Rate = 0;
    std::optional<double> Cash; // spins per 1000 yen at which NetPerSpin is 0, m = 0
    std::optional<double> Held; // the same at m = 1
};

struct SheetCeilingTable {
    int32_t Spins = 0;                // C
    std::optional<int32_t> BreakEven; // least count c with Yen[c] > 0
    std::vector<double> Yen;          // Yen[c]: sitting down at count c, c = 0 .. C − 1
    std::vector<double> RestSpins;    // spins without support from count c to the cycle's end
    std::vector<double> Seconds;      // Seconds[c]: the expected play time of that visit
};

// What players check against a maker's sheet, per state (in sheet order).
struct SheetStateFigures {
    double HitProbability = 0;                   // 継続率 of a fresh visit (ST継続率)
    double ReachProbability = 0;                 // RUSH突入率: a cycle visits it
    std::optional<double> MeanJackpotsFromEntry; // 平均連チャン from its first entry
    std::optional<double> EffectiveContinuation; // 実質継続率: 1 − 1 / that mean
    std::optional<double> HiddenShare;           // 潜伏 share, for looks_like states
};

struct SheetTheory {
    SheetMoney Money;
    SheetCycleTotals Cycle;
    double BallsOut = 0; // balls paid plus the support spins' net
    double BaseHitProbability = 0;
    SheetWage Wage;
    std::vector<SheetBorder> Borders; // the set's rate first, then StandardBorderRates
    std::vector<double> Visits;       // per state, in sheet order
    double MeanJackpotsPerBaseJackpot = 0;
    double RushEntry = 0; // as in SheetSolution
    std::optional<SheetCeilingTable> Ceiling;
    std::vector<SheetStateFigures> States;
    std::optional<double> BallsPerFirstHit; // 期待出玉 per 初当り: cycle balls / base hit chance
};

// Yen per ball of the standard border listing (100/25, 100/28, 100/30, 100/33, 100/40 yen).
inline constexpr double StandardBorderRates[] = {4.0, 100.0 / 28, 100.0 / 30, 100.0 / 33, 2.5};

// The full theory.
SheetTheory ComputeSheetTheory(const Sheet& sheet, const SheetMoney& money);

// The wage alone from a solution: what a caller evaluating many spin rates or shares needs
// (the journal, the wage curve). Cheap: no system is solved.
SheetWage SheetWageOf(const Sheet& sheet, const SheetSolution& solution, const SheetMoney& money);

// NetPerSpin and its parts for a sheet at s spins per 1000 yen and held share m under a
// condition set and its hall rules.
SheetWage SheetNetPerSpin(const Sheet& sheet, double s, double m, const ConditionSet& set,
                          const HallRules& rules);
