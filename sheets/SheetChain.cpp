/*
 * Turns a sheet into a finite Markov chain and solves it for expected totals. A node is the entry
 * of a state with a given ceiling counter and set of used-up once-ceilings. The constructor makes
 * the starting nodes, then visits each one, which may append more, and solves only when no
 * unvisited node is left. Apart from resets, an exit never leads to a lower level, so values are
 * found from the highest level down and visit counts from the lowest up, with dense systems only
 * within a level and among the reset nodes.
 */
#include "sheets/SheetChain.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

[[noreturn]] void Fail(const std::string& messageUtf8)
{
    throw ECalculationError(Utf8ToCp932Lossy(messageUtf8));
}

// A dense LU factorisation with partial pivoting, for the few nodes of a level.
class TDenseLu
{
public:
    // Factors the matrix in place: the elimination factors end up below the diagonal and the upper
    // triangle on and above it. The matrix must hold n * n numbers row by row.
    TDenseLu(std::vector<double> matrix, size_t n) : FA(std::move(matrix)), FN(n), FPivot(n)
    {
        for (size_t k = 0; k < n; ++k) {
            size_t best = k;
            for (size_t i = k + 1; i < n; ++i)
                if (std::fabs(At(i, k)) > std::fabs(At(best, k)))
                    best = i;
            FPivot[k] = best;
            // Whole rows are swapped, including the factors of earlier columns, so that Solve can
            // apply all swaps to b first. Swapping only from column k on would pair factors with
            // the wrong rows.
            if (best != k)
                for (size_t j = 0; j < n; ++j)
                    std::swap(At(k, j), At(best, j));
            // A zero left after the pivot choice means the column has no usable pivot and the
            // equations no unique solution. Failing here keeps infinities out of the figures.
            if (At(k, k) == 0 || !std::isfinite(At(k, k)))
                Fail("この機種表の状態の連立方程式が解けません");
            for (size_t i = k + 1; i < n; ++i) {
                const double factor = At(i, k) / At(k, k);
                At(i, k) = factor;
                for (size_t j = k + 1; j < n; ++j)
                    At(i, j) -= factor * At(k, j);
            }
        }
    }

    // A x = b for `width` right-hand sides stored row by row (b[i * width + w]), in place.
    void Solve(std::vector<double>& b, size_t width) const
    {
        // The swaps are replayed in the order of factoring. Forward substitution then needs no
        // division, as the lower triangle's diagonal is 1 and is not stored.
        for (size_t k = 0; k < FN; ++k)
            if (FPivot[k] != k)
                for (size_t w = 0; w < width; ++w)
                    std::swap(b[k * width + w], b[FPivot[k] * width + w]);
        for (size_t i = 0; i < FN; ++i)
            for (size_t j = 0; j < i; ++j)
                for (size_t w = 0; w < width; ++w)
                    b[i * width + w] -= At(i, j) * b[j * width + w];
        for (size_t i = FN; i-- > 0;) {
            for (size_t j = i + 1; j < FN; ++j)
                for (size_t w = 0; w < width; ++w)
                    b[i * width + w] -= At(i, j) * b[j * width + w];
            for (size_t w = 0; w < width; ++w)
                b[i * width + w] /= At(i, i);
        }
    }

private:
    double& At(size_t i, size_t j) { return FA[i * FN + j]; }
    double At(size_t i, size_t j) const { return FA[i * FN + j]; }

    std::vector<double> FA;
    size_t FN;
    std::vector<size_t> FPivot;
};

// With four once-ceilings the fired masks run from 0 to 15, and this is 16. A count multiplied by
// it outweighs any difference in the mask.
constexpr int64_t FiredLevels = int64_t(1) << SheetLimits::MaxOnceCeilings;
constexpr int64_t RootLevel = -1; // rows of a ceiling table: nothing enters them

// Nodes grouped by level, in ascending order of level.
std::vector<std::vector<int>> Levels(const std::vector<SheetChainNode>& nodes)
{
    std::vector<int> order(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return nodes[static_cast<size_t>(a)].Level < nodes[static_cast<size_t>(b)].Level;
    });
    // Only levels that have nodes get a group, so a group's position is not its level number. No
    // group is empty, which TForwardPass relies on when it reads level[0].
    std::vector<std::vector<int>> levels;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || nodes[static_cast<size_t>(order[i])].Level !=
                          nodes[static_cast<size_t>(order[i - 1])].Level)
            levels.emplace_back();
        levels.back().push_back(order[i]);
    }
    return levels;
}

} // namespace

