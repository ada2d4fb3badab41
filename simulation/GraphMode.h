#pragma once
// What the graph window computes. The values are the integers the program stores and passes
// around for the mode (the main window's GraphMode, the settings), so a cast either way keeps
// their meaning.
#include <optional>

enum class GraphMode : int {
    Report = 0,         // one pass at the set's spins, ending in the result table
    WageBySpins = 1,    // hourly wage against spins per 1000 yen, nine passes
    WageByPlayTime = 2, // hourly wage against the play's last slot, nine passes
    LosingStreak = 3,   // the losing-streak probability; no simulation
};

// The mode a stored integer names, none for a value outside 0..3.
constexpr std::optional<GraphMode> GraphModeFromInt(int value)
{
    if (value < 0 || value > 3)
        return std::nullopt;
    return static_cast<GraphMode>(value);
}

// The modes that run the engine.
constexpr bool Simulates(GraphMode mode)
{
    return mode == GraphMode::Report || mode == GraphMode::WageBySpins ||
           mode == GraphMode::WageByPlayTime;
}
