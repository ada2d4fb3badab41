#pragma once
// A sheet's play as a chain of visits, the exact theory's working model (no random draws).
//
// A node is a visit's entry: the state entered, the counter of the machine's counted ceiling
// (capped at its spins: beyond it every count acts alike), and which `once` ceilings have fired
// since the last reset. A sheet without counters or `once` has one node per state, as the first
// edition's theory had. A visit's figures have closed forms per segment of constant per-spin
// probabilities (the `from` points of its moves split it); its exits are a jackpot row, a move,
// the state's `spins` or a ceiling.
//
// Every non-reset exit keeps or raises (counter, fired set), so the nodes fall into levels that
// exits only climb: a level's nodes are solved together (a small dense system), the levels one
// after the other. Jackpots and resetting moves enter "reset nodes" (counter 0, nothing fired);
// the values at those are found last from a system of their own, and the long run from the
// stationary distribution over them.
#include <cstdint>
#include <tuple>
#include <vector>

#include "sheets/Sheet.h"

// The totals a visit adds, per component.
enum SheetTotal : int {
    TotalBalls = 0,    // paid: jackpots and prizes
    TotalSpins,        // without support
    TotalSupportSpins, // with support
    TotalJackpots,     //
    TotalSupportNet,   // balls gained or lost by spins with support
    TotalSpinsAtT1,    // spins without support in states without their own seconds
    TotalFixedSeconds, // seconds of every other spin
    TotalCount
};

struct SheetChainEdge {
    int To = 0;   // node
    double P = 0; // probability
    bool Jackpot = false;
};

// A run of exits into one state at consecutive counts (a move that keeps the counter, out of a
// counted state): targets at counts First, First + 1, … with probabilities P × Ratio^i. A run
// that reaches the ceiling's count − 1 belongs to a family (runs of one state's segment and
// move, with the same fired set), whose sums the passes keep by recursion: each count once, not
// once per run. Other runs list their targets.
struct SheetChainRun {
    std::vector<int> To;
    int Family = -1;
    int32_t First = 0;
    double P = 0;
    double Ratio = 0;
};

struct SheetChainFamily {
    size_t Pair = 0;    // the targets' (state, fired): their nodes by count
    uint32_t Fired = 0; // the targets' fired set
    double Ratio = 0;
    int32_t Last = 0;        // the counter's last count below the ceiling
    int32_t CreatedFrom = 0; // targets exist from this count on
};

struct SheetChainNode {
    int State = 0;
    int32_t Count = 0;  // the counted ceiling's counter at entry
    uint32_t Fired = 0; // once ceilings fired since the last reset
    int32_t Offset = 0; // spins of the visit already played (rows of a ceiling table only)
    int64_t Level = 0;  // exits never go to a lower level
    bool Reset = false; // entered by jackpots and resetting moves
    double Own[TotalCount] = {};
    double Hit = 0;   // probability that the visit ends in a jackpot
    double Spins = 0; // expected spins of the visit
    std::vector<SheetChainEdge> Edges;
    std::vector<SheetChainRun> Runs;
};

// Thrown when a sheet's chain would pass what one computation may hold (a counted ceiling of
// very many spins over states whose visits spread the counter): `State` holds that ceiling.
struct ESheetChainTooLarge {
    int State = 0;
};

class TSheetChain
{
public:
    // Nodes and listed run targets a chain may have: beyond them the memory, not the rules,
    // sets the limit.
    static constexpr size_t MaxNodes = 1000000;
    static constexpr size_t MaxRunTargets = 16000000;

    // `sheet` keeps every rule but the cycle's bounds. Throws ECalculationError when the
    // chain has no solution in doubles.
    explicit TSheetChain(const Sheet& sheet);

    const std::vector<SheetChainNode>& Nodes() const { return FNodes; }
    int Base() const { return FBase; }

