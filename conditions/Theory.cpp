// The payout multiplier, the spins per hour and the theoretical hourly wage. The order of the
// arithmetic below is part of the result: a seeded estimate and the wage built on it must give
// the same bits on every build (the core is compiled with -ffp-contract=off).
#include "conditions/Theory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "model/Money.h"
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

// The trials step by step, for machines whose add-on lies outside the editor's range (the
// step table below has a state per add-on). One call is one first hit and everything that
// follows from it; it returns the balls the trial brings in.
int64_t RunTrialStepByStep(TRandom& gen, const EstimateRates& rates, const MachineRecord& m,
                           int64_t streakPay)
{
    int64_t balls = 0;
    int32_t left = rates.Limit;
    for (;;) {
        if (left == 0)
            return balls;
        if (static_cast<int32_t>(gen.Next() % 1000) >= rates.EntryPm)
            return balls + m.Dedama;
        int32_t addOn = m.Uwanose;
        do {
            balls += streakPay;
            --addOn;
            if (--left == 0)
                return balls; // the limiter cuts the streak before its closing jackpot
            if (m.KeizokuMode == 1 || (m.KeizokuMode == 2 && addOn == 0)) {
                if (static_cast<int32_t>(gen.Next() % 1000) < rates.ContinuePm)
                    addOn = m.Uwanose;
            }
        } while (addOn > 0);
        balls += m.Dedama;
        if (--left == 0 || m.Omake <= 0)
            return balls;
        // A new first hit within the bonus spins starts over with the limiter carried on.
        if (!(rates.BonusPct > static_cast<int32_t>(gen.Next() % 100)))
            return balls;
    }
}

int64_t RunTrialsStepByStep(TRandom& gen, const EstimateRates& rates, const MachineRecord& machine,
                            int32_t trials)
{
    const int64_t streakPay = static_cast<int64_t>(machine.Kakuhen) + machine.Zougen;
    int64_t total = 0;
    for (int32_t trial = 0; trial < trials; ++trial)
        total += RunTrialStepByStep(gen, rates, machine, streakPay);
    return total;
}

// The trials as a machine of draw states: state 0 waits for an entry draw, state 1 for a
// bonus-spin draw, state 3 + addOn for a continuation draw with addOn jackpots left of the
// right. One step takes one draw and pays, by a table built for the machine, what follows from
// it up to the next draw. The outcome of a draw is random, so a branch on it would be
// mispredicted half the time; the table walk has no such branch. Each state has eight entries,
// one for every combination of the draw's three outcomes (entry, bonus, continuation), so the
// next entry is found without first asking which kind of draw the state waits for.
inline constexpr int32_t TableUwanose = 20; // the editor's range

// The outcomes of one draw, as bits of the entry index within a state.
inline constexpr uint32_t EntryHit = 1;
inline constexpr uint32_t BonusHit = 2;
inline constexpr uint32_t ContinueHit = 4;
inline constexpr uint32_t Outcomes = 8;

struct Step {
    uint32_t Next = 0;    // the next state; the start state when the trial ends
    int64_t Pay = 0;      // balls, when the limiter does not cut the step
    int16_t Jackpots = 0; // streak jackpots of the step
    int16_t Used = 0;     // jackpots it takes from the limiter: Jackpots, +1 if it closes
    int16_t Ends = 0;     // 1 when the trial ends with this step
    // The jackpots the limiter allows after the step are (left & Keep) + Add: left − Used, or
    // the next trial's limit when the trial ends.
    int32_t Keep = 0;
    int32_t Add = 0;
};

int32_t StateCount(const MachineRecord& machine)
{
    return 3 + machine.Uwanose;
}

// The steps of one machine's states, by the outcome of the draw each waits for.
class TStepMaker
{
public:
    explicit TStepMaker(const MachineRecord& machine)
        : FDedama(machine.Dedama),
          FStreakPay(static_cast<int64_t>(machine.Kakuhen) + machine.Zougen),
          FUwanose(machine.Uwanose), FBonus(machine.Omake > 0),
          FMode(machine.KeizokuMode == 1 || machine.KeizokuMode == 2 ? machine.KeizokuMode : 0)
    {
    }

    static constexpr uint32_t EntryState = 0;
    static constexpr uint32_t BonusState = 1;
    static uint32_t ContinueState(int32_t addOn) { return static_cast<uint32_t>(3 + addOn); }

