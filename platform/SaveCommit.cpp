/*
 * Saves several files as one operation that can be finished after a kill. SaveTogether prepares
 * the temporaries, writes a record when two or more renames are due, makes the renames and then
 * removes the record. FinishCommit reads a record left behind and makes the renames still open.
 * Failures go to the caller's CommitAsk, whose answer is to try again, leave the file out or stop.
 */
#include "platform/SaveCommit.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <string_view>
#include <unistd.h>

#include "platform/FileIo.h"

namespace
{

// A record is this line, the count of renames, a temporary and a target for each, and then End,
// which shows that it was written to its end.
constexpr std::string_view Magic = "TessarynCommit 1\n";
constexpr std::string_view End = "end\n";

// The length in front lets a name hold colons or newlines: "a.txt" is written as "5:a.txt" and a
// newline.
void PutText(std::string& out, const std::string& text)
{
    out += std::to_string(text.size());
    out += ':';
    out += text;
    out += '\n';
}

bool TakeText(std::string_view& rest, std::string& text)
{
    size_t length = 0;
    const auto [next, code] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
    // The order of the tests matters: `digits` is checked against the size first, then `length`
    // against what is left, so neither the subtractions nor the indexing can leave the text.
    const size_t digits = static_cast<size_t>(next - rest.data());
    if (code != std::errc() || digits == 0 || digits >= rest.size() || rest[digits] != ':' ||
        length > rest.size() - digits - 1 || rest.size() - digits - 1 - length < 1 ||
        rest[digits + 1 + length] != '\n')
        return false;
    text.assign(rest.substr(digits + 1, length));
    // Digits, colon, text and newline: for "a.txt" 1 + 2 + 5 = 8 bytes.
    rest.remove_prefix(digits + 2 + length);
    return true;
}

// A temporary TAtomicWrite made for this target: the target's name, our infix, six letters.
bool OursFor(const std::string& temp, const std::string& target)
{
    return temp.size() == target.size() + TempInfix.size() + 6 &&
           temp.compare(0, target.size(), target) == 0 &&
           std::string_view(temp).substr(target.size(), TempInfix.size()) == TempInfix;
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// The steps of SaveTogether, over the files it was given.
class TTogetherSave
{
public:
    TTogetherSave(const std::string& recordPath, std::vector<TCommitFile>& files,
                  const CommitAsk& ask)
        : FRecord(recordPath), FFiles(files), FAsk(ask)
    {
    }

    // Step 1: every temporary written and synced; nothing is replaced yet. False on Abort.
    bool PrepareAll()
    {
        for (size_t i = 0; i < FFiles.size(); ++i) {
            FFiles[i].Renamed = false;
            TAtomicWrite write;
            const SaveAnswer answer = PrepareOne(i, write, true);
            if (answer == SaveAnswer::Abort)
                return false; // the temporaries go with FPending
            // Retry here means written. An ignored file gets no entry, so an index into FPending
            // may differ from the file's index, which File keeps.
            if (answer != SaveAnswer::Ignore)
                FPending.push_back({i, std::move(write)});
        }
        return true;
    }

    // Step 2: the record, so that a kill during the renames is finished at the next start
    // (one rename alone is atomic already). False on Abort.
    bool Record()
    {
        // FRenames runs parallel to FPending; RenameOne relies on the same index in both.
        for (const TPending& item : FPending)
            FRenames.emplace_back(item.Write.Temp(), item.Write.Target());
        while (FRenames.size() >= 2) {
            int error = 0;
            if (WriteCommitRecord(FRecord, FRenames, &error)) {
                FRecorded = true;
                return true;
            }
            // One past the last file's index tells the callback that the record failed, not a
            // file. Ignore goes on without a record, so a kill during the renames could not be
            // finished.
            const SaveAnswer answer = Ask(FFiles.size(), error);
            if (answer != SaveAnswer::Retry)
                return answer == SaveAnswer::Ignore;
        }
        return true;
    }

    // Step 3: the renames, then the folders synced so the renames last, then the record goes.
    bool RenameAll()
    {
        bool done = true;
        for (size_t k = 0; done && k < FPending.size(); ++k)
            done = RenameOne(k);
        // Runs after an Abort too, for the renames already made; those files stay replaced.
        for (const auto& [folder, target] : FFolders)
            SyncFolderOf(target);
        // Only after the folders are synced: a power cut might otherwise keep the record's removal
        // and lose a rename.
        if (FRecorded)
            RemoveCommitRecord(FRecord);
        return done;
    }

private:
    struct TPending {
        size_t File;
        TAtomicWrite Write;
    };

    SaveAnswer Ask(size_t file, int error) const
    {
        // Without a callback the first failure stops the save.
        return FAsk ? FAsk(file, error) : SaveAnswer::Abort;
    }

    // Writes file `i`'s temporary, asking until it is written (Retry answers nothing else)
    // or the answer is Abort or Ignore.
    SaveAnswer PrepareOne(size_t i, TAtomicWrite& write, bool before)
    {
        TCommitFile& file = FFiles[i];
        for (;;) {
            int error = 0;
            // Before runs again on each retry of the first step, but not when RenameOne prepares a
            // new temporary.
            bool ok = !before || !file.Before || file.Before(error);
            if (ok && !write.Prepare(file.Path, file.Bytes)) {
                ok = false;
                error = write.Error();
            }
            if (ok)
                return SaveAnswer::Retry;
            const SaveAnswer answer = Ask(i, error);
            if (answer != SaveAnswer::Retry)
                return answer;
        }
    }

    // False on Abort.
    bool RenameOne(size_t k)
    {
        TPending& item = FPending[k];
        for (;;) {
            if (item.Write.Commit()) {
                FFiles[item.File].Renamed = true;
                const std::string& target = item.Write.Target();
                // The key is the folder with its slash, "/data/" for "/data/a.txt", and "" for a
                // bare name, as npos + 1 is 0. emplace keeps the first target, so each folder is
                // synced once.
                FFolders.emplace(target.substr(0, target.rfind('/') + 1), target);
                return true;
            }
            SaveAnswer answer = Ask(item.File, item.Write.Error());
            // The failed Commit has removed its temporary, so the bytes are written anew before
            // the next rename.
            if (answer == SaveAnswer::Retry)
                answer = PrepareOne(item.File, item.Write, false);
            if (answer != SaveAnswer::Retry)
                return answer == SaveAnswer::Ignore;
            // The record names the new temporary, for a kill from here on.
            FRenames[k].first = item.Write.Temp();
            // The record is itself replaced atomically, so a kill finds the old or the new one.
            // Renames already made stay listed; FinishCommit skips them because their temporaries
            // are gone.
            if (FRecorded)
                WriteCommitRecord(FRecord, FRenames);
        }
    }

    // These refer to SaveTogether's arguments, so the object must not outlive that call.
    const std::string& FRecord;
    std::vector<TCommitFile>& FFiles;
    const CommitAsk& FAsk;
    // Owns the temporaries: those not renamed are removed when the object is destroyed.
    std::vector<TPending> FPending;
    CommitRenames FRenames;
    bool FRecorded = false;
    std::map<std::string, std::string> FFolders; // folder -> a file in it
};

} // namespace

std::string CommitRecordPath(const std::string& settingsPath)
{
    return settingsPath + ".commit";
}

bool WriteCommitRecord(const std::string& recordPath, const CommitRenames& renames, int* error)
{
    std::string out(Magic);
    out += std::to_string(renames.size()) + "\n";
    for (const auto& [temp, target] : renames) {
        PutText(out, temp);
        PutText(out, target);
    }
    out += End;
    return WriteFileAtomically(recordPath, out, error);
}

void RemoveCommitRecord(const std::string& recordPath)
{
    if (std::remove(recordPath.c_str()) == 0)
        SyncFolderOf(recordPath);
}

bool FinishCommit(const std::string& recordPath, std::vector<std::string>* finished)
{
    std::string bytes;
    // No readable record means there is nothing to finish.
    if (!ReadWholeFile(recordPath, bytes))
        return true;
    std::string_view rest(bytes);
    CommitRenames renames;
    size_t count = 0;
    bool whole = rest.substr(0, Magic.size()) == Magic;
    if (whole) {
        rest.remove_prefix(Magic.size());
        const auto [next, code] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
        // The end is tested before `next` is read.
        whole = code == std::errc() && next != rest.data() + rest.size() && *next == '\n' &&
                count <= rest.size() / 6; // "0:\n" twice at the least per rename
        if (whole)
            rest.remove_prefix(static_cast<size_t>(next - rest.data()) + 1);
    }
    for (size_t i = 0; whole && i < count; ++i) {
        std::string temp, target;
        whole = TakeText(rest, temp) && TakeText(rest, target);
        if (whole)
            renames.emplace_back(std::move(temp), std::move(target));
    }
    // The whole record is parsed before the first rename, so a cut or altered one is dropped with
    // no file touched.
    if (!whole || rest != End) {
        RemoveCommitRecord(recordPath);
        return true;
    }
    std::map<std::string, std::string> folders;
    for (const auto& [temp, target] : renames) {
        if (!OursFor(temp, target) || !Exists(temp))
            continue; // renamed before the kill (or not ours to touch)
        // The record stays, so a later call can try again; pairs already renamed are then skipped.
        if (::rename(temp.c_str(), target.c_str()) != 0)
            return false;
        folders.emplace(target.substr(0, target.rfind('/') + 1), target);
        // Lists just the targets renamed by this call, not those done before the kill.
        if (finished != nullptr)
            finished->push_back(target);
    }
    for (const auto& [folder, target] : folders)
        SyncFolderOf(target);
    RemoveCommitRecord(recordPath);
    return true;
}

bool SaveTogether(const std::string& recordPath, std::vector<TCommitFile>& files,
                  const CommitAsk& ask)
{
    TTogetherSave save(recordPath, files, ask);
    // A false result can come after some files were replaced, and a true one with files ignored;
    // Renamed tells for each file.
    return save.PrepareAll() && save.Record() && save.RenameAll();
}