    // Long-run visits of each node per reset-to-reset excursion (any positive scale).
    const std::vector<double>& Frequency() const { return FFrequency; }
    // Expected totals from each node's visit to the next entry of the base state.
    const std::vector<double>& ToBase() const { return FToBase; } // node × TotalCount
    // Fresh visit of each state (counter 0, nothing fired).
    int FreshNode(int state) const { return FFresh[static_cast<size_t>(state)]; }
    // Rows of the ceiling table of a ceiling held by the base state: node of count c.
    const std::vector<int>& CeilingRows() const { return FCeilingRows; }

    // A figure of d numbers to the next entry of the base state: from each node, the expected
    // sum of `own` (node × d) until the base state or a node with `stop` set, where its
    // `stopValue` (node × d) is taken; jackpot exits are followed only when `followJackpots`.
    std::vector<double> Backward(size_t d, const std::vector<double>& own,
                                 const std::vector<char>& stop,
                                 const std::vector<double>& stopValue, bool followJackpots) const;

private:
    int NodeOf(int state, int32_t count, uint32_t fired, int32_t offset);
    size_t PairOf(int state, uint32_t fired);
    int FamilyOf(const std::tuple<int, size_t, size_t, uint32_t>& key, int to, double ratio);
    // A run's targets: its family's (state, segment, move, fired) or a list of its own.
    void RunTargets(SheetChainRun& run, const std::tuple<int, size_t, size_t, uint32_t>& key,
                    int to, int32_t length);
    struct TVisitEntry;
    struct TVisitSegment;
    struct TVisitWalk;
    // A node's visit: its own figures, its edges and runs; makes the nodes its exits enter.
    void Visit(int node);
    // One segment of constant chances: what it adds to the visit, its exits by moves.
    void WalkSegment(const TVisitEntry& at, const SheetState& state, size_t index, int64_t begin,
                     int64_t end, TVisitWalk& walk);
    void MoveExit(const TVisitEntry& at, const SheetState& state, size_t moveIndex,
                  const TVisitSegment& segment, TVisitWalk& walk);
    // The visit's edges: its jackpot rows (adding their balls to `balls`), its moves' exits and
    // the exit at the horizon.
    std::vector<SheetChainEdge> ExitEdges(const TVisitEntry& at, const SheetState& state,
                                          int64_t horizon, bool byCeiling, const TVisitWalk& walk,
                                          double& balls);
    int HorizonNode(const TVisitEntry& at, const SheetState& state, int64_t horizon,
                    bool byCeiling);
    // The spin at which a node's visit ends without an outcome of its lottery (the state's
    // `spins` or a ceiling; INT64_MAX: none), and whether by the ceiling.
    int64_t Horizon(const SheetChainNode& node, bool& byCeiling) const;
    void SetOwn(SheetChainNode& node, const SheetState& state, double hit, double spins,
                double balls) const;
    void Solve();
    void Forward(const std::vector<int>& refNodes, const std::vector<double>& share);

    const Sheet& FSheet;
    int FBase = 0;
    int FCounted = -1;         // holder of the counted ceiling
    int32_t FCountMax = 0;     // its spins
    std::vector<char> FCounts; // per state: spins here raise the counter
    std::vector<int> FOnceBit; // per state: bit of its once ceiling, -1 without
    std::vector<SheetChainNode> FNodes;
    std::vector<std::vector<int>> FByPair; // (state, fired, offset 0) → node by count
    std::vector<SheetChainFamily> FFamilies;
    size_t FRunTargets = 0;
    std::vector<std::tuple<int, size_t, size_t, uint32_t>>
        FFamilyKeys; // state, segment, move, fired
    std::vector<uint32_t> FPairFired;
    std::vector<int> FPairState;
    std::vector<int> FFresh;
    std::vector<int> FCeilingRows;
    std::vector<std::vector<int>> FLevels;
    std::vector<double> FFrequency;
    std::vector<double> FToBase;
};
