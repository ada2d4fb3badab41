// The journal file in SQLite.
#include "journal/TJournal.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace
{

// Version 1 kept each session's copies of its hall and machine in its own row, classic machines
// only and no saved balls. Version 2 keeps each distinct copy once (a year of days on one
// machine holds its text once, and a list reads no long texts) and adds sheets and saved balls.
// Copies are never changed once written; a copy no session uses any more is removed.
const char* const CreateVersion2 = R"(
CREATE TABLE hall_copy(id INTEGER PRIMARY KEY, hall_values TEXT NOT NULL UNIQUE);
CREATE TABLE machine_copy(id INTEGER PRIMARY KEY, machine_kind INTEGER NOT NULL,
  machine_spec TEXT NOT NULL, UNIQUE(machine_kind, machine_spec));
CREATE TABLE session(
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL, start TEXT NOT NULL, "end" TEXT NOT NULL,
  hall TEXT NOT NULL, hall_copy INTEGER NOT NULL REFERENCES hall_copy(id),
  machine TEXT NOT NULL, machine_copy INTEGER NOT NULL REFERENCES machine_copy(id),
  cash INTEGER NOT NULL, cash_spins INTEGER NOT NULL, held_spins INTEGER NOT NULL,
  jackpots INTEGER, balls_out INTEGER NOT NULL, saved_balls_used INTEGER NOT NULL DEFAULT 0,
  note TEXT NOT NULL DEFAULT '');
)";

// Frees the name session, so CreateVersion2 can run unchanged while the old rows wait under
// another name.
const char* const Version1Aside = "ALTER TABLE session RENAME TO session_v1";
// DISTINCT leaves one copy row per text, so each join below finds exactly one match and a session
// comes over once, under its old id. Two sessions with the same hall_values end up pointing at one
// hall_copy row. The copies must be filled before the sessions that look up their ids.
const char* const Version1To2 = R"(
INSERT INTO hall_copy(hall_values) SELECT DISTINCT hall_values FROM session_v1;
INSERT INTO machine_copy(machine_kind, machine_spec)
  SELECT DISTINCT 0, machine_spec FROM session_v1;
INSERT INTO session(id, date, start, "end", hall, hall_copy, machine, machine_copy, cash,
    cash_spins, held_spins, jackpots, balls_out, saved_balls_used, note)
  SELECT s.id, s.date, s.start, s."end", s.hall, h.id, s.machine, m.id, s.cash, s.cash_spins,
    s.held_spins, s.jackpots, s.balls_out, 0, s.note
  FROM session_v1 s JOIN hall_copy h ON h.hall_values = s.hall_values
    JOIN machine_copy m ON m.machine_kind = 0 AND m.machine_spec = s.machine_spec;
DROP TABLE session_v1;
)";

// Version 3 adds where the player sat down and left (the data counter), the balls fed in held
// play, and ids that are never given again (AUTOINCREMENT): an old "delete 4" must not remove a
// later day. The table is made anew, since a column's AUTOINCREMENT cannot be added in place.
const char* const CreateVersion3Session = R"(
CREATE TABLE session_v3(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL, start TEXT NOT NULL, "end" TEXT NOT NULL,
  hall TEXT NOT NULL, hall_copy INTEGER NOT NULL REFERENCES hall_copy(id),
  machine TEXT NOT NULL, machine_copy INTEGER NOT NULL REFERENCES machine_copy(id),
  cash INTEGER NOT NULL, cash_spins INTEGER NOT NULL, held_spins INTEGER NOT NULL,
  jackpots INTEGER, balls_out INTEGER NOT NULL, saved_balls_used INTEGER NOT NULL DEFAULT 0,
  note TEXT NOT NULL DEFAULT '', start_count INTEGER NOT NULL DEFAULT 0,
  end_count INTEGER NOT NULL DEFAULT 0, held_balls INTEGER);
)";
const char* const Version2To3 = R"(
INSERT INTO session_v3(id, date, start, "end", hall, hall_copy, machine, machine_copy, cash,
    cash_spins, held_spins, jackpots, balls_out, saved_balls_used, note)
  SELECT id, date, start, "end", hall, hall_copy, machine, machine_copy, cash, cash_spins,
    held_spins, jackpots, balls_out, saved_balls_used, note FROM session;
DROP TABLE session;
ALTER TABLE session_v3 RENAME TO session;
)";
// session_same finds a duplicate day without walking every session of that date and start.
const char* const Version3Indexes = R"(
CREATE INDEX session_order ON session(date, start, id);
CREATE INDEX session_hall ON session(hall);
CREATE INDEX session_machine ON session(machine);
CREATE INDEX session_hall_copy ON session(hall_copy);
CREATE INDEX session_machine_copy ON session(machine_copy);
CREATE INDEX session_same ON session(date, start, "end", hall, machine, cash, cash_spins,
  held_spins, balls_out);
)";

