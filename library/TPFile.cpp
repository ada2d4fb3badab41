// The library store: the files of the library, the current file and machine, undo, the name
// search and the duplicate scan. The single-line operations are in MachineLine.cpp.
#include "library/TPFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/MachineLine.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/SaveCommit.h"
#include "platform/TIniFile.h"

namespace
{

// The whole file as the close's save writes it: every line ended by CR LF.
std::string FileBytes(const TLineList& lines)
{
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// Keeps the file as it is on the disk beside it as NAME.bak (a file not there yet keeps none).
bool KeepOriginal(const std::string& nativePath, int& error)
{
    std::string bytes;
    if (!ReadWholeFile(nativePath, bytes))
        return true;
    return WriteFileAtomically(nativePath + ".bak", bytes, &error);
}

// Reads a machine file whole; a folder is not a file that can be opened.
bool ReadMachineFile(const std::string& nativePath, std::string& bytes)
{
    return !IsDirectory(nativePath) && ReadWholeFile(nativePath, bytes);
}

// The pieces of a machine file, trimmed and not empty, with the number of the line each
// belongs to (from 1). A piece is a line, or a part of at most TPFile::LinePieceBytes bytes of a
// longer one. A CR not followed by LF (as old Mac editors end lines) ends a line as LF does.
struct TPieces {
    std::vector<std::string_view> Texts; // views into the file's bytes
    std::vector<int> LineNumbers;
};

TPieces SplitPieces(std::string_view bytes)
{
    TPieces pieces;
    int lineNumber = 1;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t limit = std::min(bytes.size() - pos, TPFile::LinePieceBytes);
        std::string_view window = bytes.substr(pos, limit);
        size_t lf = window.find('\n');
        for (size_t cr = window.find('\r'); cr < lf; cr = window.find('\r', cr + 1)) {
            if (pos + cr + 1 >= bytes.size() || bytes[pos + cr + 1] != '\n') {
                lf = cr;
                break;
            }
        }
        size_t length = lf == std::string_view::npos ? limit : lf + 1;
        std::string_view piece = TrimBlanks(bytes.substr(pos, length));
        if (!piece.empty()) {
            pieces.Texts.push_back(piece);
            pieces.LineNumbers.push_back(lineNumber);
        }
        pos += length;
        if (lf != std::string_view::npos)
            ++lineNumber;
    }
    return pieces;
}

// A set of indices into a table of texts with their hashes, where two indices are the same
// member when their texts are equal: open addressing over a flat array, since the loader
// asks it twice for every line of a file that may hold 100000. It earns its place: with a
// std::unordered_set of the indices in its stead, BM_LoadLibraryFile (100000 lines) takes
// about 15 % longer (230 ms against 200 ms of CPU).
class TTextIndexSet
{
public:
    TTextIndexSet(const std::vector<std::string_view>& texts, const std::vector<size_t>& hashes)
        : FTexts(texts), FHashes(hashes)
    {
        size_t size = 16;
        while (size < texts.size() * 2)
            size *= 2;
        FSlots.assign(size, 0);
    }
    bool Contains(size_t index) const { return FSlots[SlotOf(index)] != 0; }
    void Insert(size_t index)
    {
        uint32_t& slot = FSlots[SlotOf(index)];
        if (slot == 0)
            slot = static_cast<uint32_t>(index + 1);
    }

private:
    // The slot holding a member equal to `index`, or the empty slot where it would go.
    size_t SlotOf(size_t index) const
    {
        size_t mask = FSlots.size() - 1;
        for (size_t s = FHashes[index] & mask;; s = (s + 1) & mask) {
            uint32_t member = FSlots[s];
            if (member == 0)
                return s;
            if (FHashes[member - 1] == FHashes[index] && FTexts[member - 1] == FTexts[index])
                return s;
        }
    }

    const std::vector<std::string_view>& FTexts;
    const std::vector<size_t>& FHashes;
    std::vector<uint32_t> FSlots; // index + 1 of a member; 0 empty
};

} // namespace