    // Entry: a first hit that does not enter pays Dedama and ends the trial; one that enters
    // pays the streak jackpots up to the first continuation draw, or the whole streak.
    Step EntryMissStep() const { return Step{EntryState, FDedama, 0, 0, 1}; }
    Step EntryHitStep() const
    {
        Step hit;
        if (FMode == 1) {
            Streak(hit, 1);
            hit.Next = ContinueState(FUwanose - 1);
        } else if (FMode == 2 && FUwanose >= 1) {
            Streak(hit, FUwanose);
            hit.Next = ContinueState(0);
        } else {
            // No re-draw, or a right of no add-on, whose count passes 0 without a draw.
            Streak(hit, FUwanose < 1 ? 1 : FUwanose);
            Close(hit);
        }
        return hit;
    }

    // Bonus spins: a hit is a new first hit of the same trial; a miss ends the trial.
    static Step BonusMissStep() { return Step{EntryState, 0, 0, 0, 1}; }
    static Step BonusHitStep() { return Step{EntryState, 0, 0, 0, 0}; }

    // Continuation: every time, a hit renews the add-on and the streak goes on while it is
    // above 0; when the right ends (reached only with the add-on at 0), only a hit renews it.
    Step ContinuationStep(int32_t addOn, bool hit) const
    {
        Step step;
        const int32_t renewed = hit ? FUwanose : (FMode == 1 ? addOn : 0);
        if (renewed > 0) {
            Streak(step, FMode == 1 ? 1 : renewed);
            step.Next = ContinueState(FMode == 1 ? renewed - 1 : 0);
        } else {
            Close(step);
        }
        return step;
    }

    int32_t Uwanose() const { return FUwanose; }

private:
    void Streak(Step& step, int32_t jackpots) const
    {
        step.Jackpots = static_cast<int16_t>(jackpots);
        step.Used = static_cast<int16_t>(jackpots);
        step.Pay = jackpots * FStreakPay;
    }
    // The normal jackpot that ends a streak; the bonus spins follow when there are any.
    void Close(Step& step) const
    {
        step.Pay += FDedama;
        step.Used += 1;
        step.Ends = FBonus ? 0 : 1;
        step.Next = FBonus ? BonusState : EntryState;
    }

    int64_t FDedama;
    int64_t FStreakPay;
    int32_t FUwanose;
    bool FBonus;
    int32_t FMode;
};

// A state's two steps into the table: `hit` for the outcomes with `hitBit`, `miss` for the rest.
void FillState(std::vector<Step>& table, uint32_t state, uint32_t hitBit, const Step& miss,
               const Step& hit)
{
    for (uint32_t outcomes = 0; outcomes < Outcomes; ++outcomes)
        table[Outcomes * state + outcomes] = (outcomes & hitBit) ? hit : miss;
}

// The steps of the machine (Uwanose within 0..TableUwanose) and its limit, by state and outcome.
std::vector<Step> MakeSteps(const MachineRecord& machine, int32_t limit)
{
    std::vector<Step> table(Outcomes * static_cast<size_t>(StateCount(machine)));
    const TStepMaker maker(machine);
    FillState(table, TStepMaker::EntryState, EntryHit, maker.EntryMissStep(), maker.EntryHitStep());
    FillState(table, TStepMaker::BonusState, BonusHit, TStepMaker::BonusMissStep(),
              TStepMaker::BonusHitStep());
    for (int32_t addOn = -1; addOn < maker.Uwanose(); ++addOn)
        FillState(table, TStepMaker::ContinueState(addOn), ContinueHit,
                  maker.ContinuationStep(addOn, false), maker.ContinuationStep(addOn, true));
    for (Step& step : table) {
        step.Keep = step.Ends ? 0 : -1;
        step.Add = step.Ends ? limit : -step.Used;
    }
    return table;
}

// A small limiter cuts streaks all the time, and a branch on it is as random as the draws. With
// few enough states, the jackpots left become part of the state instead: state (s, left) is
// (left − 1) × states + s, every cut is a step of the table, and the walk's own count of
// jackpots left stays at 1, which no step touches. Beyond about 48 states the larger table
// costs more than the cuts it saves (bench_BenchTheory, BM_LimiterAgainstGenerator).
inline constexpr int32_t FoldedStatesMax = 48;

