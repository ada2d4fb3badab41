#include "sheets/SheetSimulation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <thread>

#include "model/Money.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/TRandom.h"

namespace
{

constexpr double TwoTo31 = 2147483648.0;
constexpr double MaxBallsPerSpin = 100000;

// The sheet as flat arrays, so the spin loop does no lookup by name.
struct TCompiledSheet {
    int Count = 0;
    int Base = 0;
    std::array<uint32_t, SheetLimits::MaxStates> Threshold{}; // draw below it: a jackpot
    std::array<bool, SheetLimits::MaxStates> Support{};
    std::array<int32_t, SheetLimits::MaxStates> Limit{}; // spins of a visit; INT32_MAX: none
    std::array<int, SheetLimits::MaxStates> After{};     // entered when the limit runs out
    std::array<int, SheetLimits::MaxStates> FirstRow{};
    std::array<int, SheetLimits::MaxStates> LastRow{}; // exclusive
    std::vector<uint64_t> RowThreshold; // cumulative; the last row of a table takes the rest
    std::vector<double> RowBalls;
    std::vector<int> RowTo;
};

TCompiledSheet Compile(const Sheet& sheet)
{
    if (!ValidateSheet(sheet).empty())
        throw ECalculationError(Sj("この機種表には誤りがあるためシミュレーションできません。"));
    TCompiledSheet c;
    c.Count = static_cast<int>(sheet.States.size());
    c.Base = sheet.StateIndex(sheet.Base);
    std::vector<int> tableFirst, tableLast;
    for (const SheetTable& table : sheet.Tables) {
        tableFirst.push_back(static_cast<int>(c.RowBalls.size()));
        double cumulative = 0;
        for (size_t r = 0; r < table.Rows.size(); ++r) {
            cumulative += table.Rows[r].Share;
            const bool last = r + 1 == table.Rows.size();
            c.RowThreshold.push_back(last ? static_cast<uint64_t>(1) << 31
                                          : static_cast<uint64_t>(std::floor(
                                                TwoTo31 * std::min(cumulative, 100.0) / 100.0)));
            c.RowBalls.push_back(table.Rows[r].Balls);
            c.RowTo.push_back(sheet.StateIndex(table.Rows[r].To));
        }
        tableLast.push_back(static_cast<int>(c.RowBalls.size()));
    }
    for (int s = 0; s < c.Count; ++s) {
        const SheetState& state = sheet.States[static_cast<size_t>(s)];
        c.Threshold[static_cast<size_t>(s)] =
            static_cast<uint32_t>(std::floor(TwoTo31 / state.Odds));
        c.Support[static_cast<size_t>(s)] = state.Support;
        const int table = sheet.TableIndex(state.Table);
        c.FirstRow[static_cast<size_t>(s)] = tableFirst[static_cast<size_t>(table)];
        c.LastRow[static_cast<size_t>(s)] = tableLast[static_cast<size_t>(table)];
        if (s == c.Base) {
            c.Limit[static_cast<size_t>(s)] = state.Ceiling ? state.Ceiling->Spins : INT32_MAX;
            c.After[static_cast<size_t>(s)] =
                state.Ceiling ? sheet.StateIndex(state.Ceiling->To) : s;
        } else {
            c.Limit[static_cast<size_t>(s)] = state.Spins ? *state.Spins : INT32_MAX;
            c.After[static_cast<size_t>(s)] = state.Spins ? sheet.StateIndex(state.After) : s;
        }
    }
    return c;
}

// The day's play window in seconds from the start of play: the open slots of the play time,
// and the open slots right after it, in which a running cycle may still be finished.
struct TPlayWindow {
    double PlayEnd = 0;
    double Close = 0;
};

TPlayWindow PlayWindow(const ConditionSet& set)
{
    TPlayWindow window;
    int open = 0;
    for (int slot = std::max(0, set.PlayStart); slot <= std::min(HourSlots - 1, set.PlayEnd);
         ++slot)
        if (set.SlotKind[static_cast<size_t>(slot)] != 0)
            ++open;
    int after = 0;
    for (int slot = std::max(0, set.PlayEnd + 1); slot < HourSlots; ++slot) {
        if (set.SlotKind[static_cast<size_t>(slot)] == 0)
            break;
        ++after;
    }
    window.PlayEnd = Money::SecondsPerHour * open;
    window.Close = open ? Money::SecondsPerHour * (open + after) : 0;
    return window;
}

class TDayPlayer
{
public:
    TDayPlayer(const TCompiledSheet& sheet, const SheetSimulationInputs& inputs, double sennen,
               const std::atomic<bool>* stop)
        : FSheet(sheet), FStop(stop)
    {
        const double lend = inputs.Rules.Lend;
        FBallsPerSpin = lend / sennen;
        FSecondsPerSpin =
            std::max(Money::LeastSecondsPerSpin,
                     Money::SecondsPerBallFired * (FBallsPerSpin + inputs.Machine.HesoPrize)) +
            Money::SecondsAddedPerSpin;
        FSupportSeconds = inputs.Machine.SupportSeconds;
        FSupportNet = inputs.Machine.SupportNet;
        FUnit = lend / 2; // balls of one 500-yen purchase
        FRate = ExchangeRate(inputs.Rules, inputs.Set);
        FReplay = inputs.Rules.Replay;
        FReplayCap = inputs.Rules.ReplayCap;
        FReplayPrice = FRate * (1 + inputs.Rules.ReplayFee / 100);
        FWindow = PlayWindow(inputs.Set);
    }

