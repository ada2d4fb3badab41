// The figures of a session. The theory is reached through the machine's own model: for a
// classic line, the theoretical wage's NetPerSpin at the stored Bairitsu.
#include "journal/JournalFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "conditions/ConditionStore.h"
#include "conditions/Theory.h"
#include "journal/PoissonInterval.h"
#include "model/Money.h"
#include "model/MachineLine.h"
#include "model/MachineRecord.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"

namespace
{

std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// A session's copy holds exactly the thirteen fields the set had, read as the settings file's
// set is read.
bool DecodeSetValue(std::string_view text, ConditionSet& set)
{
    if (SplitAt(text, ',').size() != 13 || !DecodeConditionSet(text, set))
        return false;
    return set.Rate > 0 && std::isfinite(set.Rate);
}

// The data counters against the machine's ceiling: a counter at the ceiling or above is already
// in the ceiling's time-short, which no seat is.
std::string CountProblem(const JournalSession& session, const JournalTheory& theory)
{
    if (theory.SeatValue.empty())
        return {};
    const auto ceiling = static_cast<int64_t>(theory.SeatValue.size());
    for (const auto& [label, count] :
         {std::pair{"座った時", session.StartCount}, std::pair{"やめた時", session.EndCount}})
        if (count >= ceiling)
            return std::string(label) + "のデータカウンタ " + std::to_string(count) + " は天井の " +
                   std::to_string(ceiling) + " 回より小さくしてください";
    return {};
}

} // namespace

void PlayClock(const ConditionSet& set, std::string& opens, std::string& closes)
{
    if (set.PlayStart < 0 || set.PlayEnd < set.PlayStart || set.PlayEnd >= HourSlots)
        return;
    auto clock = [](int hour) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:00", std::min(hour, 24));
        return std::string(text);
    };
    opens = clock(8 + set.PlayStart);
    closes = clock(9 + set.PlayEnd);
}

std::string EncodeHallValues(const ConditionSet& set, const HallRules* rules)
{
    std::string text = Cp932ToUtf8(EncodeConditionSet(set));
    if (rules)
        text += '\n' + EncodeHallRules(*rules);
    return text;
}

bool DecodeHallValues(const std::string& text, JournalHall& hall, std::string& problem)
{
    const auto lines = SplitAt(text, '\n');
    hall = JournalHall{};
    hall.Set = DefaultConditions();
    if (lines.size() > 2 || !DecodeSetValue(lines[0], hall.Set) ||
        (lines.size() == 2 && !ParseHallRules(std::string(lines[1]), hall.Rules))) {
        problem = "ホールの条件の値が読めません";
        return false;
    }
    return true;
}

// A sheet's copy is the TOML text of that one machine. Its cycle is solved once; each spin rate
// and held share then costs only the money.
void TFigureCalculator::PrepareSheet(const JournalSession& session, Prepared& p)
{
    const SheetFileContents contents = ParseSheetText(session.MachineSpec);
    if (contents.Machines.size() != 1) {
        p.Problem = contents.Problems.empty()
                        ? std::string("台の諸元表の写しに機種が1つではありません")
                        : "台の諸元表の写しが読めません: " + contents.Problems.front().Message;
        return;
    }
    auto sheet = std::make_shared<const Sheet>(contents.Machines.front());
    std::shared_ptr<const SheetSolution> solution;
    try {
        solution = std::make_shared<const SheetSolution>(SolveSheet(*sheet));
    } catch (const ECalculationError& e) {
        p.Problem = Cp932ToUtf8(e.Message);
        return;
    }
    const JournalHall hall = p.Hall;
    p.Theory.Exchange = ExchangeRate(hall.Rules, hall.Set);
    p.Theory.Lend = hall.Rules.Lend;
    if (sheet->States[static_cast<size_t>(solution->Base)].Ceiling) {
        // Any spin rate gives the same h; the table is read at an ordinary one.
        try {
            const SheetTheory theory =
                ComputeSheetTheory(*sheet, MakeSheetMoney(hall.Set, hall.Rules, 25, 0));
            const SheetCeilingTable& table = *theory.Ceiling;
            for (size_t c = 0; c < table.Yen.size(); ++c)
                p.Theory.SeatValue.push_back(table.Yen[c] -
                                             theory.Wage.NetPerSpin * table.RestSpins[c]);
        } catch (const ECalculationError& e) {
            p.Problem = Cp932ToUtf8(e.Message);
            return;
        }
    }
    // NetPerSpin is linear in the price of a bought ball, so a day that bought with both cash
    // and saved balls is the mix of the two prices by their shares.
    p.Theory.NetPerSpin = [sheet, solution, hall](double s, double m, double replayed) {
        SheetMoney money = MakeSheetMoney(hall.Set, hall.Rules, s, m);
        money.Replay = false;
        const double bought = SheetWageOf(*sheet, *solution, money).NetPerSpin;
        if (!(replayed > 0))
            return bought;
        money.Replay = true;
        const double saved = SheetWageOf(*sheet, *solution, money).NetPerSpin;
        return (1 - replayed) * bought + replayed * saved;
    };
}

