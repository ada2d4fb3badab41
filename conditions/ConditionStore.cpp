// The condition sets and the exchange-rate list in the settings file.
#include "conditions/ConditionStore.h"

#include <algorithm>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

using ConditionKeys::CurrentSetKey;
using ConditionKeys::RatesKey;
using ConditionKeys::RatesSection;
using ConditionKeys::SizeSection;
const char* const CondSection = ConditionKeys::SetsSection;
const char* const CondNameKey = CurrentSetKey;

// Stores the text that the k-th comma closes (k = 1..12) into field k - 1. False when the text
// does not convert; the field is then left as it was.
bool StoreField(ConditionSet& set, int field, std::string_view text)
{
    switch (field) {
    case 0:
        return TryStrToFloat(text, set.Rate);
    case 1:
        return TryStrToFloat(text, set.Sennen);
    case 2:
        set.SlotKind = DecodePattern(text, 0);
        return true;
    case 3:
        set.NRule = DecodePattern(text, 1);
        return true;
    case 4:
        set.SRule = DecodePattern(text, 2);
        return true;
    }
    int32_t* const wholeFields[] = {&set.PlayStart, &set.PlayEnd,   &set.LnUnlimited, &set.LnLucky,
                                    &set.LnNeutral, &set.LnUnlucky, &set.LnTiming};
    return TryStrToInt(text, *wholeFields[field - 5]);
}

// The stored fields as the condition editor labels them (UTF-8).
const char* const StoredFieldNames[13] = {"両替レート",
                                          "回転数／千円",
                                          "時間枠",
                                          "通常時のルール",
                                          "ｻｰﾋﾞｽ時のルール",
                                          "遊技開始の時間枠",
                                          "遊技終了の時間枠",
                                          "無制限の配分",
                                          "ﾗｯｷｰﾅﾝﾊﾞｰの配分",
                                          "（関係無し）の配分",
                                          "ｱﾝﾗｯｷｰの配分",
                                          "ﾗｯｷｰﾅﾝﾊﾞｰ判定",
                                          "持玉が無くなったら権利消失"};

// "<name> <value> は <least> から <most> の範囲にありません" for a value outside [least, most].
std::string RangeText(const char* nameUtf8, const std::string& value, const char* least,
                      const char* most)
{
    return Sj(nameUtf8) + " " + value + Sj(" は ") + least + Sj(" から ") + most +
           Sj(" の範囲にありません");
}

} // namespace

std::string ConditionSetRangeProblem(const ConditionSet& set)
{
    // Written so that NaN fails each test too.
    if (!(set.Rate >= 1 && set.Rate <= 4))
        return RangeText("両替レート", FormatFloat("0.000", set.Rate), "1", "4");
    if (!(set.Sennen >= 1 && set.Sennen <= 100))
        return RangeText("回転数／千円", FormatFloat("0.0", set.Sennen), "1", "100");
    if (set.PlayStart < 0 || set.PlayStart >= HourSlots)
        return RangeText("遊技開始の時間枠", std::to_string(set.PlayStart), "0", "15");
    if (set.PlayEnd < set.PlayStart || set.PlayEnd >= HourSlots)
        return RangeText("遊技終了の時間枠", std::to_string(set.PlayEnd),
                         std::to_string(set.PlayStart).c_str(), "15");
    const struct {
        const char* Name;
        int32_t Value;
    } shares[] = {{"無制限の配分", set.LnUnlimited},
                  {"ﾗｯｷｰﾅﾝﾊﾞｰの配分", set.LnLucky},
                  {"（関係無し）の配分", set.LnNeutral},
                  {"ｱﾝﾗｯｷｰの配分", set.LnUnlucky}};
    for (const auto& share : shares)
        if (share.Value < 0 || share.Value > 100)
            return RangeText(share.Name, std::to_string(share.Value), "0", "100");
    return "";
}

void TRateList::Add(const std::string& text)
{
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), text,
                                     [](const std::string& item, const std::string& t) {
                                         return Cp932CompareLines(item, t) < 0;
                                     });
    if (at != FItems.end() && Cp932CompareLines(*at, text) == 0)
        return;
    FItems.insert(at, text);
}

TConditionStore::TConditionStore(std::string settingsPath, bool readOnly)
    : FSettings(std::make_unique<TIniFile>(std::move(settingsPath), readOnly))
{
}