TPFile::TPFile(std::string settingsPath, bool readOnly)
    : TConditionStore(settingsPath, readOnly), FSettingsPath(std::move(settingsPath))
{
    // A close's save that a kill cut short during its renames is finished first, settings
    // file included, so the start reads every file of it new.
    std::vector<std::string> finished;
    if (!readOnly && FinishCommit(CommitRecordPath(FSettingsPath), &finished) && !finished.empty())
        Settings().Reload(); // read before the renames, by the base
    LoadStartConditions();
}

TPFile::~TPFile()
{
    if (Settings().ReadOnly())
        return;
    try {
        SaveRates();
    } catch (const std::exception&) {
        // The close has no one left to tell; the settings written before it are kept.
    }
}

std::string TPFile::NativePathFor(const std::string& settingsPath, const std::string& path)
{
    std::string native = Cp932ToUtf8(path);
    if (native.empty() || native.front() == '/')
        return native;
    size_t slash = settingsPath.rfind('/');
    if (slash == std::string::npos)
        return native;
    return settingsPath.substr(0, slash + 1) + native;
}

std::string TPFile::NativePath(const std::string& path) const
{
    return NativePathFor(FSettingsPath, path);
}

const std::string& TPFile::Path(int file) const
{
    static const std::string none;
    return file >= 0 && file < FFileCount ? FFilePaths[file] : none;
}

std::vector<std::string> TPFile::Paths() const
{
    return {FFilePaths.begin(), FFilePaths.begin() + FFileCount};
}

const TLineList& TPFile::Lines(int file) const
{
    static const TLineList none;
    return file >= 0 && file < FFileCount ? FFileLines[file] : none;
}

int TPFile::IndexOfFile(const std::string& path) const
{
    for (int i = 0; i < FFileCount; ++i)
        if (FFilePaths[i] == path)
            return i;
    FileId id;
    if (!GetFileId(NativePath(path), id))
        return -1;
    for (int i = 0; i < FFileCount; ++i) {
        FileId other;
        if (GetFileId(NativePath(FFilePaths[i]), other) && other == id)
            return i;
    }
    return -1;
}

bool TPFile::Refuse(LoadFailure failure, std::string reason)
{
    FLoadFailure = failure;
    FLoadError = std::move(reason);
    return false;
}

std::string TPFile::LastLoadError() const
{
    if (!FLoadError.empty())
        return FLoadError;
    switch (FLoadFailure) {
    case LoadFailure::Unreadable:
        return Sj("開けません");
    case LoadFailure::Utf8:
        return Sj("UTF-8 で保存されています。Shift-JIS (CP932) で保存してください");
    case LoadFailure::Duplicate:
        return Sj("すでにﾗｲﾌﾞﾗﾘにあります");
    case LoadFailure::Full:
        return Sj("ﾗｲﾌﾞﾗﾘにはこれ以上ﾌｧｲﾙを追加できません");
    default:
        return {};
    }
}

bool TPFile::CanAddFile(const std::string& path)
{
    if (FFileCount >= MaxLibraryFiles)
        return Refuse(LoadFailure::Full);
    if (IndexOfFile(path) >= 0)
        return Refuse(LoadFailure::Duplicate);
    return true;
}

bool TPFile::AddLibraryFile(const std::string& path)
{
    if (!CanAddFile(path))
        return false;
    FFilePaths[FFileCount] = path;
    FFileLines[FFileCount].Clear();
    FMarks[FFileCount] = {};
    ++FFileCount;
    FCurrentFile = FFileCount - 1;
    FModified = false;
    return true;
}