// The names in the sheet must all exist, since their indices are used unchecked. FCountMax and the
// once bits must be final before the first NodeOf and Visit, which size tables and find horizons
// with them.
TSheetChain::TSheetChain(const Sheet& sheet) : FSheet(sheet)
{
    const size_t n = sheet.States.size();
    FBase = sheet.StateIndex(sheet.Base);
    FCounts.assign(n, 0);
    FOnceBit.assign(n, -1);
    int bits = 0;
    for (size_t s = 0; s < n; ++s) {
        const std::optional<SheetCeiling>& ceiling = sheet.States[s].Ceiling;
        if (!ceiling)
            continue;
        if (ceiling->Once)
            FOnceBit[s] = bits++;
        if (ceiling->Counts) {
            FCounted = static_cast<int>(s);
            FCountMax = ceiling->Spins;
            for (const std::string& name : *ceiling->Counts)
                FCounts[static_cast<size_t>(sheet.StateIndex(name))] = 1;
        }
    }
    // Every state gets its node at count 0 with nothing fired, whether or not a path leads there,
    // so the target of a reset is always found and never made later.
    for (size_t s = 0; s < n; ++s)
        FFresh.push_back(NodeOf(static_cast<int>(s), 0, 0, 0));
    const SheetState& base = sheet.States[static_cast<size_t>(FBase)];
    // Row c is a base visit with c spins already on the ceiling's counter: a ceiling at 900 has
    // rows 0 to 899, the last with one spin left. If the base holds the counted ceiling, c is the
    // count, else the offset. Row 0 is the fresh base node either way.
    if (base.Ceiling)
        for (int32_t c = 0; c < base.Ceiling->Spins; ++c)
            FCeilingRows.push_back(FCounted == FBase ? NodeOf(FBase, c, 0, 0)
                                                     : NodeOf(FBase, 0, 0, c));
    // Visit appends the nodes it leads to, so the size must be read anew each round. Capped counts
    // and a finite set of masks bring the loop to an end.
    for (size_t i = 0; i < FNodes.size(); ++i)
        Visit(static_cast<int>(i));
    Solve();
}

// Finds or makes a node and returns its index. Only nodes without an offset are looked up; a call
// with an offset makes a new one each time. Counts past the ceiling share its node: with FCountMax
// 800, a count of 950 becomes 800. A new node may move FNodes, so no reference into it survives
// this call.
int TSheetChain::NodeOf(int state, int32_t count, uint32_t fired, int32_t offset)
{
    count = std::min(count, FCountMax);
    if (offset == 0) {
        const size_t pair = PairOf(state, fired);
        int& slot = FByPair[pair][static_cast<size_t>(count)];
        if (slot >= 0)
            return slot;
        slot = static_cast<int>(FNodes.size());
    }
    if (FNodes.size() >= MaxNodes)
        throw ESheetChainTooLarge{FCounted >= 0 ? FCounted : state};
    SheetChainNode node;
    node.State = state;
    node.Count = count;
    node.Fired = fired;
    node.Offset = offset;
    // Count 3 with mask 2 gives 3 * 16 + 2 = 50. Without a reset the count cannot fall and the
    // mask only gains bits, so an exit never lands on a lower level. Both passes depend on this.
    node.Level = offset > 0 ? RootLevel : int64_t(count) * FiredLevels + fired;
    FNodes.push_back(std::move(node));
    return static_cast<int>(FNodes.size()) - 1;
}

// `spins` is the expected length of the visit, so the figures per spin are simply multiplied by
// it. `balls` already holds the expected jackpot payout. Figures not set here keep what the node
// was made with.
void TSheetChain::SetOwn(SheetChainNode& node, const SheetState& state, double hit, double spins,
                         double balls) const
{
    // A prize does not end the visit, so its mean applies to each spin: 10 balls at odds of 50 add
    // 0.2 balls a spin.
    double prizeBalls = 0;
    for (const SheetPrize& prize : state.Prizes)
        prizeBalls += prize.Balls / prize.Odds;
    node.Hit = hit;
    node.Spins = spins;
    node.Own[TotalBalls] = balls + spins * prizeBalls;
    node.Own[state.Support ? TotalSupportSpins : TotalSpins] = spins;
    node.Own[TotalJackpots] = hit;
    if (state.Support) {
        node.Own[TotalSupportNet] = spins * state.SupportNet.value_or(FSheet.SupportNet);
        node.Own[TotalFixedSeconds] = spins * state.Seconds.value_or(FSheet.SupportSeconds);
    } else if (state.Seconds) {
        node.Own[TotalFixedSeconds] = spins * *state.Seconds;
    } else {
        // The sheet gives no time for these spins, so they are kept as a number of spins, apart
        // from the fixed seconds.
        node.Own[TotalSpinsAtT1] = spins;
    }
}

// Spins until the visit ends without a draw deciding it; INT64_MAX if it never does. The result is
// 0 when the counter has already reached the ceiling, and the visit then ends before its first
// spin.
int64_t TSheetChain::Horizon(const SheetChainNode& node, bool& byCeiling) const
{
    const SheetState& state = FSheet.States[static_cast<size_t>(node.State)];
    int64_t horizon = INT64_MAX;
    byCeiling = false;
    // A spin count on the base state has no effect here: the base ends by a jackpot, a move or a
    // ceiling.
    if (state.Spins && node.State != FBase)
        horizon = *state.Spins;
    const int bit = FOnceBit[static_cast<size_t>(node.State)];
    if (state.Ceiling && !(bit >= 0 && (node.Fired >> bit & 1u))) {
        const int64_t from = node.State == FCounted ? node.Count : node.Offset;
        const int64_t at = std::max<int64_t>(0, int64_t(state.Ceiling->Spins) - from);
        // The ceiling wins a tie: with 100 spins left to both ends, the visit goes to the
        // ceiling's To and not to After.
        if (at <= horizon) {
            horizon = at;
            byCeiling = true;
        }
    }
    return horizon;
}

