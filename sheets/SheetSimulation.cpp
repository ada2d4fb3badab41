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
constexpr int64_t NoLimit = INT64_MAX / 4;

// One slice of a spin's draw.
enum class TOutcome : uint8_t { Jackpot, Prize, Move };

struct TEvent {
    TOutcome Kind = TOutcome::Jackpot;
    int Index = 0;          // the prize's or move's
    uint32_t Threshold = 0; // a draw below it (and above the previous ones) picks this event
};

// The spins of a visit from From on (to the next segment) have constant per-spin chances: any
// event with E, each event by its slice.
struct TSegment {
    int64_t From = 0;
    double E = 0;
    double PerLogMiss = 0; // 1 / log(1 − E)
    std::vector<TEvent> Events;
    // For a segment of a fixed length (a state with `spins` and no ceiling): the spin of its
    // first event, 1 .. length, or 0 for none, as an alias table (Walker): a draw picks a
    // column, a second draw keeps it or takes its alias.
    struct TColumn {
        uint32_t Keep = 0; // a second draw below it keeps the column
        int32_t Alias = 0;
    };
    int64_t Length = 0;
    std::vector<TColumn> Columns;
};

constexpr int64_t MaxAliasLength = 4096;

// Vose's construction of the alias table of the first event's spin in a segment of `length`
// spins of chance e each.
void BuildAlias(TSegment& segment, int64_t length)
{
    const size_t m = static_cast<size_t>(length) + 1;
    std::vector<double> p(m);
    const double q = 1.0 - segment.E;
    double survive = 1.0;
    for (size_t t = 1; t < m; ++t) {
        p[t] = survive * segment.E;
        survive *= q;
    }
    p[0] = survive;
    std::vector<double> scaled(m);
    std::vector<size_t> small, large;
    for (size_t i = 0; i < m; ++i) {
        scaled[i] = p[i] * static_cast<double>(m);
        (scaled[i] < 1.0 ? small : large).push_back(i);
    }
    segment.Columns.assign(m, {});
    while (!small.empty() && !large.empty()) {
        const size_t l = small.back();
        small.pop_back();
        const size_t g = large.back();
        segment.Columns[l] = {static_cast<uint32_t>(std::floor(scaled[l] * TwoTo31)),
                              static_cast<int32_t>(g)};
        scaled[g] = (scaled[g] + scaled[l]) - 1.0;
        if (scaled[g] < 1.0) {
            large.pop_back();
            small.push_back(g);
        }
    }
    for (size_t i : large)
        segment.Columns[i].Keep = UINT32_MAX;
    for (size_t i : small) // rounding left them just below 1
        segment.Columns[i].Keep = UINT32_MAX;
    segment.Length = length;
}

// A state as the day player needs it: no lookups by name in the play.
struct TCompiledState {
    std::vector<TSegment> Segments;
    bool Support = false;
    double SupportNet = 0;
    double Seconds = -1; // −1: the spin rate's t1
    int64_t Limit = NoLimit;
    int After = -1;
    bool HasCeiling = false;
    bool CountedCeiling = false; // its ceiling counts the counter; else its own visit's spins
    int64_t CeilingSpins = 0;
    int CeilingTo = -1;
    int OnceBit = -1;
    bool Counted = false;   // spins here raise the counter
    bool LooksBase = false; // a hidden state the player takes for the base
    int FirstRow = 0, LastRow = 0;
    std::vector<double> PrizeBalls;
    std::vector<int> MoveTo;
    std::vector<bool> MoveResets;
};

struct TCompiledSheet {
    SheetSolution Solution; // for the theory's wage beside each pass
    int Base = 0;
    bool VaryingEntries = false; // counters or once: a day's first cycle starts unlike the rest
    int64_t CountMax = 0;
    double DayCap = 0; // 0: none
    std::vector<TCompiledState> States;
    std::vector<uint64_t> RowThreshold; // cumulative; the last row of a table takes the rest
    std::vector<double> RowBalls;
    std::vector<int> RowTo;
};

