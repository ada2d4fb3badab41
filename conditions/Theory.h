#pragma once
// The theory: the payout multiplier by a Monte-Carlo run over first hits, the spins per hour,
// and the theoretical hourly wage. They work on the current machine and condition set, which
// the callers pass (TPFile's CurrentMachine() and Conditions()).
//
// Results are bit-identical for a seed on every build: plain double arithmetic in the order
// written below, except the per-mille rates and the bonus percentage, whose products are taken
// exactly. A calculation that has no sound result throws ECalculationError with the user's
// message instead of letting a NaN or an infinity reach a text.
#include <atomic>
#include <cstdint>
#include <functional>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "platform/TRandom.h"

// The messages of the calculations that have no result (UTF-8 here; thrown as CP932).
namespace TheoryMessage
{
inline constexpr const char* KakuhenZero = "確変時出玉が0の機種は時給を計算できません。";
inline constexpr const char* DedamaZero = "基本出玉が0の機種は割増率を計算できません。";
inline constexpr const char* SpinsNotPositive = "千円あたりの回転数が0以下では計算できません。";
inline constexpr const char* NoSpinTime =
    "この機種の出玉時間では1時間あたりの回転数を計算できません。";
inline constexpr const char* NoWage = "この機種と交換率では時給を計算できません。";
} // namespace TheoryMessage

// First hits simulated per estimate of Bairitsu.
inline constexpr int32_t BairitsuTrials = 200000;

// The constants one estimate draws against, taken from the machine once.
// EntryPm = trunc(Totunyu × 1000): a first hit enters probability change when its draw
// (0..999) is below it. ContinuePm = trunc(Keizoku × 1000), likewise for continuation draws.
// Limit: the jackpots a trial allows, 1 for a Limit below 1, at most 9999 (no limiter).
// BonusPct = trunc(100 × (1 − q^Omake)): a bonus-spin draw (0..99) below it is a new first hit.
struct EstimateRates {
    int32_t EntryPm = 0;
    int32_t ContinuePm = 0;
    int32_t Limit = 1;
    int32_t BonusPct = 0;
    bool operator==(const EstimateRates&) const = default;
};
EstimateRates MakeEstimateRates(const MachineRecord& machine);

// Overwrites machine.Bairitsu. Reseeds `gen` with ReseedValue() first. Throws
// ECalculationError (Bairitsu unchanged) for a machine whose Dedama is 0.
//
// An estimate is kept with its inputs and seed: the same machine estimated again with the same
// seed (the borders, the wage and the theory of one machine, within one second or under a fixed
// seed) takes the kept result and leaves `gen` in the state the estimate left it, bit for bit.
void EstimateBairitsu(MachineRecord& machine, TRandom& gen = ThreadRandom());

// The same estimate for a caller that runs it off the UI thread: `stop` (may be null) is read
// between blocks of trials and ends the estimate early; `progress` (may be empty) hears the
// share of trials done, 0..1, a hundred times. Returns false, with Bairitsu unchanged and
// nothing kept, when stopped. Safe to call from several threads at once.
bool EstimateBairitsu(MachineRecord& machine, const std::atomic<bool>* stop,
                      const std::function<void(double)>& progress, TRandom& gen = ThreadRandom());

// Forgets every kept estimate (benchmarks that time the estimate itself).
void ClearEstimateCache();

// The seconds that jackpots add to each spin on average, at the machine's Bairitsu: the part of
// the time per spin that does not depend on the spin rate. Kakuhen must not be 0.
double JackpotSecondsPerSpin(const MachineRecord& machine);

// Spins in one hour of play at s spins per 1000 yen. Throws ECalculationError when the machine
// has no result: Kakuhen 0, s not above 0, or jackpot times that leave no positive time per spin.
int32_t SpinsPerHour(const MachineRecord& machine, double s);

struct WageParts {
    double ValuePerSpin = 0;
    double CostPerBall = 0;
    double CostPerSpin = 0;
    double NetPerSpin = 0;
};

// Yen per hour, not rounded, expected of play in which motiRatio of the balls played are held
// balls, each worth the exchange rate, and the rest bought at 4 yen: a simulated run's wage is
// the same figure at the held share its days played (RunSummary::TheoryWage), not at 0. With
// recomputeMultiplier it runs EstimateBairitsu first (so machine.Bairitsu changes). Throws
// ECalculationError as SpinsPerHour, and when the result would not be a finite number; `parts`
// is filled only on success.
double TheoreticalWage(MachineRecord& machine, const ConditionSet& conditions,
                       bool recomputeMultiplier, double s, double motiRatio,
                       WageParts* parts = nullptr);