// Finds a (state, mask) pair by linear search or adds it, with a table from count to node index
// for 0 to FCountMax inclusive. -1 marks a node not made yet.
size_t TSheetChain::PairOf(int state, uint32_t fired)
{
    size_t pair = 0;
    while (pair < FPairState.size() && !(FPairState[pair] == state && FPairFired[pair] == fired))
        ++pair;
    if (pair == FPairState.size()) {
        FPairState.push_back(state);
        FPairFired.push_back(fired);
        FByPair.emplace_back(static_cast<size_t>(FCountMax) + 1, -1);
    }
    return pair;
}

// A family joins the runs of one state, segment, move and mask that reach the last count below the
// ceiling. They share ratio and targets and differ only in where they start, so one running sum
// serves them all. `to` and `ratio` are read only when the key is new.
int TSheetChain::FamilyOf(const std::tuple<int, size_t, size_t, uint32_t>& key, int to,
                          double ratio)
{
    for (size_t f = 0; f < FFamilyKeys.size(); ++f)
        if (FFamilyKeys[f] == key)
            return static_cast<int>(f);
    SheetChainFamily family;
    family.Ratio = ratio;
    family.Last = FCountMax - 1;
    family.CreatedFrom = FCountMax;
    family.Fired = std::get<3>(key);
    family.Pair = PairOf(to, family.Fired);
    FFamilyKeys.push_back(key);
    FFamilies.push_back(family);
    return static_cast<int>(FFamilies.size()) - 1;
}

// With a ceiling at 1000, a run over counts 991 to 999 joins a family, while one cut short at 995
// lists its five targets. Listed runs cost memory for each target, hence the limit; family runs
// store only their start.
void TSheetChain::RunTargets(SheetChainRun& run,
                             const std::tuple<int, size_t, size_t, uint32_t>& key, int to,
                             int32_t length)
{
    const uint32_t fired = std::get<3>(key);
    if (run.First + length - 1 != FCountMax - 1) {
        FRunTargets += static_cast<size_t>(length);
        if (FRunTargets > MaxRunTargets)
            throw ESheetChainTooLarge{FCounted >= 0 ? FCounted : std::get<0>(key)};
        for (int32_t i = 0; i < length; ++i)
            run.To.push_back(NodeOf(to, run.First + i, fired, 0));
        return;
    }
    run.Family = FamilyOf(key, to, run.Ratio);
    // Its targets, from the lowest count any run of the family reaches.
    const size_t family = static_cast<size_t>(run.Family);
    // Counts from CreatedFrom up already have their nodes, so a family makes each target once.
    // They must all exist, since FamilySum uses their indices unchecked.
    for (int32_t c = run.First; c < FFamilies[family].CreatedFrom; ++c)
        NodeOf(to, c, fired, 0);
    FFamilies[family].CreatedFrom = std::min(FFamilies[family].CreatedFrom, run.First);
}

// The node a visit starts from, copied: making nodes may move the chain's nodes.
struct TSheetChain::TVisitEntry {
    int State = 0;
    int32_t Count = 0;
    uint32_t Fired = 0;
    bool Counted = false; // spins here raise the counter
};

// A segment of a visit: spins [Begin, End) at the constant chance E per spin that the visit
// ends; Ended is the chance that it ends here.
struct TSheetChain::TVisitSegment {
    size_t Index = 0;
    int64_t Begin = 0;
    int64_t End = 0;
    double E = 0;
    double Ended = 0;
};

// What a visit's segments give so far: the chance to outlive them, its expected spins and
// jackpot, the exits by moves (node, probability) and the runs of counted exits.
struct TSheetChain::TVisitWalk {
    double Survive = 1.0;
    double Spins = 0.0;
    double Hit = 0.0;
    std::vector<SheetChainRun> Runs;
    std::vector<std::pair<int, double>> MoveExits;
};

