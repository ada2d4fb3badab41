#pragma once
// The commit record of a save of several files (the close writes every changed library file,
// every changed sheet file and the settings file in one). Every temporary is written and synced
// first (TAtomicWrite::Prepare); then the record, listing each temporary with the file it replaces,
// is written atomically and synced; then the renames; then the record goes. A kill before the
// record leaves every file old (the temporaries are stale, and their files' next load removes
// them); a kill after it leaves the record, and the next start finishes the renames it lists, so
// every file is new.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// (temporary, target) pairs, the operating system's paths.
using CommitRenames = std::vector<std::pair<std::string, std::string>>;

// The record of the saves made on behalf of a settings file: beside it, "<settings>.commit".
std::string CommitRecordPath(const std::string& settingsPath);

// Writes the record atomically and syncs it; false (errno in `error`) when it cannot be.
bool WriteCommitRecord(const std::string& recordPath, const CommitRenames& renames,
                       int* error = nullptr);
// Removes the record once every rename it lists is done and synced.
void RemoveCommitRecord(const std::string& recordPath);

// The start's part: when a record is there, renames each temporary it lists that is still
// there over its target, syncs their folders and removes the record. Only a temporary named as
// ours beside its own target is renamed; a record that does not read whole is removed unused
// (no save got past writing it). False, with the record kept for the next start, when a rename
// fails; `finished` (may be null) receives the targets renamed.
bool FinishCommit(const std::string& recordPath, std::vector<std::string>* finished = nullptr);

// The answer to a file a save could not write.
enum class SaveAnswer { Abort, Retry, Ignore };

// One file of a save of several files.
struct TCommitFile {
    std::string Path; // the operating system's
    std::string Bytes;
    // Run before the file's temporary is written (the library keeps a converted file's
    // original beside it); false with errno in `error` fails the file as a write would.
    std::function<bool(int& error)> Before;
    // Set by SaveTogether: the new bytes are in place under Path.
    bool Renamed = false;
};
// Asked about the file of index `file` that could not be written (`file` == the count of
// files: the commit record), with errno `error`.
using CommitAsk = std::function<SaveAnswer(size_t file, int error)>;

// Saves `files` all or nothing across a kill, under the record `recordPath`: every temporary
// written and synced, then the record (for two files or more), then the renames, the folders
// synced and the record removed. A failure asks `ask` (none: Abort). Ignore leaves that file as
// it is on the disk and goes on; Abort before the renames leaves every file as it was. False
// after an Abort; each file's Renamed tells whether it was replaced.
bool SaveTogether(const std::string& recordPath, std::vector<TCommitFile>& files,
                  const CommitAsk& ask);
