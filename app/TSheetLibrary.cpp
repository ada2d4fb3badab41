/*
 * Holds the listed sheet files in memory with their machines, the selection, one undo step and the
 * place of a name search. Reading a file appends an entry; an edit keeps an undo copy, changes the
 * entry's machines and marks it modified; a successful save clears the mark. Files are known by
 * their index, so removing a file or restoring the list also drops the selection and the undo
 * step. Paths stay in CP932 as the settings hold them and are converted to UTF-8 for disk access
 * and messages.
 */
#include "app/TSheetLibrary.h"

#include <algorithm>
#include <string_view>

#include "app/LibraryList.h"
#include "app/SheetRecovery.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/NumberText.h"
#include "platform/ShownText.h"
#include "platform/TIniFile.h"
#include "sheets/SheetFile.h"

namespace
{

std::string Utf8Path(const std::string& cp932)
{
    return Cp932ToUtf8(cp932);
}

// A problem as a message shows it: the names it quotes come from the file.
std::string ShownProblem(const std::string& utf8Path, SheetFileProblem problem)
{
    problem.Message = ShownText(problem.Message, TextCode::Utf8);
    return FormatSheetProblem(utf8Path, problem);
}

// A file can hold hundreds of problems; the first few tell the user what is wrong.
void AddProblems(const std::string& utf8Path, const SheetFileContents& contents,
                 std::vector<std::string>& problems)
{
    constexpr size_t Shown = 10;
    for (size_t i = 0; i < contents.Problems.size() && i < Shown; ++i)
        problems.push_back(ShownProblem(utf8Path, contents.Problems[i]));
    if (contents.Problems.size() > Shown)
        problems.push_back(utf8Path + Format(": ほか%zu件", contents.Problems.size() - Shown));
}

// `except` lets a machine be stored again under its own name; -1 matches no index, so every
// machine is compared.
bool NameTaken(const std::vector<Sheet>& machines, const std::string& name, int except = -1)
{
    for (size_t i = 0; i < machines.size(); ++i)
        if (static_cast<int>(i) != except && machines[i].Name == name)
            return true;
    return false;
}

// `name`, or the first of "name~ｺﾋﾟｰ", "name~ｺﾋﾟｰ2", ... the machines do not have, its name
// shortened as far as a sheet name's length needs.
std::string FreeName(const std::vector<Sheet>& machines, const std::string& name)
{
    if (!NameTaken(machines, name))
        return name;
    for (int n = 1;; ++n) {
        const std::string suffix = n == 1 ? "~ｺﾋﾟｰ" : "~ｺﾋﾟｰ" + std::to_string(n);
        // Each try starts from the full name, since the suffix grows with n and may need a deeper
        // cut. Validity is asked of base and suffix together, one character less each time.
        std::string base = name;
        while (!base.empty() && !IsValidSheetName(base + suffix)) {
            // The last character: its continuation bytes, then its first byte.
            while ((static_cast<unsigned char>(base.back()) & 0xC0) == 0x80 && base.size() > 1)
                base.pop_back();
            base.pop_back();
        }
        if (!NameTaken(machines, base + suffix))
            return base + suffix;
    }
}

} // namespace

bool TSheetLibrary::Modified() const
{
    return FListModified || std::any_of(FFiles.begin(), FFiles.end(),
                                        [](const SheetFileEntry& file) { return file.Modified; });
}

void TSheetLibrary::SelectFile(int file)
{
    if (!HasFile(file))
        file = -1;
    // Choosing the current file again keeps its selected machine instead of jumping to the first.
    if (file == FCurrentFile)
        return;
    FCurrentFile = file;
    FCurrentMachine = file >= 0 && !Entry(file).Machines.empty() ? 0 : -1;
}

void TSheetLibrary::SelectMachine(int machine)
{
    const int rows =
        HasFile(FCurrentFile) ? static_cast<int>(File(FCurrentFile).Machines.size()) : 0;
    // Without a file or machines, rows - 1 is -1, which means no selection. After the last of
    // three rows is deleted, index 2 becomes 1.
    FCurrentMachine = std::min(machine, rows - 1);
}

const Sheet* TSheetLibrary::Selected() const
{
    if (!HasFile(FCurrentFile))
        return nullptr;
    const auto& machines = File(FCurrentFile).Machines;
    if (FCurrentMachine < 0 || FCurrentMachine >= static_cast<int>(machines.size()))
        return nullptr;
    // Points into the entry's own vector, so it holds only until machines or files are added,
    // removed or restored.
    return &machines[static_cast<size_t>(FCurrentMachine)];
}

