#pragma once
// The commit record of a save of several files (the close writes every changed library file
// and the settings file). Every temporary is written and synced first (TAtomicWrite::Prepare);
// then the record, listing each temporary with the file it replaces, is written atomically and
// synced; then the renames; then the record goes. A kill before the record leaves every file
// old (the temporaries are stale, and their files' next load removes them); a kill after it
// leaves the record, and the next start finishes the renames it lists, so every file is new.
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
