#include "simulation/RunPrediction.h"

#include <algorithm>
#include <cmath>

#include "model/Money.h"
#include "platform/Cp932.h"

namespace
{

// Jackpots of the probability-change loop of one run, before the limiter: the continuation
// draw comes after every jackpot (mode 1: the run ends after Uwanose failed draws in a row) or
// after every Uwanose jackpots (mode 2: a run of blocks), or never (mode 0).
double RunJackpots(const EngineInputs& in)
{
    const double addOn = std::max(in.Uwanose, 1);
    const double keep = in.KeizokuPm / 1000.0;
    const double stop = 1 - keep;
    if (keep <= 0 || in.Uwanose == 0 || in.KeizokuMode == 0)
        return addOn;
    if (in.KeizokuMode == 2)
        return addOn / stop;
    // Trials until Uwanose failures in a row: (1 − q^U) / (k q^U), q the failure's chance.
    const double allFail = std::pow(stop, in.Uwanose);
    return (1 - allFail) / (keep * allFail);
}

} // namespace

double MeanChainJackpots(const EngineInputs& in)
{
    const double addOn = std::max(in.Uwanose, 1);
    const double enter = in.TotunyuPm / 1000.0;
    // The limiter counts the whole chain, bonus runs included; a run without draws left under
    // it still plays its add-on.
    const double limit = std::max<double>(in.Limit, addOn);
    // The run ends at the limiter: its last draw comes before the jackpot Limit − 1. Taken as
    // a run of memoryless length, E[min(X, c)] = E (1 − (1 − 1/E)^c), exact for one add-on.
    const double mean = RunJackpots(in);
    const double cap = std::max<double>(in.Limit - 1.0, addOn);
    const double run = mean <= 1 ? mean : mean * -std::expm1(cap * std::log1p(-1 / mean));
    // A top: a normal jackpot, or a run and its payout.
    const double perTop = (1 - enter) + enter * (run + 1);
    // The bonus spins hit again after a run (with a chance of OmakeHitPct %), at most
    // MaxChainReentries times.
    const double again = in.Omake > 0 ? enter * std::clamp(in.OmakeHitPct, 0, 100) / 100.0 : 0;
    const double most = DayEngine::MaxChainReentries + 1.0;
    const double tops = again >= 1 ? most : (1 - std::pow(again, most)) / (1 - again);
    return std::min(tops * perTop, limit + tops * (addOn + 2));
}

double PredictedRunSeconds(const EngineInputs& in, int passes, int threads)
{
    DayEngine engine(in);
    engine.StartPass(in.Sennen > 0 ? in.Sennen : 1, in.PlayEndBase, 0);
    const double spinSeconds = engine.SecPerSpin();
    const double hit = in.HitRange <= 2 ? 1.0 : 2.0 / in.HitRange;
    const double chain = MeanChainJackpots(in);
    // The play time of a chain: payouts and the probability-change jackpots' own time.
    const double enter = in.TotunyuPm / 1000.0;
    const double chainSeconds =
        chain * (in.PayoutTime * (1 - enter) + (in.KakuhenTime + in.TypeExtraTime) * enter);
    int slots = 0;
    for (int slot = std::max(in.PlayStart, 0); slot <= std::min(in.PlayEndBase, 15); ++slot)
        slots += in.SlotKind[static_cast<size_t>(slot)] != 0;
    // A slot's first hits: as many as its hour holds; a chain longer than the hour ends the
    // slot, which then has the one hit its spins found.
    const double spinsInHour = Money::SecondsPerHour / spinSeconds;
    double hits = Money::SecondsPerHour / (spinSeconds / hit + chainSeconds);
    if (chainSeconds >= Money::SecondsPerHour)
        hits = std::max(hits, 1 - std::pow(1 - hit, spinsInHour));
    const double spins = std::min(spinsInHour, hits / hit);
    const double slotNs = spins * PredictedNsPerSpin + hits * chain * PredictedNsPerChainJackpot;
    const int rounds = (passes + std::max(threads, 1) - 1) / std::max(threads, 1);
    return rounds * double(in.SimulationDays) * slots * slotNs * 1e-9;
}

std::string DurationText(double seconds)
{
    const double s = std::max(seconds, 1.0);
    std::string text;
    if (s < 60)
        text = "約" + std::to_string(int(std::lround(s))) + "秒";
    else if (s < 3600)
        text = "約" + std::to_string(int(std::lround(s / 60))) + "分";
    else if (s < 48 * 3600) {
        const long minutes = std::lround(s / 60);
        text = "約" + std::to_string(minutes / 60) + "時間";
        if (minutes % 60 != 0)
            text += std::to_string(minutes % 60) + "分";
    } else if (s < 1e9)
        text = "約" + std::to_string(std::lround(s / 86400)) + "日";
    else
        text = "何年も";
    return Utf8ToCp932(text);
}