void TConditionStore::LoadRates()
{
    const std::string text = FSettings->ReadString(RatesSection, RatesKey, DefaultRatesText);
    if (text.empty())
        return;
    FRates.Clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        FRates.Add(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

void TConditionStore::SaveRates()
{
    std::string text;
    for (const std::string& rate : FRates.Items()) {
        if (&rate != &FRates.Items().front())
            text += ',';
        text += rate;
    }
    FSettings->WriteString(RatesSection, RatesKey, text);
}

bool DecodeConditionSet(std::string_view value, ConditionSet& set,
                        UnreadableConditionField* unreadable)
{
    const auto fail = [unreadable](int field, std::string_view text) {
        if (unreadable)
            *unreadable = {field, std::string(text)};
        return false;
    };
    // "," is never the second byte of a double-byte character, so a byte scan is safe.
    int field = 0;
    size_t start = 0;
    for (size_t comma; (comma = value.find(',', start)) != std::string_view::npos;
         start = comma + 1) {
        const std::string_view text = value.substr(start, comma - start);
        if (field < 12 && !StoreField(set, field, text))
            return fail(field, text);
        ++field;
    }
    int32_t motidama = 0;
    if (!TryStrToInt(value.substr(start), motidama))
        return fail(12, value.substr(start));
    set.Motidama = motidama != 0;
    return true;
}

bool TConditionStore::LoadConditionSet(const std::string& name)
{
    FLastLoadProblem.clear();
    const std::string value = FSettings->ReadString(CondSection, name, " ");
    UnreadableConditionField unreadable;
    if (DecodeConditionSet(value, FCurrentConditions, &unreadable)) {
        const std::string problem = ConditionSetRangeProblem(FCurrentConditions);
        if (problem.empty())
            return true;
        // The user's text stays in the file to be mended; only the engine is kept from it.
        FLastLoadProblem = Sj("条件セット「") + name + Sj("」の") + problem;
        UseDefaults();
        return false;
    }

    UseDefaults();
    if (FSettings->ValueExists(CondSection, name)) {
        // A stored set that does not read is the user's text all the same: keep it to be
        // mended, as a set out of range is kept.
        FLastLoadProblem = Sj("条件セット「") + name + Sj("」の") +
                           Sj(StoredFieldNames[unreadable.Index]) + Sj("「") + unreadable.Text +
                           Sj("」は数値ではありません");
        return false;
    }
    // A name the settings file cannot hold as a key (only a hand-edited file gives one) keeps
    // the defaults in memory; storing them would corrupt the file.
    if (IsValidConditionSetName(name))
        SaveConditionSet(name);
    return false;
}

void TConditionStore::UseDefaults()
{
    const int32_t kakutei = FCurrentConditions.Kakutei;
    FCurrentConditions = DefaultConditions();
    FCurrentConditions.Kakutei = kakutei;
}

void TConditionStore::SaveConditionSet(const std::string& name)
{
    const std::string problem = ConditionSetNameProblem(name);
    if (!problem.empty())
        throw EConvertError(problem);
    // One file write for both keys, so the disk never holds the set without its selection.
    FSettings->BeginBatch();
    try {
        FSettings->WriteString(CondSection, name, EncodeConditionSet(FCurrentConditions));
        FCondName = name;
        FSettings->WriteString(SizeSection, CondNameKey, name);
    } catch (...) {
        FSettings->EndBatch();
        throw;
    }
    FSettings->EndBatch();
}

std::string TConditionStore::DeleteConditionSet(const std::string& name)
{
    // The last set is never deleted: a run always has a current set to show and edit.
    if (FSettings->ReadSection(CondSection).size() <= 1)
        return name;
    FSettings->DeleteKey(CondSection, name);
    const std::vector<std::string> rest = FSettings->ReadSection(CondSection);
    if (rest.empty())
        return name;
    const std::string& first = rest.front();
    LoadConditionSet(first);
    FCondName = first;
    FSettings->WriteString(SizeSection, CondNameKey, first);
    return first;
}

std::vector<std::string> TConditionStore::ConditionSetNames() const
{
    return FSettings->ReadSection(CondSection);
}

void TConditionStore::LoadStartConditions()
{
    LoadRates();
    FCondName = FSettings->ReadString(SizeSection, CondNameKey, ConditionKeys::DefaultSetName);
    // A hand-edited selection that can name no set falls back to the default name, which
    // LoadConditionSet then creates if it is missing.
    if (!IsValidConditionSetName(FCondName))
        FCondName = ConditionKeys::DefaultSetName;
    try {
        LoadConditionSet(FCondName);
    } catch (const EWriteError&) {
        // A settings file that cannot be written must not stop the start: the defaults are
        // current in memory under that name, and the close, which writes again, reports it.
    }
    FCurrentConditions.Kakutei = 1;
}
