#include "simulation/DayEngine.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

#include "conditions/ConditionStore.h"
#include "model/Money.h"
#include "platform/NumberText.h"
#include "simulation/RepeatedSum.h"

bool MachineUsable(const MachineRecord& m)
{
    return m.Ratio > 1 && std::isfinite(m.Ratio) && m.Dedama >= 1 && m.Dedama <= 10000 &&
           m.Sidou >= 0 && m.Sidou <= 7 && m.Type >= 0 && m.Type <= 4 && m.Totunyu >= 0 &&
           m.Totunyu <= 1 && m.Uwanose >= 0 && m.Uwanose <= 20 && m.Kakuhen >= 0 &&
           m.Kakuhen <= 10000 && m.Zougen >= -10000 && m.Zougen <= 10000 && m.KeizokuMode >= 0 &&
           m.KeizokuMode <= 2 && m.Keizoku >= 0 && m.Keizoku < 1 && m.Omake >= 0;
}

bool MakeEngineInputs(const MachineRecord& m, const ConditionSet& c, int32_t simulationDays,
                      EngineInputs& inputs)
{
    if (!MachineUsable(m))
        return false;
    EngineInputs in;
    in.Rate = c.Rate;
    in.Sennen = c.Sennen;
    in.Sidou = m.Sidou;
    in.HitRange = TruncToInt(m.Ratio * 2);
    in.TotunyuPm = static_cast<int32_t>(TruncProductExact(m.Totunyu, 1000));
    in.Dedama = m.Dedama;
    in.Kakuhen = m.Kakuhen;
    in.Zougen = m.Zougen;
    in.Uwanose = m.Uwanose;
    in.KeizokuMode = m.KeizokuMode;
    in.KeizokuPm = static_cast<int32_t>(TruncProductExact(m.Keizoku, 1000));
    in.Omake = m.Omake;
    in.Limit = m.Limit < 1 ? 1 : m.Limit;
    in.OmakeHitProb = 1 - std::pow((in.HitRange * 0.5 - 1) / (in.HitRange * 0.5), in.Omake);
    in.OmakeHitPct = static_cast<int32_t>(TruncProductExact(in.OmakeHitProb, 100));
    in.SimulationDays = simulationDays;
    in.SlotKind = c.SlotKind;
    in.NRule = c.NRule;
    in.SRule = c.SRule;
    in.PlayStart = c.PlayStart;
    in.PlayEndBase = c.PlayEnd;
    in.LastOpenSlot = FindLastOpenSlot(c);
    const int64_t shares = int64_t(c.LnUnlimited) + c.LnLucky + c.LnNeutral + c.LnUnlucky;
    if (shares == 0) {
        // No symbol at all: the lucky-number judgment changes nothing.
        in.LnCut1 = in.LnCut2 = in.LnCut3 = 0;
    } else {
        const double s = static_cast<double>(shares);
        in.LnCut1 = TruncToInt(c.LnUnlimited / s * 1000);
        in.LnCut2 = TruncToInt(in.LnCut1 + c.LnLucky / s * 1000);
        in.LnCut3 = TruncToInt(in.LnCut2 + c.LnNeutral / s * 1000);
    }
    in.Kakutei = c.Kakutei;
    in.LnTiming = c.LnTiming;
    in.Motidama = c.Motidama;
    in.TypeExtraTime = Money::ExtraSecondsPerJackpot(m.Type, m.Ratio);
    in.PayoutTime = in.Dedama * Money::SecondsPerBallPaid;
    in.KakuhenTime = in.Kakuhen * Money::SecondsPerBallPaid;
    inputs = in;
    return true;
}

bool PassSennenUsable(double passSennen)
{
    return passSennen > 0 && std::isfinite(Money::BallsPer1000Yen / passSennen);
}

// HitRange is at least 2 for every machine MachineUsable accepts.
DayEngine::DayEngine(const EngineInputs& inputs)
    : FIn(inputs), FHitTest(inputs.HitRange > 0 ? static_cast<uint32_t>(inputs.HitRange) : 1)
{
    DeriveRunTests();
}

