/*
 * Converts a condition set's hall money rules to and from one comma-separated settings value, and
 * loads, stores or deletes that value under the set's name. Reading splits the text, checks each
 * field in order and collects the results in a local copy, which reaches the caller only after the
 * last field passes. Loading relies on this: a value refused halfway leaves the defaults whole.
 */
#include "conditions/HallRules.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace
{

// Empty fields are kept, since position gives a field its meaning: "250,,1,2500,0" yields five
// fields with the second empty, and a trailing comma adds an empty sixth.
std::vector<std::string> SplitFields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        fields.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Accepts a number only if it uses up the whole trimmed text, so "250x" fails. The range is
// checked in 64 bits before narrowing, and `out` changes only on success.
bool ReadWhole(const std::string& text, int64_t low, int64_t high, int32_t& out)
{
    const std::string t = Trimmed(text);
    int64_t value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || value < low ||
        value > high)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool ReadDecimal(const std::string& text, double low, double high, double& out)
{
    const std::string t = Trimmed(text);
    double value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars also reads "nan" and "inf"; a NaN would pass both range comparisons, because each
    // is false for it.
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value) ||
        value < low || value > high)
        return false;
    out = value;
    return true;
}

// to_chars ignores the locale, so the decimal point can't become a comma and split the field; its
// shortest form reads back as the same double.
std::string DecimalText(double value)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

} // namespace

// Default rules give "250,,0,0,0". Ranges are not checked here.
std::string EncodeHallRules(const HallRules& rules)
{
    return std::to_string(rules.Lend) + "," + (rules.Exchange ? DecimalText(*rules.Exchange) : "") +
           "," + (rules.Replay ? "1" : "0") + "," + std::to_string(rules.ReplayCap) + "," +
           DecimalText(rules.ReplayFee) + (rules.Cut != 0 ? "," + DecimalText(rules.Cut) : "");
}

bool ParseHallRules(const std::string& text, HallRules& rules, std::string* problem)
{
    auto fail = [problem](const char* why) {
        if (problem)
            *problem = why;
        return false;
    };
    const std::vector<std::string> fields = SplitFields(text);
    if (fields.size() != 5 && fields.size() != 6)
        return fail("ホールルールは「貸玉数,交換率,再プレイ,再プレイ上限,手数料,削り」の6項目"
                    "（削りは省略可）です");
    HallRules read;
    if (!ReadWhole(fields[0], 1, HallRulesLimits::MaxLend, read.Lend))
        return fail("貸玉数は 1〜10000 の整数です");
    if (!Trimmed(fields[1]).empty()) {
        double exchange = 0;
        // ReadDecimal's bounds are inclusive, so zero needs its own test.
        if (!ReadDecimal(fields[1], 0, HallRulesLimits::MaxExchange, exchange) || exchange <= 0)
            return fail("交換率は 0 より大きく 1000 以下の数です（空欄は条件の交換率）");
        read.Exchange = exchange;
    }
    int32_t replay = 0;
    if (!ReadWhole(fields[2], 0, 1, replay))
        return fail("再プレイは 0 か 1 です");
    read.Replay = replay == 1;
    if (!ReadWhole(fields[3], 0, HallRulesLimits::MaxReplayCap, read.ReplayCap))
        return fail("再プレイ上限は 0 以上の整数です（0 は上限なし）");
    if (!ReadDecimal(fields[4], 0, HallRulesLimits::MaxReplayFee, read.ReplayFee))
        return fail("手数料は 0〜100 のパーセントです");
    if (fields.size() == 6 && !ReadDecimal(fields[5], 0, HallRulesLimits::MaxCut, read.Cut))
        return fail("削りは 0〜1000 の玉数です（1ラウンドあたり）");
    rules = read;
    return true;
}

HallRules LoadHallRules(const TIniFile& ini, const std::string& setName, std::string* problem)
{
    HallRules rules;
    if (!ini.ValueExists(HallSection, setName))
        return rules;
    // `problem` is written only on failure, so a caller reusing the string must clear it first.
    ParseHallRules(ini.ReadString(HallSection, setName, ""), rules, problem);
    return rules;
}

void SaveHallRules(TIniFile& ini, const std::string& setName, const HallRules& rules)
{
    ini.WriteString(HallSection, setName, EncodeHallRules(rules));
}

void DeleteHallRules(TIniFile& ini, const std::string& setName)
{
    ini.DeleteKey(HallSection, setName);
}