void TSheetLibrary::LoadList(const TIniFile& ini, const std::string& libraryNumber,
                             std::vector<std::string>& problems)
{
    // A file that is unreadable or already listed gets no entry, so the list in memory differs
    // from the stored one and counts as modified. Files are appended to those already held.
    for (const std::string& path : ReadFileList(ini, Settings::SheetFiles, libraryNumber))
        if (ReadListedFile(path, problems) != AddResult::Added)
            FListModified = true;
}

void TSheetLibrary::SaveList(TIniFile& ini, const std::string& libraryNumber) const
{
    std::vector<std::string> paths;
    for (const SheetFileEntry& file : FFiles)
        paths.push_back(file.Path);
    WriteFileList(ini, Settings::SheetFiles, libraryNumber, paths);
}

int TSheetLibrary::IndexOfFile(const std::string& path) const
{
    // The plain comparison comes first because it also finds a listed file that is gone from the
    // disk. The file ids then catch one file reached by two spellings of its path.
    for (int i = 0; i < FileCount(); ++i)
        if (File(i).Path == path)
            return i;
    FileId id;
    if (!GetFileId(Utf8Path(path), id))
        return -1;
    for (int i = 0; i < FileCount(); ++i) {
        FileId other;
        if (GetFileId(Utf8Path(File(i).Path), other) && other == id)
            return i;
    }
    return -1;
}

TSheetLibrary::AddResult TSheetLibrary::AddFile(const std::string& path,
                                                std::vector<std::string>& problems)
{
    // LoadList calls ReadListedFile directly, so a start that reads every listed file does not
    // mark the list modified; only a file added here does.
    const AddResult result = ReadListedFile(path, problems);
    if (result == AddResult::Added)
        FListModified = true;
    return result;
}

TSheetLibrary::AddResult TSheetLibrary::ReadListedFile(const std::string& path,
                                                       std::vector<std::string>& problems)
{
    // Two entries for one file would each hold their own machines, and saving one would overwrite
    // the other's edits.
    if (IndexOfFile(path) >= 0)
        return AddResult::Listed;
    const std::string utf8 = Utf8Path(path);
    // A save killed before its commit record left its temporaries; they are nobody's now.
    RemoveStaleTemporaries(utf8);
    SheetFileContents contents = ReadSheetFile(utf8);
    if (!contents.Opened) {
        problems.push_back(utf8 + ": ファイルを読めません");
        return AddResult::Unreadable;
    }
    SheetFileEntry entry;
    entry.Path = path;
    entry.Machines = std::move(contents.Machines);
    entry.HasComments = contents.HasComments;
    entry.HadProblems = HasSheetErrors(contents);
    AddProblems(utf8, contents, problems);
    FFiles.push_back(std::move(entry));
    return AddResult::Added;
}

// Takes the machines as given, without reading the disk or looking for the path in the list, so
// the caller must know it is not listed yet.
void TSheetLibrary::AddWrittenFile(const std::string& path, std::vector<Sheet> machines)
{
    SheetFileEntry entry;
    entry.Path = path;
    entry.Machines = std::move(machines);
    FFiles.push_back(std::move(entry));
    FListModified = true;
}

void TSheetLibrary::RemoveFile(int file)
{
    if (!HasFile(file))
        return;
    FFiles.erase(FFiles.begin() + file);
    FUndo.reset(); // the files after it moved up
    FListModified = true;
    // The selection goes even when another file was removed, as the indexes behind that one have
    // shifted.
    FCurrentFile = -1;
    FCurrentMachine = -1;
}

// Must run before the change, as it copies the machines as they stand. It replaces the step kept
// before, so one edit can be undone. The selected machine is kept only when this file is the
// current one.
void TSheetLibrary::KeepUndo(int file)
{
    const SheetFileEntry& entry = File(file);
    FUndo = UndoPoint{file, entry.Machines, file == FCurrentFile ? FCurrentMachine : -1,
                      entry.Modified};
}

void TSheetLibrary::Changed(int file)
{
    Entry(file).Modified = true;
}

