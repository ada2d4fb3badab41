#pragma once
// TPFile: the data library, the one object the program keeps for its whole run. It holds the
// library files (machine files of one line per machine, kept sorted), the current file and
// machine, the modified mark, one level of undo, the name search, and (as a TConditionStore)
// the current condition set and the exchange-rate list.
//
// Texts, paths included, are CP932 bytes (paths are converted to UTF-8 only when a file is
// opened). Operations answer true/false as the program always has; a field that
// must be a number and is not throws EConvertError, and the operation ends there.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/ConditionStore.h"
#include "library/LineList.h"
#include "model/MachineRecord.h"
#include "platform/SaveCommit.h"

inline constexpr int MaxLibraryFiles = 255;
inline constexpr int LibrarySlots = 256;

enum class OpenMode { Read, Create };

// A line the loader skipped, for the windows and the CLI to report.
struct SkippedLine {
    int LineNumber = 0; // from 1; LF, CR LF and a lone CR each end a line
    std::string Reason; // CP932: the conversion message or why the line was rejected
};

// Why the last LoadLibraryFile added nothing.
enum class LoadFailure {
    None,
    Unreadable, // missing, a folder, or not readable
    Utf8,       // a UTF-8 text, not CP932: LoadUtf8LibraryFile reads it once the user agrees
    Duplicate,  // the library holds the file already (under this or another path)
    Full        // MaxLibraryFiles files are in the library
};

// Gets the file's path as listed (CP932) and the system's error number (SaveErrorReason and
// SaveErrorCaption, platform/SaveError.h, tell it to the user).
using SaveFailureHandler = std::function<SaveAnswer(const std::string& pathCp932, int error)>;
// Asked before a changed file whose reading skipped lines is written over: the file's path as
// listed (CP932) and how many lines the disk holds that the library does not. No: the file is
// not written and stays changed.
using SkippedLinesQuestion = std::function<bool(const std::string& pathCp932, int skipped)>;

class TPFile : public TConditionStore
{
public:
    // Reads the exchange rates and the current condition set from the settings file (creating
    // the set with the defaults when it is missing or unreadable). A read-only TPFile never
    // writes the settings file.
    explicit TPFile(std::string settingsPath, bool readOnly = false);
    // Writes the exchange-rate list back (unless read-only). Machine files are not written here.
    ~TPFile() override;

    // The library's files are 0 .. FileCount() - 1, in the order the browser lists them.
    int FileCount() const { return FFileCount; }
    // File `file`'s path as listed (CP932); empty for an index that is no file.
    const std::string& Path(int file) const;
    // Every file's path, in order.
    std::vector<std::string> Paths() const;
    // File `file`'s machine lines, sorted; an empty list for an index that is no file.
    const TLineList& Lines(int file) const;

    // The current file (-1: none) and its current line (-1: none). When the current file is
    // removed, the file made current keeps the line number, which may lie past its end until
    // a line is selected.
    int CurrentFile() const { return FCurrentFile; }
    int CurrentRecord() const { return FCurrentRecord; }
    // The machine shown, added or edited: what StoreMachine writes.
    const MachineRecord& CurrentMachine() const { return FCurrentMachine; }

    const std::string& SettingsPath() const { return FSettingsPath; }
    // TakeSnapshot saved a state that RestoreSnapshot can go back to.
    bool UndoAvailable() const { return FUndoAvailable; }
    // The name FindNextByName looks for (CP932).
    const std::string& SearchText() const { return FSearchText; }

    // The line operations on single lines.
    std::string FormatMachineLine() const;
    void ParseMachineLine(std::string_view line);
    static std::string LineName(std::string_view line);
    int FindNameInFile(std::string_view name) const;
    bool CheckMachineLine(std::string_view line, int checkMode) const;

