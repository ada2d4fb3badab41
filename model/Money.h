#pragma once
#include <cstdint>

// Money and time constants shared by the theory and the simulation.
namespace Money
{
inline constexpr double BallsPer1000Yen = 250;
inline constexpr double BallsPer500Yen = 125;
inline constexpr double YenPerBoughtBall = 4;
inline constexpr double SecondsPerBallFired = 0.6;
inline constexpr double LeastSecondsPerSpin = 9;
inline constexpr double SecondsAddedPerSpin = 1;
inline constexpr double SecondsPerBallPaid = 0.078;
inline constexpr double SecondsPerHour = 3600;
// Extra seconds per probability-change jackpot by machine type (type 4: Ratio × 6).
inline double ExtraSecondsPerJackpot(int32_t type, double ratio)
{
    switch (type) {
    case 1:
        return 45;
    case 2:
        return 200;
    case 3:
        return 400;
    case 4:
        return ratio * 6;
    default:
        return 0;
    }
}
} // namespace Money
