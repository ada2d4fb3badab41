#pragma once
// Quick entry (かんたん入力): an ordinary machine sheet built from the numbers a maker's sheet
// prints, and the figures that sheet prints beside them (継続率, RUSH 突入率, 平均連チャン,
// 期待出玉 per 初当り, the 等価 border), computed by the sheet theory, so that a typing error shows
// as a figure that differs from the maker's.
//
// The machine is one of the kinds of today's halls. Every kind has a normal state (通常) whose
// jackpots draw the ヘソ split, and a rush (RUSH) whose jackpots draw the RUSH split:
//  - ST: the rush ends after its spin count (ST回数);
//  - 確変ループ: the rush lasts until the next jackpot (次回まで);
//  - 1種2種混合: the rush is a few support spins at the combined odds of both kinds of jackpot,
//    usually followed by the held spins (残保留); its 時短 spins use those odds too;
//  - LT: as ST or 確変ループ, with an upper rush (上位RUSH) of its own odds and split;
//  - 甘デジ: as ST (or 確変ループ without a spin count), with the light machines' defaults.
// A split row pays its printed balls (表記出玉) less 削り balls for each of its rounds, and leads
// to RUSH, to 上位RUSH, or to 通常 — through the 時短 after a normal hit when there is one.
// 遊タイム gives its spins after a number of spins without a jackpot; it counts the 時短 spins
// too when the maker's sheet says so. 残保留 follows every rush (and, on a 1種2種 machine, 時短)
// that ends by its spin count.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sheets/Sheet.h"
#include "sheets/SheetTheory.h"

enum class QuickKind { St, Loop, Mixed, Lt, Amadeji };

// Where a split row's jackpot leads.
enum class QuickGoal { Normal, Rush, Upper };

struct QuickRow {
    double Share = 0;         // percent of the split's jackpots
    int32_t Rounds = 0;       // ラウンド
    int32_t DisplayBalls = 0; // 表記出玉 of the jackpot, as printed
    QuickGoal To = QuickGoal::Normal;
    bool operator==(const QuickRow&) const = default;
};

struct QuickRush {
    double Odds = 0;              // 1/Odds per spin (1種2種: both kinds together)
    std::optional<int32_t> Spins; // ST回数 / 時短回数; empty: until the next jackpot
    std::vector<QuickRow> Rows;   // the split of its jackpots
    bool operator==(const QuickRush&) const = default;
};

struct QuickYutime {
    int32_t Trigger = 0;      // spins without a jackpot that start it
    int32_t Spins = 0;        // its support spins
    bool CountsJitan = false; // the 時短 spins count towards Trigger
    bool operator==(const QuickYutime&) const = default;
};

struct QuickSpec {
    QuickKind Kind = QuickKind::St;
    std::string Name;      // UTF-8
    double NormalOdds = 0; // 大当り確率 of 通常
    int32_t HesoPrize = 3; // ヘソ賞球
    double SupportNet = 0; // 電サポ中の増減, balls per spin
    double Cut = 0;        // 削り, balls lost per round
    std::vector<QuickRow> Heso;
    QuickRush Rush;
    std::optional<QuickRush> Upper; // LT only
    std::optional<int32_t> Jitan;   // 時短 spins after a normal hit
    int32_t Remaining = 0;          // 残保留
    std::optional<QuickYutime> Yutime;
    bool operator==(const QuickSpec&) const = default;
};

// A typical machine of the kind to start from.
QuickSpec QuickDefaults(QuickKind kind);

// The inputs of the quick entry, for a problem to point at.
enum class QuickField {
    Name,
    NormalOdds,
    HesoPrize,
    SupportNet,
    Cut,
    RushOdds,
    RushSpins,
    UpperOdds,
    UpperSpins,
    Jitan,
    Remaining,
    YutimeTrigger,
    YutimeSpins,
    HesoRows,
    RushRows,
    UpperRows,
    Sheet, // the sheet as a whole
};
enum class QuickColumn { None, Share, Rounds, DisplayBalls, To };

struct QuickProblem {
    QuickField Field = QuickField::Sheet;
    int Row = -1; // for a split's row
    QuickColumn Column = QuickColumn::None;
    std::string Message; // UTF-8, names the row and the field as the dialog labels them
};

// The labels the dialog shows, so that the messages and the screen say the same.
std::string QuickFieldLabel(QuickField field, QuickKind kind);
std::string QuickColumnLabel(QuickColumn column);
std::string QuickGoalLabel(QuickGoal goal);

// The sheet of a spec, with the states the figures read; Sheet is empty when there are problems.
struct QuickBuild {
    std::optional<::Sheet> Sheet;
    std::vector<QuickProblem> Problems;
    int Rush = -1;          // state indices in Sheet
    int RushRemaining = -1; // its 残保留, or -1
    int Upper = -1;
    int UpperRemaining = -1;
};
QuickBuild BuildQuickSheet(const QuickSpec& spec);

// The net balls of a row: 表記出玉 less 削り per round, rounded to whole balls.
int32_t QuickNetBalls(const QuickRow& row, double cut);

// The figures a maker's sheet prints, as the sheet theory gives them.
struct QuickFigures {
    // 継続率: the chance that a fresh rush (with its 残保留) ends in a jackpot that stays in the
    // rush or rises to the upper rush.
    double Continuation = 0;
    std::optional<double> UpperContinuation; // the same for 上位RUSH
    // RUSH 突入率: the share of 通常 jackpots whose chain reaches the rush (時短 included).
    double RushEntry = 0;
    double MeanChain = 0; // 平均連チャン: jackpots per 通常 jackpot
    // 期待出玉 per 初当り: the balls paid from a 通常 jackpot until 通常 comes back.
    double BallsPerFirstHit = 0;
    // 等価 border: spins per 1000 yen at 4 yen a ball, cash; empty when the machine never pays.
    std::optional<double> EqualBorder;
    // The cash border at the hall's exchange (balls bought at the lending's price, whatever
    // replay the hall has), for the same check.
    std::optional<double> SetBorder;
};
// Throws ECalculationError when the theory has no result for the sheet.
QuickFigures ComputeQuickFigures(const QuickBuild& build, const SheetMoney& money);