std::vector<TSegment> Segments(const SheetState& state)
{
    std::vector<int64_t> cuts{0};
    for (const SheetMove& move : state.Moves)
        if (move.From > 0)
            cuts.push_back(move.From);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<TSegment> segments;
    for (int64_t from : cuts) {
        TSegment segment;
        segment.From = from;
        std::vector<std::pair<TEvent, double>> slices;
        slices.push_back({{TOutcome::Jackpot, 0, 0}, 1.0 / state.Odds});
        for (size_t i = 0; i < state.Prizes.size(); ++i)
            slices.push_back(
                {{TOutcome::Prize, static_cast<int>(i), 0}, 1.0 / state.Prizes[i].Odds});
        for (size_t i = 0; i < state.Moves.size(); ++i)
            if (state.Moves[i].From <= from)
                slices.push_back(
                    {{TOutcome::Move, static_cast<int>(i), 0}, 1.0 / state.Moves[i].Odds});
        for (const auto& slice : slices)
            segment.E += slice.second;
        segment.E = std::min(segment.E, 1.0);
        segment.PerLogMiss = 1.0 / std::log1p(-segment.E);
        double cumulative = 0;
        for (size_t i = 0; i < slices.size(); ++i) {
            cumulative += slices[i].second;
            TEvent event = slices[i].first;
            event.Threshold = i + 1 == slices.size()
                                  ? UINT32_MAX
                                  : static_cast<uint32_t>(std::floor(
                                        TwoTo31 * std::min(1.0, cumulative / segment.E)));
            segment.Events.push_back(event);
        }
        segments.push_back(std::move(segment));
    }
    // Alias tables where a visit's segment has a fixed end (a state with `spins` and no
    // ceiling: the segment's own length) or none (chunks, long enough that an event in one is
    // likely; no event in a chunk only means another chunk, the spins having no memory).
    if (!state.Ceiling)
        for (size_t i = 0; i < segments.size(); ++i) {
            if (!(segments[i].E < 1.0))
                continue;
            const bool last = i + 1 == segments.size();
            int64_t length = 0;
            if (state.Spins) {
                const int64_t end = last ? *state.Spins : segments[i + 1].From;
                length = std::min<int64_t>(end, *state.Spins) - segments[i].From;
            } else if (last) {
                length = static_cast<int64_t>(std::ceil(4.0 / segments[i].E));
            }
            if (length > 0 && length <= MaxAliasLength)
                BuildAlias(segments[i], length);
            else if (length > MaxAliasLength && !state.Spins)
                BuildAlias(segments[i], MaxAliasLength);
        }
    return segments;
}

// Every table's rows in one list, each table's from first to last (past its end).
struct TTableRows {
    std::vector<int> First, Last; // by table
};

TTableRows CompileRows(const Sheet& sheet, TCompiledSheet& c)
{
    TTableRows rows;
    for (const SheetTable& table : sheet.Tables) {
        rows.First.push_back(static_cast<int>(c.RowBalls.size()));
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
        rows.Last.push_back(static_cast<int>(c.RowBalls.size()));
    }
    return rows;
}

// A state's ceiling; a `once` ceiling takes the next of the fired set's bits.
void CompileCeiling(const SheetCeiling& ceiling, const Sheet& sheet, int& bits, TCompiledState& out,
                    TCompiledSheet& c)
{
    out.HasCeiling = true;
    out.CountedCeiling = ceiling.Counts.has_value();
    out.CeilingSpins = ceiling.Spins;
    out.CeilingTo = sheet.StateIndex(ceiling.To);
    if (ceiling.Once) {
        out.OnceBit = bits++;
        c.VaryingEntries = true;
    }
}

TCompiledState CompileState(const Sheet& sheet, size_t s, const TTableRows& rows, int& bits,
                            TCompiledSheet& c)
{
    const SheetState& state = sheet.States[s];
    TCompiledState out;
    out.Segments = Segments(state);
    out.Support = state.Support;
    out.SupportNet = state.SupportNet.value_or(sheet.SupportNet);
    out.Seconds = state.Seconds ? *state.Seconds : state.Support ? sheet.SupportSeconds : -1;
    if (state.Spins && static_cast<int>(s) != c.Base) {
        out.Limit = *state.Spins;
        out.After = sheet.StateIndex(state.After);
    }
    if (state.Ceiling)
        CompileCeiling(*state.Ceiling, sheet, bits, out, c);
    for (const SheetState& holder : sheet.States)
        if (holder.Ceiling && holder.Ceiling->Counts)
            for (const std::string& name : *holder.Ceiling->Counts)
                out.Counted = out.Counted || name == state.Name;
    out.LooksBase =
        static_cast<int>(s) != c.Base && ShownState(sheet, static_cast<int>(s)) == c.Base;
    const int table = sheet.TableIndex(state.Table);
    out.FirstRow = rows.First[static_cast<size_t>(table)];
    out.LastRow = rows.Last[static_cast<size_t>(table)];
    for (const SheetPrize& prize : state.Prizes)
        out.PrizeBalls.push_back(prize.Balls);
    for (const SheetMove& move : state.Moves) {
        out.MoveTo.push_back(sheet.StateIndex(move.To));
        out.MoveResets.push_back(move.Resets);
    }
    return out;
}

