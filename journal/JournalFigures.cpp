// The figures of a session. The theory is reached through the machine's own model: for a
// classic line, the theoretical wage's NetPerSpin at the stored Bairitsu.
#include "journal/JournalFigures.h"

#include <cmath>
#include <vector>

#include "conditions/ConditionStore.h"
#include "conditions/Theory.h"
#include "journal/PoissonInterval.h"
#include "model/MachineRecord.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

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

bool DecodeSetValue(std::string_view text, ConditionSet& set)
{
    const auto fields = SplitAt(text, ',');
    if (fields.size() != 13)
        return false;
    if (!TryStrToFloat(fields[0], set.Rate) || !TryStrToFloat(fields[1], set.Sennen))
        return false;
    set.SlotKind = DecodePattern(fields[2], 0);
    set.NRule = DecodePattern(fields[3], 1);
    set.SRule = DecodePattern(fields[4], 2);
    int32_t* const whole[] = {&set.PlayStart, &set.PlayEnd,   &set.LnUnlimited, &set.LnLucky,
                              &set.LnNeutral, &set.LnUnlucky, &set.LnTiming};
    for (size_t i = 0; i < 7; ++i)
        if (!TryStrToInt(fields[5 + i], *whole[i]))
            return false;
    int32_t motidama = 0;
    if (!TryStrToInt(fields[12], motidama))
        return false;
    set.Motidama = motidama != 0;
    return set.Rate > 0 && std::isfinite(set.Rate);
}

bool DecodeRulesValue(std::string_view text, JournalHallRules& rules)
{
    const auto fields = SplitAt(text, ',');
    if (fields.size() != 5)
        return false;
    int32_t lend = 0, replay = 0, cap = 0;
    if (!TryStrToInt(fields[0], lend) || lend <= 0)
        return false;
    rules.Lend = lend;
    rules.Exchange = 0;
    if (!fields[1].empty() && (!TryStrToFloat(fields[1], rules.Exchange) || !(rules.Exchange > 0)))
        return false;
    if (!TryStrToInt(fields[2], replay) || !TryStrToInt(fields[3], cap) || cap < 0)
        return false;
    rules.Replay = replay != 0;
    rules.ReplayCap = cap;
    return TryStrToFloat(fields[4], rules.ReplayFee) && rules.ReplayFee >= 0 &&
           std::isfinite(rules.ReplayFee);
}

// A classic line (CP932) as a machine record. A line the library took has passed its own check;
// a line typed into a CSV file is held here to what the theory needs: fourteen fields that
// convert, a first-hit chance, a payout and a stored payout multiplier of at least 1.
bool ReadClassicLine(const std::string& line, MachineRecord& m, std::string& problem)
{
    const auto fields = SplitAt(line, ',');
    if (fields.size() != 14) {
        problem = "機種の行の項目数が14ではありません";
        return false;
    }
    try {
        m.Name = std::string(fields[0]);
        m.Ratio = StrToFloat(fields[1]);
        m.Dedama = StrToInt(fields[2]);
        m.Sidou = StrToInt(fields[3]);
        m.Bairitsu = StrToFloat(fields[4]);
        m.Type = StrToInt(fields[5]);
        m.Totunyu = StrToFloat(fields[6]);
        m.Uwanose = StrToInt(fields[7]);
        m.Kakuhen = StrToInt(fields[8]);
        m.Zougen = StrToInt(fields[9]);
        m.KeizokuMode = StrToInt(fields[10]);
        m.Keizoku = StrToFloat(fields[11]);
        m.Limit = StrToInt(fields[12]);
        m.Omake = StrToInt(fields[13]);
    } catch (const EConvertError& e) {
        problem = Cp932ToUtf8(e.Message);
        return false;
    }
    if (m.Name.empty())
        problem = "機種の行に機種名がありません";
    else if (!(m.Ratio > 1) || !std::isfinite(m.Ratio))
        problem = "機種の初当り確率の値が範囲外です";
    else if (m.Dedama < 1 || m.Dedama > 10000 || m.Kakuhen < 0 || m.Kakuhen > 10000)
        problem = "機種の出玉の値が範囲外です";
    else if (!(m.Bairitsu >= 1) || !std::isfinite(m.Bairitsu))
        problem = "機種の出玉倍率の値が範囲外です";
    return problem.empty();
}

// The spins per 1000 yen of bought balls: bought balls come from cash and, where the hall
// allows it, from replayed saved balls, each LEND of them standing for 1000 yen.
double ThousandsSpent(const JournalSession& s, const JournalHall& hall)
{
    return static_cast<double>(s.Cash) / 1000 +
           static_cast<double>(s.SavedBallsUsed) / hall.Rules.Lend;
}

} // namespace

