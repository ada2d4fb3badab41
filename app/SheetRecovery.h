#pragma once
// The sheet files' part of the recovery: the sheet list and the machines of every changed sheet
// file, in "Tsryn.sheets.recovery" beside the library's recovery file, so that sheet edits
// survive an end without the close's save as the classic ones do. Sheets are written as the
// sheet files hold them (TOML), each text with its length before it, so no text can end an
// entry early.
#include <string>
#include <vector>

#include "sheets/Sheet.h"

struct RecoveredSheetFile {
    std::string Path; // CP932, as the settings file keeps it
    bool Changed = false;
    std::string Text; // the sheet file's text when Changed
};

struct RecoveredSheets {
    std::string SettingsPath; // the settings file the edits belong to (OS path)
    std::string LibraryNumber;
    std::vector<RecoveredSheetFile> Files;
};

inline constexpr const char* SheetRecoveryFileName = "Tsryn.sheets.recovery";

std::string FormatSheetRecovery(const RecoveredSheets& sheets);
// False, with the reason (UTF-8), when the text is not a whole recovery file.
bool ParseSheetRecovery(const std::string& bytes, RecoveredSheets& sheets, std::string& error);