namespace
{

// Where a visit's chances change: spin 0 and each move's `from` before the horizon, in order.
std::vector<int64_t> SegmentStarts(const SheetState& state, int64_t horizon)
{
    // Moves from 0, 70 and 70 with a horizon of 100 give the segments [0, 70) and [70, 100). A
    // shorter horizon only drops cuts at the end, so a segment index means the same start and
    // chances in every visit of a state. The family keys rely on that.
    std::vector<int64_t> cuts{0};
    for (const SheetMove& move : state.Moves)
        if (move.From > 0 && move.From < horizon)
            cuts.push_back(move.From);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

} // namespace

void TSheetChain::Visit(int index)
{
    const SheetChainNode& entered = FNodes[static_cast<size_t>(index)];
    const TVisitEntry at{entered.State, entered.Count, entered.Fired,
                         FCounts[static_cast<size_t>(entered.State)] != 0};
    const SheetState& state = FSheet.States[static_cast<size_t>(at.State)];
    bool byCeiling = false;
    const int64_t horizon = Horizon(entered, byCeiling);

    TVisitWalk walk;
    const std::vector<int64_t> cuts = SegmentStarts(state, horizon);
    // With a horizon of 0 no segment is walked: Survive stays 1 and the whole visit leaves at the
    // horizon.
    for (size_t k = 0; k < cuts.size() && horizon > cuts[k]; ++k)
        WalkSegment(at, state, k, cuts[k], k + 1 < cuts.size() ? cuts[k + 1] : horizon, walk);
    double balls = 0;
    std::vector<SheetChainEdge> edges = ExitEdges(at, state, horizon, byCeiling, walk, balls);

    // The node is looked up again, because nodes made during the walk may have moved FNodes and
    // left `entered` dangling.
    SheetChainNode& node = FNodes[static_cast<size_t>(index)];
    SetOwn(node, state, walk.Hit, walk.Spins, balls);
    node.Edges = std::move(edges);
    node.Runs = std::move(walk.Runs);
}

void TSheetChain::WalkSegment(const TVisitEntry& at, const SheetState& state, size_t index,
                              int64_t begin, int64_t end, TVisitWalk& walk)
{
    const double p = 1.0 / state.Odds;
    double e = p;
    for (const SheetMove& move : state.Moves)
        if (move.From <= begin)
            e += 1.0 / move.Odds;
    // The chance to outlive the segment; an endless one is never outlived. At odds of 100 without
    // moves, 50 spins give 0.99^50 = 0.605, so 0.395 of the visits end here.
    const double rest = end == INT64_MAX ? 0.0 : std::pow(1.0 - e, double(end - begin));
    const TVisitSegment segment{index, begin, end, e, walk.Survive * (1.0 - rest)};
    // Ended / e is the geometric sum of the chances that each spin is played, 0.395 / 0.01 = 39.5
    // spins in the example above. Of the endings, the part p / e is jackpots and the rest moves.
    walk.Spins += segment.Ended / e;
    walk.Hit += segment.Ended * (p / e);
    for (size_t m = 0; m < state.Moves.size(); ++m)
        if (state.Moves[m].From <= begin)
            MoveExit(at, state, m, segment, walk);
    // This must follow the moves, since MoveExit needs the chance of reaching the segment's start.
    walk.Survive *= rest;
}

void TSheetChain::MoveExit(const TVisitEntry& at, const SheetState& state, size_t moveIndex,
                           const TVisitSegment& segment, TVisitWalk& walk)
{
    const SheetMove& move = state.Moves[moveIndex];
    const double pm = 1.0 / move.Odds;
    const int to = FSheet.StateIndex(move.To);
    const double mass = segment.Ended * (pm / segment.E);
    // A single target is enough when the count after the move does not depend on its spin: the
    // move resets it, the state does not count, or there is no counter.
    if (move.Resets || !at.Counted || FCountMax == 0) {
        walk.MoveExits.emplace_back(
            move.Resets ? NodeOf(to, 0, 0, 0) : NodeOf(to, at.Count, at.Fired, 0), mass);
        return;
    }
    // The counter leaves with the spins played: one exit per count below the ceiling, the rest
    // at the ceiling's count.
    const int64_t lastSingle = std::min<int64_t>(segment.End, int64_t(FCountMax) - 1 - at.Count);
    double single = 0;
    // With a ceiling at 1000, entry at count 990 and the segment [0, 50), lastSingle is 9: moves
    // on spins 1 to 9 leave with counts 991 to 999, and later ones share count 1000. A segment
    // that starts at or past lastSingle has no run.
    if (lastSingle > segment.Begin) {
        SheetChainRun run;
        // The chance that the move comes on the segment's first spin; each further spin multiplies
        // it by the ratio.
        run.P = walk.Survive * pm;
        run.Ratio = 1.0 - segment.E;
        run.First = at.Count + static_cast<int32_t>(segment.Begin) + 1;
        const int32_t length = static_cast<int32_t>(lastSingle - segment.Begin);
        RunTargets(run, {at.State, segment.Index, moveIndex, at.Fired}, to, length);
        single = run.P * (1.0 - std::pow(run.Ratio, length)) / segment.E;
        walk.Runs.push_back(std::move(run));
    }
    // If the run takes the whole mass, rounding can make the difference slightly negative, hence
    // the floor at 0.
    const double lump = std::max(0.0, mass - single);
    if (lump > 0)
        walk.MoveExits.emplace_back(NodeOf(to, FCountMax, at.Fired, 0), lump);
}

// Lists the exits with their chances and adds the expected jackpot payout to `balls`. With shares
// adding to 100, the edges and the runs together carry a total chance of 1.
std::vector<SheetChainEdge> TSheetChain::ExitEdges(const TVisitEntry& at, const SheetState& state,
                                                   int64_t horizon, bool byCeiling,
                                                   const TVisitWalk& walk, double& balls)
{
    // Exits by the lottery's jackpot rows, and at the horizon.
    const SheetTable& table = FSheet.Tables[static_cast<size_t>(FSheet.TableIndex(state.Table))];
    std::vector<SheetChainEdge> edges;
    edges.reserve(table.Rows.size() + walk.MoveExits.size() + 1);
    for (const SheetRow& row : table.Rows) {
        const double w = walk.Hit * (row.Share / 100.0);
        balls += w * row.Balls;
        const int to = NodeOf(FSheet.StateIndex(row.To), 0, 0, 0);
        // The mark belongs to the node, so an exit that arrives here without a jackpot also counts
        // as reaching a reset node.
        FNodes[static_cast<size_t>(to)].Reset = true;
        edges.push_back({to, w, true});
    }
    for (const SheetMove& move : state.Moves)
        if (move.Resets)
            FNodes[static_cast<size_t>(NodeOf(FSheet.StateIndex(move.To), 0, 0, 0))].Reset = true;
    for (const auto& [to, mass] : walk.MoveExits)
        edges.push_back({to, mass, false});
    // The chance not used up by jackpots and moves leaves here. Without a horizon there is none,
    // since an endless last segment sets Survive to 0.
    if (horizon != INT64_MAX && walk.Survive > 0)
        edges.push_back({HorizonNode(at, state, horizon, byCeiling), walk.Survive, false});
    return edges;
}

int TSheetChain::HorizonNode(const TVisitEntry& at, const SheetState& state, int64_t horizon,
                             bool byCeiling)
{
    // Entry at count 300 with 100 counted spins leaves with 400, but never with more than
    // FCountMax. A ceiling does not reset the counter: coming back to its holder at FCountMax
    // gives a horizon of 0, unless its once bit is set.
    const int32_t leaving =
        at.Counted ? static_cast<int32_t>(std::min<int64_t>(FCountMax, at.Count + horizon))
                   : at.Count;
    if (!byCeiling)
        return NodeOf(FSheet.StateIndex(state.After), leaving, at.Fired, 0);
    const int bit = FOnceBit[static_cast<size_t>(at.State)];
    return NodeOf(FSheet.StateIndex(state.Ceiling->To), leaving,
                  bit >= 0 ? at.Fired | (1u << bit) : at.Fired, 0);
}

namespace
{

// Values of every node from a backward pass: W = D + refs numbers per node, the first D the
// figure's own part, the rest the coefficients of the reference nodes' values.
struct TAffine {
    // A node's value is its D own numbers plus, for each slot, the coefficient times that
    // reference node's value. With D = 0 only coefficients remain: the chances of each next reset
    // node.
    size_t D = 0;
    size_t W = 0;
    std::vector<int> Ref;      // node → reference slot, or -1
    std::vector<int> RefNodes; // slot → node
    std::vector<double> Values;
};

// Σ p_i × value of a run's i-th target into `row` (w numbers; a stopping target gives its d
// stop values instead).
void AddRun(const SheetChainRun& run, const std::vector<char>& stop,
            const std::vector<double>& stopValue, size_t d, const std::vector<double>& values,
            size_t w, double* __restrict row)
{
    double p = run.P;
    for (int to : run.To) {
        const size_t t = static_cast<size_t>(to);
        if (stop[t]) {
            const double* __restrict value = &stopValue[t * d];
            for (size_t c = 0; c < d; ++c)
                row[c] += p * value[c];
        } else {
            const double* __restrict value = &values[t * w];
            for (size_t c = 0; c < w; ++c)
                row[c] += p * value[c];
        }
        p *= run.Ratio;
    }
}

// The chain's parts a pass walks.
struct TChainView {
    const std::vector<SheetChainNode>& Nodes;
    const std::vector<std::vector<int>>& Levels;
    const std::vector<SheetChainFamily>& Families;
    const std::vector<std::vector<int>>& ByPair;
};

// A backward pass over the levels from the highest down: each node's value is its own part
// plus its exits' values, the values of a level's nodes among themselves found together.
class TBackwardPass
{
public:
    // The pass keeps references to its arguments, which must outlive it. BackwardAffine makes and
    // runs it in one expression, so temporaries handed in live long enough.
    TBackwardPass(const TChainView& chain, size_t d, const std::vector<double>& own,
                  const std::vector<char>& stop, const std::vector<double>& stopValue,
                  bool followJackpots)
        : FChain(chain), FOwn(own), FStop(stop), FStopValue(stopValue),
          FFollowJackpots(followJackpots), FPlace(chain.Nodes.size(), -1)
    {
        NumberReferences(d);
        // Each family's sum S(u) = V(u) + Ratio × S(u + 1) from its last count down, as far as
        // asked so far.
        FSums.assign(chain.Families.size(), std::vector<double>(FA.W, 0.0));
        FSumFrom.resize(chain.Families.size());
        for (size_t f = 0; f < chain.Families.size(); ++f)
            FSumFrom[f] = chain.Families[f].Last + 1;
    }

