#include "app/Ranking.h"

#include <algorithm>

#include "app/HallTerms.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "library/TPFile.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "simulation/WorkerPool.h"

namespace
{

// Reads only its own machine and the shared conditions, so that machines can be ranked side
// by side. False when stopped.
bool RankClassic(MachineRecord& machine, const RankConditions& c, const std::atomic<bool>* stop,
                 RankRow& row)
{
    // One estimate per machine serves its border and its wage.
    try {
        if (!EstimateBairitsu(machine, stop, {}))
            return false;
    } catch (const ETsrError& e) {
        row.Problem = Cp932ToUtf8(e.Message);
        return true;
    }
    row.Bairitsu = machine.Bairitsu;
    row.BallsPerSpin = BallsPerSpin(machine);
    try {
        row.Border = BorderSpins(machine, c.Set);
    } catch (const ETsrError& e) {
        row.Problem = Cp932ToUtf8(e.Message);
    }
    try {
        row.Wage = TheoreticalWage(machine, c.Set, false, c.Sennen, c.Moti);
        row.SpinsPerHour = SpinsPerHour(machine, c.Sennen);
    } catch (const ETsrError& e) {
        row.Problem = Cp932ToUtf8(e.Message);
    }
    return true;
}

void RankSheet(const Sheet& sheet, const SheetMoney& money, RankRow& row)
{
    try {
        const SheetTheory theory = ComputeSheetTheory(sheet, money);
        row.BallsPerSpin = BallsPerSpin(theory);
        // The cash border, as a classic row's: the sheet theory's own border at m = 0 prices
        // bought balls as replayed saved balls where the hall has replay.
        row.Border = CashBorder(BallsPerSpin(theory), money.Rate);
        row.Wage = theory.Wage.HourlyWage;
        row.SpinsPerHour = theory.Wage.SpinsPerHour;
    } catch (const ETsrError& e) {
        row.Problem = Cp932ToUtf8(e.Message);
    }
}

} // namespace

void AddLibraryMachines(TPFile& lib, int file, std::vector<RankEntry>& entries)
{
    const MachineRecord current = lib.CurrentMachine();
    const std::string stem = Cp932ToUtf8(TPFile::FileStem(lib.Path(file)));
    const TLineList& lines = lib.Lines(file);
    for (int i = 0; i < lines.Count(); ++i) {
        lib.ParseMachineLine(lines[i]);
        entries.push_back({lib.CurrentMachine(), nullptr, stem});
    }
    lib.SetCurrentMachine(current);
}

void AddSheetMachines(const std::vector<Sheet>& machines, const std::string& stemUtf8,
                      std::vector<RankEntry>& entries)
{
    for (const Sheet& sheet : machines)
        entries.push_back({MachineRecord{}, &sheet, stemUtf8});
}

std::optional<std::vector<RankRow>> RankEntries(std::vector<RankEntry> entries,
                                                const RankConditions& conditions, int threads,
                                                const std::atomic<bool>* stop,
                                                const std::function<void(size_t done)>& progress)
{
    std::vector<RankRow> rows(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        RankRow& row = rows[i];
        row.Entry = i;
        row.File = entries[i].File;
        if (const Sheet* sheet = entries[i].SheetMachine) {
            row.Name = sheet->Name;
            row.IsSheet = true;
            row.Ratio = sheet->States[static_cast<size_t>(sheet->StateIndex(sheet->Base))].Odds;
        } else {
            row.Name = Cp932ToUtf8(entries[i].Machine.Name);
            row.Ratio = entries[i].Machine.Ratio;
        }
    }
    std::atomic<size_t> done{0};
    std::atomic<bool> stopped{false};
    // Each estimate reseeds, so the machines are estimated side by side with the results of
    // one after the other; each row has its own slot.
    ParallelFor(
        entries.size(), threads,
        [&](size_t i) {
            if (entries[i].SheetMachine != nullptr)
                RankSheet(*entries[i].SheetMachine, conditions.Money, rows[i]);
            else if (!RankClassic(entries[i].Machine, conditions, stop, rows[i]))
                stopped = true;
            const size_t now = ++done;
            if (progress)
                progress(now);
        },
        stop);
    if (stopped || (stop != nullptr && stop->load()))
        return std::nullopt;
    return rows;
}

void SortByWage(std::vector<RankRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const RankRow& a, const RankRow& b) {
        if (a.Wage && b.Wage)
            return *a.Wage > *b.Wage;
        return a.Wage.has_value() && !b.Wage.has_value();
    });
}
