#include "simulation/GraphGeometry.h"

#include <algorithm>
#include <cmath>

#include "conditions/ConditionStore.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

GraphWindowSize GraphWindowSizeFor(int graphMode, int graphSize, int screenWidth, int screenHeight)
{
    GraphWindowSize size;
    if (graphMode == 0) {
        size.Width = TruncToInt(screenWidth * 0.4);
        size.Height = TruncToInt(screenHeight * 0.4);
    } else {
        int twelfths = std::clamp(graphSize, 1, 12);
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
    return GraphStripZones.back();
}

GraphGeometry MakeGraphGeometry(int imageWidth, int imageHeight, int fontSize)
{
    GraphGeometry g;
    g.GraphMargin = fontSize * 4 - 36;
    g.PlotWidth = imageWidth - 40;
    g.PlotHeight = imageHeight - 45;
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

std::string GraphTitle(int graphMode, const std::string& machineName)
{
    switch (graphMode) {
    case 1:
        return machineName + Sj("　回転数と時給の関係");
    case 2:
        return machineName + Sj("　ﾌﾟﾚｰ時間と時給の関係");
    case 3:
        return machineName + Sj("　回転数とハマリ確率");
    default:
        return machineName;
    }
}

std::string GraphLegend(int graphMode, const ConditionSet& conditions)
{
    std::string text = Format(Sj("%0.3f円、").c_str(), conditions.Rate);
    if (graphMode == 2)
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
    if (scale > fit)
        scale = fit;
    if (!(scale > 0))
        return r;
    r.Right = TruncToInt(imageWidth * scale + 100);
    r.Bottom = TruncToInt(imageHeight * scale + 200);
    return r;
}