    TAffine Run() &&
    {
        for (size_t l = FChain.Levels.size(); l-- > 0;)
            SolveLevel(FChain.Levels[l]);
        return std::move(FA);
    }

private:
    // The reset nodes that do not stop are the references: their values stay unknowns.
    void NumberReferences(size_t d)
    {
        const std::vector<SheetChainNode>& nodes = FChain.Nodes;
        FA.D = d;
        FA.Ref.assign(nodes.size(), -1);
        // A reset leads back to count 0, which a sweep from the top has not solved yet. Carrying
        // those values as unknowns makes one sweep enough; Resolve fills them in afterwards.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].Reset && !FStop[i]) {
                FA.Ref[i] = static_cast<int>(FA.RefNodes.size());
                FA.RefNodes.push_back(static_cast<int>(i));
            }
        FA.W = d + FA.RefNodes.size();
        FA.Values.assign(nodes.size() * FA.W, 0.0);
    }

    // Extends the family's sum down to `first`; run.P times the result is all that the run brings.
    // The sum cannot go back up, so `first` must never rise between calls. It does not: levels are
    // taken downwards, and within a family `first` is the node's count plus a fixed distance.
    const std::vector<double>& FamilySum(size_t f, int32_t first)
    {
        const size_t d = FA.D;
        const size_t w = FA.W;
        const SheetChainFamily& family = FChain.Families[f];
        std::vector<double>& sum = FSums[f];
        while (FSumFrom[f] > first) {
            const int32_t u = --FSumFrom[f];
            const size_t t =
                static_cast<size_t>(FChain.ByPair[family.Pair][static_cast<size_t>(u)]);
            for (double& value : sum)
                value *= family.Ratio;
            if (FStop[t]) {
                for (size_t c = 0; c < d; ++c)
                    sum[c] += FStopValue[t * d + c];
            } else {
                for (size_t c = 0; c < w; ++c)
                    sum[c] += FA.Values[t * w + c];
            }
        }
        return sum;
    }

