/*
 * Turns a sheet into its average cycle and then prices that cycle in yen. SolveSheet checks the
 * rules, builds a chain of nodes, gathers its long run by state and rejects cycles that are
 * endless or too long; none of this depends on money, so one solution can be priced many times.
 * SheetWageOf takes such a solution with a SheetMoney and gives value, cost and wage, and
 * ComputeSheetTheory adds borders, state figures and the ceiling table. Failures leave as
 * ECalculationError, except in SheetCycleIssues, which returns the bounds it finds broken as
 * issues instead.
 */
#include "sheets/SheetTheory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/Money.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "sheets/SheetChain.h"

namespace
{

// Messages are written in UTF-8 here but the exception carries CP932, so text must pass through
// this conversion once and not be converted beforehand.
[[noreturn]] void Fail(const std::string& messageUtf8)
{
    throw ECalculationError(Utf8ToCp932Lossy(messageUtf8));
}

void RequireRules(const Sheet& sheet)
{
    const std::vector<SheetIssue> issues = ValidateSheetRules(sheet);
    if (!issues.empty())
        Fail("この機種表は計算できません: " + issues.front().Message);
}

// Yen for a ball that does not come from held balls. Lending 250 balls per 1000 yen gives 4 yen;
// with replay at a rate of 4 and a fee of 10 percent it is 4.4, and Lend plays no part.
double BallPrice(const SheetMoney& money, double rate)
{
    return money.Replay ? rate * (1 + money.ReplayFee / 100) : 1000.0 / money.Lend;
}

// Blends the two sources of balls: the share `moti` is held balls, which cost what they would have
// fetched at exchange, and the rest is paid at BallPrice. With 250 balls lent, a rate of 3 and
// `moti` 0.5 this is 0.5 * 4 + 0.5 * 3 = 3.5 yen.
double CostPerBall(const SheetMoney& money, double moti, double rate)
{
    return (1 - moti) * BallPrice(money, rate) + moti * rate;
}

// Both values end up as divisors, so zero, negative, infinite and NaN inputs are all refused. The
// exchange rate is not tested here; SheetWageOf catches one that makes the wage non-finite.
void RequireMoney(const SheetMoney& money)
{
    if (!(std::isfinite(money.Sennen) && money.Sennen > 0))
        Fail("千円あたりの回転数が0以下では計算できません。");
    if (!(std::isfinite(money.Lend) && money.Lend > 0))
        Fail("貸玉数が0以下では計算できません。");
}

double BallsOut(const SheetCycleTotals& cycle)
{
    return cycle.Balls + cycle.SupportNet;
}

// Lend / Sennen is the net balls a spin uses up; the start prize is added back because those
// returned balls are fired too. With 250 lent, 20 spins per 1000 yen and a prize of 3, that is
// 12.5 + 3 = 15.5 balls to fire. The floor applies to firing alone, and the added seconds come on
// top of it.
double SecondsPerSpin(const Sheet& sheet, const SheetMoney& money)
{
    return std::max(Money::LeastSecondsPerSpin,
                    Money::SecondsPerBallFired * (money.Lend / money.Sennen + sheet.HesoPrize)) +
           Money::SecondsAddedPerSpin;
}

// Only the SpinsAtT1 part depends on the hall's money figures. That is why a solution keeps spins
// and fixed seconds apart and leaves the total time to be worked out here.
double CycleSeconds(const Sheet& sheet, const SheetMoney& money, const SheetCycleTotals& cycle)
{
    return cycle.SpinsAtT1 * SecondsPerSpin(sheet, money) + cycle.FixedSeconds +
           cycle.Balls * Money::SecondsPerBallPaid;
}

// Prices each ceiling row of the solution on its own. The base state must have a ceiling, since it
// is dereferenced unchecked, and CeilingRows must hold at least `Spins` rows.
SheetCeilingTable CeilingTable(const Sheet& sheet, const SheetSolution& solution,
                               const SheetMoney& money)
{
    SheetCeilingTable table;
    table.Spins = sheet.States[static_cast<size_t>(solution.Base)].Ceiling->Spins;
    const double costPerSpin =
        (money.Lend / money.Sennen) * CostPerBall(money, money.Moti, money.Rate);
    for (int32_t c = 0; c < table.Spins; ++c) {
        const SheetCycleTotals& x = solution.CeilingRows[static_cast<size_t>(c)];
        const double yen = BallsOut(x) * money.Rate - x.Spins * costPerSpin;
        table.Yen.push_back(yen);
        table.RestSpins.push_back(x.Spins);
        table.Seconds.push_back(CycleSeconds(sheet, money, x));
        // Only a strictly positive result counts as breaking even; a row that comes to exactly 0
        // yen is passed over.
        if (!table.BreakEven && yen > 0)
            table.BreakEven = c;
    }
    return table;
}

} // namespace