std::string EncodeHallValues(const ConditionSet& set, const JournalHallRules* rules)
{
    std::string text = Cp932ToUtf8(EncodeConditionSet(set));
    if (rules) {
        text += '\n';
        text += std::to_string(static_cast<int64_t>(rules->Lend)) + ',';
        if (rules->Exchange > 0)
            text += FormatFloat("0.000", rules->Exchange);
        text += ',' + std::to_string(rules->Replay ? 1 : 0) + ',' +
                std::to_string(rules->ReplayCap) + ',' + FormatFloat("0.0", rules->ReplayFee);
    }
    return text;
}

bool DecodeHallValues(const std::string& text, JournalHall& hall, std::string& problem)
{
    const auto lines = SplitAt(text, '\n');
    hall = JournalHall{};
    hall.Set = DefaultConditions();
    if (lines.size() > 2 || !DecodeSetValue(lines[0], hall.Set) ||
        (lines.size() == 2 && !DecodeRulesValue(lines[1], hall.Rules))) {
        problem = "ホールの条件の値が読めません";
        return false;
    }
    return true;
}

const TFigureCalculator::TPrepared& TFigureCalculator::Prepare(const JournalSession& session)
{
    auto& machines = FPrepared[session.HallValues];
    auto found = machines.find(session.MachineSpec);
    if (found != machines.end() && found->second->Kind == session.Kind)
        return *found->second;
    auto& slot = machines[session.MachineSpec];
    slot = std::make_unique<TPrepared>();
    slot->Kind = session.Kind;
    TPrepared& p = *slot;
    if (!DecodeHallValues(session.HallValues, p.Hall, p.Problem))
        return p;
    if (session.Kind == MachineKind::Classic) {
        std::string line;
        MachineRecord machine;
        if (!TryUtf8ToCp932(session.MachineSpec, line)) {
            p.Problem = "機種の行にShift-JISで表せない文字があります";
            return p;
        }
        if (!ReadClassicLine(line, machine, p.Problem))
            return p;
        ConditionSet set = p.Hall.Set;
        // Without a new estimate the theory leaves the machine as it is.
        p.Theory.NetPerSpin = [machine, set](double s, double m) mutable {
            WageParts parts;
            TheoreticalWage(machine, set, false, s, m, &parts);
            return parts.NetPerSpin;
        };
        return p;
    }
    p.Problem = "この版では台の諸元表の機種を計算できません";
    return p;
}

std::string TFigureCalculator::SpecProblem(const JournalSession& session)
{
    return Prepare(session).Problem;
}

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

    const TPrepared& p = Prepare(session);
    if (!p.Problem.empty()) {
        f.WorkProblem = p.Problem;
        return f;
    }
    const JournalHall& hall = p.Hall;
    const double rate = hall.ExchangeRate();
    // A replayed saved ball costs what it would have fetched, plus the hall's fee.
    const double savedBallPrice = rate * (1 + hall.Rules.ReplayFee / 100);
    f.Result = static_cast<double>(session.BallsOut) * rate - static_cast<double>(session.Cash) -
               static_cast<double>(session.SavedBallsUsed) * savedBallPrice;
    if (f.Hours > 0)
        f.ResultPerHour = f.Result / f.Hours;

    const double thousands = ThousandsSpent(session, hall);
    double s = 0, sLow = 0, sHigh = 0;
    if (thousands > 0) {
        const CountInterval count = PoissonMeanInterval95(session.CashSpins);
        f.SpinRateMeasured = true;
        s = static_cast<double>(session.CashSpins) / thousands;
        sLow = count.Low / thousands;
        sHigh = count.High / thousands;
        f.SpinRate = s;
        f.SpinRateLow = sLow;
        f.SpinRateHigh = sHigh;
    } else {
        // Nothing bought: every spin was played with held balls, and the hall's own spins per
        // 1000 yen stand in for the balls a spin takes.
        s = sLow = sHigh = hall.Set.Sennen;
    }

    if (spins == 0) {
        f.WorkKnown = true;
        f.Luck = f.Result;
        return f;
    }
    if (!(sLow > 0)) {
        f.WorkProblem = "現金で打った回転数が0のため仕事量を計算できません";
        return f;
    }
    try {
        const double n = static_cast<double>(spins);
        f.WorkDone = p.Theory.NetPerSpin(s, f.HeldShare) * n;
        f.WorkDoneLow = p.Theory.NetPerSpin(sLow, f.HeldShare) * n;
        f.WorkDoneHigh = p.Theory.NetPerSpin(sHigh, f.HeldShare) * n;
    } catch (const ECalculationError& e) {
        f.WorkProblem = Cp932ToUtf8(e.Message);
        f.WorkDone = f.WorkDoneLow = f.WorkDoneHigh = 0;
        return f;
    }
    if (f.WorkDoneLow > f.WorkDoneHigh)
        std::swap(f.WorkDoneLow, f.WorkDoneHigh);
    f.WorkKnown = true;
    f.Luck = f.Result - f.WorkDone;
    if (f.Hours > 0)
        f.WorkPerHour = f.WorkDone / f.Hours;
    return f;
}

SessionFigures ComputeFigures(const JournalSession& session)
{
    TFigureCalculator calculator;
    return calculator.Compute(session);
}