const char* const Columns = R"(id, date, start, "end", hall, hall_copy, machine, machine_copy,
  cash, cash_spins, held_spins, jackpots, balls_out, saved_balls_used, note, start_count,
  end_count, held_balls)";

const char* const SameDayCondition = R"( WHERE date = ?1 AND start = ?2 AND "end" = ?3
  AND hall = ?4 AND machine = ?5 AND cash = ?6 AND cash_spins = ?7 AND held_spins = ?8
  AND jackpots IS ?9 AND balls_out = ?10 AND saved_balls_used = ?11 AND start_count = ?12
  AND end_count = ?13 AND held_balls IS ?14)";

// A write waits this long for the other program's transaction before it gives up: longer than
// any import of a year's spreadsheet takes, so an add made meanwhile waits and succeeds.
constexpr int BusyTimeoutMs = 30000;
// Opening is tried again this often while another program is creating or bringing the file
// forward (SQLite does not wait for every lock, e.g. the change to WAL mode).
constexpr int OpenAttempts = 200;
constexpr auto OpenRetryPause = std::chrono::milliseconds(25);

// SQLite's own timeout sleeps ever longer steps (up to 100 ms), so programs taking turns at a
// new file wait far longer than the other's write lasts; a short steady pause hands the file
// on as soon as it is free.
int WaitForTheOtherProgram(void*, int count)
{
    constexpr int PauseMs = 1;
    if (count * PauseMs >= BusyTimeoutMs)
        return 0;
    sqlite3_sleep(PauseMs);
    return 1;
}

// Why a file cannot be used, in the user's words: missing, a folder, or not allowed; "" when
// the file system sees nothing in the way (SQLite's own reason then says it).
std::string AccessReason(const std::string& path, bool write)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::path(path).parent_path();
    const std::string folderText = folder.empty() ? std::string(".") : folder.string();
    if (!fs::exists(path, error)) {
        if (!fs::is_directory(folderText, error))
            return "フォルダ " + folderText + " がありません";
        if (!write)
            return "ファイルがありません";
        return ::access(folderText.c_str(), W_OK | X_OK) != 0
                   ? "フォルダ " + folderText + " に書き込む権限がありません"
                   : std::string();
    }
    if (fs::is_directory(path, error))
        return "ファイルではなくフォルダです";
    if (::access(path.c_str(), R_OK) != 0)
        return "ファイルを読む権限がありません";
    if (write && ::access(path.c_str(), W_OK) != 0)
        return "ファイルに書き込む権限がありません";
    return {};
}

// The file as SQLite's URI names it, every byte beyond the plain ones escaped, so that no
// character of the path reads as a parameter.
std::string FileUri(const std::string& path, const char* parameters)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(path).string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~", c)) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri + "?" + parameters;
}

// What tells that the file changed: another program's write between two looks.
std::pair<uintmax_t, std::filesystem::file_time_type> StampOf(const std::string& path)
{
    std::error_code error;
    return {std::filesystem::file_size(path, error), std::filesystem::last_write_time(path, error)};
}

// Sorts SQLite's result codes into the kinds a caller can act on. Whatever is neither a foreign
// file nor corruption, such as a busy lock or a full disk, counts as WriteFailed.
JournalProblem ProblemOf(int code)
{
    // The low byte is the primary code; extended codes add detail above it. SQLITE_CORRUPT_INDEX
    // is 779, and 779 & 0xff is 11, plain SQLITE_CORRUPT.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return JournalProblem::NotAJournal;
    case SQLITE_CORRUPT:
        return JournalProblem::Damaged;
    default:
        return JournalProblem::WriteFailed;
    }
}

} // namespace

