#pragma once
// The graph window's pixel geometry as plain numbers: the window's size on the screen, the
// plot's place in the picture and its grid steps, the points of the losing-streak curve, the
// rectangle of the printed page, and the texts of the title, the legend and the axes. The
// window paints with these; nothing here draws.
//
// Coordinates are those of the picture (GraphImage), x to the right and y down; a rectangle
// (l, t)-(r, b) holds the pixels l..r-1 and t..b-1.
#include <array>
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"
#include "simulation/GraphMode.h"
#include "simulation/Report.h"

struct GraphWindowSize {
    int Width = 0;
    int Height = 0;
};

// The window's outer size: 40 % of the screen in mode 0, GraphSize twelfths of it otherwise.
// A GraphSize outside 1..12 (a hand-edited settings file) is taken as the nearest of them, and
// the window never gets smaller than MinGraphWindow so that its picture always exists.
inline constexpr GraphWindowSize MinGraphWindow{240, 160};
GraphWindowSize GraphWindowSizeFor(GraphMode graphMode, int graphSize, int screenWidth,
                                   int screenHeight);

// The picture's height is the window's client height less the strip and the gap below it.
inline constexpr int GraphStripHeight = 20;
inline constexpr int GraphImageInset = 35;

// The strip's painted buttons: each caption is written at its zone's left edge, and a press
// with Left < x < Right and 2 < y < 18 is that button's.
// Risk opens the risk of a day at the set's own pass once the wage graph is complete.
enum class GraphStripButton { None, Save, Print, Risk, Cancel };
struct GraphStripZone {
    GraphStripButton Button;
    const char* Caption;
    int Left;
    int Right;
};
inline constexpr std::array<GraphStripZone, 4> GraphStripZones{{
    {GraphStripButton::Save, "Save", 60, 85},
    {GraphStripButton::Print, "Print", 90, 115},
    {GraphStripButton::Risk, "Risk", 165, 190},
    {GraphStripButton::Cancel, "Cancel", 120, 160},
}};
inline constexpr int GraphStripDaysX = 26; // the number of days of a run, left of Save
GraphStripButton GraphStripButtonAt(int x, int y);
const GraphStripZone& GraphStripZoneOf(GraphStripButton button);

struct GraphGeometry {
    int GraphMargin = 0; // font size × 4 − 36: room for larger axis labels on the left
    int PlotWidth = 0;   // picture width − 40
    int PlotHeight = 0;  // picture height − 45
    int GridStepX = 0;   // (PlotWidth − 50) / 8: the nine passes of the wage graphs
    int GridStepY = 0;   // (PlotHeight − 10) / 7: 4000 down to −3000 yen per hour
    int HamariStepX = 0; // (PlotWidth − 50) / 10: 0 to 1000 spins of the losing-streak graph
    int HamariStepY = 0; // PlotHeight / 11: the percent lines

    int PlotLeft() const { return GraphMargin + 50; }
    int PlotRight() const { return GraphMargin + PlotWidth; }
};
GraphGeometry MakeGraphGeometry(int imageWidth, int imageHeight, int fontSize);

// The canvas font's height in pixels for a size in points, as a 96-dpi screen takes it.
int FontPixelHeight(int points);

// The wage grid's scale in yen per hour: 4000 at the top line down to -3000 at the bottom
// one, one grid line per 1000 yen. A run with a wage outside it widens it in steps of 1000
// yen until every wage fits; the fixed scale keeps its classic pixels.
struct WageScale {
    int Top = 4000;
    int Bottom = -3000;
    int Units() const { return (Top - Bottom) / 1000; } // grid steps from top to bottom
    bool Fixed() const { return Top == 4000 && Bottom == -3000; }
    bool operator==(const WageScale&) const = default;
};
// The fixed scale widened to hold every finite wage given.
WageScale WageScaleFor(const std::vector<double>& wages);
// Pixels per 1000 yen: the grid step of the fixed scale, else the plot's height shared out.
double WageStepY(const GraphGeometry& g, const WageScale& scale);
// Line i (0..Units) stands for Top - 1000 × i yen per hour.
inline int WageGridValue(int i, const WageScale& scale = {})
{
    return scale.Top - 1000 * i;
}
int WageGridY(const GraphGeometry& g, int i, const WageScale& scale = {});
inline int PassGridX(const GraphGeometry& g, int i)
{
    return i * g.GridStepX + g.PlotLeft();
}
// A pass's point on the scale; on the fixed scale exactly the engine's point.
PassPoint MakeWagePoint(const GraphGeometry& g, const WageScale& scale, int passIndex, double wage,
                        bool hasPrevious, int prevX, int prevY);

// Which of a row of labels `spacing` pixels apart to write so that labels `extent` pixels
// long do not run together: every k-th, k the answer (at least 1).
int LabelEvery(double spacing, int extent);
// The same for the grid lines themselves: every k-th line, so that lines stay 4 pixels apart.
inline int GridLineEvery(double spacing)
{
    return LabelEvery(spacing, 2);
}

// The axes' units, written beside the labels (CP932): the wage, and the passes' spins per
// 1000 yen (mode 1) or play hours per day (mode 2).
std::string WageAxisUnit();
std::string PassAxisUnit(GraphMode graphMode);

// The losing-streak graph: line i (0..11) from the top is 110 − 10 × i percent (the top line
// is the axis caption), line j (0..10) from the left 100 × j spins.
inline int HamariGridY(const GraphGeometry& g, int i)
{
    return i * g.HamariStepY + 10;
}
inline int HamariGridX(const GraphGeometry& g, int j)
{
    return j * g.HamariStepX + g.PlotLeft();
}
std::string HamariPercentLabel(int i); // " %" for 0, else the percent
std::string HamariSpinLabel(int j);    // "回転" for 0, else the spins (CP932)

// Point j of the curve for the probability (0..1) that 100 × j spins bring no first hit:
// 100 % lies on the line of 100 percent, 0 % on the line of 0 percent.
struct HamariPoint {
    int X = 0, Y = 0;
    double Percent = 0;
    std::string Label; // the percent as "0.0"; not written for j = 0
};
HamariPoint MakeHamariPoint(const GraphGeometry& g, int j, double probability);

// "Name　回転数と時給の関係" and the like (CP932), by graph mode.
std::string GraphTitle(GraphMode graphMode, const std::string& machineName);
// The conditions under the wage graph: the rate, the play hours (mode 1) or the spins per
// 1000 yen (mode 2), the service hours and the exchange rule (CP932).
std::string GraphLegend(GraphMode graphMode, const ConditionSet& conditions);

// The printed picture: scale = page width / screen width × GraphSize / 12, the picture
// stretched to (100, 200)-(width × scale + 100, height × scale + 200). A picture that would
// run off the page is made smaller until it fits.
struct PrintRectangle {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
PrintRectangle GraphPrintRect(int pageWidth, int pageHeight, int screenWidth, int graphSize,
                              int imageWidth, int imageHeight);