    // Plays one day; cycles completed are added to `cycles`, a cycle cut by closing time after
    // `offRecord` finishes it.
    SheetDay PlayDay(TRandom& gen, TRandom& offRecord, SheetCycleStats& cycles, double& heldPlayed,
                     double& boughtPlayed)
    {
        SheetDay day;
        if (FWindow.Close <= 0)
            return day;
        TDayBalls balls;
        TCycle cycle;
        int64_t spinsWithoutSupport = 0;
        double time = 0; // at the start of the running visit
        int state = FSheet.Base;
        int64_t visitSpins = 0; // of the running visit, when closing time cuts it
        while (true) {
            const size_t s = static_cast<size_t>(state);
            const bool support = FSheet.Support[s];
            const double seconds = support ? FSupportSeconds : FSecondsPerSpin;
            // Step 1. The visit's spins, to a jackpot, the end of its spins or closing time.
            const int64_t stopAt =
                std::min<int64_t>(FSheet.Limit[s], SpinsToReach(time, seconds, FWindow.Close));
            bool hit = false;
            int64_t n = 0;
            if (!support) {
                n = PaidSpins(balls, gen, FSheet.Threshold[s], stopAt, hit);
                cycle.Spins += n;
                spinsWithoutSupport += n;
            } else {
                n = SupportSpins(balls, gen, FSheet.Threshold[s], stopAt, hit);
                cycle.SupportSpins += n;
            }
            time += static_cast<double>(n) * seconds;
            // Step 2. The jackpot's row, or the state after the visit's spins.
            int next = -1;
            if (hit) {
                const size_t row = DrawRow(gen, s);
                const double paid = FSheet.RowBalls[row];
                balls.Held += paid;
                cycle.Balls += paid;
                time += paid * Money::SecondsPerBallPaid;
                ++day.Jackpots;
                next = FSheet.RowTo[row];
            } else if (n == FSheet.Limit[s]) {
                next = FSheet.After[s];
            }
            // Step 3. An entry of the base state completes a cycle, and after the play time
            // ends the day; closing time ends it at once and the rest of the cycle is lost.
            visitSpins = next >= 0 ? 0 : visitSpins + n;
            if (next >= 0) {
                state = next;
                if (state == FSheet.Base) {
                    cycle.CompleteInto(cycles, day);
                    if (time >= FWindow.PlayEnd)
                        break;
                }
            }
            if (time >= FWindow.Close || StopAsked(n))
                break;
        }
        day.Spins += cycle.Spins;
        day.SupportSpins += cycle.SupportSpins;
        if ((state != FSheet.Base || visitSpins > 0) && !FStopped)
            FinishOffRecord(offRecord, state, visitSpins, cycle, cycles);
        day.Seconds = time;
        day.ExchangedBalls = std::max(0.0, balls.Held + balls.Bought);
        day.Cash = balls.Cash;
        day.Result = day.ExchangedBalls * FRate - balls.Cash;
        // Every spin without support paid its balls, from the held ones where it could.
        heldPlayed +=
            static_cast<double>(spinsWithoutSupport) * FBallsPerSpin - balls.PaidFromBought;
        boughtPlayed += balls.PaidFromBought;
        return day;
    }