bool TPFile::LoadLibraryFile(const std::string& path, OpenMode mode)
{
    FSkipped.clear();
    FLoadFailure = LoadFailure::None;
    FLoadError.clear();
    const std::string native = NativePath(path);
    std::string bytes;
    if (mode == OpenMode::Read) {
        if (!ReadMachineFile(native, bytes))
            return Refuse(LoadFailure::Unreadable);
        // Read as CP932 it would show garbage and swallow commas into broken characters.
        if (LooksLikeUtf8(bytes))
            return Refuse(LoadFailure::Utf8);
    } else {
        // A refused path must not leave a new empty file behind.
        if (!CanAddFile(path))
            return false;
        if (!TouchFile(native))
            return Refuse(LoadFailure::Unreadable);
    }
    if (!AddLibraryFile(path))
        return false;
    FileMarks& marks = FMarks[FCurrentFile];
    if (mode == OpenMode::Read) {
        ReadMachineLines(bytes, FFileLines[FCurrentFile], FSkipped);
        marks.Skipped = static_cast<int>(FSkipped.size());
        marks.BackupDue = marks.Skipped > 0;
        RemoveStaleTemporaries(native);
    } else {
        // An old file under the chosen name is replaced by the empty one at the save (the
        // user agreed to that in the dialog).
        marks.Changed = true;
    }
    FCurrentRecord = FFileLines[FCurrentFile].Count() - 1;
    return true;
}

bool TPFile::LoadUtf8LibraryFile(const std::string& path)
{
    FSkipped.clear();
    FLoadFailure = LoadFailure::None;
    FLoadError.clear();
    const std::string native = NativePath(path);
    std::string bytes;
    if (!ReadMachineFile(native, bytes))
        return Refuse(LoadFailure::Unreadable);
    std::string cp932, reason;
    if (!Utf8TextToCp932(bytes, cp932, reason))
        return Refuse(LoadFailure::Utf8, reason);
    if (!AddLibraryFile(path))
        return false;
    ReadMachineLines(cp932, FFileLines[FCurrentFile], FSkipped);
    // The close rewrites the file in CP932: the UTF-8 original stays beside it.
    FMarks[FCurrentFile] = {true, true, static_cast<int>(FSkipped.size())};
    FModified = true;
    FCurrentRecord = FFileLines[FCurrentFile].Count() - 1;
    return true;
}

// Reads the lines of a file into `lines` (empty so far), the lines it skips into `skipped`.
// Each line is checked against the lines taken before it, as if added one by one; the keys are
// computed for all lines at once and the lines taken are sorted once, so a large file loads
// without shifting the list for every line.
void TPFile::ReadMachineLines(std::string_view bytes, TLineList& lines,
                              std::vector<SkippedLine>& skipped)
{
    // Step 1: the pieces and their keys, names and hashes.
    const TPieces split = SplitPieces(bytes);
    const std::vector<std::string_view>& pieces = split.Texts;
    const std::vector<int>& pieceLines = split.LineNumbers;
    std::vector<std::string> keys = SortKeys(pieces);
    std::vector<std::string_view> keyViews(keys.begin(), keys.end());
    std::vector<std::string_view> names(pieces.size());
    std::vector<size_t> keyHashes(pieces.size());
    std::vector<size_t> nameHashes(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        names[i] = pieces[i].substr(0, pieces[i].find(','));
        keyHashes[i] = std::hash<std::string_view>()(keyViews[i]);
        nameHashes[i] = std::hash<std::string_view>()(names[i]);
    }

    // Step 2: the checks, in file order, against the names and keys of the lines taken.
    TTextIndexSet takenNames(names, nameHashes);
    TTextIndexSet takenKeys(keyViews, keyHashes);
    std::vector<size_t> taken;
    size_t current = 0;
    // The name the check asks about is always the current line's own, names[current].
    auto nameNote = [&](std::string_view) { return takenNames.Contains(current) ? 2 : 0; };
    for (; current < pieces.size(); ++current) {
        std::string reason;
        try {
            LineCheckResult result = CheckLineFields(pieces[current], 0, nameNote);
            if (!result.Accepted())
                reason = RejectionReason(result);
        } catch (const EConvertError& error) {
            reason = error.Message;
        }
        // A line equal to a line taken, ignoring letter case, counts as that line: dropped,
        // and not reported when it was refused, since nothing of it is lost.
        if (takenKeys.Contains(current))
            continue;
        if (!reason.empty()) {
            skipped.push_back({pieceLines[current], std::move(reason)});
            continue;
        }
        takenKeys.Insert(current);
        takenNames.Insert(current);
        taken.push_back(current);
    }

    std::vector<LineEntry> entries;
    entries.reserve(taken.size());
    for (size_t i : taken)
        entries.push_back({std::string(pieces[i]), std::move(keys[i])});
    lines.AddMany(std::move(entries));
}

