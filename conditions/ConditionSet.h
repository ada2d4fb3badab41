#pragma once
// One named set of play conditions: the hall's day in sixteen hour slots (slot i covers
// (i + 8):00 to (i + 9):00), its exchange rules, the player's hours and the lucky-number
// settings. A plain record; the stored form and the operations on it are below and in
// ConditionStore.h.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int HourSlots = 16;
using SlotPattern = std::array<int32_t, HourSlots>;

struct ConditionSet {
    double Rate = 2.5;      // yen per ball at exchange
    double Sennen = 25.0;   // spins per 1000 yen
    SlotPattern SlotKind{}; // 0 closed, 1 normal time, 2 service time
    SlotPattern NRule{};    // normal time: 0 one-time exchange, 1 fully unlimited, 2 lucky number
    SlotPattern SRule{}; // service time: 0 enter lucky, 1 held balls to next first hit, 2 unlimited
    int32_t PlayStart = 2;   // first slot of the player's time
    int32_t PlayEnd = 9;     // last slot, inclusive
    int32_t LnUnlimited = 0; // symbol shares (weights)
    int32_t LnLucky = 1;
    int32_t LnNeutral = 3;
    int32_t LnUnlucky = 1;
    int32_t LnTiming =
        0; // 0 first hits only, 1 also in probability change (lucky/unlimited), 2 all
    bool Motidama = false; // the right is lost when the held balls run out
    int32_t Kakutei = 1;   // 0 next hit certain (CR), 1 not certain; not stored with the set

    bool operator==(const ConditionSet&) const = default;
};