std::vector<Step> FoldLimiter(const std::vector<Step>& steps, int32_t states, int32_t limit,
                              int64_t streakPay, int64_t dedama)
{
    auto state = [&](uint32_t s, int32_t left) {
        return static_cast<uint32_t>((left - 1) * states) + s;
    };
    std::vector<Step> folded(steps.size() * static_cast<size_t>(limit));
    for (int32_t left = 1; left <= limit; ++left)
        for (uint32_t s = 0; s < static_cast<uint32_t>(states); ++s)
            for (uint32_t outcomes = 0; outcomes < Outcomes; ++outcomes) {
                const Step& step = steps[Outcomes * s + outcomes];
                Step& into = folded[Outcomes * state(s, left) + outcomes];
                into.Keep = -1;
                if (left > step.Used) {
                    into.Pay = step.Pay;
                    into.Ends = step.Ends;
                    into.Next = state(step.Next, step.Ends ? limit : left - step.Used);
                } else {
                    // The streak jackpots the limiter still allows, then the closing jackpot if
                    // one is left for it.
                    into.Pay = (step.Jackpots < left ? step.Jackpots : left) * streakPay +
                               (left > step.Jackpots ? dedama : 0);
                    into.Ends = 1;
                    into.Next = state(0, limit);
                }
            }
    return folded;
}

// Two steps in one: the walk follows one table entry per two draws, which halves the chain of
// dependent loads that bounds it, and the generator makes both draws from one state.
inline constexpr uint32_t PairOutcomes = Outcomes * Outcomes;

struct alignas(32) PairStep {
    const PairStep* Next = nullptr; // the state after both draws
    int64_t Pay = 0;
    // Both steps are as tabled, with no cut by the limiter, when the jackpots left before the
    // pair are above Threshold; after it they are (left & Keep) + Add.
    int32_t Threshold = 0;
    int32_t Keep = 0;
    int32_t Add = 0;
    int32_t Ends = 0; // trials the pair ends, 0..2
};

inline constexpr int32_t NeverAsTabled = std::numeric_limits<int32_t>::max();

// The table walk of one machine. Trials may be run in blocks: a trial always ends in the start
// state with the full limit, so a block starts where the last one ended.
class TTrialWalk
{
public:
    TTrialWalk(const EstimateRates& rates, const MachineRecord& machine)
        : FDedama(machine.Dedama),
          FStreakPay(static_cast<int64_t>(machine.Kakuhen) + machine.Zougen)
    {
        int32_t states = StateCount(machine);
        const std::vector<Step> steps = MakeSteps(machine, rates.Limit);
        if (rates.Limit < NoLimiter && rates.Limit <= FoldedStatesMax / states) {
            FSteps = FoldLimiter(steps, states, rates.Limit, FStreakPay, FDedama);
            FStart = static_cast<uint32_t>((rates.Limit - 1) * states);
            FFullLeft = 1;
            states *= rates.Limit;
        } else {
            FSteps = steps;
            FStart = 0;
            FFullLeft = rates.Limit;
        }
        MakePairs(static_cast<uint32_t>(states));

        const uint32_t entryPm = static_cast<uint32_t>(rates.EntryPm);
        const uint32_t continuePm = static_cast<uint32_t>(rates.ContinuePm);
        const uint32_t bonusPct = static_cast<uint32_t>(rates.BonusPct);
        // The outcomes of a draw by its value mod 1000; its value mod 100, which the bonus
        // spins draw against, is that mod 100.
        for (uint32_t r = 0; r < 1000; ++r) {
            const uint32_t outcomes = (r < entryPm ? EntryHit : 0) |
                                      (r % 100 < bonusPct ? BonusHit : 0) |
                                      (r < continuePm ? ContinueHit : 0);
            FOutcomesOf[r] = static_cast<uint8_t>(outcomes);
            FFirstOutcomesOf[r] = static_cast<uint8_t>(outcomes * Outcomes);
        }
    }