// How `lines`, put in place of the library file `path`, stand against what its file holds.
TPFile::FileMarks TPFile::MarksAgainstDisk(const std::string& path, const TLineList& lines) const
{
    std::string bytes;
    if (!ReadMachineFile(NativePath(path), bytes) || LooksLikeUtf8(bytes))
        return {false, true, 0};
    TLineList onDisk;
    std::vector<SkippedLine> skipped;
    ReadMachineLines(bytes, onDisk, skipped);
    const int count = static_cast<int>(skipped.size());
    return {count > 0, !(onDisk == lines), count};
}

bool TPFile::WriteLines(const std::string& path, const TLineList& lines) const
{
    return WriteFileAtomically(NativePath(path), FileBytes(lines));
}

bool TPFile::FileChanged(int file) const
{
    return file >= 0 && file < FFileCount && FMarks[file].Changed;
}

bool TPFile::AnyFileChanged() const
{
    for (int i = 0; i < FFileCount; ++i)
        if (FMarks[i].Changed)
            return true;
    return false;
}

int TPFile::SkippedOnDisk(int file) const
{
    return file >= 0 && file < FFileCount ? FMarks[file].Skipped : 0;
}

std::vector<int> TPFile::AddSaveFiles(std::vector<TCommitFile>& files,
                                      std::vector<std::string>& listed,
                                      const SkippedLinesQuestion& overwriteSkipped)
{
    std::vector<int> added;
    for (int i = 0; i < FFileCount; ++i) {
        // A file as it was read is left alone: rewritten it would only change its line order
        // and line ends.
        const FileMarks& marks = FMarks[i];
        if (!marks.Changed)
            continue;
        // The lines the reader skipped are still in the file on the disk; writing over it
        // would lose them, so only the user's word does that.
        if (marks.Skipped > 0 &&
            (!overwriteSkipped || !overwriteSkipped(FFilePaths[i], marks.Skipped)))
            continue;
        const std::string native = NativePath(FFilePaths[i]);
        TCommitFile file{native, FileBytes(FFileLines[i]), {}, false};
        if (marks.BackupDue)
            file.Before = [native](int& error) { return KeepOriginal(native, error); };
        files.push_back(std::move(file));
        listed.push_back(FFilePaths[i]);
        added.push_back(i);
    }
    return added;
}

void TPFile::FilesSaved(const std::vector<TCommitFile>& files, size_t first,
                        const std::vector<int>& saved)
{
    for (size_t k = 0; k < saved.size() && first + k < files.size(); ++k) {
        const int i = saved[k];
        if (!files[first + k].Renamed || i < 0 || i >= FFileCount)
            continue;
        // The disk holds the library's lines now, and nothing the reader skipped.
        FMarks[i] = {};
        // What Undo would go back to is no longer what the disk holds.
        FUndo.Modified = true;
        for (size_t u = 0; u < FUndo.Paths.size(); ++u)
            if (FUndo.Paths[u] == FFilePaths[i])
                FUndo.Marks[u] = {false, true, 0};
    }
}

bool TPFile::SaveAllFiles(const SaveFailureHandler& onFailure, const std::vector<ExtraSave>& extra,
                          const SkippedLinesQuestion& overwriteSkipped)
{
    // The library's changed files first, then `extra`'s.
    std::vector<TCommitFile> files;
    std::vector<std::string> listed;
    const std::vector<int> saved = AddSaveFiles(files, listed, overwriteSkipped);
    for (const ExtraSave& item : extra) {
        files.push_back({item.Path, item.Bytes, {}, false});
        listed.push_back(Utf8ToCp932Lossy(item.Path));
    }
    const std::string record = CommitRecordPath(FSettingsPath);
    listed.push_back(Utf8ToCp932Lossy(record));
    const bool done = SaveTogether(record, files, [&](size_t file, int error) {
        if (!onFailure)
            return SaveAnswer::Abort;
        return onFailure(listed[file], error);
    });
    FilesSaved(files, 0, saved);
    return done;
}

