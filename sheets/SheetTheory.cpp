#include "sheets/SheetTheory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/Money.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

[[noreturn]] void Fail(const std::string& messageUtf8)
{
    throw ECalculationError(Utf8ToCp932Lossy(messageUtf8));
}

void RequireSound(const Sheet& sheet)
{
    const std::vector<SheetIssue> issues = ValidateSheet(sheet);
    if (!issues.empty())
        Fail("この機種表は計算できません: " + issues.front().Message);
}

// A dense LU factorisation with partial pivoting, for the few states of a sheet.
class TDenseLu
{
public:
    explicit TDenseLu(std::vector<double> matrix, size_t n)
        : FA(std::move(matrix)), FN(n), FPivot(n)
    {
        for (size_t k = 0; k < n; ++k) {
            size_t best = k;
            for (size_t i = k + 1; i < n; ++i)
                if (std::fabs(At(i, k)) > std::fabs(At(best, k)))
                    best = i;
            FPivot[k] = best;
            if (best != k)
                for (size_t j = 0; j < n; ++j)
                    std::swap(At(k, j), At(best, j));
            if (At(k, k) == 0)
                Fail("この機種表の状態の連立方程式が解けません");
            for (size_t i = k + 1; i < n; ++i) {
                const double factor = At(i, k) / At(k, k);
                At(i, k) = factor;
                for (size_t j = k + 1; j < n; ++j)
                    At(i, j) -= factor * At(k, j);
            }
        }
    }

    // A x = b, in place.
    void Solve(std::vector<double>& b) const
    {
        for (size_t k = 0; k < FN; ++k)
            std::swap(b[k], b[FPivot[k]]);
        for (size_t i = 0; i < FN; ++i)
            for (size_t j = 0; j < i; ++j)
                b[i] -= At(i, j) * b[j];
        for (size_t i = FN; i-- > 0;) {
            for (size_t j = i + 1; j < FN; ++j)
                b[i] -= At(i, j) * b[j];
            b[i] /= At(i, i);
        }
    }

    // Aᵀ x = b, in place: Uᵀ, then Lᵀ, then the row swaps undone in reverse.
    void SolveTransposed(std::vector<double>& b) const
    {
        for (size_t i = 0; i < FN; ++i) {
            for (size_t j = 0; j < i; ++j)
                b[i] -= At(j, i) * b[j];
            b[i] /= At(i, i);
        }
        for (size_t i = FN; i-- > 0;)
            for (size_t j = i + 1; j < FN; ++j)
                b[i] -= At(j, i) * b[j];
        for (size_t k = FN; k-- > 0;)
            std::swap(b[k], b[FPivot[k]]);
    }

private:
    double& At(size_t i, size_t j) { return FA[i * FN + j]; }
    double At(size_t i, size_t j) const { return FA[i * FN + j]; }

    std::vector<double> FA;
    size_t FN;
    std::vector<size_t> FPivot;
};

// The spin limit of a fresh visit: the ceiling for the base state, `spins` for the others.
std::optional<int32_t> SpinLimit(const Sheet& sheet, size_t s, int base)
{
    const SheetState& state = sheet.States[s];
    if (static_cast<int>(s) == base)
        return state.Ceiling ? std::optional<int32_t>(state.Ceiling->Spins) : std::nullopt;
    return state.Spins;
}

// Where a visit that runs out of spins goes.
int NextWithoutHit(const Sheet& sheet, size_t s, int base)
{
    const SheetState& state = sheet.States[s];
    if (static_cast<int>(s) == base)
        return state.Ceiling ? sheet.StateIndex(state.Ceiling->To) : -1;
    return state.Spins ? sheet.StateIndex(state.After) : -1;
}