// One prepared statement; parameters are bound by position, never pasted into the SQL.
class TJournal::TStatement
{
public:
    TStatement(TJournal& journal, const std::string& sql) : FJournal(journal)
    {
        journal.FLastCode = sqlite3_prepare_v2(journal.FDb, sql.c_str(), -1, &FStmt, nullptr);
        if (journal.FLastCode != SQLITE_OK)
            journal.Fail(ProblemOf(sqlite3_errcode(journal.FDb)), "prepare");
    }
    ~TStatement() { sqlite3_finalize(FStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(int index, const std::string& text)
    {
        Check(sqlite3_bind_text(FStmt, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    TStatement& Bind(int index, int64_t value)
    {
        Check(sqlite3_bind_int64(FStmt, index, value));
        return *this;
    }
    TStatement& Bind(int index, const std::optional<int64_t>& value)
    {
        Check(value ? sqlite3_bind_int64(FStmt, index, *value) : sqlite3_bind_null(FStmt, index));
        return *this;
    }
    // True while there is a row.
    TStatement& Reset()
    {
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        return *this;
    }
    bool Step()
    {
        const int code = sqlite3_step(FStmt);
        FJournal.FLastCode = code;
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            FJournal.Fail(ProblemOf(code), "step");
        return false;
    }
    int64_t Int(int column) const { return sqlite3_column_int64(FStmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(FStmt, column) == SQLITE_NULL; }
    std::string Text(int column) const
    {
        const auto* text = sqlite3_column_text(FStmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(FStmt, column)))
                    : std::string();
    }

    // Reads a row selected with Columns; the copies' texts are the caller's to fill in.
    JournalSession Session(int64_t& hallCopy, int64_t& machineCopy) const
    {
        JournalSession s;
        s.Id = Int(0);
        s.Date = Text(1);
        s.Start = Text(2);
        s.End = Text(3);
        s.Hall = Text(4);
        hallCopy = Int(5);
        s.Machine = Text(6);
        machineCopy = Int(7);
        s.Cash = Int(8);
        s.CashSpins = Int(9);
        s.HeldSpins = Int(10);
        if (!IsNull(11))
            s.Jackpots = Int(11);
        s.BallsOut = Int(12);
        s.SavedBallsUsed = Int(13);
        s.Note = Text(14);
        s.StartCount = Int(15);
        s.EndCount = Int(16);
        if (!IsNull(17))
            s.HeldBalls = Int(17);
        return s;
    }

private:
    void Check(int code)
    {
        FJournal.FLastCode = code;
        if (code != SQLITE_OK)
            FJournal.Fail(ProblemOf(code), "bind");
    }
    TJournal& FJournal;
    sqlite3_stmt* FStmt = nullptr;
};

TJournal::TJournal(const std::string& path, JournalAccess access) : FPath(path), FAccess(access)
{
    try {
        if (access == JournalAccess::ReadOnly) {
            OpenReadOnly();
            return;
        }
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        if (!exists) {
            const auto folder = std::filesystem::path(path).parent_path();
            if (!folder.empty())
                std::filesystem::create_directories(folder, error);
        }
        if (!OpenFile(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
            CannotOpen(true);
        // Another program creating or bringing forward the same file holds it for a moment;
        // the whole opening is tried again, and each try reads the file's state afresh.
        for (int attempt = 1;; ++attempt) {
            try {
                CheckOpen();
                break;
            } catch (const EJournalError&) {
                if (!Busy() || attempt == OpenAttempts)
                    throw;
                Rollback();
                std::this_thread::sleep_for(OpenRetryPause);
            }
        }
    } catch (...) {
        sqlite3_close_v2(FDb);
        FDb = nullptr;
        throw;
    }
}

TJournal::~TJournal()
{
    sqlite3_close_v2(FDb);
}

void TJournal::Fail(JournalProblem problem, const std::string& what)
{
    std::string detail = FDb ? sqlite3_errmsg(FDb) : what;
    if (FDb && (sqlite3_errcode(FDb) & 0xff) == SQLITE_READONLY) {
        const std::string reason = AccessReason(FPath, true);
        detail = reason.empty() ? "書き込む権限がありません（" + detail + "）" : reason;
    }
    switch (problem) {
    case JournalProblem::NotAJournal:
        throw EJournalError(problem,
                            FPath + " は稼働記録のファイルではありません（" + detail + "）");
    case JournalProblem::Damaged:
        throw EJournalError(problem, FPath + " は壊れています（" + detail + "）");
    default:
        throw EJournalError(problem, FPath + " に書き込めません（" + detail + "）");
    }
}

void TJournal::Exec(const char* sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(FDb, sql, nullptr, nullptr, &message);
    FLastCode = code;
    sqlite3_free(message);
    if (code != SQLITE_OK)
        Fail(ProblemOf(code), sql);
}

// Callers put this before their try block: if the lock cannot be had, there is no transaction to
// roll back. SQLite does not nest BEGIN, so a method that calls this must not run inside another's
// transaction.
void TJournal::Begin()
{
    // IMMEDIATE takes the write lock at once, so a second program waits here (busy timeout)
    // rather than failing halfway through.
    Exec("BEGIN IMMEDIATE");
}

// Called inside the try block, so that a commit that fails is rolled back like a failed write.
void TJournal::Commit()
{
    Exec("COMMIT");
}

// Calls SQLite directly and ignores the result. After some errors, a full disk for one, SQLite may
// have rolled back already and this would fail; throwing here would hide the error being reported.
void TJournal::Rollback()
{
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TJournal::CannotOpen(bool write)
{
    std::string reason = AccessReason(FPath, write);
    if (reason.empty())
        reason = FOpenError.empty() ? std::string("理由は不明です") : FOpenError;
    throw EJournalError(JournalProblem::CannotOpen, FPath + " を開けません（" + reason + "）");
}

bool TJournal::OpenFile(int flags, const std::string& name)
{
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    FOpenError.clear();
    if (sqlite3_open_v2(name.empty() ? FPath.c_str() : name.c_str(), &FDb, flags, nullptr) !=
        SQLITE_OK) {
        FOpenError = FDb ? sqlite3_errmsg(FDb) : "";
        sqlite3_close_v2(FDb);
        FDb = nullptr;
        return false;
    }
    sqlite3_busy_handler(FDb, WaitForTheOtherProgram, nullptr);
    return true;
}

bool TJournal::Busy() const
{
    const int code = FLastCode & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

TJournal::FileHeader TJournal::ReadHeader()
{
    // One statement, so one state of the file: read in steps, a file another program is
    // creating could show its tables without its application id yet.
    TStatement s(*this, "SELECT (SELECT application_id FROM pragma_application_id), "
                        "(SELECT user_version FROM pragma_user_version), "
                        "(SELECT count(*) FROM sqlite_schema)");
    FileHeader header;
    if (s.Step()) {
        header.AppId = s.Int(0);
        header.Version = s.Int(1);
        header.Objects = s.Int(2);
    }
    return header;
}

void TJournal::CheckHeader(const FileHeader& header)
{
    if (!header.Empty() && header.AppId != ApplicationId)
        throw EJournalError(
            JournalProblem::NotAJournal,
            FPath + " は稼働記録のファイルではありません。ファイルはそのまま残してあります");
    if (header.Version > SchemaVersion)
        throw EJournalError(
            JournalProblem::Newer,
            FPath + " は新しい版のTessarynで作られた稼働記録です。この版では開けません");
}

void TJournal::CheckTables()
{
    // A journal without one of its tables cannot be read or written; it is damaged, not merely
    // unwritable.
    TStatement s(*this, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN "
                        "('session', 'hall_copy', 'machine_copy') ORDER BY name");
    std::unordered_set<std::string> found;
    while (s.Step())
        found.insert(s.Text(0));
    for (const char* table : {"hall_copy", "machine_copy", "session"})
        if (!found.count(table))
            throw EJournalError(JournalProblem::Damaged,
                                FPath + " は壊れています（表 " + table +
                                    " がありません）。ファイルはそのまま残してあります");
}

void TJournal::EnsureWal()
{
    bool wal = false;
    {
        // Finished before the change: a statement still running holds a read transaction.
        TStatement mode(*this, "PRAGMA journal_mode");
        wal = mode.Step() && mode.Text(0) == "wal";
    }
    if (wal)
        return;
    TStatement change(*this, "PRAGMA journal_mode=WAL");
    change.Step();
}

void TJournal::CheckOpen()
{
    const FileHeader header = ReadHeader();
    CheckHeader(header);
    if (!header.Empty())
        QuickCheck();
    EnsureWal();
    if (header.Empty() || header.Version < SchemaVersion)
        Migrate();
    CheckTables();
}

// A journal in WAL mode is read through its -shm file, which a reader that may not write in
// the folder cannot make when no program has the journal open. Then no -wal file holds
// changes not yet in the file, so the file is whole as it lies: it is read as a snapshot
// (immutable, copied into memory at once), and read again should a program have written
// meanwhile. True when the file is read so.
bool TJournal::OpenForReading()
{
    if (!OpenFile(SQLITE_OPEN_READONLY))
        CannotOpen(false);
    const int code =
        sqlite3_exec(FDb, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) & 0xff;
    if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN)
        return false;
    std::error_code error;
    if (std::filesystem::exists(FPath + "-wal", error))
        throw EJournalError(
            JournalProblem::CannotOpen,
            FPath + " を読めません（まだファイルに入っていない変更が " + FPath +
                "-wal にあり、このフォルダに書き込む権限がないため読めません。書き込める利用者で"
                "一度開いて閉じてください）");
    if (!OpenFile(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, FileUri(FPath, "immutable=1")))
        CannotOpen(false);
    return true;
}

void TJournal::OpenReadOnly()
{
    for (int attempt = 1;; ++attempt) {
        std::error_code error;
        const bool exists = std::filesystem::exists(FPath, error);
        if (!exists || std::filesystem::file_size(FPath, error) == 0) {
            OpenInMemoryCopy(false);
            return;
        }
        const auto before = StampOf(FPath);
        const bool snapshot = OpenForReading();
        const FileHeader header = ReadHeader();
        CheckHeader(header);
        if (header.Empty()) {
            OpenInMemoryCopy(false);
            return;
        }
        QuickCheck();
        if (snapshot || header.Version < SchemaVersion)
            OpenInMemoryCopy(true);
        if (snapshot &&
            (StampOf(FPath) != before || std::filesystem::exists(FPath + "-wal", error))) {
            if (attempt == OpenAttempts)
                throw EJournalError(JournalProblem::CannotOpen,
                                    FPath +
                                        " を読めません（ほかのプログラムが書き込み続けています）");
            std::this_thread::sleep_for(OpenRetryPause);
            continue;
        }
        CheckTables();
        return;
    }
}

void TJournal::QuickCheck()
{
    // Finished before the file's connection may be closed for a copy in memory.
    TStatement check(*this, "PRAGMA quick_check");
    if (!check.Step() || check.Text(0) != "ok")
        throw EJournalError(JournalProblem::Damaged,
                            FPath + " は壊れています。ファイルはそのまま残してあります");
}

void TJournal::OpenInMemoryCopy(bool copyFile)
{
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(memory);
        throw EJournalError(JournalProblem::CannotOpen,
                            FPath + " を開けません（作業用のメモリが足りません）");
    }
    if (copyFile) {
        sqlite3_backup* copy = sqlite3_backup_init(memory, "main", FDb, "main");
        const int code = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(memory);
        sqlite3_backup_finish(copy);
        if (code != SQLITE_DONE) {
            sqlite3_close_v2(memory);
            Fail(ProblemOf(code), "backup");
        }
    }
    sqlite3_close_v2(FDb);
    FDb = memory;
    Migrate();
}

void TJournal::Migrate()
{
    Begin();
    try {
        // Read again under the write lock: another program may have made or brought the file
        // forward while this one looked.
        const FileHeader header = ReadHeader();
        CheckHeader(header);
        if (header.Empty()) {
            Exec(CreateVersion2);
            Exec(("PRAGMA application_id=" + std::to_string(ApplicationId)).c_str());
            MigrateFrom(2);
        } else if (header.Version < SchemaVersion) {
            MigrateFrom(header.Version);
        }
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

void TJournal::MigrateFrom(int64_t version)
{
    if (version <= 1) {
        // The old indexes go with the old table; the new table gets its own.
        Exec(Version1Aside);
        Exec(CreateVersion2);
        Exec(Version1To2);
    }
    if (version <= 2) {
        Exec(CreateVersion3Session);
        Exec(Version2To3);
        Exec(Version3Indexes);
    }
    Exec(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str());
}

// Returns the id of the hall or machine copy with this session's text, adding it if new. It may
// write, so it runs inside the caller's transaction; a rollback then takes the new copy away as
// well.
int64_t TJournal::CopyId(const char* table, const JournalSession& session)
{
    const bool hall = std::string_view(table) == "hall_copy";
    const int64_t kind = static_cast<int64_t>(session.Kind);
    {
        // The UNIQUE constraints make a known text a conflict, which is passed over. The numbered
        // parameters let the text be 1 in both statements, with the kind as 2 for machines.
        TStatement s(*this, hall ? "INSERT INTO hall_copy(hall_values) VALUES (?1) "
                                   "ON CONFLICT DO NOTHING"
                                 : "INSERT INTO machine_copy(machine_kind, machine_spec) "
                                   "VALUES (?2, ?1) ON CONFLICT DO NOTHING");
        s.Bind(1, hall ? session.HallValues : session.MachineSpec);
        if (!hall)
            s.Bind(2, kind);
        s.Step();
    }
    // The id is looked up because last_insert_rowid would still name some earlier row when the
    // insert above was passed over.
    TStatement s(*this, hall ? "SELECT id FROM hall_copy WHERE hall_values = ?1"
                             : "SELECT id FROM machine_copy WHERE machine_spec = ?1 AND "
                               "machine_kind = ?2");
    s.Bind(1, hall ? session.HallValues : session.MachineSpec);
    if (!hall)
        s.Bind(2, kind);
    if (!s.Step())
        Fail(JournalProblem::WriteFailed, "copy");
    return s.Int(0);
}

// Must follow the change to session, in the same transaction, or the old reference still counts.
// NOT IN works here because the copy columns are NOT NULL; a single NULL in the list would stop
// every deletion.
void TJournal::DropUnusedCopies()
{
    Exec("DELETE FROM hall_copy WHERE id NOT IN (SELECT hall_copy FROM session);"
         "DELETE FROM machine_copy WHERE id NOT IN (SELECT machine_copy FROM session);");
}

int64_t TJournal::Insert(const JournalSession& session)
{
    const int64_t hallCopy = CopyId("hall_copy", session);
    const int64_t machineCopy = CopyId("machine_copy", session);
    TStatement s(*this, std::string("INSERT INTO session(") + Columns +
                            ") VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(1, session.Date).Bind(2, session.Start).Bind(3, session.End).Bind(4, session.Hall);
    s.Bind(5, hallCopy).Bind(6, session.Machine).Bind(7, machineCopy);
    s.Bind(8, session.Cash).Bind(9, session.CashSpins).Bind(10, session.HeldSpins);
    s.Bind(11, session.Jackpots).Bind(12, session.BallsOut).Bind(13, session.SavedBallsUsed);
    s.Bind(14, session.Note).Bind(15, session.StartCount).Bind(16, session.EndCount);
    s.Bind(17, session.HeldBalls);
    s.Step();
    return sqlite3_last_insert_rowid(FDb);
}

int64_t TJournal::Add(const JournalSession& session)
{
    // AddAll gives one id for each session or throws, so front always has an element.
    return AddAll({session}).front();
}

// Runs before Begin, so a bad session anywhere in the list is refused before the write lock is
// taken.
void TJournal::CheckSessions(const std::vector<JournalSession>& sessions)
{
    for (const JournalSession& session : sessions)
        if (const std::string problem = SessionProblem(session); !problem.empty())
            throw EJournalError(JournalProblem::BadSession, problem);
}

std::vector<int64_t> TJournal::AddAll(const std::vector<JournalSession>& sessions)
{
    CheckSessions(sessions);
    std::vector<int64_t> ids;
    Begin();
    try {
        for (const JournalSession& session : sessions)
            ids.push_back(Insert(session));
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
    return ids;
}

namespace
{

// The parameters of SameDayCondition.
template <class TStatementT> void BindSameDay(TStatementT& q, const JournalSession& s)
{
    q.Bind(1, s.Date).Bind(2, s.Start).Bind(3, s.End).Bind(4, s.Hall).Bind(5, s.Machine);
    q.Bind(6, s.Cash).Bind(7, s.CashSpins).Bind(8, s.HeldSpins).Bind(9, s.Jackpots);
    q.Bind(10, s.BallsOut).Bind(11, s.SavedBallsUsed).Bind(12, s.StartCount);
    q.Bind(13, s.EndCount).Bind(14, s.HeldBalls);
}

} // namespace

JournalImport TJournal::AddNew(const std::vector<JournalSession>& sessions)
{
    CheckSessions(sessions);
    JournalImport added;
    Begin();
    try {
        // For each day met, how many stored sessions are still free to answer for one given:
        // counted once, before this import adds any session of that day, through the index.
        std::unordered_map<std::string, int64_t> unmatched;
        TStatement count(*this, std::string("SELECT count(*) FROM session") + SameDayCondition);
        for (const JournalSession& s : sessions) {
            auto [free, fresh] = unmatched.try_emplace(SameDayKey(s), 0);
            if (fresh) {
                count.Reset();
                BindSameDay(count, s);
                if (count.Step())
                    free->second = count.Int(0);
                count.Reset();
            }
            if (free->second > 0) {
                --free->second;
                ++added.Skipped;
                continue;
            }
            added.Ids.push_back(Insert(s));
        }
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
    return added;
}

std::vector<int64_t> TJournal::SameDays(const JournalSession& session)
{
    TStatement s(*this, std::string("SELECT id FROM session") + SameDayCondition + " ORDER BY id");
    BindSameDay(s, session);
    std::vector<int64_t> ids;
    while (s.Step())
        ids.push_back(s.Int(0));
    return ids;
}

std::map<std::string, std::string> TJournal::ImportMapping()
{
    std::map<std::string, std::string> mapping;
    {
        TStatement exists(*this, "SELECT 1 FROM sqlite_schema WHERE name = 'import_map'");
        if (!exists.Step())
            return mapping;
    }
    TStatement s(*this, "SELECT field, header FROM import_map");
    while (s.Step())
        mapping[s.Text(0)] = s.Text(1);
    return mapping;
}

void TJournal::KeepImportMapping(const std::map<std::string, std::string>& mapping)
{
    Begin();
    try {
        // Made on first use: a journal that never imported has no such table.
        Exec("CREATE TABLE IF NOT EXISTS import_map(field TEXT PRIMARY KEY, header TEXT NOT NULL);"
             "DELETE FROM import_map;");
        TStatement s(*this, "INSERT INTO import_map(field, header) VALUES (?, ?)");
        for (const auto& [field, header] : mapping) {
            s.Reset();
            s.Bind(1, field).Bind(2, header);
            s.Step();
        }
        s.Reset();
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

void TJournal::Backup(const std::string& target)
{
    std::error_code error;
    if (std::filesystem::equivalent(FPath, target, error))
        throw EJournalError(JournalProblem::WriteFailed,
                            target + " は稼働記録そのものです。別のファイル名を指定してください");
    const std::string temporary = target + ".tmp-" + std::to_string(::getpid());
    sqlite3* copy = nullptr;
    auto fail = [&](const std::string& detail) {
        sqlite3_close(copy);
        std::filesystem::remove(temporary, error);
        throw EJournalError(JournalProblem::WriteFailed,
                            target + " に書き込めません（" + detail + "）");
    };
    std::filesystem::remove(temporary, error);
    if (sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        fail(copy ? sqlite3_errmsg(copy) : "open");
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", FDb, "main");
    if (!backup)
        fail(sqlite3_errmsg(copy));
    int code = SQLITE_OK;
    // Another program's write in the middle restarts the copy; each step waits its turn.
    do {
        code = sqlite3_backup_step(backup, -1);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            sqlite3_sleep(25);
    } while (code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE)
        fail(sqlite3_errstr(code));
    // One file that stands alone: no WAL file has to travel with it.
    if (sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(copy));
    if (sqlite3_close(copy) != SQLITE_OK)
        fail("close");
    copy = nullptr;
    std::filesystem::rename(temporary, target, error);
    if (error)
        fail(error.message());
}

void TJournal::Update(const JournalSession& session)
{
    if (const std::string problem = SessionProblem(session); !problem.empty())
        throw EJournalError(JournalProblem::BadSession, problem);
    Begin();
    try {
        const int64_t hallCopy = CopyId("hall_copy", session);
        const int64_t machineCopy = CopyId("machine_copy", session);
        TStatement s(*this, R"(UPDATE session SET date = ?, start = ?, "end" = ?, hall = ?,
            hall_copy = ?, machine = ?, machine_copy = ?, cash = ?, cash_spins = ?,
            held_spins = ?, jackpots = ?, balls_out = ?, saved_balls_used = ?, note = ?,
            start_count = ?, end_count = ?, held_balls = ? WHERE id = ?)");
        s.Bind(1, session.Date).Bind(2, session.Start).Bind(3, session.End).Bind(4, session.Hall);
        s.Bind(5, hallCopy).Bind(6, session.Machine).Bind(7, machineCopy);
        s.Bind(8, session.Cash).Bind(9, session.CashSpins).Bind(10, session.HeldSpins);
        s.Bind(11, session.Jackpots).Bind(12, session.BallsOut).Bind(13, session.SavedBallsUsed);
        s.Bind(14, session.Note).Bind(15, session.StartCount).Bind(16, session.EndCount);
        s.Bind(17, session.HeldBalls).Bind(18, session.Id);
        s.Step();
        if (sqlite3_changes(FDb) != 1)
            throw EJournalError(JournalProblem::BadSession,
                                "記録 " + std::to_string(session.Id) + " はありません");
        DropUnusedCopies();
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

// Returns false for an unknown id instead of throwing, unlike Update.
bool TJournal::Delete(int64_t id)
{
    Begin();
    try {
        bool deleted = false;
        {
            TStatement s(*this, "DELETE FROM session WHERE id = ?");
            s.Bind(1, id);
            s.Step();
            deleted = sqlite3_changes(FDb) == 1;
        }
        DropUnusedCopies();
        Commit();
        return deleted;
    } catch (...) {
        Rollback();
        throw;
    }
}

// The texts of the copies a read meets, each read from the file once per call.
class TJournal::TCopies
{
public:
    // Both statements are prepared once and reused for each copy not met before. The object holds
    // on to the journal's connection, so it must not outlive it.
    explicit TCopies(TJournal& journal)
        : FHall(journal, "SELECT hall_values FROM hall_copy WHERE id = ?"),
          FMachine(journal, "SELECT machine_kind, machine_spec FROM machine_copy WHERE id = ?")
    {
    }
    // Puts the copies' texts into a session read by TStatement::Session. For 300 sessions on one
    // machine, machine_copy is read once and the other 299 come from the map. An id without a row
    // gives an empty text and Classic.
    void Fill(JournalSession& s, int64_t hallCopy, int64_t machineCopy)
    {
        auto hall = FHalls.find(hallCopy);
        if (hall == FHalls.end()) {
            FHall.Reset().Bind(1, hallCopy);
            hall = FHalls.emplace(hallCopy, FHall.Step() ? FHall.Text(0) : std::string()).first;
        }
        s.HallValues = hall->second;
        auto machine = FMachines.find(machineCopy);
        if (machine == FMachines.end()) {
            FMachine.Reset().Bind(1, machineCopy);
            std::pair<MachineKind, std::string> copy{MachineKind::Classic, {}};
            // Kind 1 reads as Sheet and any other number as Classic, including the 0 the migration
            // writes for version 1's machines.
            if (FMachine.Step())
                copy = {FMachine.Int(0) == 1 ? MachineKind::Sheet : MachineKind::Classic,
                        FMachine.Text(1)};
            machine = FMachines.emplace(machineCopy, std::move(copy)).first;
        }
        s.Kind = machine->second.first;
        s.MachineSpec = machine->second.second;
    }

private:
    TStatement FHall;
    TStatement FMachine;
    std::unordered_map<int64_t, std::string> FHalls;
    std::unordered_map<int64_t, std::pair<MachineKind, std::string>> FMachines;
};

std::optional<JournalSession> TJournal::Find(int64_t id)
{
    TStatement s(*this, std::string("SELECT ") + Columns + " FROM session WHERE id = ?");
    s.Bind(1, id);
    if (!s.Step())
        return std::nullopt;
    int64_t hallCopy = 0, machineCopy = 0;
    JournalSession session = s.Session(hallCopy, machineCopy);
    // The statement above still stands on its row, which keeps its read transaction open, so the
    // session and its copies come from one state of the file.
    TCopies(*this).Fill(session, hallCopy, machineCopy);
    return session;
}

namespace
{

// The WHERE clause of a filter: a fixed text whose parameters are always bound (an empty
// field matches everything), so the SQL never depends on what the user typed.
const char* const FilterCondition = R"( WHERE (?1 = '' OR date >= ?1) AND (?2 = '' OR date <= ?2)
  AND (?3 = '' OR hall = ?3) AND (?4 = '' OR machine = ?4))";
// The id settles sessions with the same date and start, giving a list the same order on each read.
const char* const NewestFirst = " ORDER BY date DESC, start DESC, id DESC";

} // namespace

// From and To are compared as text, which orders dates correctly because the year comes first and
// the parts have fixed widths.
std::vector<int64_t> TJournal::ListIds(const JournalFilter& filter)
{
    TStatement s(*this, std::string("SELECT id FROM session") + FilterCondition + NewestFirst);
    s.Bind(1, filter.From).Bind(2, filter.To).Bind(3, filter.Hall).Bind(4, filter.Machine);
    std::vector<int64_t> ids;
    while (s.Step())
        ids.push_back(s.Int(0));
    return ids;
}

std::vector<JournalSession> TJournal::List(const JournalFilter& filter)
{
    // One read transaction, so the list is one state of the file even while another program
    // writes.
    Exec("BEGIN");
    try {
        // Only prepared here; its rows are read after the count below. Both use the same condition
        // inside one transaction, so the space reserved fits the rows that follow.
        TStatement s(*this, std::string("SELECT ") + Columns + " FROM session" + FilterCondition +
                                NewestFirst);
        s.Bind(1, filter.From).Bind(2, filter.To).Bind(3, filter.Hall).Bind(4, filter.Machine);
        TCopies copies(*this);
        std::vector<JournalSession> sessions;
        // Sized once: growing a list of thousands of sessions step by step costs more than
        // counting them.
        {
            TStatement count(*this, std::string("SELECT count(*) FROM session") + FilterCondition);
            count.Bind(1, filter.From).Bind(2, filter.To).Bind(3, filter.Hall);
            count.Bind(4, filter.Machine);
            if (count.Step())
                sessions.reserve(static_cast<size_t>(count.Int(0)));
        }
        while (s.Step()) {
            int64_t hallCopy = 0, machineCopy = 0;
            sessions.push_back(s.Session(hallCopy, machineCopy));
            // Filled in place after the push, so the long texts are not copied again with the
            // session.
            copies.Fill(sessions.back(), hallCopy, machineCopy);
        }
        Commit();
        return sessions;
    } catch (...) {
        Rollback();
        throw;
    }
}

int64_t TJournal::Count()
{
    TStatement s(*this, "SELECT count(*) FROM session");
    return s.Step() ? s.Int(0) : 0;
}

// The number means something only beside an earlier one from the same connection. Changes made
// through this object do not alter it, so a caller has to refresh after its own writes.
int64_t TJournal::DataVersion()
{
    TStatement s(*this, "PRAGMA data_version");
    return s.Step() ? s.Int(0) : 0;
}

// SQLite's default order compares the bytes of the UTF-8 text, so capitals come before small
// letters and no language's rules apply.
std::vector<std::string> TJournal::Halls()
{
    TStatement s(*this, "SELECT DISTINCT hall FROM session ORDER BY hall");
    std::vector<std::string> names;
    while (s.Step())
        names.push_back(s.Text(0));
    return names;
}

std::vector<std::string> TJournal::Machines()
{
    TStatement s(*this, "SELECT DISTINCT machine FROM session ORDER BY machine");
    std::vector<std::string> names;
    while (s.Step())
        names.push_back(s.Text(0));
    return names;
}

// Belongs after the journal is closed, since it moves the files by name. Failing to rename the
// main file throws a filesystem error, not EJournalError.
std::string TJournal::SetAside(const std::string& path)
{
    std::string target = path + ".damaged";
    // Earlier files set aside are kept: if PATH.damaged exists, PATH.damaged-2 is tried, then
    // PATH.damaged-3.
    for (int n = 2; std::filesystem::exists(target); ++n)
        target = path + ".damaged-" + std::to_string(n);
    std::filesystem::rename(path, target);
    std::error_code error;
    // SQLite finds these by the database's name plus the suffix, so they follow it to the new
    // name. The WAL may hold commits not yet in the main file, and left behind it would lie beside
    // the fresh journal. Errors here are ignored.
    for (const char* suffix : {"-wal", "-shm"})
        if (std::filesystem::exists(path + suffix, error))
            std::filesystem::rename(path + suffix, target + suffix, error);
    return target;
}
