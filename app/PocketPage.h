#pragma once
// The pocket page: the library's machines and halls in one self-contained HTML file (UTF-8,
// its styles and script inline, nothing fetched, nothing sent) that a phone's browser opens from
// a file, offline, in the hall. The page computes every live figure itself from the constants
// written here, with the same formulas as the program, so that for any measured spin rate and
// held share its figures and the program's agree to rounding.
//
// Per hall and machine the constants come from the existing theories: a classic machine at its
// stored Bairitsu (never a new estimate, as the journal values a session), a sheet by its exact
// theory with its ceiling table. What the page's script does with them is in
// resources/pocket/pocket.js.
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"
#include "sheets/Sheet.h"

// A condition set as the page carries it. Names are UTF-8.
struct PocketHall {
    std::string Name;
    ConditionSet Set;
    HallRules Rules; // the defaults when the set has none
};

struct PocketClassicMachine {
    std::string File; // the file's stem, UTF-8
    std::string Line; // the machine line as stored, CP932
};

struct PocketSheetMachine {
    std::string File; // the file's stem, UTF-8
    Sheet Machine;
};

struct PocketSources {
    std::vector<PocketHall> Halls;
    std::vector<PocketClassicMachine> Classic;
    std::vector<PocketSheetMachine> Sheets;
};

// The constants as the page's data: one JSON object (UTF-8). A machine that a hall cannot value
// (a theory without a result) is kept with the reason, so the list can say why it has no wage.
std::string PocketDataJson(const PocketSources& sources, const std::string& writtenAt);

// The local date and time of now as the page shows its writing: "2026-12-20 09:15".
std::string PocketTimestamp();

// The whole page. `writtenAt` is the text the page shows as its date of writing.
std::string BuildPocketPage(const PocketSources& sources, const std::string& writtenAt);