// The totals that follow a jackpot of a state's table: Σ (share/100)(balls + X_to), with X of
// the base state counted as 0.
SheetCycleTotals AfterJackpot(const Sheet& sheet, size_t s, const SheetSolution& solution)
{
    SheetCycleTotals sum;
    const SheetTable& table =
        sheet.Tables[static_cast<size_t>(sheet.TableIndex(sheet.States[s].Table))];
    for (const SheetRow& row : table.Rows) {
        const double w = row.Share / 100.0;
        sum.Balls += w * row.Balls;
        const int to = sheet.StateIndex(row.To);
        if (to == solution.Base)
            continue;
        const SheetCycleTotals& x = solution.FromState[static_cast<size_t>(to)];
        sum.Balls += w * x.Balls;
        sum.Spins += w * x.Spins;
        sum.SupportSpins += w * x.SupportSpins;
        sum.Jackpots += w * x.Jackpots;
    }
    return sum;
}

// X of the base state's visit with a spin limit of `limit` (none: unlimited), given the other
// states' X in `solution`.
SheetCycleTotals BaseVisit(const Sheet& sheet, const SheetSolution& solution,
                           const SheetCycleTotals& afterJackpot, double noHitPower)
{
    const size_t base = static_cast<size_t>(solution.Base);
    const double p = 1.0 / sheet.States[base].Odds;
    const double h = 1.0 - noHitPower;
    SheetCycleTotals x;
    x.Spins = h / p + h * afterJackpot.Spins;
    x.SupportSpins = h * afterJackpot.SupportSpins;
    x.Jackpots = h + h * afterJackpot.Jackpots;
    x.Balls = h * afterJackpot.Balls;
    const int next = NextWithoutHit(sheet, base, solution.Base);
    if (next >= 0 && next != solution.Base) {
        const SheetCycleTotals& y = solution.FromState[static_cast<size_t>(next)];
        x.Spins += (1 - h) * y.Spins;
        x.SupportSpins += (1 - h) * y.SupportSpins;
        x.Jackpots += (1 - h) * y.Jackpots;
        x.Balls += (1 - h) * y.Balls;
    }
    return x;
}

double BallPrice(const SheetMoney& money, double rate)
{
    return money.Replay ? rate * (1 + money.ReplayFee / 100) : 1000.0 / money.Lend;
}

double CostPerBall(const SheetMoney& money, double moti, double rate)
{
    return (1 - moti) * BallPrice(money, rate) + moti * rate;
}

void RequireMoney(const SheetMoney& money)
{
    if (!(std::isfinite(money.Sennen) && money.Sennen > 0))
        Fail("千円あたりの回転数が0以下では計算できません。");
    if (!(std::isfinite(money.Lend) && money.Lend > 0))
        Fail("貸玉数が0以下では計算できません。");
}

double BallsOut(const Sheet& sheet, const SheetCycleTotals& cycle)
{
    return cycle.Balls + cycle.SupportSpins * sheet.SupportNet;
}

double SecondsPerSpin(const Sheet& sheet, const SheetMoney& money)
{
    return std::max(Money::LeastSecondsPerSpin,
                    Money::SecondsPerBallFired * (money.Lend / money.Sennen + sheet.HesoPrize)) +
           Money::SecondsAddedPerSpin;
}

double CycleSeconds(const Sheet& sheet, const SheetMoney& money, const SheetCycleTotals& cycle)
{
    return cycle.Spins * SecondsPerSpin(sheet, money) + cycle.SupportSpins * sheet.SupportSeconds +
           cycle.Balls * Money::SecondsPerBallPaid;
}

