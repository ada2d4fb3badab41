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
#include <string>
#include <string_view>
#include <vector>

#include "conditions/ConditionStore.h"
#include "library/LineList.h"
#include "model/MachineRecord.h"

inline constexpr int MaxLibraryFiles = 255;
inline constexpr int LibrarySlots = 256;

enum class OpenMode { Read, Create };

// A line the loader skipped, for the windows and the CLI to report.
struct SkippedLine {
    int LineNumber = 0; // from 1, over LF-terminated lines
    std::string Reason; // CP932: the conversion message or why the line was rejected
};

class TPFile : public TConditionStore
{
public:
    // Reads the exchange rates and the current condition set from the settings file (creating
    // the set with the defaults when it is missing or unreadable). A read-only TPFile never
    // writes the settings file.
    explicit TPFile(std::string settingsPath, bool readOnly = false);
    // Writes the exchange-rate list back (unless read-only). Machine files are not written here.
    ~TPFile() override;

    std::string SettingsPath;
    std::array<TLineList, LibrarySlots> FileLines;
    std::array<std::string, LibrarySlots> FilePaths;
    int FileCount = 0;
    int CurrentFile = -1;
    int CurrentRecord = -1;
    bool Modified = false;
    MachineRecord CurrentMachine;
    bool UndoAvailable = false;
    std::string SearchText;

    // The line operations on single lines.
    std::string FormatMachineLine() const;
    void ParseMachineLine(std::string_view line);
    static std::string LineName(std::string_view line);
    int FindNameInFile(std::string_view name) const;
    bool CheckMachineLine(std::string_view line, int checkMode) const;

    // The library operations.
    bool AddLibraryFile(const std::string& path);
    bool LoadLibraryFile(const std::string& path, OpenMode mode);
    bool WriteAllFiles();
    bool SaveFileAs(const std::string& path);
    int RemoveFile();
    void SwapFiles(int step);
    bool SelectMachine(int file, int line);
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
    // What Undo goes back to: the used slots' lines and paths and the current places.
    struct TUndoSnapshot {
        std::vector<TLineList> Lines;
        std::vector<std::string> Paths;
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

    bool CanAddFile(const std::string& path) const;
    void ReadMachineLines(std::string_view bytes);
    bool WriteLines(const std::string& path, const TLineList& lines) const;

    std::vector<SkippedLine> FSkipped;
    TUndoSnapshot FUndo;
    TSearchPosition FSearch;
};