bool TPFile::WriteAllFiles()
{
    return SaveAllFiles(nullptr);
}

bool TPFile::SaveFileAs(const std::string& path)
{
    if (FCurrentFile < 0 || FCurrentFile >= FFileCount)
        return false;
    if (!WriteLines(path, FFileLines[FCurrentFile]))
        return false;
    // Written over its own file (the user agreed to replace it): the disk holds the lines now.
    if (IndexOfFile(path) == FCurrentFile)
        FMarks[FCurrentFile] = {};
    return true;
}

int TPFile::RemoveFile()
{
    if (FCurrentFile < 0 || FCurrentFile >= FFileCount)
        return FFileCount;
    if (FCurrentFile == FFileCount - 1) {
        --FFileCount;
        --FCurrentFile;
    } else {
        for (int i = FCurrentFile; i < FFileCount - 1; ++i) {
            FFileLines[i] = std::move(FFileLines[i + 1]);
            FFilePaths[i] = std::move(FFilePaths[i + 1]);
            FMarks[i] = FMarks[i + 1];
        }
        --FFileCount;
    }
    FFileLines[FFileCount].Clear();
    FFilePaths[FFileCount].clear();
    FMarks[FFileCount] = {};
    return FFileCount;
}

void TPFile::SwapFiles(int step)
{
    if (step != -1 && step != 1)
        return;
    if (FCurrentFile < 0 || FCurrentFile >= FFileCount)
        return;
    int other = FCurrentFile + step;
    if (other < 0 || other >= FFileCount)
        return;
    std::swap(FFileLines[FCurrentFile], FFileLines[other]);
    std::swap(FFilePaths[FCurrentFile], FFilePaths[other]);
    std::swap(FMarks[FCurrentFile], FMarks[other]);
    FCurrentFile = other;
}

bool TPFile::SelectMachine(int file, int line)
{
    if (file < 0 || file >= FFileCount || line < 0 || line >= FFileLines[file].Count())
        return false;
    FCurrentFile = file;
    FCurrentRecord = line;
    ParseMachineLine(FFileLines[file][line]);
    return true;
}

void TPFile::SelectFile(int file)
{
    if (file == -1) {
        FCurrentFile = -1;
        FCurrentRecord = -1;
        return;
    }
    if (file < 0 || file >= FFileCount)
        return;
    FCurrentFile = file;
    FCurrentRecord = FFileLines[file].Count() > 0 ? 0 : -1;
}

void TPFile::ReplaceFiles(std::vector<TReplacement> files, int currentFile, int currentRecord)
{
    TakeSnapshot();
    for (int i = 0; i < FFileCount; ++i) {
        FFileLines[i].Clear();
        FFilePaths[i].clear();
        FMarks[i] = {};
    }
    FFileCount = 0;
    for (TReplacement& file : files) {
        if (FFileCount >= MaxLibraryFiles)
            break;
        const int slot = FFileCount++;
        FFilePaths[slot] = std::move(file.Path);
        std::vector<std::string_view> texts(file.Lines.begin(), file.Lines.end());
        std::vector<std::string> keys = SortKeys(texts);
        std::vector<LineEntry> entries;
        entries.reserve(file.Lines.size());
        for (size_t i = 0; i < file.Lines.size(); ++i)
            entries.push_back({std::move(file.Lines[i]), std::move(keys[i])});
        FFileLines[slot].AddMany(std::move(entries));
        // Only the files whose machines differ from the disk's are written at the save.
        FMarks[slot] = MarksAgainstDisk(FFilePaths[slot], FFileLines[slot]);
    }
    FCurrentFile = currentFile;
    FCurrentRecord = currentRecord;
    if (!SelectMachine(FCurrentFile, FCurrentRecord))
        FCurrentMachine = MachineRecord();
    FModified = true;
}

