#pragma once
// What the pocket page carries, gathered from the library: the halls (condition sets with their
// hall rules) and the machines of the chosen classic and sheet files. Both front ends call it:
// the CLI with the files it loaded, the window with the library it holds (unsaved edits
// included).
#include <string>
#include <vector>

#include "app/PocketPage.h"
#include "conditions/ConditionStore.h"
#include "library/LineList.h"
#include "sheets/Sheet.h"

// The condition sets named (CP932), in the order given, or every set of the store's settings in
// file order when `names` is empty, each read as switching to it does (the store's current set
// is put back). False, with the first unknown name (CP932) in `unknown`, when a name is not a
// set of the settings; `halls` is then untouched.
bool ReadPocketHalls(TConditionStore& store, const std::vector<std::string>& names,
                     std::vector<PocketHall>& halls, std::string& unknown);

// The machines of one classic file (its path as listed, CP932) as the library holds them.
void AddPocketClassicFile(PocketSources& sources, const std::string& pathCp932,
                          const TLineList& lines);

// The machines of one sheet file (its path, UTF-8).
void AddPocketSheetFile(PocketSources& sources, const std::string& pathUtf8,
                        const std::vector<Sheet>& machines);
