#pragma once
// The recovery file's contents: every library file's path and lines as they are in memory,
// with the settings file and the library number they belong to and the current place, so a
// start after a kill can put back edits that were never saved.
//
// A format of our own, plain bytes (CP932 as held):
//   TessarynRecovery 1
//   settings LEN:BYTES            the settings file (OS path)
//   library LEN:BYTES             the library number
//   current FILE RECORD
//   files COUNT
//   then per file:  path LEN:BYTES / lines COUNT / one LEN:BYTES per line
//   end HASH                      FNV-1a (64 bits, hex) of every byte before "end "
// Every text carries its length, so no byte of a path or a line can break the structure; the
// reader checks each part and the hash, and refuses the whole file on the first fault.
#include <string>
#include <string_view>
#include <vector>

class TPFile;

struct RecoveredFile {
    std::string Path;               // CP932, as TPFile::Path gives it
    std::vector<std::string> Lines; // CP932 machine lines, in file order
};

struct RecoveredLibrary {
    std::string SettingsPath;
    std::string LibraryNumber;
    int CurrentFile = -1;
    int CurrentRecord = -1;
    std::vector<RecoveredFile> Files;
};

std::string FormatRecovery(const TPFile& lib, const std::string& settingsPath,
                           const std::string& libraryNumber);

// False with the reason (UTF-8) when the bytes are not a whole recovery file. Every count is
// held to what the file's own length can carry before anything is allocated for it.
bool ParseRecovery(std::string_view bytes, RecoveredLibrary& library, std::string& error);

// A recovered line the line check refused.
struct RefusedRecoveredLine {
    int File = 0;       // index in RecoveredLibrary::Files
    int Position = 0;   // the line's place in its file's list, from 1
    std::string Line;   // CP932, as the recovery file held it
    std::string Reason; // CP932
};

// Puts every recovered line through the check a machine file's line passes when it is read
// (fourteen fields in range, a name of its own in the file, a line a file can hold as one
// line) and takes the refused ones out, returning them. A line equal to one taken, ignoring
// letter case, is dropped unreported, as the reading of a file drops it. The current place
// follows its line, or is cleared when that line goes.
std::vector<RefusedRecoveredLine> CheckRecoveredLines(RecoveredLibrary& library);