    // A stop request came during the last day, which is then cut short.
    bool Stopped() const { return FStopped; }

private:
    // The stop flag is read once per StopCheckSpins spins (well under a millisecond of work), so
    // that even a day of very long cycles ends soon after a stop request.
    static constexpr int64_t StopCheckSpins = int64_t(1) << 16;

    bool StopAsked(int64_t spins)
    {
        FWork += spins + 1;
        if (FWork < StopCheckSpins)
            return false;
        FWork = 0;
        FStopped = FStop && FStop->load(std::memory_order_relaxed);
        return FStopped;
    }

    // The balls on hand, won and bought, and what they cost. A local of the day: once the
    // spin loops are inlined it lives in registers.
    struct TDayBalls {
        double Held = 0;
        double Bought = 0;
        double PaidFromBought = 0;
        double Cash = 0;
        double Replayed = 0;
    };

    // The running cycle's totals.
    struct TCycle {
        double Balls = 0;
        int64_t Spins = 0;
        int64_t SupportSpins = 0;

        void CompleteInto(SheetCycleStats& cycles, SheetDay& day)
        {
            ++day.Cycles;
            AddTo(cycles);
            day.Spins += Spins;
            day.SupportSpins += SupportSpins;
            *this = TCycle{};
        }

        void AddTo(SheetCycleStats& cycles) const
        {
            ++cycles.Completed;
            const double spins = static_cast<double>(Spins);
            const double support = static_cast<double>(SupportSpins);
            cycles.Balls += Balls;
            cycles.Spins += spins;
            cycles.SupportSpins += support;
            cycles.BallsSquares += Balls * Balls;
            cycles.SpinsSquares += spins * spins;
            cycles.SupportSquares += support * support;
        }
    };

    // Plays the rest of a cycle that closing time cut, from `state` with `visitSpins` of its
    // visit done, for the cycle figures only: no money, no time, and draws of its own, so the
    // days play as they would without it. A cycle that runs past a bound no sound sheet
    // reaches is left out rather than played for ever.
    void FinishOffRecord(TRandom& gen, int state, int64_t visitSpins, TCycle cycle,
                         SheetCycleStats& cycles)
    {
        constexpr int64_t SpinsBound = int64_t(1) << 32;
        for (int64_t played = 0; played < SpinsBound;) {
            const size_t s = static_cast<size_t>(state);
            const int64_t left = FSheet.Limit[s] - visitSpins;
            const uint32_t threshold = FSheet.Threshold[s];
            int64_t n = 0;
            bool hit = false;
            while (n < left && played + n < SpinsBound) {
                ++n;
                if (gen.Next() < threshold) {
                    hit = true;
                    break;
                }
            }
            played += n;
            if (StopAsked(n))
                return;
            (FSheet.Support[s] ? cycle.SupportSpins : cycle.Spins) += n;
            int next = -1;
            if (hit) {
                const size_t row = DrawRow(gen, s);
                cycle.Balls += FSheet.RowBalls[row];
                next = FSheet.RowTo[row];
            } else if (n == left) {
                next = FSheet.After[s];
            } else {
                return;
            }
            visitSpins = 0;
            if (next == FSheet.Base) {
                cycle.AddTo(cycles);
                return;
            }
            state = next;
        }
    }

