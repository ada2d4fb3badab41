// The payout multiplier, the spins per hour and the theoretical hourly wage. The order of the
// arithmetic below is part of the result: a seeded estimate and the wage built on it must give
// the same bits on every build (the core is compiled with -ffp-contract=off).
#include "conditions/Theory.h"

#include <cmath>
#include <limits>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

[[noreturn]] void Refuse(const char* utf8Message)
{
    throw ECalculationError(Sj(utf8Message));
}

// A rate only ever meets draws of 0..999 or 0..99, so a value outside 0..1 (a machine edited
// outside the editor's ranges) acts exactly as 0 or 1 does; clamping it keeps the exact
// product within 64 bits.
double ClampRate(double rate)
{
    if (!(rate > 0))
        return 0;
    return rate > 1 ? 1 : rate;
}

int32_t PerMille(double rate)
{
    return static_cast<int32_t>(TruncProductExact(ClampRate(rate), 1000));
}

// One first hit and everything that follows from it; returns the balls it brings in.
// Specialised on the continuation mode so the streak loop carries no mode test.
template <int Mode>
int64_t RunTrial(TRandom& gen, const EstimateRates& rates, int64_t dedama, int64_t streakPay,
                 int32_t uwanose, bool bonusSpins)
{
    int64_t balls = 0;
    int32_t left = rates.Limit;
    for (;;) {
        if (left == 0)
            return balls;
        if (static_cast<int32_t>(gen.Next() % 1000) >= rates.EntryPm)
            return balls + dedama;
        int32_t addOn = uwanose;
        do {
            balls += streakPay;
            --addOn;
            if (--left == 0)
                return balls; // the limiter cuts the streak before its closing jackpot
            if constexpr (Mode == 1) {
                if (static_cast<int32_t>(gen.Next() % 1000) < rates.ContinuePm)
                    addOn = uwanose;
            } else if constexpr (Mode == 2) {
                if (addOn == 0 && static_cast<int32_t>(gen.Next() % 1000) < rates.ContinuePm)
                    addOn = uwanose;
            }
        } while (addOn > 0);
        balls += dedama;
        if (--left == 0)
            return balls;
        if (!bonusSpins)
            return balls;
        // A new first hit within the bonus spins starts over with the limiter carried on.
        if (!(rates.BonusPct > static_cast<int32_t>(gen.Next() % 100)))
            return balls;
    }
}

template <int Mode>
int64_t RunTrials(TRandom& gen, const EstimateRates& rates, const MachineRecord& machine)
{
    // The generator works on a local copy so its state stays in a register.
    TRandom local = gen;
    const int64_t dedama = machine.Dedama;
    const int64_t streakPay = static_cast<int64_t>(machine.Kakuhen) + machine.Zougen;
    const int32_t uwanose = machine.Uwanose;
    const bool bonusSpins = machine.Omake > 0;
    int64_t total = 0;
    for (int32_t trial = 0; trial < BairitsuTrials; ++trial)
        total += RunTrial<Mode>(local, rates, dedama, streakPay, uwanose, bonusSpins);
    gen = local;
    return total;
}

} // namespace

EstimateRates MakeEstimateRates(const MachineRecord& machine)
{
    EstimateRates rates;
    rates.EntryPm = PerMille(machine.Totunyu);
    rates.ContinuePm = PerMille(machine.Keizoku);
    rates.Limit = machine.Limit < 1 ? 1 : machine.Limit;
    if (machine.Omake > 0) {
        const double q = (machine.Ratio - 1) / machine.Ratio;
        const double chance = 1 - std::pow(q, machine.Omake);
        rates.BonusPct = static_cast<int32_t>(TruncProductExact(ClampRate(chance), 100));
    }
    return rates;
}

void EstimateBairitsu(MachineRecord& machine, TRandom& gen)
{
    if (machine.Dedama == 0)
        Refuse(TheoryMessage::DedamaZero);
    const EstimateRates rates = MakeEstimateRates(machine);
    gen.Seed(ReseedValue());
    int64_t total;
    switch (machine.KeizokuMode) {
    case 1:
        total = RunTrials<1>(gen, rates, machine);
        break;
    case 2:
        total = RunTrials<2>(gen, rates, machine);
        break;
    default:
        total = RunTrials<0>(gen, rates, machine);
        break;
    }
    machine.Bairitsu = static_cast<double>(total) * 5e-6 / machine.Dedama;
}

int32_t SpinsPerHour(const MachineRecord& machine, double s)
{
    if (machine.Kakuhen == 0)
        Refuse(TheoryMessage::KakuhenZero);
    if (!(s > 0) || !std::isfinite(s))
        Refuse(TheoryMessage::SpinsNotPositive);
    double t1 = Money::SecondsPerBallFired * (Money::BallsPer1000Yen / s + machine.Sidou);
    if (t1 < Money::LeastSecondsPerSpin)
        t1 = Money::LeastSecondsPerSpin;
    t1 = t1 + Money::SecondsAddedPerSpin;
    const double e = Money::ExtraSecondsPerJackpot(machine.Type, machine.Ratio);
    const double dedama = machine.Dedama;
    const double kakuhen = machine.Kakuhen;
    const double jackpotSeconds =
        (kakuhen * Money::SecondsPerBallPaid + e) * ((dedama / kakuhen) * (machine.Bairitsu - 1)) +
        dedama * Money::SecondsPerBallPaid;
    const double secondsPerSpin = jackpotSeconds / machine.Ratio + t1;
    // A multiplier below 1 can make the jackpot seconds negative; a spin that takes no time
    // or less has no spins per hour.
    const double spins = Money::SecondsPerHour / secondsPerSpin;
    if (!(secondsPerSpin > 0) || !std::isfinite(spins) ||
        spins >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        Refuse(TheoryMessage::NoSpinTime);
    return TruncToInt(spins);
}

double TheoreticalWage(MachineRecord& machine, const ConditionSet& conditions,
                       bool recomputeMultiplier, double s, double motiRatio, WageParts* parts)
{
    if (recomputeMultiplier)
        EstimateBairitsu(machine);
    const int32_t n = SpinsPerHour(machine, s);
    WageParts w;
    w.ValuePerSpin = machine.Dedama * machine.Bairitsu * conditions.Rate / machine.Ratio;
    w.CostPerBall = (1 - motiRatio) * Money::YenPerBoughtBall + conditions.Rate * motiRatio;
    w.CostPerSpin = (Money::BallsPer1000Yen / s) * w.CostPerBall;
    w.NetPerSpin = w.ValuePerSpin - w.CostPerSpin;
    const double wage = w.NetPerSpin * static_cast<double>(n);
    if (!std::isfinite(wage))
        Refuse(TheoryMessage::NoWage);
    if (parts)
        *parts = w;
    return wage;
}
