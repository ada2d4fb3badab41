#pragma once
// Starting a session of the journal from what the program knows: a condition set of the
// settings file (the hall) and a machine of the library (a classic line or a sheet). Both front
// ends start days here, and an import matches a spreadsheet's hall and machine names here.
//
// A session keeps copies of both (the set's stored value with its hall rules, the machine's
// line or sheet text), so a later edit of the set or the machine changes no stored day.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"
#include "journal/JournalCsv.h"
#include "journal/JournalSession.h"
#include "platform/TIniFile.h"
#include "sheets/Sheet.h"

// What a new session starts from. Names are UTF-8.
struct JournalStart {
    std::string Hall;
    std::string HallValues;
    std::string Machine; // empty: no machine chosen
    MachineKind Kind = MachineKind::Classic;
    std::string MachineSpec;
    // The hall's play hours ("HH:MM"), for the form's default times.
    std::string Opens = "10:00";
    std::string Closes = "18:00";
};

// The hall part of a start from the set named `setCp932` of `settings`, with its hall rules.
// False when the settings file has no such set or its value does not read.
bool StartAtHall(const TIniFile& settings, const std::string& setCp932, JournalStart& start);
// The hall part from a set already read (the main window's current one).
void StartAtHall(const TIniFile& settings, const std::string& setCp932, const ConditionSet& set,
                 JournalStart& start);
// The machine part from a classic line (CP932) or a sheet.
void StartOnClassic(const std::string& lineCp932, JournalStart& start);
void StartOnSheet(const Sheet& sheet, JournalStart& start);
// A new session: the start's hall and machine, the day, and the hall's hours.
JournalSession SessionFrom(const JournalStart& start, const std::string& date);
// The start's copies put into a session that has its amounts already, and back.
void ApplyStart(const JournalStart& start, JournalSession& session);
JournalStart StartOf(const JournalSession& session);

// A machine not in the library, made on the spot from what a player knows of it: its jackpot
// odds (1/odds) and its 等価 border (spins per 1000 yen at which it breaks even at 4 yen a ball
// and 250 balls per 1000 yen). The sheet is the simplest machine with those figures: one state,
// every jackpot paying the same balls. False (with the reason in Japanese) for figures no machine
// has.
bool MakeQuickMachine(const std::string& name, double odds, double border, Sheet& sheet,
                      std::string& problem);

// The condition sets and the library's machines by name, as a spreadsheet names them: every set
// of the settings file and every machine of the library's classic files and sheet files.
class TJournalNames
{
public:
    TJournalNames() = default; // none known
    explicit TJournalNames(const TIniFile& settings);
    // By exact name (UTF-8); nullopt when there is none.
    std::optional<JournalStart> Hall(const std::string& name) const;
    std::optional<JournalStart> Machine(const std::string& name) const;
    std::vector<std::string> HallNames() const;
    std::vector<std::string> MachineNames() const;
    // A quick machine, made on the spot, counts as known from now on.
    void AddMachine(const JournalStart& machine);

    // The import's look-ups by name; the names must outlive what is returned.
    CsvNames CsvLookups() const;

private:
    std::map<std::string, JournalStart> FHalls;
    std::map<std::string, JournalStart> FMachines;
};