    void Buy(TDayBalls& balls) const
    {
        if (FReplay && (FReplayCap == 0 || balls.Replayed < FReplayCap)) {
            const double n = FReplayCap == 0 ? FUnit : std::min(FUnit, FReplayCap - balls.Replayed);
            balls.Bought += n;
            balls.Replayed += n;
            balls.Cash += n * FReplayPrice;
            return;
        }
        balls.Bought += FUnit;
        balls.Cash += 500;
    }

    // Spins without support up to a jackpot or `stopAt`, held balls paid first, then bought
    // ones; the count played.
    [[gnu::always_inline]] int64_t PaidSpins(TDayBalls& balls, TRandom& gen, uint32_t threshold,
                                             int64_t stopAt, bool& hit) const
    {
        const double ballsPerSpin = FBallsPerSpin;
        for (int64_t n = 1;; ++n) {
            if (balls.Held >= ballsPerSpin) {
                balls.Held -= ballsPerSpin;
            } else {
                const double need = ballsPerSpin - balls.Held;
                balls.Held = 0;
                while (balls.Bought < need)
                    Buy(balls);
                balls.Bought -= need;
                balls.PaidFromBought += need;
            }
            if (gen.Next() < threshold) {
                hit = true;
                return n;
            }
            if (n == stopAt)
                return n;
        }
    }

    // Spins with support, each changing the balls by the support's net.
    [[gnu::always_inline]] int64_t SupportSpins(TDayBalls& balls, TRandom& gen, uint32_t threshold,
                                                int64_t stopAt, bool& hit) const
    {
        for (int64_t n = 1;; ++n) {
            balls.Held += FSupportNet;
            if (balls.Held < 0) {
                balls.Bought += balls.Held;
                balls.Held = 0;
                while (balls.Bought < 0)
                    Buy(balls);
            }
            if (gen.Next() < threshold) {
                hit = true;
                return n;
            }
            if (n == stopAt)
                return n;
        }
    }

    // The row of a jackpot of state s: one draw against the cumulative shares.
    size_t DrawRow(TRandom& gen, size_t s) const
    {
        const uint32_t draw = gen.Next();
        int row = FSheet.FirstRow[s];
        while (row + 1 < FSheet.LastRow[s] && draw >= FSheet.RowThreshold[static_cast<size_t>(row)])
            ++row;
        return static_cast<size_t>(row);
    }

    // The first count n of spins with start + n × seconds ≥ end (at least 1), found with the
    // same arithmetic that adds the visit's time.
    static int64_t SpinsToReach(double start, double seconds, double end)
    {
        int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::ceil((end - start) / seconds)));
        while (n > 1 && start + static_cast<double>(n - 1) * seconds >= end)
            --n;
        while (start + static_cast<double>(n) * seconds < end)
            ++n;
        return n;
    }

    const TCompiledSheet& FSheet;
    const std::atomic<bool>* FStop;
    int64_t FWork = 0;
    bool FStopped = false;
    double FBallsPerSpin = 0;
    double FSecondsPerSpin = 0;
    double FSupportSeconds = 0;
    double FSupportNet = 0;
    double FUnit = 0;
    double FRate = 0;
    bool FReplay = false;
    double FReplayCap = 0;
    double FReplayPrice = 0;
    TPlayWindow FWindow;
};

