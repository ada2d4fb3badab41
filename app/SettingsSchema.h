#pragma once
// The settings file's schema (Tsryn.ini): every section and key the programs read or write,
// with its type, default and range. Code asks here and never spells a key. Keys are matched
// without letter case; every value is stored as it always was.
//
// The condition sets, the current set's name, the exchange-rate list and the hall rules are
// read and written by the condition store, below this layer, which cannot include this header:
// their names are spelled in conditions/ConditionKeys.h and re-exported here. The first
// start's lists of the installed samples are written by the platform layer under the names
// this header gives it (FirstStartListNames, app/LibraryList.h). No other file spells a key:
// cmake/CheckSettingsKeys.cmake (the test settings.keysSpelledOnce) fails on one that does.
#include <climits>
#include <string>

#include "conditions/ConditionStore.h"
#include "conditions/HallRules.h"

namespace Settings
{

// A whole number. A value outside Least..Most (a hand-edited file) counts as missing.
struct IntKey {
    const char* Section;
    const char* Name;
    int Default;
    int Least = INT_MIN;
    int Most = INT_MAX;
    const char* WrittenAs = nullptr; // the spelling a write uses, when it is not Name's

    const char* WriteName() const { return WrittenAs != nullptr ? WrittenAs : Name; }
    int Usable(int value) const { return value < Least || value > Most ? Default : value; }
};

// A decimal number, written in the shortest form that reads back the same ("0.5"). A value
// that is no number or lies outside Least..Most (a hand-edited file) is reported and read as
// Default (app/SettingsValues.h).
struct TFloatKey {
    const char* Section;
    const char* Name;
    double Default;
    double Least;
    double Most;

    bool InRange(double value) const { return value >= Least && value <= Most; }
};

// A CP932 text.
struct TextKey {
    const char* Section;
    const char* Name;
    const char* Default; // CP932
};

// ---- section "size": the main window's place and sizes, the run settings

inline constexpr const char* Size = ConditionKeys::SizeSection;
inline constexpr IntKey FontSize{Size, "FontSize", 10, 6, 72};
inline constexpr IntKey GraphSize{Size, "Graph", 7, 1, 12}; // the graph window's size step
inline constexpr IntKey WindowWidth{Size, "FWidth", 674};   // the client area
inline constexpr IntKey WindowHeight{Size, "FHeight", 481};
inline constexpr IntKey TreeWidth{Size, "TVWidth", 349};
inline constexpr IntKey TreeHeight{Size, "TVHeight", 217};
inline constexpr IntKey ListColumn1{Size, "LVcol", 168};
inline constexpr IntKey ListColumn2{Size, "LVcol2", 150};
inline constexpr IntKey ListColumn3{Size, "LVcol3", 150};
inline constexpr IntKey LibraryNumber{Size, "LibNo", 0}; // the library the start loads
inline constexpr IntKey WindowLeft{Size, "fLeft", 80};
inline constexpr IntKey WindowTop{Size, "fTop", 80};
// The file has always been read as "Simdays" and written as "SimDays".
inline constexpr IntKey SimulationDays{Size, "Simdays", 1000, 1, 1000000, "SimDays"};
// The threads a run's passes may use; missing or below 1: the machine's cores (at most 256).
inline constexpr IntKey SimulationThreads{Size, "SimThreads", 0, 1, 256};
// The name the last search looked for (CP932).
inline constexpr TextKey SearchText{Size, "LKName", ""};
// The current condition set's name (CP932 "標準" by default).
inline constexpr TextKey CurrentSet{Size, ConditionKeys::CurrentSetKey,
                                    ConditionKeys::DefaultSetName};

// ---- section "graph"

// The wage graphs draw each pass's 95 % interval (1) or not (0); written once turned on.
inline constexpr IntKey WageIntervals{"graph", "Intervals", 0, 0, 1};

// ---- section "figures"

// The held share (持ち玉比率) every theory figure of the window is taken at: 0 is cash play,
// 1 play on won balls only. Written once the player has chosen one, so a settings file of
// cash play stays as it was.
inline constexpr TFloatKey HeldShare{"figures", "HeldShare", 0, 0, 1};

// ---- the condition store's sections

// One key per condition set (its name), the thirteen fields joined by ",".
inline constexpr const char* ConditionSets = ConditionKeys::SetsSection;
// The exchange-rate list.
inline constexpr TextKey ExchangeRates{ConditionKeys::RatesSection, ConditionKeys::RatesKey,
                                       ConditionKeys::DefaultRates};
// One key per condition set: its hall rules (lending, exchange, replay).
inline constexpr const char* HallRulesSection = ConditionKeys::HallSection;

// ---- the library lists

// Library number N's files: section PREFIX + N, keys file0, file1, ... up to the first missing
// or empty one.
struct FileList {
    const char* SectionPrefix;
    int MostFiles;
};
inline constexpr const char* FileKeyPrefix = "file";
inline constexpr FileList ClassicFiles{"FileLib", 256}; // machine files (the slots of TPFile)
inline constexpr FileList SheetFiles{"SheetLib", INT_MAX};

inline std::string ListSection(const FileList& list, const std::string& libraryNumber)
{
    return list.SectionPrefix + libraryNumber;
}
inline std::string FileKey(int index)
{
    return FileKeyPrefix + std::to_string(index);
}

} // namespace Settings