bool TSheetLibrary::StoreMachine(int file, int index, const Sheet& sheet, std::string* problem)
{
    if (!HasFile(file))
        return false;
    SheetFileEntry& entry = Entry(file);
    // `index` names the machine being replaced and is left out of the comparison; an index outside
    // the list means a new machine, checked against all.
    if (NameTaken(entry.Machines, sheet.Name, index)) {
        if (problem != nullptr)
            *problem = "このﾌｧｲﾙには同じ名前の機種があります";
        return false;
    }
    // Comes after the name check, so a refused machine does not cost the user the earlier undo
    // step.
    KeepUndo(file);
    if (index < 0 || index >= static_cast<int>(entry.Machines.size())) {
        entry.Machines.push_back(sheet);
        index = static_cast<int>(entry.Machines.size()) - 1;
    } else {
        entry.Machines[static_cast<size_t>(index)] = sheet;
    }
    Changed(file);
    if (file == FCurrentFile)
        FCurrentMachine = index;
    return true;
}

void TSheetLibrary::AddMachines(int file, std::vector<Sheet> machines)
{
    if (!HasFile(file) || machines.empty())
        return;
    // One copy before the loop makes the whole batch a single undo step.
    KeepUndo(file);
    SheetFileEntry& entry = Entry(file);
    for (Sheet& sheet : machines) {
        // The machines just added are compared as well, so two incoming machines named "A" become
        // "A" and "A~ｺﾋﾟｰ" in a file that had neither.
        sheet.Name = FreeName(entry.Machines, sheet.Name);
        entry.Machines.push_back(std::move(sheet));
    }
    Changed(file);
    if (file == FCurrentFile)
        FCurrentMachine = static_cast<int>(entry.Machines.size()) - 1;
}

void TSheetLibrary::DeleteMachine(int file, int index)
{
    if (!HasFile(file) || index < 0 || index >= static_cast<int>(File(file).Machines.size()))
        return;
    KeepUndo(file);
    SheetFileEntry& entry = Entry(file);
    entry.Machines.erase(entry.Machines.begin() + index);
    Changed(file);
    // The row number is kept and only held within the shorter list: when the selected machine is
    // deleted, the next one takes its place, or the previous one if it was the last.
    if (file == FCurrentFile)
        SelectMachine(FCurrentMachine);
}

// Answers true once per entry while it has comments, because asking sets CommentsTold. `file` must
// be a valid index.
bool TSheetLibrary::TakeCommentsNotice(int file)
{
    SheetFileEntry& entry = Entry(file);
    if (!entry.HasComments || entry.CommentsTold)
        return false;
    entry.CommentsTold = true;
    return true;
}

void TSheetLibrary::Undo()
{
    if (!CanUndo())
        return;
    SheetFileEntry& entry = Entry(FUndo->File);
    entry.Machines = std::move(FUndo->Machines);
    // Written meanwhile, the file on the disk holds the change: it differs from the window now.
    entry.Modified = FUndo->Modified || !entry.Modified;
    FCurrentMachine = FUndo->CurrentMachine;
    FUndo.reset();
}

// The returned indexes run in step with what is appended to `files`: the k-th belongs to the k-th
// new element. FilesSaved depends on this, so a skipped file must be left out of all three lists.
std::vector<int> TSheetLibrary::AddSaveFiles(
    std::vector<TCommitFile>& files, std::vector<std::string>& listed,
    const std::function<bool(const SheetFileEntry&)>& overwriteIncomplete) const
{
    std::vector<int> added;
    for (int i = 0; i < FileCount(); ++i) {
        const SheetFileEntry& file = File(i);
        if (!file.Modified)
            continue;
        // The machines the reader left out are still in the file on the disk; writing over
        // it would lose them, so only the user's word does that.
        if (file.HadProblems && !overwriteIncomplete(file))
            continue;
        files.push_back({Utf8Path(file.Path), WriteSheetText(file.Machines), {}, false});
        listed.push_back(file.Path);
        added.push_back(i);
    }
    return added;
}

void TSheetLibrary::FilesSaved(const std::vector<TCommitFile>& files, size_t first,
                               const std::vector<int>& saved)
{
    // `first` is the size `files` had before AddSaveFiles. With first 2 and saved {0, 3}, files[2]
    // is library file 0 and files[3] is library file 3. One not renamed stays modified, so the
    // next save takes it up again. The library's list must not change in between.
    for (size_t k = 0; k < saved.size() && first + k < files.size(); ++k)
        if (files[first + k].Renamed && HasFile(saved[k]))
            Written(saved[k]);
}

bool TSheetLibrary::SaveFile(int file)
{
    // A failed write returns before Written, so the entry stays modified.
    if (!SaveSheetFile(Utf8Path(File(file).Path), File(file).Machines))
        return false;
    Written(file);
    return true;
}

void TSheetLibrary::Written(int file)
{
    // The file now holds what the library shows, and nothing it could not read.
    SheetFileEntry& entry = Entry(file);
    entry.Modified = false;
    entry.HadProblems = false;
    entry.HasComments = false;
}