SheetPassResult RunPass(const TCompiledSheet& compiled, const SheetSimulationInputs& inputs,
                        double sennen, uint32_t seed, bool keepDays, const std::atomic<bool>* stop)
{
    if (!(std::isfinite(sennen) && sennen > 0))
        throw ECalculationError(Sj("千円あたりの回転数が0以下では計算できません。"));
    // A spin that costs more balls than a day could buy would keep the purchase loop going
    // for ever.
    if (!(inputs.Rules.Lend / sennen <= MaxBallsPerSpin))
        throw ECalculationError(Sj("千円あたりの回転数が少なすぎてシミュレーションできません。"));
    SheetPassResult result;
    result.Sennen = sennen;
    TRandom gen(seed);
    TRandom offRecord(~seed); // finishes the cycles closing time cuts
    TDayPlayer player(compiled, inputs, sennen, stop);
    RunStatistics statistics;
    for (int32_t d = 0; d < inputs.Days; ++d) {
        double held = 0, bought = 0;
        const SheetDay day = player.PlayDay(gen, offRecord, result.Cycles, held, bought);
        if (player.Stopped()) {
            result.Stopped = true;
            break;
        }
        DayFigures figures;
        figures.Result = day.Result;
        figures.Hours = day.Seconds / Money::SecondsPerHour;
        figures.Cash = day.Cash;
        figures.ExchangedBalls = day.ExchangedBalls;
        figures.Spins = day.Spins;
        figures.Jackpots = day.Jackpots;
        figures.HeldBalls = held;
        figures.BoughtBalls = bought;
        // A sheet day exchanges only at its end: all it paid was in play at once.
        figures.MostCashInPlay = day.Cash;
        statistics.Add(figures);
        result.SupportSpins += day.SupportSpins;
        if (keepDays)
            result.Days.push_back(day);
        if (stop && stop->load(std::memory_order_relaxed)) {
            result.Stopped = true;
            break;
        }
    }
    result.Summary = statistics.Summarize();
    try {
        const SheetMoney money =
            MakeSheetMoney(inputs.Set, inputs.Rules, sennen, result.Summary.HeldShare.value_or(0));
        result.Summary.TheoryWage =
            SheetWageOf(inputs.Machine, SolveSheet(inputs.Machine), money).HourlyWage;
    } catch (const ECalculationError&) {
        // The simulated figures stand without the theory beside them.
    }
    return result;
}

} // namespace

double SheetCycleStats::Error(double sum, double squares) const
{
    if (Completed < 2)
        return 0;
    const double n = static_cast<double>(Completed);
    const double mean = sum / n;
    const double variance = std::max(0.0, (squares - n * mean * mean) / (n - 1));
    return std::sqrt(variance / n);
}

SheetPassResult SimulateSheetPass(const SheetSimulationInputs& inputs, double sennen, uint32_t seed,
                                  bool keepDays, const std::atomic<bool>* stop)
{
    const TCompiledSheet compiled = Compile(inputs.Machine);
    return RunPass(compiled, inputs, sennen, seed, keepDays, stop);
}

std::vector<SheetPassResult> SimulateSheetPasses(const SheetSimulationInputs& inputs,
                                                 const std::vector<double>& sennens, uint32_t seed,
                                                 int threads, bool keepDays,
                                                 const std::atomic<bool>* stop)
{
    const TCompiledSheet compiled = Compile(inputs.Machine);
    std::vector<SheetPassResult> results(sennens.size());
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(sennens.size()));
    if (threads <= 1) {
        for (size_t i = 0; i < sennens.size(); ++i)
            results[i] = RunPass(compiled, inputs, sennens[i], seed, keepDays, stop);
        return results;
    }
    // Each pass has its own generator and result slot, so the work needs no lock but the
    // counter handing out passes.
    std::atomic<size_t> nextPass{0};
    std::vector<std::exception_ptr> errors(sennens.size());
    auto worker = [&] {
        for (size_t i; (i = nextPass.fetch_add(1)) < sennens.size();) {
            try {
                results[i] = RunPass(compiled, inputs, sennens[i], seed, keepDays, stop);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    // The caller is one of the threads. One the system refuses (no memory for its stack, a
    // process limit) leaves its passes to the others; the results are the same.
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(worker);
        } catch (...) {
            break;
        }
    }
    worker();
    for (std::thread& thread : pool)
        thread.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return results;
}