// Gathers the figures without checking them; RequireMoney does that when they are used.
SheetMoney MakeSheetMoney(const ConditionSet& set, const HallRules& rules, double sennen,
                          double moti)
{
    SheetMoney money;
    money.Lend = rules.Lend;
    money.Rate = ExchangeRate(rules, set);
    money.Sennen = sennen;
    money.Moti = moti;
    money.Replay = rules.Replay;
    money.ReplayFee = rules.ReplayFee;
    return money;
}

namespace
{

// `values` is one flat array with TotalCount figures per node, so a node's figures start at node *
// TotalCount. Seconds is not filled in, because it needs a SheetMoney.
SheetCycleTotals TotalsAt(const std::vector<double>& values, int node)
{
    const double* v = &values[static_cast<size_t>(node) * TotalCount];
    SheetCycleTotals totals;
    totals.Balls = v[TotalBalls];
    totals.Spins = v[TotalSpins];
    totals.SupportSpins = v[TotalSupportSpins];
    totals.Jackpots = v[TotalJackpots];
    totals.SupportNet = v[TotalSupportNet];
    totals.SpinsAtT1 = v[TotalSpinsAtT1];
    totals.FixedSeconds = v[TotalFixedSeconds];
    return totals;
}

// Per state: the figures that follow its first entry in a cycle.
void EntryFigures(const Sheet& sheet, const TSheetChain& chain, const std::vector<double>& entry,
                  double entries, SheetSolution& solution)
{
    const std::vector<SheetChainNode>& nodes = chain.Nodes();
    const size_t n = nodes.size();
    const size_t states = sheet.States.size();
    const int base = chain.Base();
    // Two figures with the same stops: the chance of reaching s, and the jackpots before its
    // first entry (not counting one that enters it).
    std::vector<double> own(n * 2, 0.0), stopValue(n * 2, 0.0);
    // These three vectors are reused for every state, so the loop below rewrites each entry that
    // depends on `s`. The slots it never touches stay 0: a node adds nothing of its own to the
    // chance of reaching `s`, and the jackpot count is 0 once `s` is reached.
    std::vector<char> stop(n, 0);
    for (size_t s = 0; s < states; ++s) {
        if (static_cast<int>(s) == base)
            continue;
        for (size_t i = 0; i < n; ++i) {
            stop[i] = static_cast<char>(nodes[i].State == static_cast<int>(s));
            stopValue[i * 2] = 1.0;
            own[i * 2 + 1] = 0.0;
            for (const SheetChainEdge& edge : nodes[i].Edges)
                if (edge.Jackpot &&
                    nodes[static_cast<size_t>(edge.To)].State != static_cast<int>(s))
                    own[i * 2 + 1] += edge.P;
        }
        const std::vector<double> values = chain.Backward(2, own, stop, stopValue, true);
        double reached = 0, after = 0;
        for (size_t i = 0; i < n; ++i)
            if (entry[i] > 0) {
                reached += entry[i] * values[i * 2];
                // Jackpots of the whole cycle less those before the first entry. A path that
                // misses `s` has all its jackpots counted as before, so it adds 0 and dividing by
                // `reached` is enough. Say half the cycles miss `s` with 1 jackpot and half enter
                // it on their first of 3: the means are 2 in all and 0.5 before, so 1.5 / 0.5 = 3
                // jackpots from entry, the entering one included.
                after +=
                    entry[i] * (chain.ToBase()[i * TotalCount + TotalJackpots] - values[i * 2 + 1]);
            }
        solution.Reach[s] = reached / entries;
        if (reached > 0)
            solution.MeanJackpotsFromEntry[s] = after / reached;
    }
}

// The chain's long run gathered by state, per entry of the base state: `Entry` holds each base
// node's visits (the other nodes 0), `Entries` their sum.
struct TLongRun {
    std::vector<double> Entry;
    std::vector<double> Visits, Hits, Spins; // by state
    double Entries = 0;
    double ByJackpot = 0; // jackpots that lead into the base state
};

// Sums the chain's visit frequencies by state. The frequencies need no particular scale, because
// users of the result divide by Entries or by another sum of the same kind.
TLongRun GatherLongRun(const TSheetChain& chain, size_t states)
{
    const std::vector<SheetChainNode>& nodes = chain.Nodes();
    const std::vector<double>& frequency = chain.Frequency();
    const int base = chain.Base();
    TLongRun run;
    run.Entry.assign(nodes.size(), 0.0);
    run.Visits.assign(states, 0.0);
    run.Hits.assign(states, 0.0);
    run.Spins.assign(states, 0.0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SheetChainNode& node = nodes[i];
        const size_t s = static_cast<size_t>(node.State);
        run.Visits[s] += frequency[i];
        run.Hits[s] += frequency[i] * node.Hit;
        run.Spins[s] += frequency[i] * node.Spins;
        // A base node with another offset adds to the state's visits, hits and spins but is not an
        // entry, so it must not start a cycle.
        if (node.State == base && node.Offset == 0) {
            run.Entry[i] = frequency[i];
            run.Entries += frequency[i];
        }
        for (const SheetChainEdge& edge : node.Edges)
            if (edge.Jackpot && nodes[static_cast<size_t>(edge.To)].State == base)
                run.ByJackpot += frequency[i] * edge.P;
    }
    // Later steps divide by Entries. The negated test also catches NaN, and TrySolve turns the
    // exception into "no solution", so callers see the message about an endless streak instead of
    // this one.
    if (!(run.Entries > 0))
        Fail("この機種表の状態の連立方程式が解けません");
    return run;
}

// The long-run cycle: each base node's totals to the next entry, weighted by its entries.
SheetCycleTotals LongRunCycle(const TLongRun& run, const std::vector<double>& toBase)
{
    double cycle[TotalCount] = {};
    for (size_t i = 0; i < run.Entry.size(); ++i)
        if (run.Entry[i] > 0)
            for (size_t c = 0; c < TotalCount; ++c)
                cycle[c] += run.Entry[i] / run.Entries * toBase[i * TotalCount + c];
    const std::vector<double> cycleValues(cycle, cycle + TotalCount);
    return TotalsAt(cycleValues, 0);
}

// Each state's chance of a jackpot per visit, its visits and spins per entry of the base state.
void StateFigures(const TSheetChain& chain, const TLongRun& run, SheetSolution& solution)
{
    const size_t n = run.Visits.size();
    solution.HitProbability.resize(n);
    solution.Visits.resize(n);
    solution.StateSpins.resize(n);
    for (size_t s = 0; s < n; ++s) {
        // A state the long run never visits would give 0 / 0, so it shows the jackpot chance of
        // its fresh node instead.
        solution.HitProbability[s] =
            run.Visits[s] > 0
                ? run.Hits[s] / run.Visits[s]
                : chain.Nodes()[static_cast<size_t>(chain.FreshNode(static_cast<int>(s)))].Hit;
        solution.Visits[s] = run.Visits[s] / run.Entries;
        solution.StateSpins[s] = run.Spins[s] / run.Entries;
    }
}

// A hidden state's share of the spins of the states that look alike.
void HiddenShares(const Sheet& sheet, SheetSolution& solution)
{
    const size_t n = sheet.States.size();
    solution.HiddenShare.assign(n, std::nullopt);
    for (size_t s = 0; s < n; ++s) {
        if (sheet.States[s].LooksLike.empty())
            continue;
        const int shown = ShownState(sheet, static_cast<int>(s));
        double all = 0;
        for (size_t t = 0; t < n; ++t)
            if (ShownState(sheet, static_cast<int>(t)) == shown)
                all += solution.StateSpins[t];
        solution.HiddenShare[s] = all > 0 ? solution.StateSpins[s] / all : 0.0;
    }
}

// A base jackpot's streak: it, and the jackpots to the base state's next entry; and the chance
// that it enters a streak at all.
void BaseJackpotStreak(const Sheet& sheet, const TSheetChain& chain, SheetSolution& solution)
{
    const std::vector<SheetChainNode>& nodes = chain.Nodes();
    const std::vector<double>& toBase = chain.ToBase();
    const int base = chain.Base();
    const SheetState& baseState = sheet.States[static_cast<size_t>(base)];
    const SheetTable& baseTable =
        sheet.Tables[static_cast<size_t>(sheet.TableIndex(baseState.Table))];
    std::vector<double> own(nodes.size(), 0.0), stopValue(nodes.size(), 0.0);
    const std::vector<char> stop(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i)
        own[i] = nodes[i].Hit;
    const std::vector<double> another = chain.Backward(1, own, stop, stopValue, false);
    // Starts at 1 for the base jackpot itself. A row that leads straight back to the base adds
    // nothing; a row of 60 percent into a state with 2.5 jackpots still to come adds 1.5, making
    // 2.5.
    solution.MeanJackpotsPerBaseJackpot = 1.0;
    for (const SheetRow& row : baseTable.Rows) {
        const int to = sheet.StateIndex(row.To);
        if (to == base)
            continue;
        const int fresh = chain.FreshNode(to);
        solution.MeanJackpotsPerBaseJackpot +=
            (row.Share / 100.0) * toBase[static_cast<size_t>(fresh) * TotalCount + TotalJackpots];
        solution.RushEntry += (row.Share / 100.0) * another[static_cast<size_t>(fresh)];
    }
}

// The solution of a sheet whose rules other than the cycle's bounds hold.
SheetSolution SolveStructure(const Sheet& sheet)
{
    const TSheetChain chain(sheet);
    const std::vector<double>& toBase = chain.ToBase();
    const size_t n = sheet.States.size();
    const size_t base = static_cast<size_t>(chain.Base());
    SheetSolution solution;
    solution.Base = chain.Base();
    for (size_t s = 0; s < n; ++s)
        solution.FromState.push_back(TotalsAt(toBase, chain.FreshNode(static_cast<int>(s))));

    // Entries of the base state in the long run, and what the other states get per entry.
    const TLongRun run = GatherLongRun(chain, n);
    solution.Cycle = LongRunCycle(run, toBase);
    // The fresh node is only one of the ways into the base state, so its totals are replaced by
    // the long-run mix.
    solution.FromState[base] = solution.Cycle;
    StateFigures(chain, run, solution);
    solution.Reach.assign(n, 0.0);
    solution.MeanJackpotsFromEntry.assign(n, std::nullopt);
    // All figures are per base entry, so this is 1 by definition. It has to follow StateFigures,
    // whose count takes in base nodes at every offset. EntryFigures skips the base state, so its
    // reach and jackpots are set here as well.
    solution.Visits[base] = 1.0;
    solution.BaseHitProbability = solution.HitProbability[base];
    solution.Reach[base] = 1.0;
    // The cycle's count starts after the entry, so the share of entries made by a jackpot is
    // added. This matches the other states, whose figure includes the jackpot that enters them.
    solution.MeanJackpotsFromEntry[base] = solution.Cycle.Jackpots + run.ByJackpot / run.Entries;
    EntryFigures(sheet, chain, run.Entry, run.Entries, solution);
    HiddenShares(sheet, solution);
    BaseJackpotStreak(sheet, chain, solution);
    for (int row : chain.CeilingRows())
        solution.CeilingRows.push_back(TotalsAt(toBase, row));
    return solution;
}

// `format` must take exactly one double; text beyond 63 characters is cut off.
std::string Figure(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The state whose jackpots make up most of a cycle; without a solution, the one whose fresh
// visit most surely ends in a jackpot.
int LongestStreakState(const Sheet& sheet, const SheetSolution* solution)
{
    int best = 0;
    double most = -1;
    for (size_t s = 0; s < sheet.States.size(); ++s) {
        const SheetState& state = sheet.States[s];
        double weight = 0;
        if (solution)
            weight = solution->Visits[s] * solution->HitProbability[s];
        else if (state.Spins)
            weight = 1.0 - std::pow(1.0 - 1.0 / state.Odds, *state.Spins);
        if (weight > most) {
            most = weight;
            best = static_cast<int>(s);
        }
    }
    return best;
}

// Marks the state's "odds" field, whichever of its figures is the cause.
SheetIssue StateIssue(const Sheet& sheet, int state, const std::string& message)
{
    return {{SheetPlace::Kind::State, state, -1, -1, "odds"},
            "状態 '" + sheet.States[static_cast<size_t>(state)].Name + "' " + message};
}

} // namespace

namespace
{

// The cycle's bounds for a sheet whose solution is `solution`, or null when it had none.
std::vector<SheetIssue> CycleIssues(const Sheet& sheet, const SheetSolution* found, bool warnings,
                                    std::optional<int> tooLarge = std::nullopt)
{
    std::vector<SheetIssue> issues;
    // Tested before the missing solution, because a chain that is too large has no solution either
    // and would otherwise be reported as an endless streak. In both cases a call for warnings
    // returns nothing; the call for errors reports them.
    if (tooLarge) {
        if (!warnings)
            issues.push_back({{SheetPlace::Kind::State, *tooLarge, -1, -1, "ceiling"},
                              "状態 '" + sheet.States[static_cast<size_t>(*tooLarge)].Name +
                                  "' の天井の回転数と状態の組み合わせが多すぎて計算できません"
                                  "（天井の spins を小さくしてください）"});
        return issues;
    }
    if (!found) {
        if (!warnings)
            issues.push_back(StateIssue(sheet, LongestStreakState(sheet, nullptr),
                                        "の大当りが終わりません: 1サイクルの大当りが数えきれない"
                                        "ほど続きます（odds と spins を確かめてください）"));
        return issues;
    }
    const SheetSolution& solution = *found;
    const SheetCycleTotals& cycle = solution.Cycle;
    // No SheetMoney is at hand here, so a fixed least time per spin stands in for SecondsPerSpin.
    // The bound therefore depends on the sheet alone and not on the hall.
    const double seconds = cycle.SpinsAtT1 * SheetCycleBounds::LeastSecondsPerSpin +
                           cycle.FixedSeconds + cycle.Balls * Money::SecondsPerBallPaid;
    const int state = LongestStreakState(sheet, &solution);
    if (!warnings) {
        // Written as a negated "finite and within bounds", so infinity and NaN fail too. At most
        // one error is given, with the jackpot count taking precedence over the time.
        if (!(std::isfinite(cycle.Jackpots) && cycle.Jackpots <= SheetCycleBounds::MaxJackpots))
            issues.push_back(StateIssue(sheet, state,
                                        "の大当りが続きすぎます: 1サイクルの大当りが平均 " +
                                            Figure("%.0f", cycle.Jackpots) +
                                            " 回です（10000 回まで。odds と spins を確かめて"
                                            "ください）"));
        else if (!(std::isfinite(seconds) && seconds <= SheetCycleBounds::MaxSeconds))
            issues.push_back(
                StateIssue(sheet, state,
                           "のために1サイクルが長すぎます: 打ち終えるまで平均 " +
                               Figure("%.1f", seconds / SheetCycleBounds::MaxSeconds) +
                               " 年かかります（1年まで。odds と spins を確かめてください）"));
    } else if (cycle.Jackpots > SheetCycleBounds::WarnJackpots &&
               cycle.Jackpots <= SheetCycleBounds::MaxJackpots) {
        issues.push_back(StateIssue(sheet, state,
                                    "の大当りが1サイクルに平均 " + Figure("%.0f", cycle.Jackpots) +
                                        " 回続きます（100 回を超える機種はまずありません）"));
    }
    return issues;
}

// The solution, or null when the chain has none in doubles (a streak that never ends) or is too
// large to hold (`tooLarge` then names the state whose ceiling makes it so).
std::optional<SheetSolution> TrySolve(const Sheet& sheet, std::optional<int>& tooLarge)
{
    try {
        return SolveStructure(sheet);
    } catch (const ECalculationError&) {
        // Covers Fail in GatherLongRun too. `tooLarge` stays unset here, and that is how
        // CycleIssues tells an endless streak from a chain too large to hold.
        return std::nullopt;
    } catch (const ESheetChainTooLarge& e) {
        tooLarge = e.State;
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        // Running out of memory does not say which state caused it, so the base state is named.
        tooLarge = sheet.StateIndex(sheet.Base);
        return std::nullopt;
    }
}

} // namespace

// Does not run ValidateSheetRules, so the caller must have done that: SolveStructure uses the
// state and table indexes it looks up without checking them. Each call solves the sheet afresh.
std::vector<SheetIssue> SheetCycleIssues(const Sheet& sheet, bool warnings)
{
    std::optional<int> tooLarge;
    const std::optional<SheetSolution> solution = TrySolve(sheet, tooLarge);
    return CycleIssues(sheet, solution ? &*solution : nullptr, warnings, tooLarge);
}

SheetSolution SolveSheet(const Sheet& sheet)
{
    RequireRules(sheet);
    std::optional<int> tooLarge;
    std::optional<SheetSolution> solution = TrySolve(sheet, tooLarge);
    const std::vector<SheetIssue> issues =
        CycleIssues(sheet, solution ? &*solution : nullptr, false, tooLarge);
    if (!issues.empty())
        Fail("この機種表は計算できません: " + issues.front().Message);
    // The solution is present here, because CycleIssues asked for errors returns an issue whenever
    // it is null.
    return std::move(*solution);
}

// Worked through: 4500 balls out over 300 spins at 4 yen is 60 yen per spin; 250 lent at 20 spins
// per 1000 yen is 12.5 balls, or 50 yen. The net is 10 yen, and at 200 spins an hour the wage is
// 2000 yen.
SheetWage SheetWageOf(const Sheet& sheet, const SheetSolution& solution, const SheetMoney& money)
{
    RequireMoney(money);
    const SheetCycleTotals& cycle = solution.Cycle;
    SheetWage wage;
    wage.ValuePerSpin = BallsOut(cycle) * money.Rate / cycle.Spins;
    wage.CostPerBall = CostPerBall(money, money.Moti, money.Rate);
    wage.CostPerSpin = (money.Lend / money.Sennen) * wage.CostPerBall;
    wage.NetPerSpin = wage.ValuePerSpin - wage.CostPerSpin;
    // Averaged over the whole cycle, including support and payout time, so it is not simply an
    // hour divided by SecondsPerSpin.
    wage.SpinsPerHour = Money::SecondsPerHour * cycle.Spins / CycleSeconds(sheet, money, cycle);
    wage.HourlyWage = wage.NetPerSpin * wage.SpinsPerHour;
    // One test on the last figure is enough, since infinities and NaN from the steps before, such
    // as a cycle without spins, carry through to it.
    if (!std::isfinite(wage.HourlyWage))
        Fail("この機種表と交換率では時給を計算できません。");
    return wage;
}

SheetTheory ComputeSheetTheory(const Sheet& sheet, const SheetMoney& money)
{
    // SheetWageOf checks this again; doing it first refuses bad money before the sheet is solved.
    RequireMoney(money);
    const SheetSolution solution = SolveSheet(sheet);
    SheetTheory theory;
    theory.Money = money;
    theory.Cycle = solution.Cycle;
    theory.Cycle.Seconds = CycleSeconds(sheet, money, theory.Cycle);
    theory.BallsOut = BallsOut(theory.Cycle);
    theory.BaseHitProbability = solution.BaseHitProbability;
    theory.Wage = SheetWageOf(sheet, solution, money);

    // The spins per 1000 yen at which value and cost per spin are equal, found by solving that
    // equation for Sennen. With 4500 balls out, 300 spins, 250 lent, no replay and a rate of 3,
    // bought balls need 250 * 4 * 300 / 13500 = 22.2. With held balls alone the rate cancels out,
    // leaving 250 * 300 / 4500 = 16.7. A cycle that pays out no balls on balance has no border.
    auto border = [&](double rate, double moti) -> std::optional<double> {
        const double denominator = theory.BallsOut * rate;
        if (!(rate > 0) || !(denominator > 0))
            return std::nullopt;
        const double s =
            money.Lend * CostPerBall(money, moti, rate) * theory.Cycle.Spins / denominator;
        return std::isfinite(s) ? std::optional<double>(s) : std::nullopt;
    };
    theory.Borders.push_back({money.Rate, border(money.Rate, 0), border(money.Rate, 1)});
    for (double rate : StandardBorderRates)
        theory.Borders.push_back({rate, border(rate, 0), border(rate, 1)});

    theory.Visits = solution.Visits;
    theory.MeanJackpotsPerBaseJackpot = solution.MeanJackpotsPerBaseJackpot;
    theory.RushEntry = solution.RushEntry;
    for (size_t s = 0; s < sheet.States.size(); ++s) {
        SheetStateFigures figures;
        figures.HitProbability = solution.HitProbability[s];
        figures.ReachProbability = solution.Reach[s];
        figures.MeanJackpotsFromEntry = solution.MeanJackpotsFromEntry[s];
        // Reads the mean as that of a streak with a constant chance p of going on, 1 / (1 - p): 4
        // jackpots give 0.75. Below 1 the formula would turn negative, so the figure stays empty.
        if (figures.MeanJackpotsFromEntry && *figures.MeanJackpotsFromEntry >= 1)
            figures.EffectiveContinuation = 1.0 - 1.0 / *figures.MeanJackpotsFromEntry;
        figures.HiddenShare = solution.HiddenShare[s];
        theory.States.push_back(figures);
    }
    if (solution.BaseHitProbability > 0)
        theory.BallsPerFirstHit = theory.Cycle.Balls / solution.BaseHitProbability;
    if (sheet.States[static_cast<size_t>(solution.Base)].Ceiling)
        theory.Ceiling = CeilingTable(sheet, solution, money);
    return theory;
}

// Solves the sheet on every call. To price one sheet at many rates, keep the result of SolveSheet
// and call SheetWageOf with it.
SheetWage SheetNetPerSpin(const Sheet& sheet, double s, double m, const ConditionSet& set,
                          const HallRules& rules)
{
    return SheetWageOf(sheet, SolveSheet(sheet), MakeSheetMoney(set, rules, s, m));
}