void DayEngine::DeriveRunTests()
{
    FWonSymbol = TResidue(static_cast<uint32_t>(std::clamp<int64_t>(FIn.KeizokuPm, 1, INT32_MAX)));
    FLostSymbol = TResidue(
        static_cast<uint32_t>(std::clamp<int64_t>(1000 - int64_t(FIn.KeizokuPm), 1, UINT32_MAX)));
    FContinues = FPerMille.BelowOf(FIn.KeizokuPm);
    FBelowCut1 = FPerMille.BelowOf(FIn.LnCut1);
    FBelowCut2 = FPerMille.BelowOf(FIn.LnCut2);
}

double SecondsPerSpin(double sidou, double passSennen)
{
    double s = (Money::BallsPer1000Yen / passSennen + sidou) * Money::SecondsPerBallFired;
    if (!(s >= Money::LeastSecondsPerSpin))
        s = Money::LeastSecondsPerSpin;
    return s + Money::SecondsAddedPerSpin;
}

void DayEngine::StartPass(double passSennen, int32_t playEnd, uint32_t seed)
{
    FPassSennen = passSennen;
    FPlayEnd = playEnd;
    FBallsPerSpin = Money::BallsPer1000Yen / passSennen;
    FSecPerSpin = SecondsPerSpin(FIn.Sidou, passSennen);
    FGen.Seed(seed);
    FJackpotsToCheck = StopCheckJackpots;
    FShared.clear();
}

bool DayEngine::AddSharedPass(double passSennen)
{
    if (FShared.size() >= MaxSharedPasses || SecondsPerSpin(FIn.Sidou, passSennen) != FSecPerSpin)
        return false;
    AccountState a;
    a.BallsPerSpin = Money::BallsPer1000Yen / passSennen;
    FShared.push_back(a);
    return true;
}

PassTotals DayEngine::SharedTotals(size_t i) const
{
    PassTotals t = FShared[i].Totals;
    t.PlayTime = FTotals.PlayTime;
    t.Spins = FTotals.Spins;
    t.FirstHits = FTotals.FirstHits;
    return t;
}

namespace
{

// The steps of a pass's money, for the walk's own pass (DayState) and for a shared one
// (AccountState) alike, which hold it under the same names.
template <class Account> void StartAccountDay(Account& a)
{
    a.UnlimitedRight = false;
    a.LuckyRight = false;
    a.HeldFlag = false;
    a.Balls = 0;
    a.BoughtBalls = 0;
    a.HeldPlay = 0;
    a.Collected = 0;
    a.Invested = 0;
    a.Leftover = 0;
    a.ExchangedBalls = 0;
    a.MostCashInPlay = 0;
}

// A purchase but for the balls, which the spin loop holds.
template <class Account> void RecordPurchase(Account& a, bool motidama)
{
    a.Invested += 500;
    a.BoughtBalls += Money::BallsPer500Yen;
    a.HeldFlag = false;
    if (motidama)
        a.UnlimitedRight = false;
}

template <class Account> void StartAccountChain(Account& a)
{
    if (!a.HeldFlag)
        a.Leftover += a.Balls;
    a.HeldFlag = true;
}

enum class SymbolEffect { None, Unlimited, Lucky, ClearLucky };

template <class Account> void ApplySymbol(Account& a, SymbolEffect effect)
{
    if (effect == SymbolEffect::Unlimited)
        a.UnlimitedRight = true;
    else if (effect == SymbolEffect::Lucky)
        a.LuckyRight = true;
    else if (effect == SymbolEffect::ClearLucky)
        a.LuckyRight = false;
}

// Outside service time (which keeps every ball on hand).
template <class Account> void ExchangeAccount(Account& a, double rate)
{
    if (!a.UnlimitedRight && !a.LuckyRight) {
        a.MostCashInPlay = std::max(a.MostCashInPlay, a.Invested - a.Collected);
        a.Collected += a.Balls * rate;
        a.ExchangedBalls += a.Balls;
        a.Balls = 0;
        a.HeldFlag = false;
    }
}

template <class Account> void EndAccountDay(Account& a, PassTotals& totals, double rate)
{
    a.MostCashInPlay = std::max(a.MostCashInPlay, a.Invested - a.Collected);
    a.HeldPlay -= a.Leftover;
    if (a.HeldPlay < 0)
        a.HeldPlay = 0;
    totals.HeldTotal += a.HeldPlay;
    totals.BoughtTotal += a.BoughtBalls;
    a.DayBalance = a.Balls * rate + a.Collected - a.Invested;
    if (a.DayBalance <= 0)
        totals.LoseDays += 1;
    if (a.DayBalance > 0)
        totals.WinDays += 1;
    totals.BalanceTotal += a.DayBalance;
    totals.InvestTotal += a.Invested;
    totals.CollectTotal += a.Balls * rate + a.Collected;
    a.ExchangedBalls += a.Balls;
}

} // namespace