bool TPFile::StoreMachine(int checkMode)
{
    if (FCurrentFile < 0 || FCurrentFile >= FFileCount)
        return false;
    TLineList& lines = FFileLines[FCurrentFile];
    if (checkMode != 0 && (FCurrentRecord < 0 || FCurrentRecord >= lines.Count()))
        return false;
    std::string line = FormatMachineLine();
    if (!CheckMachineLine(line, checkMode))
        return false;
    if (checkMode == 0) {
        lines.Add(std::move(line));
    } else if (lines.Replace(FCurrentRecord, line) < 0) {
        // The new line equals another line ignoring letter case and merged into it: that line
        // is the machine now (the old index may lie past the end).
        FCurrentRecord = lines.IndexOf(line);
    }
    FModified = true;
    MarkChanged(FCurrentFile);
    int found = lines.LastIndexOfName(FCurrentMachine.Name);
    if (found >= 0)
        FCurrentRecord = found;
    return true;
}

bool TPFile::DeleteMachine()
{
    if (FCurrentRecord == -1)
        return false;
    if (FCurrentFile < 0 || FCurrentFile >= FFileCount)
        return false;
    TLineList& lines = FFileLines[FCurrentFile];
    if (FCurrentRecord < 0 || FCurrentRecord >= lines.Count())
        return false;
    lines.Delete(FCurrentRecord);
    FModified = true;
    MarkChanged(FCurrentFile);
    if (FCurrentRecord > lines.Count() - 1)
        FCurrentRecord = lines.Count() - 1;
    if (FCurrentRecord >= 0)
        SelectMachine(FCurrentFile, FCurrentRecord);
    return true;
}

// Each accepted line is added as if one by one (checked against the file and the lines pasted
// before it); the lines are merged into the file at the end, or when a line that does not
// convert ends the paste.
void TPFile::PasteMachines(std::string_view text)
{
    if (text.size() < 10)
        return;
    if (FCurrentFile < 0 || FCurrentFile >= FFileCount)
        return;
    TLineList& lines = FFileLines[FCurrentFile];
    std::vector<LineEntry> added;
    std::unordered_set<std::string> addedKeys;
    std::unordered_set<std::string> addedNames;
    std::string lastName;
    auto nameNote = [&](std::string_view name) {
        return lines.ContainsName(name) || addedNames.count(std::string(name)) ? 2 : 0;
    };
    auto commit = [&] {
        bool any = !added.empty();
        lines.AddMany(std::move(added));
        added.clear();
        if (any) {
            MarkChanged(FCurrentFile);
            FCurrentRecord = lines.LastIndexOfName(lastName);
        }
    };

    try {
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t lf = text.find('\n', pos);
            size_t end = lf == std::string_view::npos ? text.size() : lf;
            std::string_view line = TrimBlanks(text.substr(pos, end - pos));
            pos = end + 1;
            if (!CheckLineFields(line, 0, nameNote).Accepted())
                continue;
            FModified = true;
            std::string key = Cp932SortKey(line);
            if (lines.ContainsKey(key) || !addedKeys.insert(key).second)
                continue; // equal to a line of the file, ignoring letter case
            std::string name = LineName(line);
            addedNames.insert(name);
            lastName = name;
            added.push_back({std::string(line), std::move(key)});
        }
    } catch (const EConvertError&) {
        commit();
        throw;
    }
    commit();
}

void TPFile::TakeSnapshot()
{
    FUndo.Lines.assign(FFileLines.begin(), FFileLines.begin() + FFileCount);
    FUndo.Paths.assign(FFilePaths.begin(), FFilePaths.begin() + FFileCount);
    FUndo.Marks.assign(FMarks.begin(), FMarks.begin() + FFileCount);
    FUndo.FileCount = FFileCount;
    FUndo.CurrentFile = FCurrentFile;
    FUndo.CurrentRecord = FCurrentRecord;
    FUndo.Modified = FModified;
    FUndo.MachineName = FCurrentMachine.Name;
    FUndoAvailable = true;
}

