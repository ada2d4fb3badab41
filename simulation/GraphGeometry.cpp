/*
 * Turns picture, screen and page sizes into whole-pixel positions, and builds the CP932 texts that
 * go with them. A GraphGeometry is made first from the image and font size; the grid lines, wage
 * points and losing-streak points are all computed from it. The wage functions also take one
 * WageScale, which has to be the same for lines and points or the curve no longer matches its
 * grid. The functions keep no state, so a point's predecessor is passed in by the caller.
 */
#include "simulation/GraphGeometry.h"

#include <algorithm>
#include <cmath>

#include "conditions/ConditionStore.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

GraphWindowSize GraphWindowSizeFor(GraphMode graphMode, int graphSize, int screenWidth,
                                   int screenHeight)
{
    GraphWindowSize size;
    if (graphMode == GraphMode::Report) {
        size.Width = TruncToInt(screenWidth * 0.4);
        size.Height = TruncToInt(screenHeight * 0.4);
    } else {
        int twelfths = std::clamp(graphSize, 1, 12);
        // Multiplying before dividing keeps the fraction until the one truncation: 1920 pixels at
        // 5 twelfths give 800.
        size.Width = TruncToInt(static_cast<double>(screenWidth) * twelfths / 12);
        size.Height = TruncToInt(static_cast<double>(screenHeight) * twelfths / 12);
    }
    size.Width = std::max(size.Width, MinGraphWindow.Width);
    size.Height = std::max(size.Height, MinGraphWindow.Height);
    return size;
}

GraphStripButton GraphStripButtonAt(int x, int y)
{
    if (y <= 2 || y >= 18)
        return GraphStripButton::None;
    // The bounds are exclusive and the zones leave gaps: x from 61 to 84 is Save, while 85 to 90
    // gives None.
    for (const GraphStripZone& zone : GraphStripZones)
        if (x > zone.Left && x < zone.Right)
            return zone.Button;
    return GraphStripButton::None;
}

const GraphStripZone& GraphStripZoneOf(GraphStripButton button)
{
    for (const GraphStripZone& zone : GraphStripZones)
        if (zone.Button == button)
            return zone;
    // None has no zone of its own, so it gets the last entry, Cancel; the returned reference is
    // valid for any argument.
    return GraphStripZones.back();
}

GraphGeometry MakeGraphGeometry(int imageWidth, int imageHeight, int fontSize)
{
    GraphGeometry g;
    g.GraphMargin = fontSize * 4 - 36;
    g.PlotWidth = imageWidth - 40;
    g.PlotHeight = imageHeight - 45;
    // Integer division drops the remainder, so the grid can end short of the plot's edge: an image
    // height of 400 gives PlotHeight 355 and a step of 345 / 7 = 49.
    g.GridStepY = (g.PlotHeight - 10) / 7;
    g.GridStepX = (g.PlotWidth - 50) / 8;
    g.HamariStepY = g.PlotHeight / 11;
    g.HamariStepX = (g.PlotWidth - 50) / 10;
    return g;
}