TCompiledSheet Compile(const Sheet& sheet)
{
    TCompiledSheet c;
    try {
        c.Solution = SolveSheet(sheet);
    } catch (const ECalculationError&) {
        throw ECalculationError(Sj("この機種表には誤りがあるためシミュレーションできません。"));
    }
    c.Base = sheet.StateIndex(sheet.Base);
    c.DayCap = sheet.DayCap ? *sheet.DayCap : 0;
    const TTableRows rows = CompileRows(sheet, c);
    for (const SheetState& state : sheet.States)
        if (state.Ceiling && state.Ceiling->Counts) {
            c.CountMax = state.Ceiling->Spins;
            c.VaryingEntries = true;
        }
    int bits = 0;
    for (size_t s = 0; s < sheet.States.size(); ++s)
        c.States.push_back(CompileState(sheet, s, rows, bits, c));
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

// Where the play is between two visits: the state to enter and its counters.
struct TPosition {
    int State = 0;
    int64_t Count = 0;
    uint32_t Fired = 0;
};

// The running cycle's totals.
struct TCycle {
    double Balls = 0;
    int64_t Spins = 0;
    int64_t SupportSpins = 0;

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
        FUnit = lend / 2; // balls of one 500-yen purchase
        FPerUnit = 1.0 / FUnit;
        FRate = ExchangeRate(inputs.Rules, inputs.Set);
        FReplay = inputs.Rules.Replay;
        FReplayCap = inputs.Rules.ReplayCap;
        FReplayPrice = FRate * (1 + inputs.Rules.ReplayFee / 100);
        FWindow = PlayWindow(inputs.Set);
    }

    // Plays one day; cycles completed are added to `cycles`, a cycle cut by closing time, the
    // daily cap or a hidden state the player leaves, is finished by `offRecord`.
    SheetDay PlayDay(TRandom& gen, TRandom& offRecord, SheetCycleStats& cycles, double& heldPlayed,
                     double& boughtPlayed)
    {
        SheetDay day;
        if (FWindow.Close <= 0)
            return day;
        TDayBalls balls;
        TCycle cycle;
        TPosition at{FSheet.Base, 0, 0};
        bool firstCycle = true;
        bool cut = false;
        double time = 0;
        double paid = 0; // balls paid today, for the daily cap
        while (true) {
            TVisitEnd end = PlayVisit<true>(gen, at, cycle, &balls, time, paid, day);
            if (end == TVisitEnd::Cut) {
                cut = true;
                break;
            }
            // An entry of the base state completes a cycle, and after the play time ends the
            // day; so does a hidden state the player takes for the base.
            if (at.State == FSheet.Base) {
                ++day.Cycles;
                if (!(firstCycle && FSheet.VaryingEntries))
                    cycle.AddTo(cycles);
                day.Spins += cycle.Spins;
                day.SupportSpins += cycle.SupportSpins;
                cycle = TCycle{};
                firstCycle = false;
                if (time >= FWindow.PlayEnd)
                    break;
            }
            // Between visits: nothing of the next visit is played yet.
            FCutAt = 0;
            const bool leftBehind =
                time >= FWindow.PlayEnd && FSheet.States[static_cast<size_t>(at.State)].LooksBase;
            const bool capped = FSheet.DayCap > 0 && paid >= FSheet.DayCap;
            day.Capped = day.Capped || capped;
            if (leftBehind || time >= FWindow.Close || capped || FStopped) {
                cut = true;
                break;
            }
        }
        day.Spins += cycle.Spins;
        day.SupportSpins += cycle.SupportSpins;
        if (cut && !FStopped && !(firstCycle && FSheet.VaryingEntries))
            FinishOffRecord(offRecord, at, cycle, cycles);
        day.Seconds = time;
        day.ExchangedBalls = std::max(0.0, balls.Held + balls.Bought);
        day.Cash = balls.Cash;
        day.Result = day.ExchangedBalls * FRate - balls.Cash;
        heldPlayed += static_cast<double>(FPaidSpinsToday) * FBallsPerSpin - balls.PaidFromBought;
        boughtPlayed += balls.PaidFromBought;
        FPaidSpinsToday = 0;
        return day;
    }

    // A stop request came during the last day, which is then cut short.
    bool Stopped() const { return FStopped; }

private:
    // The stop flag is read once per StopCheckSpins spins (well under a millisecond of work),
    // so that even a day of very long cycles ends soon after a stop request.
    static constexpr int64_t StopCheckSpins = int64_t(1) << 16;

    enum class TVisitEnd { Entered, Cut };

    // A visit cut after `played` of its spins, to be resumed off the record.
    TVisitEnd Cut(int64_t played)
    {
        FCutAt = played;
        return TVisitEnd::Cut;
    }

    bool StopAsked(int64_t spins)
    {
        FWork += spins + 1;
        if (FWork < StopCheckSpins)
            return false;
        FWork = 0;
        FStopped = FStop && FStop->load(std::memory_order_relaxed);
        return FStopped;
    }

    // The balls on hand, won and bought, and what they cost.
    struct TDayBalls {
        double Held = 0;
        double Bought = 0;
        double PaidFromBought = 0;
        double Cash = 0;
        double Replayed = 0;
    };

    // Spins to the next event of a segment of chance e: 1 + floor(log(v) / log(1 − e)), v in
    // (0, 1) from two draws (62 bits), so the skip is a geometric count as exact as the doubles
    // allow. Small draws mean an early event, as a small draw is a hit in the classic jackpot
    // test.
    static int64_t SpinsToEvent(TRandom& gen, const TSegment& segment)
    {
        if (segment.E >= 1.0)
            return 1;
        const uint64_t high = gen.Next();
        const uint64_t low = gen.Next();
        const double v = (0x1p62 - static_cast<double>((high << 31) | low) - 0.5) * 0x1p-62;
        const double k = std::floor(std::log(v) * segment.PerLogMiss);
        return k >= static_cast<double>(NoLimit) ? NoLimit : 1 + static_cast<int64_t>(k);
    }

    // The same from a segment's alias table: the spin of its first event, or past its end.
    static int64_t SpinsByAlias(TRandom& gen, const TSegment& segment)
    {
        const uint64_t index = (static_cast<uint64_t>(gen.Next()) * segment.Columns.size()) >> 31;
        const TSegment::TColumn& column = segment.Columns[index];
        const int64_t t = gen.Next() < column.Keep ? static_cast<int64_t>(index) : column.Alias;
        return t == 0 ? NoLimit : t;
    }

    // The spin at which a visit of `state` ends without an event (its `spins` or a ceiling
    // not yet fired), and whether by the ceiling.
    static int64_t Horizon(const TCompiledState& state, const TPosition& at, bool& byCeiling)
    {
        int64_t horizon = state.Limit;
        byCeiling = false;
        if (state.HasCeiling && !(state.OnceBit >= 0 && (at.Fired >> state.OnceBit & 1u))) {
            const int64_t trigger = state.CountedCeiling
                                        ? std::max<int64_t>(0, state.CeilingSpins - at.Count)
                                        : state.CeilingSpins;
            if (trigger <= horizon) {
                horizon = trigger;
                byCeiling = true;
            }
        }
        return horizon;
    }

    // Which event of a segment came: a draw only when there is a choice.
    static const TEvent& DrawEvent(TRandom& gen, const TSegment& segment)
    {
        size_t e = 0;
        if (segment.Events.size() > 1) {
            const uint32_t draw = gen.Next();
            while (draw >= segment.Events[e].Threshold)
                ++e;
        }
        return segment.Events[e];
    }

    // One visit of at.State from its entry: its spins to a jackpot, a move, its `spins`, a
    // ceiling, or (on the record) closing time or the daily cap. `at` becomes the state entered
    // next; on the record, money and time are kept.
    template <bool OnRecord>
    TVisitEnd PlayVisit(TRandom& gen, TPosition& at, TCycle& cycle, TDayBalls* balls, double& time,
                        double& paid, SheetDay& day, int64_t resume = 0)
    {
        const TCompiledState& state = FSheet.States[static_cast<size_t>(at.State)];
        const double seconds = state.Seconds < 0 ? FSecondsPerSpin : state.Seconds;
        bool byCeiling = false;
        const int64_t horizon = Horizon(state, at, byCeiling);
        int64_t played = resume;
        FCutAt = 0;
        size_t segment = 0;
        const TEvent* event = nullptr;
        while (played < horizon) {
            if (OnRecord && time >= FWindow.Close)
                return Cut(played);
            while (segment + 1 < state.Segments.size() &&
                   state.Segments[segment + 1].From <= played)
                ++segment;
            const TSegment& current = state.Segments[segment];
            const int64_t segmentEnd = segment + 1 < state.Segments.size()
                                           ? std::min(horizon, state.Segments[segment + 1].From)
                                           : horizon;
            // A chunk of the alias table's length, if that many spins are left, else the
            // geometric count; an alias chunk without an event plays all of it.
            const bool chunk = current.Length > 0 && segmentEnd - played >= current.Length;
            const int64_t k = chunk ? SpinsByAlias(gen, current) : SpinsToEvent(gen, current);
            int64_t n = std::min(k, chunk ? current.Length : segmentEnd - played);
            // Closing time before the event: the spins up to it, and the visit is cut.
            if (OnRecord && time + static_cast<double>(n) * seconds >= FWindow.Close) {
                const int64_t toClose = SpinsToReach(time, seconds, FWindow.Close);
                if (toClose < n) {
                    Spins<OnRecord>(state, toClose, cycle, balls, time, seconds);
                    return Cut(played + toClose);
                }
            }
            Spins<OnRecord>(state, n, cycle, balls, time, seconds);
            played += n;
            if (k > n)
                continue; // the next segment, or the horizon
            event = &DrawEvent(gen, current);
            if (event->Kind != TOutcome::Prize)
                break;
            const double prize = state.PrizeBalls[static_cast<size_t>(event->Index)];
            event = nullptr;
            if (!Pay<OnRecord>(prize, cycle, balls, time, paid) || StopAsked(n)) {
                day.Capped = day.Capped || (FSheet.DayCap > 0 && paid >= FSheet.DayCap);
                return Cut(played);
            }
        }
        if (StopAsked(played - resume))
            return Cut(played);
        if (state.Counted)
            at.Count = std::min(FSheet.CountMax, at.Count + played);
        if (event == nullptr)
            EnterAtHorizon(state, byCeiling, at);
        else
            EnterByEvent<OnRecord>(gen, state, *event, at, cycle, balls, time, paid, day);
        return TVisitEnd::Entered;
    }

    // The visit's spins or the ceiling ran out.
    static void EnterAtHorizon(const TCompiledState& state, bool byCeiling, TPosition& at)
    {
        if (byCeiling) {
            if (state.OnceBit >= 0)
                at.Fired |= 1u << state.OnceBit;
            at.State = state.CeilingTo;
        } else {
            at.State = state.After;
        }
    }

    // A move, or a jackpot: its row drawn and paid.
    template <bool OnRecord>
    void EnterByEvent(TRandom& gen, const TCompiledState& state, const TEvent& event, TPosition& at,
                      TCycle& cycle, TDayBalls* balls, double& time, double& paid, SheetDay& day)
    {
        if (event.Kind == TOutcome::Move) {
            at.State = state.MoveTo[static_cast<size_t>(event.Index)];
            if (state.MoveResets[static_cast<size_t>(event.Index)]) {
                at.Count = 0;
                at.Fired = 0;
            }
            return;
        }
        const size_t row = DrawRow(gen, state);
        Pay<OnRecord>(FSheet.RowBalls[row], cycle, balls, time, paid);
        at.State = FSheet.RowTo[row];
        at.Count = 0;
        at.Fired = 0;
        if (OnRecord)
            ++day.Jackpots;
    }

    // Balls paid by a jackpot or a small prize; false when they reach the daily cap.
    template <bool OnRecord>
    bool Pay(double prize, TCycle& cycle, TDayBalls* balls, double& time, double& paid) const
    {
        cycle.Balls += prize;
        if (!OnRecord)
            return true;
        balls->Held += prize;
        paid += prize;
        time += prize * Money::SecondsPerBallPaid;
        return !(FSheet.DayCap > 0 && paid >= FSheet.DayCap);
    }

    // n spins of a state: their balls (held first, then bought) and their time.
    template <bool OnRecord>
    void Spins(const TCompiledState& state, int64_t n, TCycle& cycle, TDayBalls* balls,
               double& time, double seconds)
    {
        if (state.Support)
            cycle.SupportSpins += n;
        else
            cycle.Spins += n;
        if (!OnRecord || n == 0)
            return;
        time += static_cast<double>(n) * seconds;
        if (state.Support) {
            balls->Held += static_cast<double>(n) * state.SupportNet;
            if (balls->Held < 0) {
                balls->Bought += balls->Held;
                balls->Held = 0;
                BuyUpTo(*balls, 0);
            }
            return;
        }
        FPaidSpinsToday += n;
        const double cost = static_cast<double>(n) * FBallsPerSpin;
        if (balls->Held >= cost) {
            balls->Held -= cost;
            return;
        }
        const double need = cost - balls->Held;
        balls->Held = 0;
        BuyUpTo(*balls, need);
        balls->Bought -= need;
        balls->PaidFromBought += need;
    }

    // Plays the rest of a cycle that was cut, for the cycle figures only: no money, no time,
    // and draws of its own, so the days play as they would without it.
    void FinishOffRecord(TRandom& gen, TPosition at, TCycle cycle, SheetCycleStats& cycles)
    {
        double time = 0, paid = 0;
        SheetDay unused;
        int64_t resume = FCutAt;
        // A cut between visits (the daily cap, a hidden state left behind) resumes nothing.
        do {
            if (PlayVisit<false>(gen, at, cycle, nullptr, time, paid, unused, resume) ==
                TVisitEnd::Cut)
                return;
            resume = 0;
        } while (at.State != FSheet.Base);
        cycle.AddTo(cycles);
    }

    // Buys 500-yen units (or replays saved balls) until the bought balls reach `need`; the
    // units past the replay are counted at once.
    void BuyUpTo(TDayBalls& balls, double need) const
    {
        while (balls.Bought < need && FReplay && (FReplayCap == 0 || balls.Replayed < FReplayCap))
            Buy(balls);
        if (balls.Bought >= need)
            return;
        const double units = std::ceil((need - balls.Bought) * FPerUnit);
        balls.Bought += units * FUnit;
        balls.Cash += units * 500;
        while (balls.Bought < need) {
            balls.Bought += FUnit;
            balls.Cash += 500;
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

    // The row of a jackpot: one draw against the cumulative shares (none for a single row).
    size_t DrawRow(TRandom& gen, const TCompiledState& state) const
    {
        if (state.LastRow - state.FirstRow == 1)
            return static_cast<size_t>(state.FirstRow);
        const uint32_t draw = gen.Next();
        int row = state.FirstRow;
        while (row + 1 < state.LastRow && draw >= FSheet.RowThreshold[static_cast<size_t>(row)])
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
    int64_t FCutAt = 0; // spins of the visit cut last
    int64_t FPaidSpinsToday = 0;
    double FBallsPerSpin = 0;
    double FSecondsPerSpin = 0;
    double FUnit = 0;
    double FPerUnit = 0;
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
        result.CappedDays += day.Capped ? 1 : 0;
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
            SheetWageOf(inputs.Machine, compiled.Solution, money).HourlyWage;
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

struct TSheetDays::TState {
    TCompiledSheet Compiled;
    SheetSimulationInputs Inputs;
    TRandom Gen, OffRecord;
    TDayPlayer Player;
    SheetCycleStats Cycles;

    TState(const SheetSimulationInputs& inputs, double sennen, uint32_t seed)
        : Compiled(Compile(inputs.Machine)), Inputs(inputs), Gen(seed), OffRecord(~seed),
          Player(Compiled, Inputs, sennen, nullptr)
    {
    }
};

TSheetDays::TSheetDays(const SheetSimulationInputs& inputs, double sennen, uint32_t seed)
    : F(std::make_unique<TState>(inputs, sennen, seed))
{
}

TSheetDays::~TSheetDays() = default;

SheetDay TSheetDays::PlayDay()
{
    double held = 0, bought = 0;
    return F->Player.PlayDay(F->Gen, F->OffRecord, F->Cycles, held, bought);
}
