#pragma once
// The hall's money rules of a condition set, beside its classic fields: balls lent per 1000 yen,
// the exchange yen per ball, saved-ball replay (貯玉再プレイ) with its daily cap and fee, and the
// hall's 削り (balls a round pays less than printed, where the hall has cut the nails).
// Classic machines ignore them; sheets use them.
//
// Stored form: section "hall", key = the set's name, value "LEND,EXCHANGE,REPLAY,REPLAYCAP,
// REPLAYFEE[,CUT]" (e.g. "250,,1,2500,0"); an empty EXCHANGE means the set's Rate, a value
// without CUT (one written before the hall had a 削り) means no 削り, and CUT is written only
// when it is not 0. A set without the key has the defaults. The classic value in section "cond"
// is never touched.
#include <cstdint>
#include <optional>
#include <string>

#include "conditions/ConditionKeys.h"
#include "conditions/ConditionSet.h"
#include "platform/TIniFile.h"

struct HallRules {
    int32_t Lend = 250;             // balls per 1000 yen (1000 in a 1-yen hall)
    std::optional<double> Exchange; // yen per ball; empty: the set's Rate
    bool Replay = false;            // saved balls may be replayed instead of buying
    int32_t ReplayCap = 0;          // replayed balls per day, 0: no cap
    double ReplayFee = 0;           // percent added to a replayed ball's exchange value
    double Cut = 0;                 // 削り: balls lost per round, where quick entry starts

    bool operator==(const HallRules&) const = default;
};

namespace HallRulesLimits
{
inline constexpr int32_t MaxLend = 10000;
inline constexpr double MaxExchange = 1000.0;
inline constexpr int32_t MaxReplayCap = 10000000;
inline constexpr double MaxReplayFee = 100.0;
inline constexpr double MaxCut = 1000.0;
} // namespace HallRulesLimits

using ConditionKeys::HallSection;

// The stored value and back. ParseHallRules gives the reason (UTF-8) when the text is not a
// sound value; `rules` is then untouched.
std::string EncodeHallRules(const HallRules& rules);
bool ParseHallRules(const std::string& text, HallRules& rules, std::string* problem = nullptr);

// The set's rules; the defaults when the set has none. A value that does not read gives the
// defaults too, with the reason in `problem` (the file keeps the value as it is).
HallRules LoadHallRules(const TIniFile& ini, const std::string& setName,
                        std::string* problem = nullptr);
void SaveHallRules(TIniFile& ini, const std::string& setName, const HallRules& rules);
void DeleteHallRules(TIniFile& ini, const std::string& setName);

// The yen a ball fetches at exchange under these rules.
inline double ExchangeRate(const HallRules& rules, const ConditionSet& set)
{
    return rules.Exchange.value_or(set.Rate);
}
