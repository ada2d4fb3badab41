#pragma once
// The condition sets of the settings file and the current one. TPFile (library/TPFile.h) is a
// TConditionStore, so the program reaches these as members of its one data library object.
//
// Stored form: section "cond", one key per set (the set's name), the value the thirteen fields
// Rate "0.000", Sennen "0.0", the three slot patterns as sixteen digits, PlayStart..LnTiming
// "0", Motidama "1"/"0", joined by ",". Key "CondName" of "size" names the current set; key
// "colRates" of "rates" holds the exchange-rate list.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/ConditionKeys.h"
#include "conditions/ConditionSet.h"
#include "platform/TIniFile.h"

// The defaults of a new set (fields 0..12; Kakutei is not part of them).
ConditionSet DefaultConditions();
inline constexpr const char* DefaultSlotKindText = "0011111111111100";
inline constexpr const char* DefaultNRuleText = "2222222222222222";
inline constexpr const char* DefaultSRuleText = "0000000000000000";
inline constexpr const char* DefaultRatesText = "2.500,3.000,4.000";

// The defaults of the store's values in the settings file (its names are ConditionKeys.h's).
namespace ConditionKeys
{
inline constexpr const char* DefaultSetName = "\x95\x57\x8f\x80"; // "標準" in CP932
inline constexpr const char* DefaultRates = DefaultRatesText;
} // namespace ConditionKeys

// kind: 0 SlotKind, 1 NRule, 2 SRule. A text shorter than 16 bytes gives the kind's default.
SlotPattern DecodePattern(std::string_view text, int kind);
std::string EncodePattern(const SlotPattern& values);

// The stored value of a set (fields 0..12), as written under its key.
std::string EncodeConditionSet(const ConditionSet& set);
// The first field of a stored value that does not convert: its index (0..12, 12 is Motidama)
// and its text as stored.
struct UnreadableConditionField {
    int Index = -1;
    std::string Text;
};
// Reads a stored value into `set` field by field, as the settings file's set is read (the last
// field is Motidama; fields beyond the thirteenth are passed over). False at the first field
// that does not convert, which `unreadable` then names; the fields before it are then already
// stored.
bool DecodeConditionSet(std::string_view value, ConditionSet& set,
                        UnreadableConditionField* unreadable = nullptr);

// Set names are keys of the settings file: at most 40 bytes, not empty, no "=", no control
// characters (a line break would split the line), no leading "[" or ";" (the line would read
// as a section header or a comment) and no blanks at either end (the file trims keys, so the
// name would not read back). ConditionSetNameProblem gives the reason (CP932) or "".
inline constexpr size_t MaxConditionSetNameBytes = 40;
std::string ConditionSetNameProblem(std::string_view name);
bool IsValidConditionSetName(std::string_view name);

// The first field of a set that lies outside what the editor accepts, as the message that
// names it (CP932), or "" when every number is in range: Rate 1..4, Sennen 1..100, the play
// time within the day's sixteen slots and not reversed, the four shares 0..100. Only a
// hand-edited file holds such a set, and its numbers would size the simulation's money and
// time (a Rate of -2147483648 made a wage of -8.9e12 yen an hour). The rule and slot codes are
// not checked: the editor keeps a code it has no item for, and the engine reads an unknown
// code as the rule it falls under.
std::string ConditionSetRangeProblem(const ConditionSet& set);

// Answers about one set.
std::string RuleName(const ConditionSet& set); // CP932: "1回交換", "完全無制限" or "LN制"
double PlayHours(const ConditionSet& set);
int ServiceHours(const ConditionSet& set);
int FindLastOpenSlot(const ConditionSet& set);

// A list of exchange-rate texts kept sorted by text (letter case ignored), without duplicates.
class TRateList
{
public:
    void Add(const std::string& text);
    void Clear() { FItems.clear(); }
    const std::vector<std::string>& Items() const { return FItems; }
    size_t Count() const { return FItems.size(); }

private:
    std::vector<std::string> FItems;
};

class TConditionStore
{
public:
    // Reads nothing; TPFile's construction runs the start in its own order.
    explicit TConditionStore(std::string settingsPath, bool readOnly = false);
    virtual ~TConditionStore() = default;

    // The current set's values: the set last loaded or saved, with the changes made in memory.
    const ConditionSet& Conditions() const { return FCurrentConditions; }
    // Puts `values` in place of the current set's values in memory, as a set read and put back
    // or the editor's values before SaveConditionSet; the file keeps the set as stored.
    void ReplaceConditions(const ConditionSet& values) { FCurrentConditions = values; }
    // The current set's spins per 1000 yen, in memory only (the status bar's click and the
    // tree's graphs change it for the run; the file keeps the set's own).
    void SetSennen(double sennen) { FCurrentConditions.Sennen = sennen; }
    // The name of the current set (CP932), as "CondName" of "size" keeps it: the start reads
    // it, saving a set and deleting one change it, loading a set for editing does not.
    const std::string& ConditionName() const { return FCondName; }
    // The exchange-rate list the condition editor offers.
    const TRateList& Rates() const { return FRates; }
    // A rate the user typed joins the list (kept sorted, a repeat passed over); SaveRates and
    // the close write it.
    void AddRate(const std::string& text) { FRates.Add(text); }
    void LoadRates();
    void SaveRates();
    // A missing set gets the defaults, stored under its name and made current. A stored set
    // that does not convert or holds a number out of range (ConditionSetRangeProblem) is not
    // taken: the current set gets the defaults, but the file keeps the set as the user wrote
    // it (a hand-edited typo must not cost the set), and LastLoadProblem() names the set and
    // field.
    bool LoadConditionSet(const std::string& name);
    // CP932, "条件セット「name」の<field> <value> は <least> から <most> の範囲にありません" or
    // "条件セット「name」の<field>「text」は数値ではありません"; "" when the last
    // LoadConditionSet took its set or the set was missing.
    const std::string& LastLoadProblem() const { return FLastLoadProblem; }
    // Stores the current set under `name` and makes that name current. Throws EConvertError
    // for a name that IsValidConditionSetName refuses; nothing is written.
    void SaveConditionSet(const std::string& name);
    std::string DeleteConditionSet(const std::string& name);
    // The names of all sets in file order, for lists shown to the user.
    std::vector<std::string> ConditionSetNames() const;

    // Answers about the current set.
    std::string RuleName() const { return ::RuleName(FCurrentConditions); }
    double PlayHours() const { return ::PlayHours(FCurrentConditions); }
    int ServiceHours() const { return ::ServiceHours(FCurrentConditions); }
    int FindLastOpenSlot() const { return ::FindLastOpenSlot(FCurrentConditions); }

    TIniFile& Settings() { return *FSettings; }
    const TIniFile& Settings() const { return *FSettings; }

protected:
    // The machine's type decides whether its next hit is certain (Kakutei): TPFile sets it as
    // it reads the machine's line. The set itself never stores it.
    void SetKakutei(int32_t kakutei) { FCurrentConditions.Kakutei = kakutei; }
    // The start of a run: LoadRates, the current name from "CondName", LoadConditionSet, Kakutei 1.
    void LoadStartConditions();

private:
    void UseDefaults(); // fields 0..12 from DefaultConditions, Kakutei kept

    std::unique_ptr<TIniFile> FSettings;
    ConditionSet FCurrentConditions;
    std::string FCondName;
    TRateList FRates;
    std::string FLastLoadProblem;
};
