#pragma once
// File I/O of the core: whole-file reads and atomic replacement. Paths given here are the
// operating system's (UTF-8). Paths kept in the library and the settings file are CP932 texts:
// convert them with Cp932ToUtf8 before opening, and show them with Utf8ToCp932Lossy.
#include <string>
#include <string_view>

// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// True when the path names a folder (following symbolic links).
bool IsDirectory(const std::string& path);

// What makes a file the same file under two paths.
struct FileId {
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    bool operator==(const FileId&) const = default;
};
// False when the path names no file (following symbolic links).
bool GetFileId(const std::string& path, FileId& id);

// Creates an empty file when there is none; an existing file is left as it is.
bool TouchFile(const std::string& path);

// One atomic replacement in two steps, so several files can be written first and renamed
// together: Prepare writes the bytes to a new temporary beside the target and syncs it;
// Commit renames it over the target. A temporary that is not committed is removed (by
// Abandon or the destructor), on every failure path too.
//
// The target is resolved through symbolic links first, so a file the user keeps behind a link
// is written where the link points and the link stays a link. The temporary is created
// exclusively and never through a symbolic link, and takes the mode of the file it replaces.
class TAtomicWrite
{
public:
    TAtomicWrite() = default;
    TAtomicWrite(const TAtomicWrite&) = delete;
    TAtomicWrite& operator=(const TAtomicWrite&) = delete;
    TAtomicWrite(TAtomicWrite&& other) noexcept;
    TAtomicWrite& operator=(TAtomicWrite&& other) noexcept;
    ~TAtomicWrite();

    // False when a step fails or when the target exists and may not be written (a read-only
    // file, a folder); Error() then tells why.
    bool Prepare(const std::string& path, std::string_view bytes);
    bool Commit();
    void Abandon();

    // The real file the rename replaces (the link's target for a link).
    const std::string& Target() const { return FTarget; }
    // The prepared temporary ("" before Prepare and after Commit or Abandon).
    const std::string& Temp() const { return FTemp; }
    // The errno of the step that failed (0 when none did).
    int Error() const { return FError; }

private:
    std::string FTarget;
    std::string FTemp;
    int FError = 0;
};

// The part of a temporary's name after the target's name; the start removes stale ones.
inline constexpr std::string_view TempInfix = ".tsrtmp-";

// Removes the temporaries a killed save of this file left beside it: our own names only, the
// file's name followed by the temporary's infix and six letters, or by ".tmp-" and a process
// number (as earlier versions named them). Each library calls it as it reads a file.
void RemoveStaleTemporaries(const std::string& nativePath);

// Syncs the folder holding `path`, so a rename in it survives a power cut.
bool SyncFolderOf(const std::string& path);

// Writes `bytes` to `path` atomically (Prepare, Commit, then the folder is synced). False when
// any step fails or when the file exists and may not be written; the old file is then whole.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, int* error = nullptr);