RecoveredSheets TSheetLibrary::ToRecovery(const std::string& settingsPath,
                                          const std::string& libraryNumber) const
{
    RecoveredSheets sheets;
    sheets.SettingsPath = settingsPath;
    sheets.LibraryNumber = libraryNumber;
    for (const SheetFileEntry& file : FFiles) {
        RecoveredSheetFile entry;
        entry.Path = file.Path;
        entry.Changed = file.Modified;
        // An unchanged file goes in by its path alone; Restore reads its machines from the disk
        // again.
        if (file.Modified)
            entry.Text = WriteSheetText(file.Machines);
        sheets.Files.push_back(std::move(entry));
    }
    return sheets;
}

void TSheetLibrary::Restore(const RecoveredSheets& sheets, std::vector<std::string>& problems)
{
    // Entries are gathered in a local list and replace the old ones together at the end.
    std::vector<SheetFileEntry> files;
    for (const RecoveredSheetFile& file : sheets.Files) {
        const std::string utf8 = Utf8Path(file.Path);
        SheetFileContents contents = file.Changed ? ParseSheetText(file.Text) : ReadSheetFile(utf8);
        // Opened is asked only of files read from the disk; a changed file was parsed from the
        // recovery's text, whether or not its path can still be read.
        if (!file.Changed && !contents.Opened) {
            problems.push_back(utf8 + ": ファイルを読めません");
            continue;
        }
        for (const SheetFileProblem& problem : contents.Problems)
            problems.push_back(ShownProblem(utf8, problem));
        SheetFileEntry entry;
        entry.Path = file.Path;
        entry.Machines = std::move(contents.Machines);
        // A changed file's text was written from the machines by ToRecovery, so the comments
        // notice is not wanted for it.
        entry.HasComments = !file.Changed && contents.HasComments;
        entry.HadProblems = HasSheetErrors(contents);
        // Not on the disk yet: the close asks to save.
        entry.Modified = file.Changed;
        files.push_back(std::move(entry));
    }
    FFiles = std::move(files);
    FListModified = true;
    FCurrentFile = -1;
    FCurrentMachine = -1;
    FUndo.reset();
    // The search holds file and machine indexes of the list just replaced.
    FSearch = {};
}

// Continues from the place kept in FSearch and does not wrap round: with no further match it stops
// the search and returns nothing. The key is converted to upper case once, as SheetNameHolds
// expects.
std::optional<std::pair<int, int>> TSheetLibrary::FindNextByName()
{
    if (FSearch.On && !FSearch.Text.empty()) {
        const std::string key = Cp932Upper(FSearch.Text);
        for (int f = std::max(FSearch.File, 0); f < FileCount(); ++f) {
            const std::vector<Sheet>& machines = File(f).Machines;
            // Only the file the search stopped in starts part way. After a hit on machine 2 of
            // file 0, the next call starts at machine 3 there, then takes file 1 from 0.
            for (int i = f == FSearch.File ? std::max(FSearch.Machine, 0) : 0;
                 i < static_cast<int>(machines.size()); ++i) {
                if (!SheetNameHolds(machines[static_cast<size_t>(i)].Name, key))
                    continue;
                FSearch.File = f;
                FSearch.Machine = i + 1;
                return std::pair{f, i};
            }
        }
    }
    StopSearch();
    return std::nullopt;
}

// The key must already be upper-case CP932. A name that converts whole is searched in one piece;
// otherwise it is split at the characters CP932 lacks and each run between them is searched, so a
// match cannot reach across such a character.
bool SheetNameHolds(const std::string& name, const std::string& upperKey)
{
    std::string cp932;
    if (TryUtf8ToCp932(name, cp932))
        return Cp932Find(Cp932Upper(cp932), upperKey) != std::string::npos;
    std::string run;
    for (size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The first byte gives the character's length: 0x41 is 1, 0xE3 is 3, 0xF0 is 4. A stray
        // continuation byte counts as 1, so the loop always moves on.
        size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A character cut off at the end of the name is held to the bytes left.
        length = std::min(length, name.size() - i);
        std::string one;
        if (TryUtf8ToCp932(std::string_view(name).substr(i, length), one)) {
            run += one;
        } else {
            if (Cp932Find(Cp932Upper(run), upperKey) != std::string::npos)
                return true;
            run.clear();
        }
        i += length;
    }
    // The run after the last unconvertible character has not been searched yet.
    return Cp932Find(Cp932Upper(run), upperKey) != std::string::npos;
}