SheetCeilingTable CeilingTable(const Sheet& sheet, const SheetSolution& solution,
                               const SheetMoney& money)
{
    const size_t base = static_cast<size_t>(solution.Base);
    const SheetState& state = sheet.States[base];
    SheetCeilingTable table;
    table.Spins = state.Ceiling->Spins;
    table.Yen.resize(static_cast<size_t>(table.Spins));
    table.RestSpins.resize(static_cast<size_t>(table.Spins));
    table.Seconds.resize(static_cast<size_t>(table.Spins));
    const SheetCycleTotals afterJackpot = AfterJackpot(sheet, base, solution);
    const double q = 1.0 - 1.0 / state.Odds;
    const double costPerSpin =
        (money.Lend / money.Sennen) * CostPerBall(money, money.Moti, money.Rate);
    // q^L for L = 1 .. C: a product from the last exact power, so that the rounding of the
    // chain stays within a few units of the last place.
    double power = 1.0;
    std::vector<double> powers(static_cast<size_t>(table.Spins) + 1);
    powers[0] = 1.0;
    for (int32_t l = 1; l <= table.Spins; ++l) {
        power = l % 32 == 0 ? std::pow(q, l) : power * q;
        powers[static_cast<size_t>(l)] = power;
    }
    for (int32_t c = 0; c < table.Spins; ++c) {
        const SheetCycleTotals x =
            BaseVisit(sheet, solution, afterJackpot, powers[static_cast<size_t>(table.Spins - c)]);
        const double yen = BallsOut(sheet, x) * money.Rate - x.Spins * costPerSpin;
        table.Yen[static_cast<size_t>(c)] = yen;
        table.RestSpins[static_cast<size_t>(c)] = x.Spins;
        table.Seconds[static_cast<size_t>(c)] = CycleSeconds(sheet, money, x);
        if (!table.BreakEven && yen > 0)
            table.BreakEven = c;
    }
    return table;
}

} // namespace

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

// The solution of a sheet whose rules other than the cycle's bounds hold.
SheetSolution SolveStructure(const Sheet& sheet)
{
    const size_t n = sheet.States.size();
    SheetSolution solution;
    solution.Base = sheet.StateIndex(sheet.Base);
    solution.HitProbability.resize(n);
    // A = I − P without the base state's column (its X counts 0 when reached again).
    std::vector<double> a(n * n, 0.0);
    std::vector<double> balls(n), spins(n), support(n), jackpots(n);
    for (size_t s = 0; s < n; ++s) {
        const SheetState& state = sheet.States[s];
        const double p = 1.0 / state.Odds;
        const std::optional<int32_t> limit = SpinLimit(sheet, s, solution.Base);
        const double h = limit ? 1.0 - std::pow(1.0 - p, *limit) : 1.0;
        const double visitSpins = limit ? h / p : 1.0 / p;
        solution.HitProbability[s] = h;
        (state.Support ? support[s] : spins[s]) = visitSpins;
        jackpots[s] = h;
        a[s * n + s] += 1.0;
        const SheetTable& table = sheet.Tables[static_cast<size_t>(sheet.TableIndex(state.Table))];
        for (const SheetRow& row : table.Rows) {
            const double w = h * (row.Share / 100.0);
            balls[s] += w * row.Balls;
            const int to = sheet.StateIndex(row.To);
            if (to != solution.Base)
                a[s * n + static_cast<size_t>(to)] -= w;
        }
        const int next = NextWithoutHit(sheet, s, solution.Base);
        if (limit && next >= 0 && next != solution.Base)
            a[s * n + static_cast<size_t>(next)] -= 1.0 - h;
    }
    const TDenseLu lu(std::move(a), n);
    lu.Solve(balls);
    lu.Solve(spins);
    lu.Solve(support);
    lu.Solve(jackpots);
    solution.FromState.resize(n);
    for (size_t s = 0; s < n; ++s)
        solution.FromState[s] = {balls[s], spins[s], support[s], jackpots[s], 0.0};
    // Visits: the row of A⁻¹ that belongs to the base state.
    solution.Visits.assign(n, 0.0);
    solution.Visits[static_cast<size_t>(solution.Base)] = 1.0;
    lu.SolveTransposed(solution.Visits);

    // J_s, the chance of a jackpot from a fresh visit of s before the base state:
    // J_s = h_s + (1 − h_s) J_next, with J of the base state 0.
    std::vector<double> b(n * n, 0.0);
    std::vector<double> another(n, 0.0);
    for (size_t s = 0; s < n; ++s) {
        b[s * n + s] = 1.0;
        if (static_cast<int>(s) == solution.Base)
            continue;
        another[s] = solution.HitProbability[s];
        const int next = NextWithoutHit(sheet, s, solution.Base);
        if (next >= 0 && next != solution.Base)
            b[s * n + static_cast<size_t>(next)] -= 1.0 - solution.HitProbability[s];
    }
    TDenseLu(std::move(b), n).Solve(another);

    const SheetTable& baseTable = sheet.Tables[static_cast<size_t>(
        sheet.TableIndex(sheet.States[static_cast<size_t>(solution.Base)].Table))];
    solution.MeanJackpotsPerBaseJackpot = 1.0;
    for (const SheetRow& row : baseTable.Rows) {
        const int to = sheet.StateIndex(row.To);
        if (to == solution.Base)
            continue;
        solution.MeanJackpotsPerBaseJackpot +=
            (row.Share / 100.0) * solution.FromState[static_cast<size_t>(to)].Jackpots;
        solution.RushEntry += (row.Share / 100.0) * another[static_cast<size_t>(to)];
    }
    return solution;
}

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