    int64_t Run(TRandom& gen, int32_t trialCount) const
    {
        constexpr uint64_t Twice = TRandom::Multiplier * TRandom::Multiplier;
        constexpr uint64_t TwiceIncrement = TRandom::Multiplier + 1;
        uint64_t x = gen.State();
        int64_t total = 0;
        int32_t left = FFullLeft; // jackpots the limiter still allows in this trial
        const PairStep* pair = &FPairs[PairOutcomes * FStart];
        int32_t trials = 0;
        // A pair ends at most two trials, so none of its draws belongs past the block.
        while (trials < trialCount - 1) {
            const uint64_t first = x * TRandom::Multiplier + 1;
            x = x * Twice + TwiceIncrement;
            const uint32_t r1 = TRandom::DrawOf(first);
            const uint32_t r2 = TRandom::DrawOf(x);
            const PairStep& step = pair[FFirstOutcomesOf[r1 % 1000] + FOutcomesOf[r2 % 1000]];
            if (left > step.Threshold) [[likely]] {
                total += step.Pay;
                left = (left & step.Keep) + step.Add;
                trials += step.Ends;
                pair = step.Next;
            } else {
                uint32_t state = StateOf(pair);
                Single(state, r1, left, total, trials);
                Single(state, r2, left, total, trials);
                pair = &FPairs[PairOutcomes * state];
            }
            // Keeps the compiler from branching on the trial's end to skip the loop test: that
            // branch would be as random as the draws.
            asm("" : "+r"(trials));
        }
        uint32_t state = StateOf(pair);
        while (trials < trialCount) {
            x = x * TRandom::Multiplier + 1;
            Single(state, TRandom::DrawOf(x), left, total, trials);
        }
        gen.SetState(x);
        return total;
    }

private:
    void MakePairs(uint32_t states)
    {
        FPairs.resize(PairOutcomes * states);
        for (uint32_t s = 0; s < states; ++s)
            for (uint32_t o1 = 0; o1 < Outcomes; ++o1)
                for (uint32_t o2 = 0; o2 < Outcomes; ++o2) {
                    const Step& a = FSteps[Outcomes * s + o1];
                    const Step& b = FSteps[Outcomes * a.Next + o2];
                    PairStep& pair = FPairs[PairOutcomes * s + Outcomes * o1 + o2];
                    pair.Next = &FPairs[PairOutcomes * b.Next];
                    pair.Pay = a.Pay + b.Pay;
                    pair.Ends = a.Ends + b.Ends;
                    // After a: (left & a.Keep) + a.Add, which must be above b.Used as well.
                    pair.Keep = a.Keep & b.Keep;
                    pair.Add = b.Keep == 0 ? b.Add : a.Add + b.Add;
                    if (a.Keep == 0)
                        pair.Threshold = a.Add > b.Used ? a.Used : NeverAsTabled;
                    else
                        pair.Threshold = std::max<int32_t>(a.Used, b.Used - a.Add);
                }
    }

    uint32_t StateOf(const PairStep* pair) const
    {
        return static_cast<uint32_t>((pair - FPairs.data()) / PairOutcomes);
    }

    // One draw's step, with the limiter's cut.
    void Single(uint32_t& state, uint32_t draw, int32_t& left, int64_t& total,
                int32_t& trials) const
    {
        const Step& step = FSteps[Outcomes * state + FOutcomesOf[draw % 1000]];
        if (left > step.Used) {
            total += step.Pay;
            left = (left & step.Keep) + step.Add;
            trials += step.Ends;
            state = step.Next;
        } else {
            // The limiter ends the trial within this step: the streak jackpots it still allows,
            // then the closing jackpot if one is left for it.
            const int32_t paid = step.Jackpots < left ? step.Jackpots : left;
            total += paid * FStreakPay + (left > step.Jackpots ? FDedama : 0);
            left = FFullLeft;
            trials += 1;
            state = FStart;
        }
    }

    std::vector<Step> FSteps;
    std::vector<PairStep> FPairs;
    std::array<uint8_t, 1000> FOutcomesOf;
    std::array<uint8_t, 1000> FFirstOutcomesOf; // the same, times Outcomes
    int64_t FDedama;
    int64_t FStreakPay;
    uint32_t FStart = 0;   // where every trial starts
    int32_t FFullLeft = 1; // the jackpots left when a trial starts
};

// Estimates are cached by what they depend on and by their seed, with the generator state they
// leave, so that the borders, the wage and the theory of one machine make one estimate. Kept
// small: the callers that repeat an estimate do so at once.
struct EstimateKey {
    EstimateRates Rates;
    int32_t Dedama, Kakuhen, Zougen, Uwanose, KeizokuMode;
    bool Bonus;
    uint32_t Seed;
    bool operator==(const EstimateKey&) const = default;
};

