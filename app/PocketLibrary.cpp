// Gathering the pocket page's halls and machines.
#include "app/PocketLibrary.h"

#include <algorithm>

#include "conditions/HallRules.h"
#include "library/TPFile.h"
#include "platform/Cp932.h"

bool ReadPocketHalls(TConditionStore& store, const std::vector<std::string>& names,
                     std::vector<PocketHall>& halls, std::string& unknown)
{
    const std::vector<std::string> known = store.ConditionSetNames();
    const std::vector<std::string>& wanted = names.empty() ? known : names;
    // Every name is checked before the first set is loaded, so a refusal leaves the store's
    // current set alone as well.
    for (const std::string& name : wanted)
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            unknown = name;
            return false;
        }
    // Each set is read as switching to it reads it; the current set is put back.
    const ConditionSet current = store.Conditions();
    std::vector<PocketHall> read;
    for (const std::string& name : wanted) {
        PocketHall hall;
        hall.Name = Cp932ToUtf8(name);
        // Loading replaces the store's current conditions, which is why they are copied out right
        // after, before the next turn loads another set.
        store.LoadConditionSet(name);
        hall.Set = store.Conditions();
        hall.Rules = LoadHallRules(store.Settings(), name);
        read.push_back(std::move(hall));
    }
    store.ReplaceConditions(current);
    // Replaces whatever `halls` held; nothing is appended to it.
    halls = std::move(read);
    return true;
}

void AddPocketClassicFile(PocketSources& sources, const std::string& pathCp932,
                          const TLineList& lines)
{
    const std::string stem = Cp932ToUtf8(TPFile::FileStem(pathCp932));
    for (const std::string& line : lines)
        sources.Classic.push_back({stem, line});
}

void AddPocketSheetFile(PocketSources& sources, const std::string& pathUtf8,
                        const std::vector<Sheet>& machines)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is taken
    // as the file name.
    std::string stem = pathUtf8.substr(pathUtf8.find_last_of('/') + 1);
    // Only the last extension goes: "a.b.txt" gives "a.b". A name whose only dot comes first, such
    // as ".txt", is kept whole instead of becoming empty.
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.erase(dot);
    for (const Sheet& sheet : machines)
        sources.Sheets.push_back({stem, sheet});
}