SheetIssue StateIssue(const Sheet& sheet, int state, const std::string& message)
{
    return {{SheetPlace::Kind::State, state, -1, -1, "odds"},
            "状態 '" + sheet.States[static_cast<size_t>(state)].Name + "' " + message};
}

} // namespace

std::vector<SheetIssue> SheetCycleIssues(const Sheet& sheet, bool warnings)
{
    std::vector<SheetIssue> issues;
    SheetSolution solution;
    try {
        solution = SolveStructure(sheet);
    } catch (const ECalculationError&) {
        if (!warnings)
            issues.push_back(StateIssue(sheet, LongestStreakState(sheet, nullptr),
                                        "の大当りが終わりません: 1サイクルの大当りが数えきれない"
                                        "ほど続きます（odds と spins を確かめてください）"));
        return issues;
    }
    const SheetCycleTotals& cycle = solution.FromState[static_cast<size_t>(solution.Base)];
    const double seconds = cycle.Spins * SheetCycleBounds::LeastSecondsPerSpin +
                           cycle.SupportSpins * sheet.SupportSeconds +
                           cycle.Balls * Money::SecondsPerBallPaid;
    const int state = LongestStreakState(sheet, &solution);
    if (!warnings) {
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

SheetSolution SolveSheet(const Sheet& sheet)
{
    RequireSound(sheet);
    return SolveStructure(sheet);
}

SheetWage SheetWageOf(const Sheet& sheet, const SheetSolution& solution, const SheetMoney& money)
{
    RequireMoney(money);
    const SheetCycleTotals& cycle = solution.FromState[static_cast<size_t>(solution.Base)];
    SheetWage wage;
    wage.ValuePerSpin = BallsOut(sheet, cycle) * money.Rate / cycle.Spins;
    wage.CostPerBall = CostPerBall(money, money.Moti, money.Rate);
    wage.CostPerSpin = (money.Lend / money.Sennen) * wage.CostPerBall;
    wage.NetPerSpin = wage.ValuePerSpin - wage.CostPerSpin;
    wage.SpinsPerHour = Money::SecondsPerHour * cycle.Spins / CycleSeconds(sheet, money, cycle);
    wage.HourlyWage = wage.NetPerSpin * wage.SpinsPerHour;
    if (!std::isfinite(wage.HourlyWage))
        Fail("この機種表と交換率では時給を計算できません。");
    return wage;
}

SheetTheory ComputeSheetTheory(const Sheet& sheet, const SheetMoney& money)
{
    RequireMoney(money);
    const SheetSolution solution = SolveSheet(sheet);
    SheetTheory theory;
    theory.Money = money;
    theory.Cycle = solution.FromState[static_cast<size_t>(solution.Base)];
    theory.Cycle.Seconds = CycleSeconds(sheet, money, theory.Cycle);
    theory.BallsOut = BallsOut(sheet, theory.Cycle);
    theory.BaseHitProbability = solution.HitProbability[static_cast<size_t>(solution.Base)];
    theory.Wage = SheetWageOf(sheet, solution, money);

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
    if (sheet.States[static_cast<size_t>(solution.Base)].Ceiling)
        theory.Ceiling = CeilingTable(sheet, solution, money);
    return theory;
}

SheetWage SheetNetPerSpin(const Sheet& sheet, double s, double m, const ConditionSet& set,
                          const HallRules& rules)
{
    return SheetWageOf(sheet, SolveSheet(sheet), MakeSheetMoney(set, rules, s, m));
}