    void SolveLevel(const std::vector<int>& level)
    {
        const size_t k = level.size();
        const size_t w = FA.W;
        for (size_t i = 0; i < k; ++i)
            FPlace[static_cast<size_t>(level[i])] = static_cast<int>(i);
        FRhs.assign(k * w, 0.0);
        FCoupled = false;
        for (size_t i = 0; i < k; ++i)
            NodeRow(static_cast<size_t>(level[i]), i, k);
        // Solves (I - P) V = rhs, where P holds the chances between the level's own nodes. Without
        // such edges the right-hand sides are already the values.
        if (FCoupled) {
            for (size_t i = 0; i < k; ++i)
                FMatrix[i * k + i] += 1.0;
            TDenseLu(FMatrix, k).Solve(FRhs, w);
        }
        for (size_t i = 0; i < k; ++i) {
            std::copy(&FRhs[i * w], &FRhs[i * w] + w,
                      &FA.Values[static_cast<size_t>(level[i]) * w]);
            FPlace[static_cast<size_t>(level[i])] = -1;
        }
    }

    // Node n's row (place i of a level of k nodes): its own part, what its edges and runs bring
    // from values known, and its edges within the level into the level's matrix.
    void NodeRow(size_t n, size_t i, size_t k)
    {
        const std::vector<SheetChainNode>& nodes = FChain.Nodes;
        const size_t d = FA.D;
        const size_t w = FA.W;
        double* row = &FRhs[i * w];
        for (size_t c = 0; c < d; ++c)
            row[c] = FOwn[n * d + c];
        for (const SheetChainEdge& edge : nodes[n].Edges) {
            // Leaving the edge out limits the value to what happens before the next jackpot.
            if (edge.Jackpot && !FFollowJackpots)
                continue;
            const size_t t = static_cast<size_t>(edge.To);
            const double p = edge.P;
            // A stopping node or a reference can lie in the very level being solved, so both are
            // tested before the level; otherwise they would enter the matrix as ordinary nodes.
            if (FStop[t]) {
                for (size_t c = 0; c < d; ++c)
                    row[c] += p * FStopValue[t * d + c];
            } else if (FA.Ref[t] >= 0) {
                row[d + static_cast<size_t>(FA.Ref[t])] += p;
            } else if (FPlace[t] >= 0 && nodes[t].Level == nodes[n].Level) {
                if (!FCoupled) {
                    FMatrix.assign(k * k, 0.0);
                    FCoupled = true;
                }
                FMatrix[i * k + static_cast<size_t>(FPlace[t])] -= p;
            } else {
                const double* value = &FA.Values[t * w];
                for (size_t c = 0; c < w; ++c)
                    row[c] += p * value[c];
            }
        }
        // A run's targets lie at higher counts: never in this level, never reset nodes.
        for (const SheetChainRun& run : nodes[n].Runs) {
            if (run.Family < 0) {
                AddRun(run, FStop, FStopValue, d, FA.Values, w, row);
                continue;
            }
            const std::vector<double>& sum = FamilySum(static_cast<size_t>(run.Family), run.First);
            for (size_t c = 0; c < w; ++c)
                row[c] += run.P * sum[c];
        }
    }

