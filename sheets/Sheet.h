#pragma once
// A machine sheet: today's machines (ST spin counts, payouts by pocket and outcome, time-short
// after normal hits, a ceiling time-short after many spins without a hit, two-tier rushes) as a
// small state machine. A day starts in the base state; a jackpot draws a row of the state's
// outcome table, pays its balls and enters the row's state afresh; a state with a spin count
// that runs out enters its `after` state. Every entry of the base state ends a cycle.
//
// Sheets live in their own TOML files (SheetFile.h); their texts are UTF-8, not CP932, since a
// sheet never becomes a classic line. The theory is in SheetTheory.h.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A ceiling (遊タイム, 天井) on a state. Without Counts its counter is the spins of the holding
// state since it was entered (the first edition's 遊タイム of the base state). With Counts it is
// the spins played in the listed states since the last jackpot, the day's start or a move that
// resets; the holding state is among them. When the counter reaches Spins before a spin of the
// holding state, the visit ends and To is entered afresh. With Once it fires at most once between
// two resets (a jackpot, a move with Resets, the day's start).
struct SheetCeiling {
    int32_t Spins = 0;
    std::string To;
    std::optional<std::vector<std::string>> Counts;
    bool Once = false;
    bool operator==(const SheetCeiling&) const = default;

    // The first edition's ceiling: the holding state's spins since it was entered.
    static SheetCeiling Of(int32_t spins, std::string to)
    {
        SheetCeiling ceiling;
        ceiling.Spins = spins;
        ceiling.To = std::move(to);
        return ceiling;
    }
};

// 小当り: a slice 1/Odds of each spin's draw pays Balls net balls; the visit goes on.
struct SheetPrize {
    double Odds = 0;
    int32_t Balls = 0;
    bool operator==(const SheetPrize&) const = default;
};

// 転落, 突然時短: from the (From + 1)-th spin of a visit on, a slice 1/Odds of each spin's draw
// ends the visit without balls and enters To afresh. Not a jackpot: the counters go on unless
// Resets.
struct SheetMove {
    double Odds = 0;
    std::string To;
    int32_t From = 0;
    bool Resets = false;
    bool operator==(const SheetMove&) const = default;
};

struct SheetState {
    std::string Name;
    double Odds = 0;              // a jackpot comes with probability 1/Odds per spin
    std::string Table;            // the outcome table drawn at a jackpot here
    bool Support = false;         // electric support: spins cost no bought balls
    std::optional<int32_t> Spins; // the state ends after this many spins without a jackpot
    std::string After;            // entered when Spins run out
    std::optional<SheetCeiling> Ceiling;
    std::optional<double> SupportNet; // net balls per spin here (support only); else the machine's
    std::optional<double> Seconds;    // seconds per spin here; else the machine's
    std::vector<SheetPrize> Prizes;
    std::vector<SheetMove> Moves;
    std::string LooksLike; // 潜伏: the state the display shows instead; empty: itself
    bool operator==(const SheetState&) const = default;
};

struct SheetRow {
    double Share = 0;  // percent of this table's jackpots
    int32_t Balls = 0; // net balls paid by the jackpot
    std::string To;    // the state entered after it
    bool operator==(const SheetRow&) const = default;
};

struct SheetTable {
    std::string Name;
    std::vector<SheetRow> Rows;
    bool operator==(const SheetTable&) const = default;
};

struct Sheet {
    std::string Name;
    int32_t HesoPrize = 3;       // balls paid per ball entering the start pocket without support
    double SupportNet = 0.0;     // net balls per spin with support (negative: lost)
    double SupportSeconds = 4.0; // seconds per spin with support
    std::string Base = "normal"; // the state a day starts in and every chain returns to
    std::optional<int32_t> DayCap; // コンプリート機能: balls paid in a day that stop the machine
    std::vector<SheetState> States; // in file order
    std::vector<SheetTable> Tables; // in file order

    int StateIndex(const std::string& name) const;
    int TableIndex(const std::string& name) const;
    bool operator==(const Sheet&) const = default;
};