struct EstimateEntry {
    EstimateKey Key;
    int64_t Total;
    uint64_t StateAfter;
};

class TEstimateCache
{
public:
    std::optional<EstimateEntry> Find(const EstimateKey& key)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (const EstimateEntry& entry : FEntries)
            if (entry.Key == key)
                return entry;
        return std::nullopt;
    }
    void Add(const EstimateEntry& entry)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FEntries.size() < Capacity)
            FEntries.push_back(entry);
        else
            FEntries[FNext] = entry;
        FNext = (FNext + 1) % Capacity;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEntries.clear();
        FNext = 0;
    }

private:
    static constexpr size_t Capacity = 32;
    std::mutex FMutex;
    std::vector<EstimateEntry> FEntries;
    size_t FNext = 0;
};

TEstimateCache& EstimateCache()
{
    static TEstimateCache cache;
    return cache;
}

// Trials per look at the stop flag and per progress report.
constexpr int32_t TrialsPerBlock = BairitsuTrials / 100;

} // namespace

EstimateRates MakeEstimateRates(const MachineRecord& machine)
{
    EstimateRates rates;
    rates.EntryPm = PerMille(machine.Totunyu);
    rates.ContinuePm = PerMille(machine.Keizoku);
    // 9999 is the program's "no limiter"; a larger hand-written Limit means the same, and
    // taking it at face value would let a machine whose bonus spins always hit again run a
    // single first hit for billions of jackpots.
    rates.Limit = machine.Limit < 1 ? 1 : (machine.Limit > NoLimiter ? NoLimiter : machine.Limit);
    if (machine.Omake > 0) {
        const double q = (machine.Ratio - 1) / machine.Ratio;
        const double chance = 1 - std::pow(q, machine.Omake);
        rates.BonusPct = static_cast<int32_t>(TruncProductExact(ClampRate(chance), 100));
    }
    return rates;
}

void EstimateBairitsu(MachineRecord& machine, TRandom& gen)
{
    EstimateBairitsu(machine, nullptr, {}, gen);
}

bool EstimateBairitsu(MachineRecord& machine, const std::atomic<bool>* stop,
                      const std::function<void(double)>& progress, TRandom& gen)
{
    if (machine.Dedama == 0)
        Refuse(TheoryMessage::DedamaZero);
    const EstimateRates rates = MakeEstimateRates(machine);
    const EstimateKey key{rates,           machine.Dedama,      machine.Kakuhen,   machine.Zougen,
                          machine.Uwanose, machine.KeizokuMode, machine.Omake > 0, ReseedValue()};
    int64_t total = 0;
    if (std::optional<EstimateEntry> cached = EstimateCache().Find(key)) {
        total = cached->Total;
        gen.SetState(cached->StateAfter);
    } else {
        gen.Seed(key.Seed);
        const bool tableFits = machine.Uwanose >= 0 && machine.Uwanose <= TableUwanose;
        std::optional<TTrialWalk> walk;
        if (tableFits)
            walk.emplace(rates, machine);
        for (int32_t done = 0; done < BairitsuTrials; done += TrialsPerBlock) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            const int32_t block = std::min(TrialsPerBlock, BairitsuTrials - done);
            total += walk ? walk->Run(gen, block) : RunTrialsStepByStep(gen, rates, machine, block);
            if (progress)
                progress(static_cast<double>(done + block) / BairitsuTrials);
        }
        EstimateCache().Add({key, total, gen.State()});
    }
    machine.Bairitsu = static_cast<double>(total) * 5e-6 / machine.Dedama;
    return true;
}

void ClearEstimateCache()
{
    EstimateCache().Clear();
}

double JackpotSecondsPerSpin(const MachineRecord& machine)
{
    const double e = Money::ExtraSecondsPerJackpot(machine.Type, machine.Ratio);
    const double dedama = machine.Dedama;
    const double kakuhen = machine.Kakuhen;
    const double jackpotSeconds =
        (kakuhen * Money::SecondsPerBallPaid + e) * ((dedama / kakuhen) * (machine.Bairitsu - 1)) +
        dedama * Money::SecondsPerBallPaid;
    return jackpotSeconds / machine.Ratio;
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
    const double secondsPerSpin = JackpotSecondsPerSpin(machine) + t1;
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