void DayEngine::SimulateDay()
{
    DayState& d = FDay;
    if (FJackpotsToCheck == 0) // a day abandoned at a stop before this one
        FJackpotsToCheck = StopCheckJackpots;
    StartAccountDay(d);
    for (AccountState& a : FShared)
        StartAccountDay(a);
    d.InRun = false;
    d.Seconds = 0;
    d.Jackpots = 0;
    for (d.SlotIndex = 0; d.SlotIndex < HourSlots; ++d.SlotIndex) {
        const int slot = d.SlotIndex;
        if (slot < FIn.PlayStart || slot > FPlayEnd || FIn.SlotKind[slot] == 0)
            continue;
        if (FIn.SlotKind[slot] == 2) {
            d.ServiceNow = true;
            d.CurSRule = FIn.SRule[slot];
        } else {
            d.ServiceNow = false;
            d.CurNRule = FIn.NRule[slot];
        }
        // The time of the previous played slot is counted only now (the last slot of a day at
        // the first played slot of the next day).
        FTotals.PlayTime += d.SlotTime;
        if (FPlayTimeLog)
            FPlayTimeLog->push_back(d.SlotTime);
        d.SlotTime = 0;
        if (FShared.empty())
            PlaySlot();
        else if (FShared.size() == 1)
            PlaySharedSlot<2>();
        else if (FShared.size() == 2)
            PlaySharedSlot<3>();
        else
            PlaySharedSlot<4>();
        d.Seconds += d.SlotTime;
        if (FJackpotsToCheck == 0)
            return; // stopped within a hit chain: the day is abandoned
    }
    EndDay();
}

// The fields a lost spin touches, held in locals by the spin loop.
struct DayEngine::SpinLocals {
    TRandom Gen;
    double Balls;
    double SlotTime;
    double HeldPlay;
    double Invested;
    double Bought;
    int64_t Spins;
    bool Held;
};

[[gnu::always_inline]] inline DayEngine::SpinLocals DayEngine::LoadSpinLocals() const
{
    return {FGen,          FDay.Balls,       FDay.SlotTime, FDay.HeldPlay,
            FDay.Invested, FDay.BoughtBalls, FTotals.Spins, FDay.HeldFlag};
}

[[gnu::always_inline]] inline void DayEngine::StoreSpinLocals(const SpinLocals& s)
{
    FGen = s.Gen;
    FDay.Balls = s.Balls;
    FDay.SlotTime = s.SlotTime;
    FDay.HeldPlay = s.HeldPlay;
    FDay.Invested = s.Invested;
    FDay.BoughtBalls = s.Bought;
    FTotals.Spins = s.Spins;
    FDay.HeldFlag = s.Held;
}

