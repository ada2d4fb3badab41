#pragma once
// The wage ranking both front ends show: every machine given (classic machines of the library,
// sheet machines) with its cash border at the set's rate and its theoretical wage, best wage
// first and machines without a wage last. The classic machines need the payout-multiplier
// estimate, which runs on several threads; a sheet's exact theory is cheap.
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "sheets/Sheet.h"
#include "sheets/SheetTheory.h"

class TPFile;

// One machine to rank: a classic machine, or a sheet (kept alive by the caller).
struct RankEntry {
    MachineRecord Machine;
    const Sheet* SheetMachine = nullptr;
    std::string File; // the file's stem, UTF-8
};

struct RankRow {
    std::string Name; // UTF-8
    std::string File; // the file's stem, UTF-8
    bool IsSheet = false;
    double Ratio = 0;               // 1/N of the jackpot (a sheet's base state)
    std::optional<double> Bairitsu; // a classic machine's estimated payout multiplier
    std::optional<double> Border;   // cash border at the set's rate, spins per 1000 yen
    // Balls paid back per spin, which gives every other border (app/HallTerms.h).
    std::optional<double> BallsPerSpin;
    std::optional<double> Wage; // yen per hour
    std::optional<double> SpinsPerHour;
    std::string Problem; // UTF-8: why a figure is missing
    size_t Entry = 0;    // the index of its entry
};

// What the figures are taken under: the classic machines' set and the sheets' money (the
// set, its hall rules and the same spins and held share).
struct RankConditions {
    ConditionSet Set;
    SheetMoney Money;
    double Sennen = 0;
    double Moti = 0; // the share of held balls played
};

// The machines of library file `file`, read through the library's own line parser; the
// library's current machine is put back afterwards, so its selection and edits stay.
void AddLibraryMachines(TPFile& lib, int file, std::vector<RankEntry>& entries);
void AddSheetMachines(const std::vector<Sheet>& machines, const std::string& stemUtf8,
                      std::vector<RankEntry>& entries);

// The rows in the order of `entries`, ranked on `threads` threads; `progress` (may be empty)
// hears each machine done, from whichever thread did it. Nothing when `stop` was set.
std::optional<std::vector<RankRow>>
RankEntries(std::vector<RankEntry> entries, const RankConditions& conditions, int threads,
            const std::atomic<bool>* stop = nullptr,
            const std::function<void(size_t done)>& progress = {});

// Best wage first; machines without a wage last, each group in the order given.
void SortByWage(std::vector<RankRow>& rows);