// Where a problem of a sheet lies, so that a file reader can name its line and column and an
// editor its cell. Index fields are -1 where they do not apply; Key is empty for the element
// as a whole. A state's prize or move is Kind::State with Key "prizes.KEY" or "moves.KEY" and
// Row its index in the list; "ceiling.counts" and "ceiling.once" are the ceiling's parts.
struct SheetPlace {
    enum class Kind { Machine, State, Table, Row };
    Kind Of = Kind::Machine;
    int State = -1;
    int Table = -1;
    int Row = -1;
    std::string Key;
};

struct SheetIssue {
    SheetPlace Place;
    std::string Message; // UTF-8, Japanese
};

// The accepted ranges.
namespace SheetLimits
{
inline constexpr size_t MaxNameChars = 40;
inline constexpr size_t MaxStateNameChars = 20;
inline constexpr int32_t MaxHesoPrize = 15;
inline constexpr double MaxSupportNet = 10.0;
inline constexpr double MaxStateSupportNet = 30.0;
inline constexpr int32_t MaxPrizeBalls = 10000;
inline constexpr int32_t MaxDayCap = 10000000;
inline constexpr size_t MaxPrizes = 8; // per state
inline constexpr size_t MaxMoves = 8;  // per state
inline constexpr size_t MaxOnceCeilings = 4;
inline constexpr double MinSupportSeconds = 0.5;
inline constexpr double MaxSupportSeconds = 60.0;
inline constexpr double MaxOdds = 100000.0;
inline constexpr int32_t MaxSpins = 100000;
inline constexpr int32_t MaxBalls = 100000;
inline constexpr size_t MaxStates = 64;
inline constexpr double ShareTolerance = 1e-9;
} // namespace SheetLimits

// Every rule a sheet must keep, except the uniqueness of its name in a file: ranges, names that
// must exist, `after` with `spins`, a state's outcomes adding to at most 1, one counted ceiling
// a machine, looks_like without loops, shares adding to 100,
// every state leading back to the base state, and a cycle that a real machine can have (see
// SheetCycleIssues). Empty when the sheet is sound; the theory and the simulation accept only
// sound sheets.
std::vector<SheetIssue> ValidateSheet(const Sheet& sheet);
// The same without the cycle's bounds: what the theory needs to be computed at all.
std::vector<SheetIssue> ValidateSheetRules(const Sheet& sheet);

// What one cycle of a machine can be. A cycle of more jackpots, or longer to play even at the
// least time a spin takes (10 seconds without support), is a typing error (odds 9.94 for 99.4)
// and is refused: its figures would be nonsense and simulating it would take hours. More than
// WarnCycleJackpots jackpots a cycle is legal but far beyond today's machines, and is warned of.
namespace SheetCycleBounds
{
inline constexpr double MaxJackpots = 10000;
inline constexpr double MaxSeconds = 365.0 * 24 * 3600;
inline constexpr double LeastSecondsPerSpin = 10;
inline constexpr double WarnJackpots = 100;
} // namespace SheetCycleBounds

// The cycle of a sheet whose other rules hold, against those bounds: the refusals, or with
// `warnings` the warnings. Each names the state whose streak makes the cycle so long.
std::vector<SheetIssue> SheetCycleIssues(const Sheet& sheet, bool warnings);

// Name rules (UTF-8 text): 1..40 characters without control characters; state and table names
// 1..20 characters without control characters.
bool IsValidSheetName(const std::string& name);
bool IsValidStateName(const std::string& name);
// The state the display shows for a state: its looks_like chain followed to its end (itself
// when it has none); -1 for a chain that loops or names no state.
int ShownState(const Sheet& sheet, int state);
// Characters (code points) of a UTF-8 text.
size_t Utf8Length(const std::string& text);

// The shortest text that reads back as the same double ("319.7", "4.0", "1e-05"); always with a
// "." or an exponent, so a file reads it back as a float.
std::string SheetNumberText(double value);