void DayEngine::PlaySlot()
{
    // The hot loop. The fields a lost spin touches live in locals here, so that they stay in
    // registers; a hit writes them back for the hit chain and reads them again afterwards.
    // A lost spin allocates nothing, calls nothing and divides by nothing (THitTest), and its
    // path runs straight through with the loop's jump back as its only taken branch: the held
    // play is added as heldStep, which is 0 while no won balls are played (adding 0 leaves the
    // sum's bits as they are), and purchases and hits are laid out of the way.
    SpinLocals s = LoadSpinLocals();
    const double ballsPerSpin = FBallsPerSpin;
    const double secPerSpin = FSecPerSpin;
    double heldStep = s.Held ? ballsPerSpin : 0.0;
    const THitTest hitTest = FHitTest;
    const bool motidama = FIn.Motidama;
    while (s.SlotTime <= Money::SecondsPerHour) {
        if (__builtin_expect(s.Balls >= ballsPerSpin, 1)) {
            s.HeldPlay += heldStep;
        } else {
            s.Invested += 500;
            s.Balls += Money::BallsPer500Yen;
            s.Bought += Money::BallsPer500Yen;
            s.Held = false;
            heldStep = 0.0;
            if (motidama)
                FDay.UnlimitedRight = false;
        }
        s.Spins += 1;
        s.SlotTime += secPerSpin;
        s.Balls -= ballsPerSpin;
        if (__builtin_expect(!hitTest.Hits(s.Gen.Next()), 1))
            continue;
        StoreSpinLocals(s);
        FirstHit();
        if (__builtin_expect(FJackpotsToCheck == 0, 0))
            return;
        s = LoadSpinLocals();
        heldStep = s.Held ? ballsPerSpin : 0.0;
    }
    StoreSpinLocals(s);
}

template <size_t Passes> void DayEngine::PlaySharedSlot()
{
    PlaySharedSpins(std::make_index_sequence<Passes>{});
}

template <size_t... Pass> void DayEngine::PlaySharedSpins(std::index_sequence<Pass...> /*passes*/)
{
    // PlaySlot for passes on one walk: the draw, the hit test and the slot time once a spin,
    // each pass's balls as PlaySlot moves them (the walk's own pass is the first). The balls
    // and the held play of every pass live in locals (each pass written out by its constant
    // index, so that they stay in registers); a purchase, rare, goes to the pass's money
    // directly.
    constexpr size_t Passes = sizeof...(Pass);
    DayState& d = FDay;
    TRandom gen;
    double slotTime = 0;
    int64_t spins = 0;
    std::array<double, Passes> balls{}, heldPlay{}, heldStep{};
    const std::array<double, Passes> ballsPerSpin{SharedBallsPerSpin<Pass>()...};
    auto load = [&] {
        gen = FGen;
        slotTime = d.SlotTime;
        spins = FTotals.Spins;
        ((balls[Pass] = Account<Pass>().Balls), ...);
        ((heldPlay[Pass] = Account<Pass>().HeldPlay), ...);
        ((heldStep[Pass] = Account<Pass>().HeldFlag ? ballsPerSpin[Pass] : 0.0), ...);
    };
    auto store = [&] {
        FGen = gen;
        d.SlotTime = slotTime;
        FTotals.Spins = spins;
        ((Account<Pass>().Balls = balls[Pass]), ...);
        ((Account<Pass>().HeldPlay = heldPlay[Pass]), ...);
    };
    const bool motidama = FIn.Motidama;
    auto spend = [&](auto pass) {
        constexpr size_t Index = decltype(pass)::value;
        if (__builtin_expect(balls[Index] >= ballsPerSpin[Index], 1)) {
            heldPlay[Index] += heldStep[Index];
        } else {
            balls[Index] += Money::BallsPer500Yen;
            heldStep[Index] = 0.0;
            RecordPurchase(Account<Index>(), motidama);
        }
    };
    load();
    const double secPerSpin = FSecPerSpin;
    const THitTest hitTest = FHitTest;
    while (slotTime <= Money::SecondsPerHour) {
        (spend(std::integral_constant<size_t, Pass>{}), ...);
        spins += 1;
        slotTime += secPerSpin;
        ((balls[Pass] -= ballsPerSpin[Pass]), ...);
        if (__builtin_expect(!hitTest.Hits(gen.Next()), 1))
            continue;
        store();
        FirstHit();
        if (__builtin_expect(FJackpotsToCheck == 0, 0))
            return;
        load();
    }
    store();
}