int FontPixelHeight(int points)
{
    // Rounded as the screen rounds a point size to its pixels.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

WageScale WageScaleFor(const std::vector<double>& wages)
{
    WageScale scale;
    for (double w : wages) {
        // NaN and infinities must go before the casts below, which are undefined for values an int
        // cannot hold.
        if (!std::isfinite(w))
            continue;
        // Far beyond any machine's wage, kept so that the scale stays an int.
        w = std::clamp(w, -1e8, 1e8);
        // Rounding goes outward to full thousands: 5200 makes Top 6000, and -3100 makes Bottom
        // -4000. A wage equal to a bound changes nothing.
        if (w > scale.Top)
            scale.Top = static_cast<int>(std::ceil(w / 1000)) * 1000;
        if (w < scale.Bottom)
            scale.Bottom = static_cast<int>(std::floor(w / 1000)) * 1000;
    }
    return scale;
}

double WageStepY(const GraphGeometry& g, const WageScale& scale)
{
    if (scale.Fixed())
        return g.GridStepY;
    return (g.PlotHeight - 10) / static_cast<double>(scale.Units());
}

int WageGridY(const GraphGeometry& g, int i, const WageScale& scale)
{
    if (scale.Fixed())
        return i * g.GridStepY + 10;
    // Each line is truncated from its own product, so rounding errors do not add up from line to
    // line.
    return TruncToInt(i * WageStepY(g, scale) + 10);
}

PassPoint MakeWagePoint(const GraphGeometry& g, const WageScale& scale, int passIndex, double wage,
                        bool hasPrevious, int prevX, int prevY)
{
    PassPoint p = MakePassPoint(passIndex, wage, g.GridStepX, g.GridStepY, g.GraphMargin,
                                hasPrevious, prevX, prevY);
    if (scale.Fixed())
        return p;
    const double step = WageStepY(g, scale);
    // This matches WageGridY: with Top 6000 a wage of 5000 lies one step below the top line. X
    // stays as MakePassPoint set it; only the values that depend on Y are replaced.
    p.Y = TruncToInt((scale.Top - wage) * 0.001 * step + 10);
    p.LabelY = std::clamp(p.Y + 7, 10, TruncToInt(scale.Units() * step));
    if (hasPrevious) {
        p.Lime.Y2 = p.Y;
        p.Green.Y2 = p.Y + 3;
    }
    return p;
}

int LabelEvery(double spacing, int extent)
{
    // The negated test also catches NaN.
    if (!(spacing > 0))
        return 1000000;
    int k = 1;
    // A spacing of 27 with an extent of 60 gives 3, since 2 × 27 is below 62 and 3 × 27 is not.
    while (k * spacing < extent + 2 && k < 1000000)
        ++k;
    return k;
}

std::string WageAxisUnit()
{
    return Sj("円/h");
}

std::string PassAxisUnit(GraphMode graphMode)
{
    return graphMode == GraphMode::WageByPlayTime ? Sj("h/日") : Sj("回/千円");
}

std::string HamariPercentLabel(int i)
{
    return i == 0 ? std::string(" %") : Format("%i", 110 - 10 * i);
}

std::string HamariSpinLabel(int j)
{
    return j == 0 ? Sj("回転") : Format("%i", 100 * j);
}

HamariPoint MakeHamariPoint(const GraphGeometry& g, int j, double probability)
{
    HamariPoint p;
    p.Percent = probability * 100;
    int sy = g.HamariStepY;
    p.Y = TruncToInt((100 - p.Percent) * ((g.PlotHeight - sy) * 0.01) + sy + 10);
    p.X = HamariGridX(g, j);
    p.Label = FormatFloat("0.0", p.Percent);
    return p;
}

std::string GraphTitle(GraphMode graphMode, const std::string& machineName)
{
    switch (graphMode) {
    case GraphMode::WageBySpins:
        return machineName + Sj("　回転数と時給の関係");
    case GraphMode::WageByPlayTime:
        return machineName + Sj("　ﾌﾟﾚｰ時間と時給の関係");
    case GraphMode::LosingStreak:
        return machineName + Sj("　回転数とハマリ確率");
    case GraphMode::Report:
        break;
    }
    return machineName;
}

std::string GraphLegend(GraphMode graphMode, const ConditionSet& conditions)
{
    std::string text = Format(Sj("%0.3f円、").c_str(), conditions.Rate);
    // The play hours vary along this mode's axis, so the fixed spins are named instead.
    if (graphMode == GraphMode::WageByPlayTime)
        text += Format(Sj("%i回/千円、").c_str(), TruncToInt(conditions.Sennen));
    else
        text += Format(Sj("%ih/日、").c_str(), TruncToInt(PlayHours(conditions)));
    text += Format(Sj("ｻｰﾋﾞｽ%ih、").c_str(), ServiceHours(conditions));
    return text + RuleName(conditions);
}

PrintRectangle GraphPrintRect(int pageWidth, int pageHeight, int screenWidth, int graphSize,
                              int imageWidth, int imageHeight)
{
    PrintRectangle r{100, 200, 100, 200};
    if (screenWidth <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return r;
    double scale = static_cast<double>(pageWidth) / screenWidth * (graphSize / 12.0);
    // A large graph size must not push the picture off the paper.
    double fit = std::min((pageWidth - 100.0) / imageWidth, (pageHeight - 200.0) / imageHeight);
    // One scale serves both directions, which keeps the picture's proportions.
    if (scale > fit)
        scale = fit;
    // A page at most 100 wide or 200 high, or a graphSize of 0, ends here with the empty
    // rectangle.
    if (!(scale > 0))
        return r;
    r.Right = TruncToInt(imageWidth * scale + 100);
    r.Bottom = TruncToInt(imageHeight * scale + 200);
    return r;
}