const TFigureCalculator::Prepared& TFigureCalculator::Prepare(const JournalSession& session)
{
    auto& machines = FPrepared[session.HallValues];
    auto found = machines.find(session.MachineSpec);
    if (found != machines.end() && found->second->Kind == session.Kind)
        return *found->second;
    auto& slot = machines[session.MachineSpec];
    slot = std::make_unique<Prepared>();
    slot->Kind = session.Kind;
    Prepared& p = *slot;
    if (!DecodeHallValues(session.HallValues, p.Hall, p.Problem))
        return p;
    if (session.Kind == MachineKind::Classic) {
        std::string line;
        MachineRecord machine;
        if (!TryUtf8ToCp932(session.MachineSpec, line)) {
            p.Problem = "機種の行にShift-JISで表せない文字があります";
            return p;
        }
        // Held to what a library file holds its lines to: a line typed into a CSV file has
        // passed no other check.
        std::string reason;
        if (!ReadMachineLine(line, machine, reason)) {
            p.Problem = "機種の行が読めません: " + Cp932ToUtf8(reason);
            return p;
        }
        ConditionSet set = p.Hall.Set;
        p.Theory.Exchange = set.Rate;
        p.Theory.Lend = Money::BallsPer1000Yen;
        // Without a new estimate the theory leaves the machine as it is.
        p.Theory.NetPerSpin = [machine, set](double s, double m, double) mutable {
            WageParts parts;
            TheoreticalWage(machine, set, false, s, m, &parts);
            return parts.NetPerSpin;
        };
        return p;
    }
    PrepareSheet(session, p);
    return p;
}

std::string TFigureCalculator::SpecProblem(const JournalSession& session, std::string* field)
{
    if (field)
        field->clear();
    const Prepared& p = Prepare(session);
    if (!p.Problem.empty())
        return p.Problem;
    if (session.SavedBallsUsed > 0 && !p.Hall.Rules.Replay) {
        if (field)
            *field = "saved_balls_used";
        return "ホール「" + session.Hall +
               "」は貯玉再プレイができないため、貯玉再プレイの玉数は0にしてください";
    }
    if (std::string problem = CountProblem(session, p.Theory); !problem.empty()) {
        if (field)
            *field = session.StartCount >= static_cast<int64_t>(p.Theory.SeatValue.size())
                         ? "start_count"
                         : "end_count";
        return problem;
    }
    // The classic model prices every hall at 250 balls per 1000 yen; the balls a hall of
    // smaller balls really lends bound the spins, so such a day is not refused.
    return LimitProblem(session, std::max<double>(p.Theory.Lend, p.Hall.Rules.Lend), field);
}