void DayEngine::AddBalls(double balls)
{
    FDay.Balls += balls;
    for (AccountState& a : FShared)
        a.Balls += balls;
}

void DayEngine::FirstHit()
{
    DayState& d = FDay;
    StartAccountChain(d);
    for (AccountState& a : FShared)
        StartAccountChain(a);
    FTotals.FirstHits += 1;
    d.LimitLeft = FIn.Limit;
    HitChain();
    ExchangeRule();
}

void DayEngine::HitChain()
{
    DayState& d = FDay;
    int32_t reentries = 0;
    for (;;) {
        // The chain's top: a first hit, or a hit out of the bonus spins.
        if (FIn.Kakutei == 1)
            JudgeSymbol(DrawPerMille());
        if (DrawPerMille() >= FIn.TotunyuPm) {
            // A normal jackpot. InRun is left as it is (set, after a bonus-spin hit).
            if (FIn.Kakutei == 0)
                JudgeSymbol(FIn.TotunyuPm + Draw(1000 - FIn.TotunyuPm));
            d.SlotTime += FIn.PayoutTime;
            AddBalls(FIn.Dedama);
            d.Jackpots += 1;
            return;
        }
        if (FIn.Kakutei == 0)
            JudgeSymbol(Draw(FIn.TotunyuPm));
        d.InRun = true;
        if (!RunLoop())
            return; // stopped: FJackpotsToCheck is 0, the day ends here
        AddBalls(FIn.Dedama);
        d.SlotTime += FIn.PayoutTime;
        d.Jackpots += 1;
        // The bonus spins count against the limiter as well; only exactly 0 stops them.
        if (FIn.Omake > 0) {
            d.LimitLeft -= 1;
            if (d.LimitLeft != 0 && FIn.OmakeHitPct > DrawPercent() &&
                reentries < MaxChainReentries) {
                ++reentries;
                continue;
            }
        }
        d.InRun = false;
        return;
    }
}

bool DayEngine::RunLoop()
{
    const RunJudgment judgment = JudgmentInRun();
    if (FIn.Kakutei == 1)
        return RunJackpots<RunSymbols::Every>(judgment);
    if (FIn.Kakutei == 0)
        return RunJackpots<RunSymbols::OnDraw>(judgment);
    return RunJackpots<RunSymbols::None>(judgment);
}

DayEngine::RunJudgment DayEngine::JudgmentInRun() const
{
    // JudgeSymbol with InRun set, where its clearing of LuckyRight never applies.
    const DayState& d = FDay;
    const TResidue::Below always{UINT64_MAX, true};
    RunJudgment j;
    if (FIn.LnTiming == 0)
        return j;
    if (d.ServiceNow) {
        if (d.CurSRule == 0) {
            j.LuckyFrom = INT32_MIN;
            j.LuckyTo = INT32_MAX;
            j.DrawBelowLuckyEnd = always;
        } else if (d.CurSRule == 2) {
            j.UnlimitedBelow = INT32_MAX;
            j.DrawUnlimited = always;
        }
    } else if (d.CurNRule == 1) {
        j.UnlimitedBelow = INT32_MAX;
        j.DrawUnlimited = always;
    } else if (d.CurNRule == 2) {
        j.UnlimitedBelow = FIn.LnCut1;
        j.LuckyFrom = FIn.LnCut1;
        j.LuckyTo = FIn.LnCut2;
        j.DrawUnlimited = j.DrawBelowLucky = FBelowCut1;
        j.DrawBelowLuckyEnd = FBelowCut2;
    }
    j.Inert = j.UnlimitedBelow == INT32_MIN && j.LuckyFrom >= j.LuckyTo;
    return j;
}

namespace
{

// The generator's step s ← s × M + 1 taken k times at once: s × M^k + (M^(k−1) + … + 1).
struct GeneratorJump {
    uint64_t Mul;
    uint64_t Add;
};
constexpr GeneratorJump Jumps[3] = {
    {1, 0},
    {TRandom::Multiplier, 1},
    {TRandom::Multiplier * TRandom::Multiplier, TRandom::Multiplier + 1}};

} // namespace

