#include "simulation/DayEngine.h"

#include <algorithm>
#include <cmath>

#include "conditions/ConditionStore.h"
#include "model/Money.h"
#include "platform/NumberText.h"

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
}

void DayEngine::StartPass(double passSennen, int32_t playEnd, uint32_t seed)
{
    FPassSennen = passSennen;
    FPlayEnd = playEnd;
    FBallsPerSpin = Money::BallsPer1000Yen / passSennen;
    double s = (Money::BallsPer1000Yen / passSennen + FIn.Sidou) * Money::SecondsPerBallFired;
    if (!(s >= Money::LeastSecondsPerSpin))
        s = Money::LeastSecondsPerSpin;
    FSecPerSpin = s + Money::SecondsAddedPerSpin;
    FGen.Seed(seed);
    FJackpotsToCheck = StopCheckJackpots;
}

void DayEngine::SimulateDay()
{
    DayState& d = FDay;
    if (FJackpotsToCheck == 0) // a day abandoned at a stop before this one
        FJackpotsToCheck = StopCheckJackpots;
    d.UnlimitedRight = false;
    d.LuckyRight = false;
    d.HeldFlag = false;
    d.InRun = false;
    d.Balls = 0;
    d.BoughtBalls = 0;
    d.HeldPlay = 0;
    d.Collected = 0;
    d.Invested = 0;
    d.Leftover = 0;
    d.ExchangedBalls = 0;
    d.Seconds = 0;
    d.Jackpots = 0;
    d.MostCashInPlay = 0;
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
        PlaySlot();
        d.Seconds += d.SlotTime;
        if (FJackpotsToCheck == 0)
            return; // stopped within a hit chain: the day is abandoned
    }
    EndDay();
}

void DayEngine::PlaySlot()
{
    // The hot loop. The fields a lost spin touches live in locals here, so that they stay in
    // registers; a hit writes them back for the hit chain and reads them again afterwards.
    // A lost spin allocates nothing, calls nothing and divides by nothing (THitTest), and its
    // path runs straight through with the loop's jump back as its only taken branch: the held
    // play is added as heldStep, which is 0 while no won balls are played (adding 0 leaves the
    // sum's bits as they are), and purchases and hits are laid out of the way.
    DayState& d = FDay;
    TRandom gen = FGen;
    double balls = d.Balls;
    double slotTime = d.SlotTime;
    double heldPlay = d.HeldPlay;
    double invested = d.Invested;
    double bought = d.BoughtBalls;
    int64_t spins = FTotals.Spins;
    bool held = d.HeldFlag;
    const double ballsPerSpin = FBallsPerSpin;
    const double secPerSpin = FSecPerSpin;
    double heldStep = held ? ballsPerSpin : 0.0;
    const THitTest hitTest = FHitTest;
    const bool motidama = FIn.Motidama;

    auto store = [&] {
        FGen = gen;
        d.Balls = balls;
        d.SlotTime = slotTime;
        d.HeldPlay = heldPlay;
        d.Invested = invested;
        d.BoughtBalls = bought;
        FTotals.Spins = spins;
        d.HeldFlag = held;
    };

    while (slotTime <= Money::SecondsPerHour) {
        if (__builtin_expect(balls >= ballsPerSpin, 1)) {
            heldPlay += heldStep;
        } else {
            invested += 500;
            balls += Money::BallsPer500Yen;
            bought += Money::BallsPer500Yen;
            held = false;
            heldStep = 0.0;
            if (motidama)
                d.UnlimitedRight = false;
        }
        spins += 1;
        slotTime += secPerSpin;
        balls -= ballsPerSpin;
        if (__builtin_expect(!hitTest.Hits(gen.Next()), 1))
            continue;
        store();
        FirstHit();
        if (__builtin_expect(FJackpotsToCheck == 0, 0))
            return;
        balls = d.Balls;
        slotTime = d.SlotTime;
        heldPlay = d.HeldPlay;
        invested = d.Invested;
        bought = d.BoughtBalls;
        held = d.HeldFlag;
        heldStep = held ? ballsPerSpin : 0.0;
        gen = FGen;
    }
    store();
}