void TPFile::RestoreSnapshot()
{
    if (!FUndoAvailable)
        return;
    for (int i = 0; i < FUndo.FileCount; ++i) {
        FFileLines[i] = std::move(FUndo.Lines[i]);
        FFilePaths[i] = std::move(FUndo.Paths[i]);
        FMarks[i] = FUndo.Marks[i];
    }
    // Slots beyond the restored files (a file opened since the snapshot) are free again.
    for (int i = FUndo.FileCount; i < FFileCount; ++i) {
        FFileLines[i].Clear();
        FFilePaths[i].clear();
        FMarks[i] = {};
    }
    FFileCount = FUndo.FileCount;
    FCurrentFile = FUndo.CurrentFile;
    FCurrentRecord = FUndo.CurrentRecord;
    FModified = FUndo.Modified;
    FCurrentMachine.Name = FUndo.MachineName;
    FUndo.Lines.clear();
    FUndo.Paths.clear();
    FUndo.Marks.clear();
    FUndoAvailable = false;
}

bool TPFile::FindNextByName()
{
    if (FSearchText.empty())
        return false;
    if (FSearchText != FSearch.Text) {
        FSearch.File = 0;
        FSearch.Line = 0;
    }
    FSearch.Text = FSearchText;
    std::string key = Cp932Upper(FSearchText);
    for (int f = std::max(FSearch.File, 0); f < FFileCount; ++f) {
        const TLineList& lines = FFileLines[f];
        for (int i = f == FSearch.File ? std::max(FSearch.Line, 0) : 0; i < lines.Count(); ++i) {
            if (Cp932Find(Cp932Upper(LineName(lines[i])), key) == std::string::npos)
                continue;
            FSearch.File = f;
            FSearch.Line = i + 1;
            SelectMachine(f, i);
            return true;
        }
    }
    FSearch.File = 0;
    FSearch.Line = 0;
    return false;
}

// Every (line of file i, line of a later file k) pair with equal upper-cased names appends the
// name of file i's line, in the order of i, its lines, k and k's lines. Counting each name's
// occurrences in the later files gives the same list without comparing every pair.
bool TPFile::FindDuplicateNames(std::vector<std::string>& list)
{
    std::vector<std::vector<std::string>> upper(FFileCount);
    for (int f = 0; f < FFileCount; ++f) {
        upper[f].reserve(FFileLines[f].Count());
        for (const std::string& line : FFileLines[f])
            upper[f].push_back(Cp932Upper(LineName(line)));
    }
    // hits[f][j]: how many lines of files after f bear the name of line j of file f.
    std::vector<std::vector<int>> hits(FFileCount);
    std::unordered_map<std::string, int> later;
    for (int f = FFileCount - 1; f >= 0; --f) {
        hits[f].reserve(upper[f].size());
        for (const std::string& name : upper[f]) {
            auto found = later.find(name);
            hits[f].push_back(found == later.end() ? 0 : found->second);
        }
        for (const std::string& name : upper[f])
            ++later[name];
    }
    bool any = false;
    for (int f = 0; f < FFileCount; ++f)
        for (int j = 0; j < FFileLines[f].Count(); ++j)
            for (int n = 0; n < hits[f][j]; ++n) {
                list.push_back(LineName(FFileLines[f][j]));
                any = true;
            }
    return any;
}

std::string TPFile::FileStem(std::string_view path)
{
    // Walk whole characters: "\" is also the second byte of some double-byte characters.
    size_t start = 0;
    for (size_t i = 0; i < path.size(); i += Cp932CharLength(path, i)) {
        char c = path[i];
        if (c == '\\' || c == ':' || c == '/')
            start = i + 1;
    }
    std::string_view name = path.substr(start);
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}
