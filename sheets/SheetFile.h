#pragma once
// Sheet files: TOML 1.0, UTF-8, any number of machines as [[machine]] (sheets.toml in the
// samples shows the form).
//
// Reading never throws on a bad file: every problem is reported with its line and column, and
// a machine with a problem is left out while the other machines of the file still load. Even
// a TOML syntax error costs only the [[machine]] block it lies in.
//
// Writing is atomic and in a stable order: constants, states in file order, tables in file
// order, so that read → write → read gives the same machines. Comments are not kept.
#include <string>
#include <string_view>
#include <vector>

#include "sheets/Sheet.h"

struct SheetFileProblem {
    int Line = 0;         // from 1; 0 when the problem has no place in the file
    int Column = 0;       // from 1; 0 when only the line is known
    std::string Message;  // UTF-8
    bool Warning = false; // the machine still loads: its cycle is legal but implausible
};

struct SheetFileContents {
    std::vector<Sheet> Machines;   // the sound machines, in file order
    std::vector<int> MachineLines; // the line of each one's [[machine]], for later messages
    // The names of the machines left out for their problems, where the name could be read,
    // so that a look-up can tell a machine that is not in the file from one that is broken.
    std::vector<std::string> RefusedNames;
    std::vector<SheetFileProblem> Problems;
    bool HasComments = false; // a rewrite would drop them
    bool Opened = true;       // false: the file could not be read at all
};

// `text` is the file's bytes.
SheetFileContents ParseSheetText(std::string_view text);

// Reads a file (UTF-8 path). A file that cannot be opened gives one problem without a place,
// "ファイルを読めません".
SheetFileContents ReadSheetFile(const std::string& path);

// "FILE:LINE:COLUMN: message", or "FILE:LINE: message", or "FILE: message"; a warning's
// message starts with "警告: ".
std::string FormatSheetProblem(const std::string& file, const SheetFileProblem& problem);

std::string WriteSheetText(const std::vector<Sheet>& machines);

// False when the file could not be written; the old file is then whole.
bool SaveSheetFile(const std::string& path, const std::vector<Sheet>& machines);

// Whether a path names a sheet file rather than a classic machine file (".toml", any case).
bool IsSheetFilePath(std::string_view path);

// A machine of the file by its name; nullptr when there is none.
const Sheet* FindSheet(const SheetFileContents& file, const std::string& name);

// Whether the file holds a machine of this name that was left out for its problems (and no
// sound one of that name).
bool IsRefusedSheet(const SheetFileContents& file, const std::string& name);

// Whether any problem of the file is more than a warning.
bool HasSheetErrors(const SheetFileContents& file);

// "FILE:LINE: 機種「NAME」: message", for a failure of a machine of the file found after
// reading it (the theory's, the simulation's).
std::string SheetMachineMessage(const std::string& file, const SheetFileContents& contents,
                                const Sheet& sheet, const std::string& message);
