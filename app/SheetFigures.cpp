/*
 * Treats a sheet as a chain of states joined by the rows of their tables and reads rush figures
 * off it. ComputeSheetFigures takes the theory first, then the chance of entering a rush from the
 * solved sheet, then the hit probability of the rush with the most visits. IsRushState decides for
 * both rush figures what counts as a rush. A calculation error raised on the way becomes a problem
 * text instead of a theory.
 */
#include "app/SheetFigures.h"

#include <cmath>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"

bool IsRushState(const Sheet& sheet, int state)
{
    const SheetState& s = sheet.States[static_cast<size_t>(state)];
    if (s.Name == sheet.Base)
        return false;
    const int table = sheet.TableIndex(s.Table);
    if (table < 0)
        return false;
    for (const SheetRow& row : sheet.Tables[static_cast<size_t>(table)].Rows)
        if (row.To == s.Name)
            return true;
    return false;
}

std::optional<double> RushEntry(const Sheet& sheet, const SheetSolution& solution)
{
    const size_t n = sheet.States.size();
    std::vector<bool> rush(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        rush[i] = IsRushState(sheet, static_cast<int>(i));
        any = any || rush[i];
    }
    if (!any)
        return std::nullopt;
    // reach[s]: from a fresh visit of s, the chance of a rush before the base state. Every
    // state leads back to the base state, so the sweeps settle; the chains are short, and a
    // few thousand sweeps of 64 states cost nothing.
    std::vector<double> reach(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        reach[i] = rush[i] ? 1.0 : 0.0;
    const int base = solution.Base;
    // The base state and a name not found both count 0: there the chain has ended without a rush.
    auto next = [&](const std::string& name) {
        const int i = sheet.StateIndex(name);
        return i < 0 || i == base ? 0.0 : reach[static_cast<size_t>(i)];
    };
    // Each new value is stored at once, so later states in the same sweep already use it. The
    // sweeps stop when the largest change is below 1e-15; the count only bounds them.
    for (int sweep = 0; sweep < 100000; ++sweep) {
        double change = 0;
        for (size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) == base || rush[i])
                continue;
            const SheetState& s = sheet.States[i];
            const double h = solution.HitProbability[i];
            double value = 0;
            const int table = sheet.TableIndex(s.Table);
            // Shares are percentages of a hit, so they are scaled by h; the rest, 1 - h, goes to
            // After. With h 0.5, one row of share 100 into a rush and After naming the base state,
            // the value is 0.5 * 1 + 0.5 * 0 = 0.5.
            for (const SheetRow& row : sheet.Tables[static_cast<size_t>(table)].Rows)
                value += h * row.Share / 100 * next(row.To);
            if (h < 1)
                value += (1 - h) * next(s.After);
            change = std::max(change, std::abs(value - reach[i]));
            reach[i] = value;
        }
        if (change < 1e-15)
            break;
    }
    const SheetState& b = sheet.States[static_cast<size_t>(base)];
    // The jackpot has already happened here, so the base state's hit probability plays no part: 60
    // % into a rush and 40 % back to base give 0.6.
    double entry = 0;
    for (const SheetRow& row : sheet.Tables[static_cast<size_t>(sheet.TableIndex(b.Table))].Rows)
        entry += row.Share / 100 * next(row.To);
    return entry;
}

Sheet NewSheetTemplate()
{
    Sheet sheet;
    sheet.Name = "新しい機種";
    SheetState normal;
    normal.Name = "normal";
    normal.Odds = 319.7;
    normal.Table = "heso";
    sheet.States.push_back(normal);
    sheet.Tables.push_back({"heso", {{100, 1500, "normal"}}});
    return sheet;
}

SheetFigures ComputeSheetFigures(const Sheet& sheet, const SheetMoney& money)
{
    SheetFigures figures;
    try {
        figures.Theory = ComputeSheetTheory(sheet, money);
        figures.Entry = RushEntry(sheet, SolveSheet(sheet));
        // Starting below zero lets a rush with 0 visits be taken; on a tie the earlier state
        // stays.
        double most = -1;
        for (size_t i = 0; i < sheet.States.size(); ++i)
            if (IsRushState(sheet, static_cast<int>(i)) && figures.Theory->Visits[i] > most) {
                most = figures.Theory->Visits[i];
                figures.Continuation = figures.Theory->States[i].HitProbability;
            }
    } catch (const ECalculationError& error) {
        // Theory is stored before the entry is worked out, so a later throw would otherwise leave
        // it set beside a Problem.
        figures.Theory.reset();
        figures.Problem = Cp932ToUtf8(error.Message);
    }
    return figures;
}
