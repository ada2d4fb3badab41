#pragma once
// TSheetLibrary: the sheet files of one library number, beside the classic library (TPFile),
// which it never touches. It holds their list (the settings file's Settings::SheetFiles list),
// each file's machines and marks, the current file and machine, one level
// of undo, the name search, and the store. A file is known by its device and inode, as the
// classic library knows its files: listed again under another path (a link, another
// spelling), it is the same file, listed once, so no save can write one copy over the other.
//
// Paths are CP932 as the settings file keeps them; sheet names are UTF-8. Files are written
// only when asked (the close's save, the save command), never as a side effect of an edit.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/SaveCommit.h"
#include "sheets/Sheet.h"

class TIniFile;
struct RecoveredSheets;

struct SheetFileEntry {
    std::string Path; // CP932, as the settings file keeps it
    std::vector<Sheet> Machines;
    bool Modified = false;
    bool HasComments = false; // a rewrite drops them; the user is told once
    bool CommentsTold = false;
    bool HadProblems = false; // some machines did not load: a rewrite would lose them
};

class TSheetLibrary
{
public:
    const std::vector<SheetFileEntry>& Files() const { return FFiles; }
    int FileCount() const { return static_cast<int>(FFiles.size()); }
    bool HasFile(int file) const { return file >= 0 && file < FileCount(); }
    const SheetFileEntry& File(int file) const { return FFiles[static_cast<size_t>(file)]; }
    // A file was added or removed, or a listed one could not be read.
    bool ListModified() const { return FListModified; }
    bool Modified() const;

    int CurrentFile() const { return FCurrentFile; }
    int CurrentMachine() const { return FCurrentMachine; }
    // Makes `file` current (-1: none) with its first machine, unless it already is.
    void SelectFile(int file);
    // Machine `machine` of the current file (-1: none); a row past the end is the last one.
    void SelectMachine(int machine);
    const Sheet* Selected() const;

    // The list of the settings file. A listed file that cannot be read, or that is a file
    // listed before it, leaves the list changed, so the next save drops it. Problems (UTF-8,
    // a few per file) are added to `problems`.
    void LoadList(const TIniFile& ini, const std::string& libraryNumber,
                  std::vector<std::string>& problems);
    void SaveList(TIniFile& ini, const std::string& libraryNumber) const;

    // The listed file that `path` names, by its text or as the same file on the disk; -1 when
    // none is.
    int IndexOfFile(const std::string& path) const;
    enum class AddResult { Added, Listed, Unreadable };
    // Reads `path` and lists it at the end (problems as LoadList gives them).
    AddResult AddFile(const std::string& path, std::vector<std::string>& problems);
    // Lists a file just written with `machines`.
    void AddWrittenFile(const std::string& path, std::vector<Sheet> machines);
    // Drops `file` from the list (not from the disk).
    void RemoveFile(int file);

    // Stores `sheet` as machine `index` of `file` (-1: a new machine at the end) and makes it
    // current when `file` is. False, with the reason in `problem`, when the file has another
    // machine of its name.
    bool StoreMachine(int file, int index, const Sheet& sheet, std::string* problem = nullptr);
    // Adds `machines` at the end of `file`; a name the file has already gets "~ｺﾋﾟｰ" (then
    // "~ｺﾋﾟｰ2", ...), as a classic copy's does. One undo step; the last one added becomes current.
    void AddMachines(int file, std::vector<Sheet> machines);
    void DeleteMachine(int file, int index);
    // True once for a file whose comments a rewrite drops, at its first change.
    bool TakeCommentsNotice(int file);

    // The last machine change of a file (new, edit, delete, paste) taken back, once; only
    // while that file is current.
    bool CanUndo() const { return FUndo && FUndo->File == FCurrentFile; }
    void Undo();

    // Writes `file` alone; false when it could not be written (it stays changed).
    bool SaveFile(int file);
    // The sheets' part of a save of several files (SaveTogether, platform/SaveCommit.h; the
    // close's save is app/LibrarySave.h): every changed file's new text, appended to `files`
    // with its path as listed appended to `listed`; the answer is their indices here. A file
    // that did not load whole is written only when `overwriteIncomplete` agrees (it is left
    // out otherwise). FilesSaved takes the outcome for them, from index `first` of `files` on:
    // a file replaced holds what the library shows; one not replaced stays changed.
    std::vector<int>
    AddSaveFiles(std::vector<TCommitFile>& files, std::vector<std::string>& listed,
                 const std::function<bool(const SheetFileEntry&)>& overwriteIncomplete) const;
    void FilesSaved(const std::vector<TCommitFile>& files, size_t first,
                    const std::vector<int>& saved);
    // The settings file now holds the list.
    void ListSaved() { FListModified = false; }

    // The recovery file's part of the sheets, and the library taken back from it: changed
    // files from their texts, the others from the disk (a file that cannot be read is left
    // out, with a problem). Afterwards the list and the restored files count as changed.
    RecoveredSheets ToRecovery(const std::string& settingsPath,
                               const std::string& libraryNumber) const;
    void Restore(const RecoveredSheets& sheets, std::vector<std::string>& problems);

    // Find by name through the sheet files, in their order. While Searching(text) holds,
    // FindNextByName answers the next machine whose name holds `text` (CP932, letter case
    // ignored as the classic search ignores it) and goes on after it; at the end it answers
    // nothing and the search is over.
    void StartSearch(const std::string& text) { FSearch = {true, 0, 0, text}; }
    void StopSearch() { FSearch = {}; }
    bool Searching(const std::string& text) const { return FSearch.On && FSearch.Text == text; }
    std::optional<std::pair<int, int>> FindNextByName();

private:
    SheetFileEntry& Entry(int file) { return FFiles[static_cast<size_t>(file)]; }
    AddResult ReadListedFile(const std::string& path, std::vector<std::string>& problems);
    void KeepUndo(int file);
    void Written(int file);
    void Changed(int file);

    std::vector<SheetFileEntry> FFiles;
    bool FListModified = false;
    int FCurrentFile = -1;
    int FCurrentMachine = -1;
    // The machines of a file before its last machine change.
    struct UndoPoint {
        int File = -1;
        std::vector<Sheet> Machines;
        int CurrentMachine = -1;
        bool Modified = false;
    };
    std::optional<UndoPoint> FUndo;
    struct SearchPosition {
        bool On = false;
        int File = 0;
        int Machine = 0; // the first machine of File not yet looked at
        std::string Text;
    } FSearch;
};

// True when the sheet name (UTF-8) holds `upperKey` (CP932, upper-cased). A character CP932
// cannot hold can be in no search text: the name is matched in the runs between such
// characters.
bool SheetNameHolds(const std::string& name, const std::string& upperKey);
