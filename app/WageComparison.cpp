/*
 * Compares machines by their hourly wage over a span of spins. CompareWages prepares each machine
 * by its kind, wraps its theory as a function from spins to wage and hands that to Curve, which
 * samples it and looks for its zero. An ETsrError costs only the machine that raised it: its text
 * becomes the curve's Problem and the others go on. ComparisonTable pairs curves with machines by
 * index, so it needs the same list in the same order.
 */
#include "app/WageComparison.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "conditions/Theory.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "sheets/SheetTheory.h"

namespace
{

constexpr double LeastSpins = 1;
constexpr double MostSpins = 1000;

// The spins per 1000 yen where `wage` is 0, by bisection: the wage grows with the spins.
std::optional<double> ZeroOf(const std::function<double(double)>& wage)
{
    double low = LeastSpins, high = MostSpins;
    // No border unless the wage is below 0 at 1 spin and at least 0 at 1000; the loop keeps that
    // true of `low` and `high`.
    if (wage(low) >= 0 || wage(high) < 0)
        return std::nullopt;
    // The width of 999 falls below 1e-9 after 40 halvings; 60 is only a cap.
    for (int i = 0; i < 60 && high - low > 1e-9; ++i) {
        const double mid = (low + high) / 2;
        (wage(mid) < 0 ? low : high) = mid;
    }
    return (low + high) / 2;
}

WageCurve Curve(const std::string& name, const std::function<double(double)>& wage, double low,
                double high, int steps, double sennen)
{
    WageCurve curve;
    curve.Name = name;
    try {
        // Both ends are sampled: 10 to 26 in 80 steps gives 81 points, 0.2 apart.
        for (int i = 0; i <= steps; ++i) {
            const double s = low + (high - low) * i / steps;
            curve.Points.emplace_back(s, wage(s));
        }
        // Searched from 1 to 1000 whatever the span, so a border may lie outside the points, and
        // an error raised out there also empties the curve.
        curve.Border = ZeroOf(wage);
        curve.WageAtSennen = wage(sennen);
    } catch (const ETsrError& error) {
        curve.Points.clear();
        curve.Border.reset();
        curve.WageAtSennen.reset();
        curve.Problem = Cp932ToUtf8(error.Message);
    }
    return curve;
}

WageCurve Failed(const std::string& name, const ETsrError& error)
{
    WageCurve curve;
    curve.Name = name;
    curve.Problem = Cp932ToUtf8(error.Message);
    return curve;
}

} // namespace

std::string ComparedMachine::Name() const
{
    if (Classic)
        return Cp932ToUtf8(Classic->Name);
    return SheetMachine ? SheetMachine->Name : std::string();
}

std::optional<WageComparison> CompareWages(const std::vector<ComparedMachine>& machines,
                                           const ConditionSet& set, const HallRules& rules,
                                           double heldShare, double low, double high, int steps,
                                           const std::atomic<bool>* stop)
{
    WageComparison out;
    out.Low = low;
    out.High = high;
    out.HeldShare = heldShare;
    // Curve divides by `steps`.
    steps = std::max(steps, 1);
    for (const ComparedMachine& m : machines) {
        if (m.Classic) {
            // A copy, so the estimate leaves the caller's machine as it was.
            MachineRecord machine = *m.Classic;
            try {
                if (!EstimateBairitsu(machine, stop, {}))
                    return std::nullopt;
            } catch (const ETsrError& error) {
                out.Curves.push_back(Failed(m.Name(), error));
                continue;
            }
            out.Curves.push_back(Curve(
                m.Name(),
                [&](double s) { return TheoreticalWage(machine, set, false, s, heldShare); }, low,
                high, steps, set.Sennen));
        } else if (m.SheetMachine) {
            const Sheet& sheet = *m.SheetMachine;
            // Solved once for all points; only the money depends on the spins.
            std::optional<SheetSolution> solution;
            try {
                solution = SolveSheet(sheet);
            } catch (const ETsrError& error) {
                out.Curves.push_back(Failed(m.Name(), error));
                continue;
            }
            out.Curves.push_back(Curve(
                m.Name(),
                [&](double s) {
                    return SheetWageOf(sheet, *solution, MakeSheetMoney(set, rules, s, heldShare))
                        .HourlyWage;
                },
                low, high, steps, set.Sennen));
        }
        // A stop seen even after the last machine discards every curve.
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
    }
    return out;
}

std::pair<double, double> ComparisonSpan(double sennen, const std::vector<double>& borders)
{
    double low = sennen - 8, high = sennen + 8;
    for (double b : borders) {
        low = std::min(low, b - 2);
        high = std::max(high, b + 2);
    }
    low = std::max(LeastSpins, std::floor(low));
    // The cap moves only the upper end: at 18 spins with a border of 150, 10 to 152 becomes 10 to
    // 90, and that border falls outside.
    high = std::min(std::ceil(high), low + 80);
    // Reached when `sennen` is -7 or less without higher borders: -10 gives 1 and -2, hence 1 to
    // 2.
    if (!(high > low))
        high = low + 1;
    return {low, high};
}

FigureTable ComparisonTable(const WageComparison& comparison,
                            const std::vector<ComparedMachine>& machines, double sennen)
{
    FigureTable table;
    table.Headers = {"機種", "種類", "ボーダー (回/千円)",
                     "時給 (" + FormatFloat("0.0", sennen) + "回転で)"};
    for (size_t i = 0; i < comparison.Curves.size(); ++i) {
        const WageCurve& curve = comparison.Curves[i];
        const bool classic = i < machines.size() && machines[i].Classic;
        std::vector<std::string> row = {curve.Name, classic ? "これまでの機種" : "スペック表"};
        if (!curve.Problem.empty()) {
            row.push_back("-");
            // The reason takes the wage column, keeping four cells a row.
            row.push_back(curve.Problem);
        } else {
            row.push_back(curve.Border ? FormatFloat("0.0", *curve.Border) : "なし");
            row.push_back(curve.WageAtSennen ? YenText(*curve.WageAtSennen) : "-");
        }
        table.Rows.push_back(std::move(row));
    }
    return table;
}
