#pragma once
// A classic session the journal tests share, and a scratch folder for journal files.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "conditions/ConditionStore.h"
#include "journal/JournalFigures.h"
#include "journal/JournalSession.h"

// The card-reader example machine: Ratio 359, Dedama 2300, stored Bairitsu 1.94.
inline const char* const ClassicLine = "CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0";

// A day under the default set (Rate 2.5): 20000 yen for 500 spins (25 per 1000 yen), then 500
// spins on held balls, 6000 balls exchanged, 10:00 to 18:00.
inline JournalSession ClassicSession()
{
    JournalSession s;
    s.Date = "2026-12-20";
    s.Start = "10:00";
    s.End = "18:00";
    s.Hall = "標準";
    s.HallValues = EncodeHallValues(DefaultConditions());
    s.Machine = "CR新基準";
    s.MachineSpec = ClassicLine;
    s.Cash = 20000;
    s.CashSpins = 500;
    s.HeldSpins = 500;
    s.BallsOut = 6000;
    return s;
}

// A folder of its own under the system's temporary folder, removed at the end.
class TScratchFolder
{
public:
    // `under`: the folder to make it in (default: the system's temporary folder).
    explicit TScratchFolder(
        const std::filesystem::path& under = std::filesystem::temp_directory_path())
    {
        std::string pattern = (under / "tsr-journal-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    std::filesystem::path Path;
};