// What a run's jackpots test their draws against, copied out of the engine for the loop.
struct DayEngine::RunRates {
    TResidue PerMille;
    TResidue WonSymbol;
    TResidue LostSymbol;
    TResidue::Below Continues;
    RunJudgment Judgment;
    int32_t Uwanose;
    int32_t KeizokuPm;
};

template <DayEngine::RunSymbols Symbols>
[[gnu::always_inline]] inline void DayEngine::RunJackpot(RunState& r, const RunRates& k, bool draws)
{
    // One jackpot's draws, after its counts: the judged symbol first under Kakutei 1, the
    // continuation draw and then its symbol under Kakutei 0. Both states a jackpot may pass
    // are jumped to from the one before, so the draws' values are taken off the chain of the
    // generator's state, and only the state after the jackpot stays on it.
    constexpr int DrawsBefore = Symbols == RunSymbols::Every ? 1 : 0;
    constexpr int DrawsOnContinuation = Symbols == RunSymbols::OnDraw ? 2 : 1;
    const uint64_t first = r.Generator * Jumps[1].Mul + Jumps[1].Add;
    const uint64_t second = r.Generator * Jumps[2].Mul + Jumps[2].Add;
    const uint64_t continuation = Symbols == RunSymbols::Every ? second : first;
    const bool won = draws && k.Continues.Holds(k.PerMille.Low(TRandom::DrawOf(continuation)));
    const RunJudgment& j = k.Judgment;
    if constexpr (Symbols == RunSymbols::Every) {
        if (!j.Inert) {
            const uint64_t low = k.PerMille.Low(TRandom::DrawOf(first));
            r.Unlimited = r.Unlimited || j.DrawUnlimited.Holds(low);
            r.Lucky = r.Lucky || (!j.DrawBelowLucky.Holds(low) && j.DrawBelowLuckyEnd.Holds(low));
        }
    } else if constexpr (Symbols == RunSymbols::OnDraw) {
        if (!j.Inert) {
            const uint32_t symbol = TRandom::DrawOf(second);
            const int32_t v = won ? static_cast<int32_t>(k.WonSymbol.Of(symbol))
                                  : k.KeizokuPm + static_cast<int32_t>(k.LostSymbol.Of(symbol));
            r.Unlimited = r.Unlimited || (draws && v < j.UnlimitedBelow);
            r.Lucky = r.Lucky || (draws && v >= j.LuckyFrom && v < j.LuckyTo);
        }
    }
    r.AddOnLeft = won ? k.Uwanose : r.AddOnLeft;
    const GeneratorJump& jump = Jumps[DrawsBefore + (draws ? DrawsOnContinuation : 0)];
    r.Generator = r.Generator * jump.Mul + jump.Add;
}

template <DayEngine::RunSymbols Symbols> bool DayEngine::RunJackpots(const RunJudgment& judgment)
{
    // The chain's hot loop: a chain may hold billions of jackpots. Its draws are tested against
    // the rates by one multiplication each (TResidue), its continuation test and its judgment
    // are free of branches, and the ordered sums of slot time and balls, the same two additions
    // at every jackpot, are taken from the count of jackpots at the end, to the bit
    // (RepeatedPairSum). Where every jackpot draws (KeizokuMode 1 with room under the limiter)
    // they run in stretches up to the next look at the stop flag, with nothing else to count.
    const RunRates k{FPerMille, FWonSymbol,  FLostSymbol,  FContinues,
                     judgment,  FIn.Uwanose, FIn.KeizokuPm};
    const bool drawEvery = FIn.KeizokuMode == 1;
    const bool drawAtBlockEnd = FIn.KeizokuMode == 2;
    // The rights the run's judgments set (nothing in a run clears one), for every pass.
    RunState r{FGen.State(), FDay.LimitLeft, k.Uwanose, FJackpotsToCheck, false, false};
    const int32_t limitAtStart = r.LimitLeft;
    do {
        const int64_t room = int64_t(r.LimitLeft) - 1 - k.Uwanose;
        if (drawEvery && room > 0) {
            const auto stretch = static_cast<uint32_t>(std::min<int64_t>(room, r.ToCheck - 1));
            uint32_t played = 0;
            while (played < stretch) {
                ++played;
                r.AddOnLeft -= 1;
                RunJackpot<Symbols>(r, k, true);
                if (r.AddOnLeft <= 0)
                    break;
            }
            r.LimitLeft -= static_cast<int32_t>(played);
            r.ToCheck -= played;
            if (r.AddOnLeft <= 0)
                break;
        }
        r.AddOnLeft -= 1;
        r.LimitLeft -= 1;
        // Continuation draws stop once no full add-on fits under the limiter.
        RunJackpot<Symbols>(
            r, k, r.LimitLeft > k.Uwanose && (drawEvery || (drawAtBlockEnd && r.AddOnLeft == 0)));
        if (__builtin_expect(--r.ToCheck == 0, 0)) {
            if (StopRequested())
                break; // leaves FJackpotsToCheck at 0
            r.ToCheck = StopCheckJackpots;
        }
    } while (r.AddOnLeft > 0);
    return EndRunJackpots(r, int64_t(limitAtStart) - r.LimitLeft);
}