    // The library operations. A relative path (as the settings file may list) is read against
    // the settings file's folder and kept as it was given.
    bool AddLibraryFile(const std::string& path);
    bool LoadLibraryFile(const std::string& path, OpenMode mode);
    LoadFailure LastLoadFailure() const { return FLoadFailure; }
    // The reason for the user, without the path (CP932); empty when the load succeeded.
    std::string LastLoadError() const;
    // Reads a UTF-8 machine file converted to CP932 (after the user agreed): the library holds
    // the converted lines, and the close's save writes them, keeping the original as NAME.bak.
    // False when the text holds a character CP932 cannot hold (LastLoadError names it).
    bool LoadUtf8LibraryFile(const std::string& path);
    // The close's save: every file's temporary is written and synced first (the library's
    // and `extra`, the settings file's new text), then a commit record listing them, then all
    // are renamed, their folders synced and the record removed: a kill leaves the files all
    // old, or the record, which the next start's TPFile finishes, so all new. A failure asks
    // `onFailure` (no handler: Abort). Ignore skips that file and goes on; Abort writes none
    // of the files not yet renamed. False after an Abort.
    struct ExtraSave {
        std::string Path; // the operating system's
        std::string Bytes;
    };
    bool SaveAllFiles(const SaveFailureHandler& onFailure, const std::vector<ExtraSave>& extra = {},
                      const SkippedLinesQuestion& overwriteSkipped = {});
    // The library's part of a save of several files (SaveTogether, platform/SaveCommit.h):
    // every changed file as the close's save writes it, appended to `files` with its path as
    // listed (CP932) appended to `listed`; the answer is their indices here. A file whose
    // reading skipped lines is written only when `overwriteSkipped` agrees (no question: it
    // is left out); a file read from UTF-8 or with skipped lines keeps its original first.
    // FilesSaved takes the outcome for them, from index `first` of `files` on.
    std::vector<int> AddSaveFiles(std::vector<TCommitFile>& files, std::vector<std::string>& listed,
                                  const SkippedLinesQuestion& overwriteSkipped = {});
    void FilesSaved(const std::vector<TCommitFile>& files, size_t first,
                    const std::vector<int>& saved);
    // SaveAllFiles that aborts at the first failure.
    bool WriteAllFiles();
    // File `file`'s machines differ from what its file on the disk holds (edited, pasted,
    // converted from UTF-8, created over an old file, restored from the recovery): the save
    // writes only such files. Moving, adding or removing files changes the list alone.
    bool FileChanged(int file) const;
    // Some file is changed and not yet written.
    bool AnyFileChanged() const;
    // Lines of file `file` on the disk that its reading skipped, and that writing the file
    // over would lose; 0 once the file is written.
    int SkippedOnDisk(int file) const;
    // The file's index when `path` names a library file, by its text or as the same file on
    // the disk (a link, another spelling); -1 otherwise.
    int IndexOfFile(const std::string& path) const;
    // The operating system's path (UTF-8) for a path of the library (CP932): a relative one is
    // read against the folder of the settings file (UTF-8) it is listed in.
    std::string NativePath(const std::string& path) const;
    static std::string NativePathFor(const std::string& settingsPath, const std::string& path);
    bool SaveFileAs(const std::string& path);
    int RemoveFile();
    void SwapFiles(int step);
    bool SelectMachine(int file, int line);
    // Makes `file` current with its first line (none for an empty file); the current machine
    // stays as it is until a line is selected. -1 leaves no file current; another index that
    // is no file changes nothing.
    void SelectFile(int file);
    // The machine being added or edited: what StoreMachine writes.
    void SetCurrentMachine(const MachineRecord& machine) { FCurrentMachine = machine; }
    // The file table changed (a file added, moved or removed), or the library was saved.
    void MarkModified() { FModified = true; }
    void MarkSaved() { FModified = false; }
    // Something of the library changed since it was read or saved.
    bool Modified() const { return FModified; }
    void SetSearchText(std::string text) { FSearchText = std::move(text); }
    // Puts `files` in place of the library's files (one undo goes back to what was there), with
    // line `currentRecord` of file `currentFile` current; they count as changed.
    struct TReplacement {
        std::string Path;               // CP932
        std::vector<std::string> Lines; // taken as they are, in any order
    };
    void ReplaceFiles(std::vector<TReplacement> files, int currentFile, int currentRecord);
    bool StoreMachine(int checkMode);
    bool DeleteMachine();
    void PasteMachines(std::string_view text);
    void TakeSnapshot();
    void RestoreSnapshot();
    bool FindNextByName();
    bool FindDuplicateNames(std::vector<std::string>& list);
    static std::string FileStem(std::string_view path);

    // Lines the last LoadLibraryFile skipped (all but empty lines and repeats of a line already
    // taken), with their line numbers; cleared at the start of every load.
    const std::vector<SkippedLine>& LastSkippedLines() const { return FSkipped; }

    // The loader reads a line in pieces of at most this many bytes, its line end included; a
    // longer line is taken as several lines.
    static constexpr size_t LinePieceBytes = 199;

private:
    // How a file of the library stands against its file on the disk.
    struct FileMarks {
        // It had skipped lines (or was converted) when read: before its first rewrite the
        // original is kept as NAME.bak.
        bool BackupDue = false;
        bool Changed = false; // its lines differ from the disk's
        int Skipped = 0;      // lines on the disk the library does not hold
    };
    // What Undo goes back to: the used slots' lines and paths and the current places.
    struct TUndoSnapshot {
        std::vector<TLineList> Lines;
        std::vector<std::string> Paths;
        std::vector<FileMarks> Marks;
        int FileCount = 0;
        int CurrentFile = -1;
        int CurrentRecord = -1;
        bool Modified = false;
        std::string MachineName;
    };
    // Where FindNextByName goes on, and the search text that place belongs to.
    struct TSearchPosition {
        int File = 0;
        int Line = 0;
        std::string Text;
    };

    bool CanAddFile(const std::string& path);
    static void ReadMachineLines(std::string_view bytes, TLineList& lines,
                                 std::vector<SkippedLine>& skipped);
    FileMarks MarksAgainstDisk(const std::string& path, const TLineList& lines) const;
    void MarkChanged(int file) { FMarks[file].Changed = true; }
    bool WriteLines(const std::string& path, const TLineList& lines) const;
    bool Refuse(LoadFailure failure, std::string reason = {});

    std::array<TLineList, LibrarySlots> FFileLines;
    std::array<std::string, LibrarySlots> FFilePaths;
    int FFileCount = 0;
    std::array<FileMarks, LibrarySlots> FMarks{};
    LoadFailure FLoadFailure = LoadFailure::None;
    std::string FLoadError;
    std::vector<SkippedLine> FSkipped;
    TUndoSnapshot FUndo;
    TSearchPosition FSearch;
    int FCurrentFile = -1;
    int FCurrentRecord = -1;
    MachineRecord FCurrentMachine;
    std::string FSettingsPath;
    bool FUndoAvailable = false;
    bool FModified = false;
    std::string FSearchText;
};
