/*
 * Turns the totals and wages of a pass into finished texts, pixel positions and colours.
 * MakeReport first gets the rounded held share from ShownMotiRatio and asks the wage callback with
 * that value; a row without a value gets NoValueText. Nothing is kept here between calls: the
 * previous graph point and the disc's state belong to the caller and come in as arguments.
 */
#include "simulation/Report.h"

#include <cmath>

#include "conditions/ConditionStore.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

bool ShownMotiRatio(const PassTotals& totals, double& moti)
{
    double played = totals.HeldTotal + totals.BoughtTotal;
    if (played == 0)
        return false;
    // Held 100 and bought 200 give 0.33, not 0.3333. When the answer is false, moti stays as the
    // caller set it.
    moti = StrToFloat(FormatFloat("0.00", totals.HeldTotal / played));
    return true;
}

namespace
{

std::string Yen(const char* format, int64_t value)
{
    return Format(format, static_cast<long long>(value));
}

} // namespace

ReportTable MakeReport(double sennen, uint32_t elapsedMs, const PassTotals& totals,
                       int32_t simulationDays, const std::function<double(double)>& wage)
{
    const std::string none = NoValueText;
    const std::string& perHour = Sj("%lld円/H");
    const std::string& yen = Sj("%lld円");
    ReportTable table;
    table.Labels = {Sj("回転数／千円"),   Sj("所要時間"), Sj("持玉比率"),      Sj("時給（理論値）"),
                    Sj("時給（集計値）"), Sj("（差異）"), Sj("1日の平均投資"), Sj("1日の平均回収"),
                    Sj("1日の平均収支"),  Sj("勝率"),     Sj("初当り確率"),    Sj("初当り回数")};
    auto& v = table.Values;

    v[0] = FormatFloat("0.0", sennen);
    v[1] = Format("%0.3fsec", static_cast<double>(elapsedMs) * 0.001);

    // The wage is taken at the share the table shows, not at the exact one.
    double moti = 0;
    bool hasMoti = ShownMotiRatio(totals, moti);
    v[2] = hasMoti ? FormatFloat("0.00", totals.HeldTotal / (totals.HeldTotal + totals.BoughtTotal))
                   : none;
    bool hasWage = false;
    int32_t w = 0;
    if (hasMoti) {
        try {
            // hasWage is set last, so a refused calculation leaves the wage and difference rows
            // without a value; exceptions of other types pass on to the caller.
            w = TruncToInt(wage(moti));
            hasWage = true;
        } catch (const ECalculationError&) {
        }
    }
    v[3] = hasWage ? Yen(perHour.c_str(), w) : none;

    bool hasAggregate = totals.PlayTime != 0;
    int32_t a =
        hasAggregate ? TruncToInt(totals.BalanceTotal / (totals.PlayTime * (1.0 / 3600))) : 0;
    v[4] = hasAggregate ? Yen(perHour.c_str(), a) : none;
    // Taken between the truncated figures so that the three rows agree: 2000.1 and 1000.9 show
    // 2000, 1000 and a difference of 1000. It is formed in 64 bits because two int32 values can
    // lie further apart than an int32 holds.
    v[5] = hasWage && hasAggregate ? Yen(perHour.c_str(), int64_t(a) - w) : none;

    if (simulationDays > 0) {
        int32_t invest = TruncToInt(totals.InvestTotal / simulationDays);
        int32_t collect = TruncToInt(totals.CollectTotal / simulationDays);
        v[6] = Yen(yen.c_str(), invest);
        v[7] = Yen(yen.c_str(), collect);
        v[8] = Yen(yen.c_str(), int64_t(collect) - invest);
    } else {
        v[6] = v[7] = v[8] = none;
    }

    int64_t days = int64_t(totals.WinDays) + totals.LoseDays;
    v[9] = days != 0 ? FormatFloat("0.000", double(totals.WinDays) / double(days)) : none;
    v[10] = totals.FirstHits != 0
                ? FormatFloat("0.0", double(totals.Spins) / double(totals.FirstHits))
                : none;
    v[11] = FormatFloat("0", double(totals.FirstHits));
    return table;
}

PassPoint MakePassPoint(int passIndex, double wage, int gridStepX, int gridStepY, int graphMargin,
                        bool hasPrevious, int prevX, int prevY)
{
    PassPoint p;
    p.PassIndex = passIndex;
    p.Wage = wage;
    p.LabelColor = wage < 0 ? Colors::Red : Colors::Black;
    // With a grid step of 50, a wage of 1500 gives 2.5 × 50 + 10 = 135. The point itself may leave
    // the grid, at 5000 to y = -40; only its label is held between 10 and 7 grid steps.
    p.Y = TruncToInt((4000 - wage) * 0.001 * gridStepY + 10);
    int ly = p.Y + 7;
    if (ly < 10)
        ly = 10;
    if (ly > 7 * gridStepY)
        ly = 7 * gridStepY;
    // The label's x leaves the margin out, as the graph always has.
    p.LabelX = passIndex * gridStepX + 50;
    p.LabelY = ly;
    p.LabelText = Format("%i", TruncToInt(wage));
    p.X = passIndex * gridStepX + graphMargin + 50;
    p.HasLines = hasPrevious;
    if (hasPrevious) {
        p.Lime = {prevX, prevY, p.X, p.Y, Colors::Lime, 4};
        p.Green = {prevX + 2, prevY + 3, p.X + 2, p.Y + 3, Colors::Green, 2};
    }
    return p;
}

ProgressStep AdvanceProgress(double& angle, int& ticks, Rgb& colorA, Rgb& colorB)
{
    ticks += 1;
    // The colours swap on every twentieth step, before the step is filled in. As 20 × 0.31418 is
    // 6.2836, just over a full turn, the swap keeps pace with the hand's rounds.
    if (ticks >= 20) {
        ticks = 0;
        std::swap(colorA, colorB);
    }
    ProgressStep step;
    step.DiscColor = colorA;
    step.PieColor = colorB;
    angle += 0.31418;
    step.Angle = angle;
    step.HandX = TruncToInt(std::sin(angle) * 9 + 10);
    step.HandY = TruncToInt(10 - std::cos(angle) * 9);
    return step;
}

std::string PassAxisLabel(int graphMode, const ConditionSet& conditions, int passIndex)
{
    // Pass 4 stands for the set's own value: at Sennen 20, passes 0 to 8 read 16 to 24.
    if (graphMode == 2)
        return Format("%ih", TruncToInt(PlayHours(conditions) + passIndex - 4));
    return Format(Sj("%i回").c_str(), TruncToInt(conditions.Sennen + passIndex - 4));
}
