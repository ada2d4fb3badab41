#pragma once
// The journal file: the sessions of play in one SQLite file ("journal.sqlite" in the data
// folder), shared by the window program and the CLI at the same time.
//
// The file carries its schema version (PRAGMA user_version) and our application id; an older
// file is brought forward in one transaction when it is opened. It runs in WAL mode with a busy
// timeout, so one program's write waits for the other's instead of failing, and every change is
// one transaction: a failed write (a full disk, a lost lock) leaves the file as it was and is
// reported. A file that is not a journal, or is damaged, or comes from a newer program, is
// reported and never written; a fresh journal in its place is only made on the user's word
// (SetAside).
//
// Opening or creating the file is one transaction, tried again while another program holds the
// file, so two programs starting at once both get the same journal. A read-only opening (list,
// totals, export) never creates or changes the file, nor its WAL files where it may not: a
// missing, empty or older file is read through a copy in memory, and so is a journal the user
// may only read in a folder the user may not write.
//
// Every statement is prepared with bound parameters; no text of the user's ever becomes SQL.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal/JournalSession.h"

struct sqlite3;
struct sqlite3_stmt;

enum class JournalProblem { CannotOpen, NotAJournal, Damaged, Newer, WriteFailed, BadSession };
enum class JournalAccess { ReadWrite, ReadOnly };

// Message in UTF-8 (Japanese), with the kind of problem for the caller to offer what fits.
class EJournalError : public std::runtime_error
{
public:
    EJournalError(JournalProblem problem, const std::string& messageUtf8)
        : std::runtime_error(messageUtf8), Problem(problem)
    {
    }
    JournalProblem Problem;
};

// The sessions a list or a total covers. Empty fields do not filter; dates are inclusive.
struct JournalFilter {
    std::string From; // "YYYY-MM-DD"
    std::string To;
    std::string Hall;    // exact name
    std::string Machine; // exact name
};

// What an import added: the new sessions' ids in order, and how many of the sessions given were
// in the journal already.
struct JournalImport {
    std::vector<int64_t> Ids;
    size_t Skipped = 0;
};

class TJournal
{
public:
    static constexpr int SchemaVersion = 3;
    static constexpr int32_t ApplicationId = 0x54737279; // "Tsry"

    // Opens the journal, creating it (and its folder) when the file does not exist. Throws
    // EJournalError for a file that cannot be used; such a file is left exactly as it was.
    // ReadOnly: nothing is created or written; a file that does not exist, or is empty, is an
    // empty journal, and an older one is brought forward in memory only.
    explicit TJournal(const std::string& path, JournalAccess access = JournalAccess::ReadWrite);
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    const std::string& Path() const { return FPath; }

    // Each change is one transaction. Add and Update refuse a session that SessionProblem
    // refuses (EJournalError, BadSession); a write that does not reach the file throws
    // EJournalError (WriteFailed) and changes nothing.
    int64_t Add(const JournalSession& session);
    void Update(const JournalSession& session); // by its Id; BadSession when there is none
    bool Delete(int64_t id);
    // All or none of the sessions are added, in one transaction; their new ids in order.
    std::vector<int64_t> AddAll(const std::vector<JournalSession>& sessions);
    // As AddAll, but a session the journal already holds is not added again. The same session
    // is the same day, times, hall, machine and amounts; its note and its copies of the hall
    // and the machine do not count, so a re-read export whose notes were edited in a
    // spreadsheet is still the same days. Each stored session answers for one session given,
    // so two equal days in the file match two stored ones.
    JournalImport AddNew(const std::vector<JournalSession>& sessions);
    // The ids of the stored sessions that are the same day as `session` (SameDayKey), oldest
    // first: a second `add` of one day is a duplicate unless the user says otherwise.
    std::vector<int64_t> SameDays(const JournalSession& session);

    // The mapping of a spreadsheet's columns (field → header) the last import used, so that the
    // next file of the same spreadsheet reads without asking again.
    std::map<std::string, std::string> ImportMapping();
    void KeepImportMapping(const std::map<std::string, std::string>& mapping);

    // A consistent copy of the whole journal at `target` while it is in use (SQLite's backup),
    // written beside it under a temporary name and renamed into place, one file with no WAL
    // files beside it. The journal itself is never a target.
    void Backup(const std::string& target);

    std::optional<JournalSession> Find(int64_t id);
    // Newest first: by date, then start, then the order they were added.
    std::vector<int64_t> ListIds(const JournalFilter& filter = {});
    std::vector<JournalSession> List(const JournalFilter& filter = {});
    int64_t Count();
    // Changes whenever another connection (another program) has committed a change since the
    // last call; a window compares it to know when to read its list again.
    int64_t DataVersion();
    // The names in use, for the filters' choices, in name order.
    std::vector<std::string> Halls();
    std::vector<std::string> Machines();

    // Renames an unusable file (and its WAL files) out of the way as PATH.damaged (or
    // PATH.damaged-2, ...) and returns that name; the caller then opens a fresh journal.
    static std::string SetAside(const std::string& path);

private:
    class TStatement;
    class TCopies;
    struct FileHeader {
        int64_t AppId = 0, Version = 0, Objects = 0;
        bool Empty() const { return AppId == 0 && Version == 0 && Objects == 0; }
    };
    void Exec(const char* sql);
    // `name`: a URI of the file for SQLITE_OPEN_URI; empty: the path itself.
    bool OpenFile(int flags, const std::string& name = {});
    [[noreturn]] void CannotOpen(bool write);
    void CheckOpen();
    void OpenReadOnly();
    bool OpenForReading();
    void QuickCheck();
    FileHeader ReadHeader();
    void CheckHeader(const FileHeader& header);
    void CheckTables();
    void EnsureWal();
    void Migrate();
    void MigrateFrom(int64_t version);
    void OpenInMemoryCopy(bool copyFile);
    bool Busy() const;
    void Begin();
    void Commit();
    void Rollback();
    int64_t Insert(const JournalSession& session);
    void CheckSessions(const std::vector<JournalSession>& sessions);
    int64_t CopyId(const char* table, const JournalSession& session);
    void DropUnusedCopies();
    [[noreturn]] void Fail(JournalProblem problem, const std::string& what);

    std::string FPath;
    JournalAccess FAccess = JournalAccess::ReadWrite;
    sqlite3* FDb = nullptr;
    int FLastCode = 0;      // the SQLite result of the last failure, to tell a busy file
    std::string FOpenError; // SQLite's reason the last opening failed
};
