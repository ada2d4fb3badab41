#pragma once
// What the engine's hand-overs decide, as plain data: the result table of a single pass, the
// point a pass adds to the wage graph, and one step of the progress disc. The graph window
// only paints these; the CLI prints them. No drawing happens here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "conditions/ConditionSet.h"

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const Rgb&) const = default;
};

namespace Colors
{
inline constexpr Rgb ButtonFace{240, 240, 240};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Lime{0, 255, 0};
inline constexpr Rgb Green{0, 128, 0};
} // namespace Colors

// The totals of one pass as the engine hands them over, before they are cleared.
struct PassTotals {
    double HeldTotal = 0;    // balls played out of won balls
    double BoughtTotal = 0;  // balls bought with cash
    double BalanceTotal = 0; // yen won (lost) over all days
    double InvestTotal = 0;  // yen spent on balls
    double CollectTotal = 0; // yen received at exchanges
    double PlayTime = 0;     // seconds of play (carried over between the passes of a graph)
    int64_t Spins = 0;
    int64_t FirstHits = 0;
    int32_t WinDays = 0;
    int32_t LoseDays = 0;
};

// The held-ball share M = held / (held + bought) as the report writes it ("0.00"), read back as
// a number: the value the wage is computed with. False when no ball was played at all.
bool ShownMotiRatio(const PassTotals& totals, double& moti);

// The result table replaces the machine list's captions with the machine's name, this text
// (UTF-8; Sj() gives the CP932) and an empty third caption.
inline constexpr const char* ReportValueCaption = "計算結果";

// The twelve rows of the result table.
inline constexpr int ReportRowCount = 12;
struct ReportTable {
    std::array<std::string, ReportRowCount> Labels; // CP932
    std::array<std::string, ReportRowCount> Values; // CP932
};

// The text of a row whose value does not exist (a division by zero, a wage the machine has no
// result for).
inline constexpr const char* NoValueText = "-";

// `wage(m)` answers the theoretical wage at the pass's spins for the shown share m; it throws
// ECalculationError when the machine has none. `elapsedMs` is the run's time so far.
ReportTable MakeReport(double sennen, uint32_t elapsedMs, const PassTotals& totals,
                       int32_t simulationDays, const std::function<double(double)>& wage);

// One pass's point on the wage graph. 4000 yen per hour lies on the top grid line (y = 10) and
// every 1000 yen is one grid step lower.
struct LineSegment {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Rgb Color;
    int Width = 1;
};
struct PassPoint {
    int PassIndex = 0;
    double Wage = 0;  // W, yen per hour
    int X = 0, Y = 0; // the point; the pen ends there
    int LabelX = 0, LabelY = 0;
    std::string LabelText; // trunc(W) as a decimal number
    Rgb LabelColor;        // red below 0, else black
    // Without a previous point the pen only moves to (X, Y); otherwise the lime line from the
    // previous point and the green one offset by (2, 3) are drawn, in that order.
    bool HasLines = false;
    LineSegment Lime, Green;
};
PassPoint MakePassPoint(int passIndex, double wage, int gridStepX, int gridStepY, int graphMargin,
                        bool hasPrevious, int prevX, int prevY);

// One step of the progress disc in the 20 × 20 progress bitmap: a filled disc in DiscColor with
// the bounding box (1, 1)-(19, 19), then a filled pie in PieColor over the same box, drawn
// counter-clockwise from the radial through (9, 0) to the radial through (HandX, HandY); the
// bitmap's (0, 0)-(20, 20) goes to the same rectangle of the top strip.
struct ProgressStep {
    Rgb DiscColor, PieColor;
    double Angle = 0; // radians
    int HandX = 0, HandY = 0;
};
// Advances the disc's state (the engine's ProgressAngle, ProgressTicks, ProgressColorA and
// ProgressColorB) by one step and answers what to paint.
ProgressStep AdvanceProgress(double& angle, int& ticks, Rgb& colorA, Rgb& colorB);

// The label of pass i on the graph's x axis: "%i回" of trunc(Sennen + i − 4) in mode 1, "%ih"
// of trunc(PlayHours + i − 4) in mode 2 (CP932).
std::string PassAxisLabel(int graphMode, const ConditionSet& conditions, int passIndex);
