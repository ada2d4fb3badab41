#include "app/LibrarySave.h"

#include <vector>

#include "platform/Cp932.h"
#include "platform/SaveCommit.h"
#include "platform/TIniFile.h"

LibrarySaveOutcome
SaveLibrary(TPFile& classic, TSheetLibrary& sheets, const std::string* settingsText,
            const SaveFailureHandler& onFailure,
            const std::function<bool(const SheetFileEntry&)>& overwriteIncomplete,
            const SkippedLinesQuestion& overwriteSkipped)
{
    // One list of files: the classic ones, then the sheets, then the settings file; `listed`
    // names each for the user, and the commit record after them.
    std::vector<TCommitFile> files;
    std::vector<std::string> listed;
    const bool withClassic = classic.Modified() || classic.AnyFileChanged();
    std::vector<int> classicFiles;
    if (withClassic)
        classicFiles = classic.AddSaveFiles(files, listed, overwriteSkipped);
    const size_t firstSheet = files.size();
    const std::vector<int> sheetFiles = sheets.AddSaveFiles(files, listed, overwriteIncomplete);
    const size_t settings = files.size();
    const std::string& settingsPath = classic.Settings().Path();
    if (settingsText != nullptr) {
        files.push_back({settingsPath, *settingsText, {}, false});
        listed.push_back(Utf8ToCp932Lossy(settingsPath));
    }
    const std::string record = CommitRecordPath(classic.SettingsPath());
    listed.push_back(Utf8ToCp932Lossy(record));

    LibrarySaveOutcome outcome;
    outcome.Saved = SaveTogether(record, files, [&](size_t file, int error) {
        if (!onFailure)
            return SaveAnswer::Abort;
        return onFailure(listed[file], error);
    });
    outcome.SettingsSaved = settingsText != nullptr && files[settings].Renamed;

    // What reached the disk counts as saved, and nothing else.
    if (withClassic) {
        classic.FilesSaved(files, 0, classicFiles);
        // A file left out (its skipped lines kept) or not renamed keeps the library changed.
        const bool allClassic = outcome.Saved &&
                                (settingsText == nullptr || outcome.SettingsSaved) &&
                                !classic.AnyFileChanged();
        if (allClassic)
            classic.MarkSaved();
    }
    sheets.FilesSaved(files, firstSheet, sheetFiles);
    if (outcome.SettingsSaved)
        sheets.ListSaved();
    return outcome;
}