    const TChainView& FChain;
    const std::vector<double>& FOwn;
    const std::vector<char>& FStop;
    const std::vector<double>& FStopValue;
    bool FFollowJackpots;
    TAffine FA;
    std::vector<std::vector<double>> FSums;
    std::vector<int32_t> FSumFrom;
    std::vector<int> FPlace; // node → its place in the level being solved, or -1
    std::vector<double> FRhs, FMatrix;
    bool FCoupled = false; // the level's nodes lead into each other
};

TAffine BackwardAffine(const TChainView& chain, size_t d, const std::vector<double>& own,
                       const std::vector<char>& stop, const std::vector<double>& stopValue,
                       bool followJackpots)
{
    return TBackwardPass(chain, d, own, stop, stopValue, followJackpots).Run();
}

// The values of the reference nodes, then of every node: D numbers per node.
std::vector<double> Resolve(const TAffine& a)
{
    const size_t r = a.RefNodes.size();
    const size_t d = a.D;
    std::vector<double> refs(r * d, 0.0);
    // At the reference nodes the values read refs = own + K refs, so (I - K) refs = own is solved
    // first and then put into every node. If all reset nodes stop, there are no unknowns and the
    // own parts are the result.
    if (r > 0) {
        std::vector<double> matrix(r * r, 0.0);
        for (size_t i = 0; i < r; ++i) {
            const double* value = &a.Values[static_cast<size_t>(a.RefNodes[i]) * a.W];
            for (size_t j = 0; j < r; ++j)
                matrix[i * r + j] = (i == j ? 1.0 : 0.0) - value[d + j];
            for (size_t c = 0; c < d; ++c)
                refs[i * d + c] = value[c];
        }
        TDenseLu(std::move(matrix), r).Solve(refs, d);
    }
    const size_t n = a.Values.size() / a.W;
    std::vector<double> out(n * d, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double* value = &a.Values[i * a.W];
        for (size_t c = 0; c < d; ++c) {
            double sum = value[c];
            for (size_t j = 0; j < r; ++j)
                sum += value[d + j] * refs[j * d + c];
            out[i * d + c] = sum;
        }
    }
    return out;
}

// The stationary share of the reset nodes from the chance of each next reset node from each:
// (I − K)ᵀ μ = 0 with Σ μ = 1 in place of the last equation.
std::vector<double> StationaryShares(const TAffine& next)
{
    const size_t r = next.RefNodes.size();
    std::vector<double> share(r, 0.0);
    std::vector<double> matrix(r * r, 0.0);
    for (size_t i = 0; i < r; ++i) {
        const double* k = &next.Values[static_cast<size_t>(next.RefNodes[i]) * next.W];
        for (size_t j = 0; j < r; ++j)
            matrix[j * r + i] = (i == j ? 1.0 : 0.0) - k[j];
    }
    // The balance equations add up to zero, so one of them follows from the others and the matrix
    // would be singular without this row. At least one reset node must exist.
    for (size_t i = 0; i < r; ++i)
        matrix[(r - 1) * r + i] = 1.0;
    share[r - 1] = 1.0;
    TDenseLu(std::move(matrix), r).Solve(share, 1);
    return share;
}

// Visits of every node per excursion from one reset node to the next: the reset nodes' shares
// carried up the levels, from the lowest.
class TForwardPass
{
public:
    TForwardPass(const TChainView& chain, const std::vector<int>& refNodes,
                 const std::vector<double>& share)
        : FChain(chain), FFrequency(chain.Nodes.size(), 0.0), FInflow(chain.Nodes.size(), 0.0),
          FPlace(chain.Nodes.size(), -1), FStarting(chain.Families.size()),
          FFamilyFlow(chain.Families.size(), 0.0), FFlowAt(chain.Families.size(), -1)
    {
        // Rounding can leave a tiny negative share for a reset node that is not entered; it counts
        // as 0.
        for (size_t i = 0; i < refNodes.size(); ++i)
            FInflow[static_cast<size_t>(refNodes[i])] = std::max(0.0, share[i]);
        for (size_t f = 0; f < chain.Families.size(); ++f)
            FStarting[f].assign(static_cast<size_t>(chain.Families[f].Last) + 1, 0.0);
    }

    std::vector<double> Run() &&
    {
        // In ascending order a level's inflow is complete when it is solved, since whatever enters
        // it from outside comes from lower levels or from the shares.
        for (const std::vector<int>& level : FChain.Levels) {
            for (size_t i = 0; i < level.size(); ++i)
                FPlace[static_cast<size_t>(level[i])] = static_cast<int>(i);
            AddFamilyInflow(FChain.Nodes[static_cast<size_t>(level[0])].Level);
            SolveLevel(level);
            for (size_t i = 0; i < level.size(); ++i)
                CarryVisits(static_cast<size_t>(level[i]), FX[i]);
            for (int m : level)
                FPlace[static_cast<size_t>(m)] = -1;
        }
        return std::move(FFrequency);
    }

private:
    // What the families bring into the level of `levelKey`: each family's inflow
    // F(u) = Ratio × F(u − 1) + what its runs starting at u bring.
    void AddFamilyInflow(int64_t levelKey)
    {
        // Rows of a ceiling table have no count or mask to read from their level. Nothing enters
        // them, so their visits come out as 0.
        if (levelKey < 0)
            return;
        for (size_t f = 0; f < FChain.Families.size(); ++f) {
            const SheetChainFamily& family = FChain.Families[f];
            const int64_t u = levelKey / FiredLevels;
            if (levelKey % FiredLevels != family.Fired || u > family.Last)
                continue;
            // Counts without a level of their own are stepped through as well, because the flow
            // shrinks at each one: with ratio 0.9, a flow of 1 starting at count 5 is 0.81 at
            // count 7. The starts read here are final, as a run begins above its node's count.
            while (FFlowAt[f] < u) {
                ++FFlowAt[f];
                FFamilyFlow[f] =
                    family.Ratio * FFamilyFlow[f] + FStarting[f][static_cast<size_t>(FFlowAt[f])];
            }
            const int t = FChain.ByPair[family.Pair][static_cast<size_t>(u)];
            if (t >= 0)
                FInflow[static_cast<size_t>(t)] += FFamilyFlow[f];
        }
    }

