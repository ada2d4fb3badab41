// Journal sessions started from the settings' condition sets and the library's machines.
#include "app/JournalStart.h"

#include "app/LibraryList.h"
#include <cstdio>

#include "conditions/ConditionStore.h"
#include "conditions/HallRules.h"
#include "journal/JournalFigures.h"
#include "library/TPFile.h"
#include "model/MachineLine.h"
#include "model/MachineRecord.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "sheets/SheetFile.h"

namespace
{

// Slot i of the hall's day covers (i + 8):00 to (i + 9):00; a session ends at 24:00 at the
// latest.
std::string SlotClock(int32_t slot, bool end)
{
    int hour = 8 + slot + (end ? 1 : 0);
    if (hour > 24)
        hour = 24;
    if (hour < 0)
        hour = 0;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    return text;
}

} // namespace

void StartAtHall(const TIniFile& settings, const std::string& setCp932, const ConditionSet& set,
                 JournalStart& start)
{
    start.Hall = Cp932ToUtf8(setCp932);
    const HallRules rules = LoadHallRules(settings, setCp932);
    start.HallValues = EncodeHallValues(set, &rules);
    if (set.PlayStart >= 0 && set.PlayEnd >= set.PlayStart && set.PlayEnd < 16) {
        start.Opens = SlotClock(set.PlayStart, false);
        start.Closes = SlotClock(set.PlayEnd, true);
    }
}

bool StartAtHall(const TIniFile& settings, const std::string& setCp932, JournalStart& start)
{
    const std::string value = settings.ReadString("cond", setCp932, "");
    if (value.empty())
        return false;
    JournalHall hall;
    std::string problem;
    if (!DecodeHallValues(Cp932ToUtf8(value), hall, problem))
        return false;
    StartAtHall(settings, setCp932, hall.Set, start);
    return true;
}

void StartOnClassic(const std::string& lineCp932, JournalStart& start)
{
    start.Machine = Cp932ToUtf8(TPFile::LineName(lineCp932));
    start.Kind = MachineKind::Classic;
    start.MachineSpec = Cp932ToUtf8(lineCp932);
}

void StartOnSheet(const Sheet& sheet, JournalStart& start)
{
    start.Machine = sheet.Name;
    start.Kind = MachineKind::Sheet;
    start.MachineSpec = WriteSheetText({sheet});
}

void ApplyStart(const JournalStart& start, JournalSession& s)
{
    s.Hall = start.Hall;
    s.HallValues = start.HallValues;
    s.Machine = start.Machine;
    s.Kind = start.Kind;
    s.MachineSpec = start.MachineSpec;
}

JournalSession SessionFrom(const JournalStart& start, const std::string& date)
{
    JournalSession s;
    ApplyStart(start, s);
    s.Date = date;
    s.Start = start.Opens;
    s.End = start.Closes;
    return s;
}

TJournalNames::TJournalNames(const TIniFile& settings)
{
    for (const std::string& name : settings.ReadSection(Settings::ConditionSets)) {
        JournalStart hall;
        if (StartAtHall(settings, name, hall))
            FHalls.emplace(hall.Hall, hall);
    }
    // The first machine of a name wins, as a search of the library finds it first.
    for (const std::string& path : ReadCurrentFileList(settings, Settings::ClassicFiles)) {
        std::string bytes;
        if (!ReadWholeFile(TPFile::NativePathFor(settings.Path(), path), bytes))
            continue;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos)
                end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            MachineRecord machine;
            std::string reason;
            if (!ReadMachineLine(line, machine, reason))
                continue;
            JournalStart entry;
            StartOnClassic(line, entry);
            FMachines.emplace(entry.Machine, entry);
        }
    }
    for (const std::string& path : ReadCurrentFileList(settings, Settings::SheetFiles)) {
        const SheetFileContents contents =
            ReadSheetFile(TPFile::NativePathFor(settings.Path(), path));
        for (const Sheet& sheet : contents.Machines) {
            JournalStart entry;
            StartOnSheet(sheet, entry);
            FMachines.emplace(entry.Machine, entry);
        }
    }
}

std::optional<JournalStart> TJournalNames::Hall(const std::string& name) const
{
    const auto found = FHalls.find(name);
    return found == FHalls.end() ? std::nullopt : std::optional<JournalStart>(found->second);
}

std::optional<JournalStart> TJournalNames::Machine(const std::string& name) const
{
    const auto found = FMachines.find(name);
    return found == FMachines.end() ? std::nullopt : std::optional<JournalStart>(found->second);
}

std::vector<std::string> TJournalNames::HallNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, hall] : FHalls)
        names.push_back(name);
    return names;
}

std::vector<std::string> TJournalNames::MachineNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, machine] : FMachines)
        names.push_back(name);
    return names;
}

void TJournalNames::AddMachine(const JournalStart& machine)
{
    FMachines[machine.Machine] = machine;
}
