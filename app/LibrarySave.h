#pragma once
// The close's save of the whole library, and the save command's: the classic library's files
// that changed, the changed sheet files and the settings file's new text, written as one
// commit (SaveTogether, platform/SaveCommit.h), so that a kill at any moment leaves every one
// of them old or every one new. Both libraries learn what reached the disk: only a file that
// was really put in place counts as saved.
#include <functional>
#include <string>

#include "app/TSheetLibrary.h"
#include "library/TPFile.h"

struct LibrarySaveOutcome {
    bool Saved = false;         // no file was answered with Abort
    bool SettingsSaved = false; // the settings file holds the text given
};

// `settingsText` (may be null: the settings file is not part of the save) is the settings
// file's whole new text (TIniFile::BatchText). A file that cannot be written is asked about
// through `onFailure` (its path as listed, the system's error number; no handler: Abort): Retry,
// Ignore (that file stays as it is on the disk, and changed), or Abort (before the renames,
// every file stays as it was). Only the classic files whose machines changed are written. A
// sheet file that did not load whole is written only when `overwriteIncomplete` agrees, a
// classic file whose reading skipped lines only when `overwriteSkipped` agrees (none: it is
// not written); a file left out stays changed.
LibrarySaveOutcome
SaveLibrary(TPFile& classic, TSheetLibrary& sheets, const std::string* settingsText,
            const SaveFailureHandler& onFailure,
            const std::function<bool(const SheetFileEntry&)>& overwriteIncomplete,
            const SkippedLinesQuestion& overwriteSkipped = {});