    // The level's visits from their inflow, with the edges among the level's nodes.
    void SolveLevel(const std::vector<int>& level)
    {
        const std::vector<SheetChainNode>& nodes = FChain.Nodes;
        const size_t k = level.size();
        FMatrix.clear();
        FX.assign(k, 0.0);
        for (size_t i = 0; i < k; ++i) {
            const size_t m = static_cast<size_t>(level[i]);
            FX[i] = FInflow[m];
            for (const SheetChainEdge& edge : nodes[m].Edges) {
                const size_t t = static_cast<size_t>(edge.To);
                const double p = edge.P;
                if (!nodes[t].Reset && FPlace[t] >= 0 && nodes[t].Level == nodes[m].Level) {
                    if (FMatrix.empty())
                        FMatrix.assign(k * k, 0.0);
                    // The row is the target and the column the source, the transpose of the
                    // backward matrix, because visits gather what flows in.
                    FMatrix[static_cast<size_t>(FPlace[t]) * k + i] -= p;
                }
            }
        }
        if (!FMatrix.empty()) {
            for (size_t i = 0; i < k; ++i)
                FMatrix[i * k + i] += 1.0;
            TDenseLu(FMatrix, k).Solve(FX, 1);
        }
    }

    // Node m's visits x, and what they carry to the higher levels: by its edges, its runs'
    // listed targets and its families.
    void CarryVisits(size_t m, double x)
    {
        const std::vector<SheetChainNode>& nodes = FChain.Nodes;
        FFrequency[m] = x;
        for (const SheetChainEdge& edge : nodes[m].Edges) {
            const size_t t = static_cast<size_t>(edge.To);
            // Edges within the level are already part of the solution, and the entries of reset
            // nodes are given by their shares. Adding either here would count it twice.
            if (!nodes[t].Reset && nodes[t].Level != nodes[m].Level)
                FInflow[t] += x * edge.P;
        }
        for (const SheetChainRun& run : nodes[m].Runs) {
            if (run.Family >= 0) {
                // Only the start is noted, so a run costs one step however long it is;
                // AddFamilyInflow spreads it over the higher counts.
                FStarting[static_cast<size_t>(run.Family)][static_cast<size_t>(run.First)] +=
                    x * run.P;
                continue;
            }
            double p = run.P;
            for (int to : run.To) {
                FInflow[static_cast<size_t>(to)] += x * p;
                p *= run.Ratio;
            }
        }
    }

    const TChainView& FChain;
    std::vector<double> FFrequency;
    std::vector<double> FInflow;
    std::vector<int> FPlace; // node → its place in the level being solved, or -1
    std::vector<double> FMatrix, FX;
    std::vector<std::vector<double>> FStarting; // by family and count: runs starting there
    std::vector<double> FFamilyFlow;
    std::vector<int32_t> FFlowAt;
};

} // namespace

void TSheetChain::Forward(const std::vector<int>& refNodes, const std::vector<double>& share)
{
    const TChainView view{FNodes, FLevels, FFamilies, FByPair};
    FFrequency = TForwardPass(view, refNodes, share).Run();
}

void TSheetChain::Solve()
{
    const size_t n = FNodes.size();
    FLevels = Levels(FNodes);
    const std::vector<std::vector<int>>& levels = FLevels;

    // The stationary share of the reset nodes.
    const std::vector<char> none(n, 0);
    const TChainView view{FNodes, levels, FFamilies, FByPair};
    // With D = 0 and no stops this yields just the chance of each next reset node, which is what
    // StationaryShares needs.
    const TAffine next = BackwardAffine(view, 0, {}, none, {}, true);
    const std::vector<double> share = StationaryShares(next);

    Forward(next.RefNodes, share);

    // The totals to the next entry of the base state.
    std::vector<double> own(n * TotalCount);
    std::vector<char> stop(n, 0);
    for (size_t i = 0; i < n; ++i) {
        std::copy(FNodes[i].Own, FNodes[i].Own + TotalCount, &own[i * TotalCount]);
        // Base visits stop at any count and mask. Rows with an offset do not, as they serve only
        // as starting points.
        stop[i] = static_cast<char>(FNodes[i].State == FBase && FNodes[i].Offset == 0);
    }
    const std::vector<double> zero(n * TotalCount, 0.0);
    // A base node ends the cycle when it is entered; its own value is its visit and what
    // follows it.
    FToBase = Resolve(BackwardAffine(view, TotalCount, own, stop, zero, true));
}

// Runs the backward pass for d figures of the caller's choice; `own` and `stopValue` hold d
// numbers per node. A stop value counts only when a node is entered from another visit or again:
// the result for a stopping node itself is its own visit and what follows.
std::vector<double> TSheetChain::Backward(size_t d, const std::vector<double>& own,
                                          const std::vector<char>& stop,
                                          const std::vector<double>& stopValue,
                                          bool followJackpots) const
{
    const size_t n = FNodes.size();
    std::vector<char> stops(n);
    std::vector<char> bases(n, 0);
    for (size_t i = 0; i < n; ++i) {
        bases[i] = static_cast<char>(FNodes[i].State == FBase && FNodes[i].Offset == 0);
        stops[i] = static_cast<char>(stop[i] != 0 || bases[i] != 0);
    }
    std::vector<double> values(n * d, 0.0);
    // Entering the base always stops, and is worth 0 unless the caller marks that node as a stop
    // with a value.
    for (size_t i = 0; i < n; ++i)
        if (stop[i])
            std::copy(&stopValue[i * d], &stopValue[i * d] + d, &values[i * d]);
    const TChainView view{FNodes, FLevels, FFamilies, FByPair};
    return Resolve(BackwardAffine(view, d, own, stops, values, followJackpots));
}