void DayEngine::FirstHit()
{
    DayState& d = FDay;
    if (!d.HeldFlag)
        d.Leftover += d.Balls;
    d.HeldFlag = true;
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
            d.Balls += FIn.Dedama;
            d.Jackpots += 1;
            return;
        }
        if (FIn.Kakutei == 0)
            JudgeSymbol(Draw(FIn.TotunyuPm));
        d.InRun = true;
        if (!RunLoop())
            return; // stopped: FJackpotsToCheck is 0, the day ends here
        d.Balls += FIn.Dedama;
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
    // The chain's hot loop: a chain may hold billions of jackpots. What it adds to lives in
    // locals, so the two sums of each jackpot stay in registers instead of going through the
    // day's state in memory (JudgeSymbol reads none of them); the operations and the draws
    // are the ones written, in their order, so every bit is as it was.
    DayState& d = FDay;
    TRandom gen = FGen;
    double slotTime = d.SlotTime;
    double balls = d.Balls;
    int64_t jackpots = d.Jackpots;
    int32_t limitLeft = d.LimitLeft;
    int32_t addOnLeft = FIn.Uwanose;
    uint32_t toCheck = FJackpotsToCheck;
    const EngineInputs& in = FIn;
    const double kakuhenTime = in.KakuhenTime;
    const double typeExtraTime = in.TypeExtraTime;
    const double kakuhen = in.Kakuhen;
    const double zougen = in.Zougen;
    const bool judgeEvery = in.Kakutei == 1;
    const bool judgeOnDraw = in.Kakutei == 0;
    const bool drawEvery = in.KeizokuMode == 1;
    const bool drawAtBlockEnd = in.KeizokuMode == 2;
    auto perMille = [&gen] { return static_cast<int32_t>(gen.Next() % 1000u); };
    auto draw = [&gen](int32_t n) {
        return n <= 0 ? 0 : static_cast<int32_t>(gen.Next() % static_cast<uint32_t>(n));
    };
    auto store = [&] {
        FGen = gen;
        d.SlotTime = slotTime;
        d.Balls = balls;
        d.Jackpots = jackpots;
        d.LimitLeft = limitLeft;
        d.AddOnLeft = addOnLeft;
        FJackpotsToCheck = toCheck;
    };
    do {
        addOnLeft -= 1;
        limitLeft -= 1;
        slotTime += kakuhenTime;
        balls += kakuhen;
        slotTime += typeExtraTime;
        balls += zougen;
        jackpots += 1;
        if (judgeEvery)
            JudgeSymbol(perMille());
        // Continuation draws stop once no full add-on fits under the limiter.
        if (limitLeft > in.Uwanose && (drawEvery || (drawAtBlockEnd && addOnLeft == 0))) {
            if (perMille() < in.KeizokuPm) {
                addOnLeft = in.Uwanose;
                if (judgeOnDraw)
                    JudgeSymbol(draw(in.KeizokuPm));
            } else if (judgeOnDraw) {
                JudgeSymbol(in.KeizokuPm + draw(1000 - in.KeizokuPm));
            }
        }
        if (__builtin_expect(--toCheck == 0, 0)) {
            if (StopRequested()) {
                store();
                return false; // leaves FJackpotsToCheck at 0
            }
            toCheck = StopCheckJackpots;
        }
    } while (addOnLeft > 0);
    store();
    return true;
}

void DayEngine::ExchangeRule()
{
    DayState& d = FDay;
    if (!d.UnlimitedRight && !d.LuckyRight && !d.ServiceNow) {
        d.MostCashInPlay = std::max(d.MostCashInPlay, d.Invested - d.Collected);
        d.Collected += d.Balls * FIn.Rate;
        d.ExchangedBalls += d.Balls;
        d.Balls = 0;
        d.HeldFlag = false;
    }
}

void DayEngine::JudgeSymbol(int32_t v)
{
    DayState& d = FDay;
    if (FIn.LnTiming == 0 && d.InRun)
        return;
    if (d.ServiceNow) {
        if (d.CurSRule == 0)
            d.LuckyRight = true;
        else if (d.CurSRule == 2)
            d.UnlimitedRight = true;
        return;
    }
    if (d.CurNRule == 1) {
        d.UnlimitedRight = true;
    } else if (d.CurNRule == 2) {
        if (v < FIn.LnCut1)
            d.UnlimitedRight = true;
        else if (v < FIn.LnCut2)
            d.LuckyRight = true;
        else if (v < FIn.LnCut3) {
            if (!d.InRun)
                d.LuckyRight = false;
        }
    }
}

void DayEngine::EndDay()
{
    DayState& d = FDay;
    d.MostCashInPlay = std::max(d.MostCashInPlay, d.Invested - d.Collected);
    d.HeldPlay -= d.Leftover;
    if (d.HeldPlay < 0)
        d.HeldPlay = 0;
    FTotals.HeldTotal += d.HeldPlay;
    FTotals.BoughtTotal += d.BoughtBalls;
    d.DayBalance = d.Balls * FIn.Rate + d.Collected - d.Invested;
    if (d.DayBalance <= 0)
        FTotals.LoseDays += 1;
    if (d.DayBalance > 0)
        FTotals.WinDays += 1;
    FTotals.BalanceTotal += d.DayBalance;
    FTotals.InvestTotal += d.Invested;
    FTotals.CollectTotal += d.Balls * FIn.Rate + d.Collected;
    d.ExchangedBalls += d.Balls;
}

int32_t DayEngine::Draw(int32_t n)
{
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(FGen.Next() % static_cast<uint32_t>(n));
}