bool DayEngine::EndRunJackpots(RunState run, int64_t jackpots)
{
    DayState& d = FDay;
    FGen.SetState(run.Generator);
    const auto count = static_cast<uint64_t>(jackpots);
    d.SlotTime = RepeatedPairSum(d.SlotTime, FIn.KakuhenTime, FIn.TypeExtraTime, count);
    d.Balls = RepeatedPairSum(d.Balls, FIn.Kakuhen, FIn.Zougen, count);
    d.UnlimitedRight = d.UnlimitedRight || run.Unlimited;
    d.LuckyRight = d.LuckyRight || run.Lucky;
    for (AccountState& a : FShared) {
        a.Balls = RepeatedPairSum(a.Balls, FIn.Kakuhen, FIn.Zougen, count);
        a.UnlimitedRight = a.UnlimitedRight || run.Unlimited;
        a.LuckyRight = a.LuckyRight || run.Lucky;
    }
    d.Jackpots += jackpots;
    d.LimitLeft = run.LimitLeft;
    d.AddOnLeft = run.AddOnLeft;
    FJackpotsToCheck = run.ToCheck;
    return run.ToCheck != 0;
}

void DayEngine::ExchangeRule()
{
    if (FDay.ServiceNow)
        return;
    ExchangeAccount(FDay, FIn.Rate);
    for (AccountState& a : FShared)
        ExchangeAccount(a, FIn.Rate);
}

namespace
{

SymbolEffect SymbolEffectOf(const EngineInputs& in, const DayState& d, int32_t v)
{
    if (in.LnTiming == 0 && d.InRun)
        return SymbolEffect::None;
    if (d.ServiceNow) {
        if (d.CurSRule == 0)
            return SymbolEffect::Lucky;
        return d.CurSRule == 2 ? SymbolEffect::Unlimited : SymbolEffect::None;
    }
    if (d.CurNRule == 1)
        return SymbolEffect::Unlimited;
    if (d.CurNRule == 2) {
        if (v < in.LnCut1)
            return SymbolEffect::Unlimited;
        if (v < in.LnCut2)
            return SymbolEffect::Lucky;
        if (v < in.LnCut3 && !d.InRun)
            return SymbolEffect::ClearLucky;
    }
    return SymbolEffect::None;
}

} // namespace

void DayEngine::JudgeSymbol(int32_t v)
{
    const SymbolEffect effect = SymbolEffectOf(FIn, FDay, v);
    ApplySymbol(FDay, effect);
    for (AccountState& a : FShared)
        ApplySymbol(a, effect);
}

void DayEngine::EndDay()
{
    EndAccountDay(FDay, FTotals, FIn.Rate);
    for (AccountState& a : FShared)
        EndAccountDay(a, a.Totals, FIn.Rate);
}

int32_t DayEngine::Draw(int32_t n)
{
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(FGen.Next() % static_cast<uint32_t>(n));
}