namespace
{

// The result in yen, and per hour. A replayed saved ball costs what it would have fetched, plus
// the hall's fee.
void AddResult(const JournalSession& session, const JournalHall& hall, double rate,
               SessionFigures& f)
{
    const double savedBallPrice = rate * (1 + hall.Rules.ReplayFee / 100);
    f.Result = static_cast<double>(session.BallsOut) * rate - static_cast<double>(session.Cash) -
               static_cast<double>(session.SavedBallsUsed) * savedBallPrice;
    if (f.Hours > 0)
        f.ResultPerHour = f.Result / f.Hours;
}

// The spin rate the work done is valued at, with its 95% interval.
struct SpinRates {
    double Thousands = 0; // 1000 yen's worth of bought balls
    double Rate = 0;
    double Low = 0;
    double High = 0;
};

// Bought balls come from cash and from replayed saved balls, each LEND of them standing for
// 1000 yen, so the spin rate is spins per 1000 yen's worth of bought balls. When the balls fed
// in held play were counted, every spin counts over every ball fed.
SpinRates MeasureSpinRate(const JournalSession& session, double lend, double hallSennen,
                          SessionFigures& f)
{
    SpinRates rates;
    const int64_t spins = session.CashSpins + session.HeldSpins;
    rates.Thousands = static_cast<double>(session.Cash) / 1000 +
                      static_cast<double>(session.SavedBallsUsed) / lend;
    const double measuredThousands =
        rates.Thousands + static_cast<double>(session.HeldBalls.value_or(0)) / lend;
    const int64_t measuredSpins = session.HeldBalls ? spins : session.CashSpins;
    if (measuredThousands > 0) {
        const CountInterval count = PoissonMeanInterval95(measuredSpins);
        f.SpinRateMeasured = true;
        rates.Rate = static_cast<double>(measuredSpins) / measuredThousands;
        rates.Low = count.Low / measuredThousands;
        rates.High = count.High / measuredThousands;
        f.SpinRate = rates.Rate;
        f.SpinRateLow = rates.Low;
        f.SpinRateHigh = rates.High;
        f.RateThousands = measuredThousands;
    } else {
        // Nothing bought: every spin was played with held balls, and the hall's own spins per
        // 1000 yen stand in for the balls a spin takes.
        rates.Rate = rates.Low = rates.High = hallSennen;
    }
    return rates;
}

// What sitting down at the start count and leaving at the end count was worth beyond the
// average spins (0 without a ceiling).
double SeatValueOf(const JournalSession& session, const JournalTheory& theory)
{
    const auto& seat = theory.SeatValue;
    return seat.empty() ? 0.0
                        : seat[static_cast<size_t>(session.StartCount)] -
                              seat[static_cast<size_t>(session.EndCount)];
}

// The work done with its interval, the luck and the work per hour; a machine without a result
// leaves its reason instead.
void AddWorkDone(const JournalSession& session, const JournalTheory& theory, const SpinRates& rates,
                 double seatValue, SessionFigures& f)
{
    try {
        const double n = static_cast<double>(session.CashSpins + session.HeldSpins);
        const double savedBalls = static_cast<double>(session.SavedBallsUsed);
        const double replayed =
            rates.Thousands > 0 ? savedBalls / (rates.Thousands * theory.Lend) : 0;
        f.WorkDone = theory.NetPerSpin(rates.Rate, f.HeldShare, replayed) * n + seatValue;
        f.WorkDoneLow = theory.NetPerSpin(rates.Low, f.HeldShare, replayed) * n + seatValue;
        f.WorkDoneHigh = theory.NetPerSpin(rates.High, f.HeldShare, replayed) * n + seatValue;
    } catch (const ECalculationError& e) {
        f.WorkProblem = Cp932ToUtf8(e.Message);
        f.WorkDone = f.WorkDoneLow = f.WorkDoneHigh = 0;
        return;
    }
    if (f.WorkDoneLow > f.WorkDoneHigh)
        std::swap(f.WorkDoneLow, f.WorkDoneHigh);
    f.WorkKnown = true;
    f.Luck = f.Result - f.WorkDone;
    if (f.Hours > 0)
        f.WorkPerHour = f.WorkDone / f.Hours;
}

} // namespace

SessionFigures TFigureCalculator::Compute(const JournalSession& session)
{
    SessionFigures f;
    const int start = ClockMinutes(session.Start);
    const int end = ClockMinutes(session.End);
    if (start >= 0 && end > start)
        f.Hours = (end - start) / 60.0;
    const int64_t spins = session.CashSpins + session.HeldSpins;
    f.HeldShare =
        spins > 0 ? static_cast<double>(session.HeldSpins) / static_cast<double>(spins) : 0;

    const Prepared& p = Prepare(session);
    if (!p.Problem.empty()) {
        f.WorkProblem = p.Problem;
        return f;
    }
    AddResult(session, p.Hall, p.Theory.Exchange, f);
    f.LimitProblem =
        LimitProblem(session, std::max<double>(p.Theory.Lend, p.Hall.Rules.Lend), nullptr);
    const SpinRates rates = MeasureSpinRate(session, p.Theory.Lend, p.Hall.Set.Sennen, f);
    if (const std::string problem = CountProblem(session, p.Theory); !problem.empty()) {
        f.WorkProblem = problem;
        return f;
    }
    const double seatValue = SeatValueOf(session, p.Theory);
    if (spins == 0 && seatValue == 0) {
        f.WorkKnown = true;
        f.Luck = f.Result;
        return f;
    }
    if (!(rates.Low > 0)) {
        f.WorkProblem = "現金で打った回転数が0のため仕事量を計算できません";
        return f;
    }
    AddWorkDone(session, p.Theory, rates, seatValue, f);
    return f;
}

SessionFigures ComputeFigures(const JournalSession& session)
{
    TFigureCalculator calculator;
    return calculator.Compute(session);
}
