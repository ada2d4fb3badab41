// The operations on one condition set that need no settings file: the defaults, the stored
// text of a set and its patterns, the answers the windows show, and the rule for set names.
#include <string>

#include "conditions/ConditionStore.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

// Makes the default condition set, converts sets and hour patterns to their stored text, derives
// the figures shown from a set and vets set names. TConditionStore saves the text of
// EncodeConditionSet, later splits it at the commas and passes the three patterns to
// DecodePattern. When a stored field does not convert, it falls back to the defaults made here.
// Kakutei is neither set here nor stored, so the store carries it over such a fallback itself.
ConditionSet DefaultConditions()
{
    ConditionSet set;
    set.Rate = 2.5;
    set.Sennen = 25.0;
    set.SlotKind = DecodePattern(DefaultSlotKindText, 0);
    set.NRule = DecodePattern(DefaultNRuleText, 1);
    set.SRule = DecodePattern(DefaultSRuleText, 2);
    set.PlayStart = 2;
    set.PlayEnd = 9;
    set.LnUnlimited = 0;
    set.LnLucky = 1;
    set.LnNeutral = 3;
    set.LnUnlucky = 1;
    set.LnTiming = 0;
    set.Motidama = false;
    return set;
}

SlotPattern DecodePattern(std::string_view text, int kind)
{
    // A short text is replaced whole, not padded, which also keeps the loop below within its
    // bounds; characters after the sixteenth are ignored.
    if (text.size() < HourSlots) {
        switch (kind) {
        case 0:
            text = DefaultSlotKindText;
            break;
        case 1:
            text = DefaultNRuleText;
            break;
        default:
            text = DefaultSRuleText;
            break;
        }
    }
    SlotPattern values{};
    for (int i = 0; i < HourSlots; ++i) {
        const char c = text[i];
        values[i] = (c >= '0' && c <= '9') ? c - '0' : 0;
    }
    return values;
}

std::string EncodePattern(const SlotPattern& values)
{
    std::string text;
    // Slots line up again on decoding only while each value is a single digit; a 10 would shift
    // all later slots.
    for (int32_t v : values)
        text += std::to_string(v);
    return text;
}

std::string EncodeConditionSet(const ConditionSet& set)
{
    // The field order is the stored format and must match StoreField. Rounding happens here: a
    // Sennen of 25.04 is stored as 25.0.
    std::string text = FormatFloat("0.000", set.Rate);
    text += ',' + FormatFloat("0.0", set.Sennen);
    text += ',' + EncodePattern(set.SlotKind);
    text += ',' + EncodePattern(set.NRule);
    text += ',' + EncodePattern(set.SRule);
    for (int32_t v : {set.PlayStart, set.PlayEnd, set.LnUnlimited, set.LnLucky, set.LnNeutral,
                      set.LnUnlucky, set.LnTiming})
        text += ',' + std::to_string(v);
    // The thirteenth field has no comma after it; loading reads it as the rest after the last
    // comma.
    text += set.Motidama ? ",1" : ",0";
    return text;
}

std::string RuleName(const ConditionSet& set)
{
    // The first slot alone names the rule, even when later slots differ.
    switch (set.NRule[0]) {
    case 0:
        return Sj("1回交換");
    case 1:
        return Sj("完全無制限");
    default:
        return Sj("LN制");
    }
}

double PlayHours(const ConditionSet& set)
{
    // Both end slots count: 2 to 9 is 8 hours.
    return static_cast<double>(set.PlayEnd - set.PlayStart + 1);
}

int ServiceHours(const ConditionSet& set)
{
    int hours = 0;
    for (int32_t kind : set.SlotKind)
        hours += kind == 2 ? 1 : 0;
    return hours;
}

int FindLastOpenSlot(const ConditionSet& set)
{
    for (int i = HourSlots - 1; i >= 0; --i) {
        if (set.SlotKind[i] != 0)
            return i;
    }
    return -1;
}

std::string ConditionSetNameProblem(std::string_view name)
{
    if (name.empty())
        return Sj("条件名が入力されていません");
    if (name.size() > MaxConditionSetNameBytes)
        return Sj("条件名は全角20文字（40バイト）以内で入力して下さい");
    // The casts matter where char is signed: the bytes of Japanese characters from 0x80 up would
    // be negative there and pass for blanks.
    if (static_cast<unsigned char>(name.front()) <= ' ' ||
        static_cast<unsigned char>(name.back()) <= ' ')
        return Sj("条件名の前後に空白は使えません");
    // '=' and the control characters never occur as the second byte of a double-byte
    // character, so a byte scan finds only real ones.
    for (char c : name) {
        if (c == '=' || static_cast<unsigned char>(c) < ' ' || c == '\x7f')
            return Sj("条件名に使えない文字が含まれています（= や改行など）");
    }
    // At the start of a line in an INI file these would read as a section header or a comment
    // instead of a key.
    if (name.front() == '[' || name.front() == ';')
        return Sj("条件名の先頭に [ や ; は使えません");
    return {};
}

bool IsValidConditionSetName(std::string_view name)
{
    return ConditionSetNameProblem(name).empty();
}
