// Journal sessions started from the settings' condition sets and the library's machines.
#include "app/JournalStart.h"

#include <cmath>

#include "app/LibraryList.h"

#include "conditions/ConditionStore.h"
#include "conditions/HallRules.h"
#include "journal/JournalFigures.h"
#include "library/TPFile.h"
#include "model/MachineLine.h"
#include "model/MachineRecord.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "sheets/SheetFile.h"

void StartAtHall(const TIniFile& settings, const std::string& setCp932, const ConditionSet& set,
                 JournalStart& start)
{
    start.Hall = Cp932ToUtf8(setCp932);
    const HallRules rules = LoadHallRules(settings, setCp932);
    // Set and rules go into one string, from which StartOf can later read the hall again without
    // the settings file.
    start.HallValues = EncodeHallValues(set, &rules);
    PlayClock(set, start.Opens, start.Closes);
}

bool StartAtHall(const TIniFile& settings, const std::string& setCp932, JournalStart& start)
{
    const std::string value = settings.ReadString(Settings::ConditionSets, setCp932, "");
    if (value.empty())
        return false;
    JournalHall hall;
    std::string problem;
    // The start is written only after the value has been found and read, so a false return leaves
    // it untouched.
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

// Leaves the session's date, times and amounts alone: Opens and Closes are not carried over here,
// only in SessionFrom.
void ApplyStart(const JournalStart& start, JournalSession& s)
{
    s.Hall = start.Hall;
    s.HallValues = start.HallValues;
    s.Machine = start.Machine;
    s.Kind = start.Kind;
    s.MachineSpec = start.MachineSpec;
}

JournalStart StartOf(const JournalSession& s)
{
    JournalStart start;
    start.Hall = s.Hall;
    start.HallValues = s.HallValues;
    start.Machine = s.Machine;
    start.Kind = s.Kind;
    start.MachineSpec = s.MachineSpec;
    JournalHall hall;
    std::string problem;
    // The hours come from the copied hall values, not from the session's own Start and End; if the
    // values do not read, the defaults 10:00 and 18:00 stay.
    if (DecodeHallValues(s.HallValues, hall, problem))
        PlayClock(hall.Set, start.Opens, start.Closes);
    return start;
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

// Odds of 319 with a border of 18 give 250 × 319 / 18 = 4430.6, so each jackpot pays 4431 balls.
// The rounding to whole balls can move the sheet's border slightly off the one given.
bool MakeQuickMachine(const std::string& name, double odds, double border, Sheet& sheet,
                      std::string& problem)
{
    problem.clear();
    // Both tests are negated ranges, so NaN fails them too instead of reaching the sheet.
    if (!(odds > 1 && odds <= SheetLimits::MaxOdds))
        problem = "大当り確率の分母は1より大きく100000以下にしてください";
    else if (!(border >= 1 && border <= 100))
        problem = "ボーダーは1から100までの回転数にしてください";
    if (!problem.empty())
        return false;
    // At the border a cycle of `odds` spins costs odds × 1000 / border yen, which the jackpot's
    // balls return at 4 yen each.
    const double balls = std::round(250.0 * odds / border);
    // Whatever the caller's sheet held is dropped here, once the figures have passed; a failed
    // validation below still leaves it overwritten.
    sheet = Sheet{};
    sheet.Name = name;
    SheetState normal;
    normal.Name = "normal";
    normal.Odds = odds;
    normal.Table = "heso";
    sheet.States.push_back(normal);
    // The parts refer to each other by name: "heso" has to match normal.Table, and "normal" the
    // state's name. The one entry leads back to the one state, so there is no other state to go
    // to.
    sheet.Tables.push_back({"heso", {{100, static_cast<int32_t>(balls), "normal"}}});
    // The finished sheet is validated as well, and the first issue found becomes the reason.
    const std::vector<SheetIssue> issues = ValidateSheet(sheet);
    if (!issues.empty()) {
        problem = issues.front().Message;
        return false;
    }
    return true;
}

// Reads the library once, at construction, so later changes to the files are not seen. Classic
// files go in before sheet files and emplace keeps an entry already there, so on a shared name the
// classic machine stays.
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
            // A last line without a line break runs to the end of the file; start then lands one
            // past the size, which ends the loop.
            if (end == std::string::npos)
                end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            start = end + 1;
            // Files with CRLF ends leave a CR here, which would otherwise stay in the stored
            // MachineSpec.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            MachineRecord machine;
            std::string reason;
            // Lines that do not read as a machine are passed over, and the reason is dropped.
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
    // The map is ordered, so the names come out sorted by their UTF-8 bytes, not in file order.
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
    // Assignment, unlike the constructor's emplace, replaces a machine already known by the same
    // name.
    FMachines[machine.Machine] = machine;
}

CsvNames TJournalNames::CsvLookups() const
{
    CsvNames found;
    // The look-ups hold this object's address and search at call time, so a machine added by
    // AddMachine afterwards is found as well.
    found.Hall = [this](const std::string& name) -> std::optional<CsvHallCopy> {
        if (const auto hall = Hall(name))
            return CsvHallCopy{hall->HallValues};
        return std::nullopt;
    };
    found.Machine = [this](const std::string& name) -> std::optional<CsvMachineCopy> {
        if (const auto machine = Machine(name))
            return CsvMachineCopy{machine->Kind, machine->MachineSpec};
        return std::nullopt;
    };
    return found;
}
