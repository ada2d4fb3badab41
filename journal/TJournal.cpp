// The journal file in SQLite.
#include "journal/TJournal.h"

#include <filesystem>
#include <sqlite3.h>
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

// Kept apart from the tables because index names are unique in the whole database: in a migration,
// names the old table's indexes hold come free only when that table is dropped. session_order
// carries the same three keys as NewestFirst, so SQLite can walk it backwards instead of sorting.
const char* const Version2Indexes = R"(
CREATE INDEX session_order ON session(date, start, id);
CREATE INDEX session_hall ON session(hall);
CREATE INDEX session_machine ON session(machine);
CREATE INDEX session_hall_copy ON session(hall_copy);
CREATE INDEX session_machine_copy ON session(machine_copy);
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

// The order here is a contract: TStatement::Session reads these by position from 0, and Insert
// supplies a value for each in turn. A column added or moved here has to change in both places.
const char* const Columns = R"(id, date, start, "end", hall, hall_copy, machine, machine_copy,
  cash, cash_spins, held_spins, jackpots, balls_out, saved_balls_used, note)";

// A write waits this long for the other program's transaction before it gives up.
constexpr int BusyTimeoutMs = 5000;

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
    // Throws through Fail when the SQL does not compile. The destructor does not run for a
    // constructor that throws, but SQLite leaves the handle null after a failed prepare, so
    // nothing is left to finalize.
    TStatement(TJournal& journal, const std::string& sql) : FJournal(journal)
    {
        if (sqlite3_prepare_v2(journal.FDb, sql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK)
            journal.Fail(ProblemOf(sqlite3_errcode(journal.FDb)), "prepare");
    }
    // Finalizing also ends a read that stopped on a row. Statements are locals, so unwinding out
    // of a try block finalizes them before its catch calls Rollback.
    ~TStatement() { sqlite3_finalize(FStmt); }
    // A copy would finalize the same handle twice.
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // Parameters count from 1, while the columns read back below count from 0. Returning the
    // statement lets calls be chained.
    TStatement& Bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy at once, so the caller's string may go
        // before Step runs.
        Check(sqlite3_bind_text(FStmt, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    TStatement& Bind(int index, int64_t value)
    {
        Check(sqlite3_bind_int64(FStmt, index, value));
        return *this;
    }
    // An empty optional is stored as NULL, which keeps "not recorded" distinct from a count of 0.
    TStatement& Bind(int index, const std::optional<int64_t>& value)
    {
        Check(value ? sqlite3_bind_int64(FStmt, index, *value) : sqlite3_bind_null(FStmt, index));
        return *this;
    }
    // True while there is a row.
    TStatement& Reset()
    {
        // SQLite refuses to bind to a statement that is partway through its rows, so this comes
        // before new values. The return code is ignored because it repeats the error of the last
        // step, which Step has already thrown.
        sqlite3_reset(FStmt);
        // A reset alone keeps the old values; clearing them turns a parameter left unbound into
        // NULL rather than the previous row's value.
        sqlite3_clear_bindings(FStmt);
        return *this;
    }
    // Runs the statement to its next row. An INSERT, UPDATE or DELETE without a result does all
    // its work in one call and returns false; false therefore means finished, since failures
    // throw.
    bool Step()
    {
        const int code = sqlite3_step(FStmt);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            FJournal.Fail(ProblemOf(code), "step");
        return false;
    }
    int64_t Int(int column) const { return sqlite3_column_int64(FStmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(FStmt, column) == SQLITE_NULL; }
    // Column_text comes before column_bytes so that the length is that of the UTF-8 text just
    // produced. A NULL column reads as an empty string.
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
        // Int would give 0 for NULL, so the test keeps an unrecorded count as an empty optional.
        if (!IsNull(11))
            s.Jackpots = Int(11);
        s.BallsOut = Int(12);
        s.SavedBallsUsed = Int(13);
        s.Note = Text(14);
        return s;
    }

private:
    void Check(int code)
    {
        if (code != SQLITE_OK)
            FJournal.Fail(ProblemOf(code), "bind");
    }
    TJournal& FJournal;
    sqlite3_stmt* FStmt = nullptr;
};

// Opens the file, then lets CheckOpen decide whether it may be used. Errors from looking for the
// file or making its folder are not thrown here; if they matter, the open below fails and reports
// CannotOpen.
TJournal::TJournal(const std::string& path) : FPath(path)
{
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (!exists) {
        const auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder, error);
    }
    // Creation is allowed just when the file was not found, so a file that vanishes after the
    // check gives an error, not an empty journal.
    const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it still has to be
        // closed.
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EJournalError(JournalProblem::CannotOpen, path + " を開けません");
    }
    sqlite3_busy_timeout(FDb, BusyTimeoutMs);
    try {
        CheckOpen();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here. CheckOpen's statements are finalized by then, which sqlite3_close needs.
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

TJournal::~TJournal()
{
    sqlite3_close(FDb);
}

// Turns a problem into the exception with its message to the user. SQLite's own text is copied
// first, as a later call on the connection may replace it; the what argument serves only when
// there is no connection.
void TJournal::Fail(JournalProblem problem, const std::string& what)
{
    const std::string detail = FDb ? sqlite3_errmsg(FDb) : what;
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

// Runs one or more statements separated by semicolons and discards their rows. It takes no
// parameters, so it is for fixed SQL and for text built from constants.
void TJournal::Exec(const char* sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(FDb, sql, nullptr, nullptr, &message);
    // Fail asks the connection for the text, so this copy is not needed; freeing null does
    // nothing.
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

void TJournal::CheckOpen()
{
    // Reading the header is where a file that is no database shows itself.
    int64_t appId = 0, version = 0, objects = 0;
    {
        TStatement s(*this, "PRAGMA application_id");
        if (s.Step())
            appId = s.Int(0);
    }
    {
        TStatement s(*this, "PRAGMA user_version");
        if (s.Step())
            version = s.Int(0);
    }
    {
        TStatement s(*this, "SELECT count(*) FROM sqlite_schema");
        if (s.Step())
            objects = s.Int(0);
    }
    // A new file reads 0 in all three. Counting the schema's objects keeps another program's
    // database, which may well have left both numbers at 0, from being taken for a new journal.
    const bool empty = appId == 0 && version == 0 && objects == 0;
    if (!empty && appId != ApplicationId)
        throw EJournalError(
            JournalProblem::NotAJournal,
            FPath + " は稼働記録のファイルではありません。ファイルはそのまま残してあります");
    if (version > SchemaVersion)
        throw EJournalError(
            JournalProblem::Newer,
            FPath + " は新しい版のTessarynで作られた稼働記録です。この版では開けません");
    if (!empty) {
        // A sound file gives the single row "ok"; otherwise the rows describe the damage.
        // quick_check leaves out comparing indexes with their tables, which makes it faster than
        // integrity_check.
        TStatement s(*this, "PRAGMA quick_check");
        if (!s.Step() || s.Text(0) != "ok")
            throw EJournalError(JournalProblem::Damaged,
                                FPath + " は壊れています。ファイルはそのまま残してあります");
    }
    // SQLite cannot switch to WAL inside a transaction, so this stands before Migrate begins one.
    Exec("PRAGMA journal_mode=WAL");
    if (empty || version < SchemaVersion)
        Migrate(empty ? 0 : static_cast<int>(version));
}

// Creates or upgrades the schema under the write lock. When two programs meet a new file together,
// both pass 0; the second waits in Begin, then reads version 2 here, matches neither branch and
// commits without a change.
void TJournal::Migrate(int fromVersion)
{
    Begin();
    try {
        // Another program may have brought the file forward while this one waited.
        int64_t version = 0;
        {
            TStatement s(*this, "PRAGMA user_version");
            if (s.Step())
                version = s.Int(0);
        }
        if (version == 0 && fromVersion == 0) {
            Exec(CreateVersion2);
            Exec(Version2Indexes);
            Exec(("PRAGMA application_id=" + std::to_string(ApplicationId)).c_str());
        } else if (version == 1) {
            // The old indexes go with the old table; the new table gets its own.
            Exec(Version1Aside);
            Exec(CreateVersion2);
            // This drops the old table at its end, which has to happen before the indexes are
            // created.
            Exec(Version1To2);
            Exec(Version2Indexes);
        }
        if (version < SchemaVersion)
            Exec(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str());
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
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

// Adds one session within the caller's transaction and gives its new id; session.Id is ignored.
int64_t TJournal::Insert(const JournalSession& session)
{
    const int64_t hallCopy = CopyId("hall_copy", session);
    const int64_t machineCopy = CopyId("machine_copy", session);
    // The id is column 0 and is given as NULL, so SQLite assigns it. The other 14 parameters
    // therefore have the same numbers as their columns: hall_copy is column 5 and parameter 5.
    TStatement s(*this, std::string("INSERT INTO session(") + Columns +
                            ") VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(1, session.Date).Bind(2, session.Start).Bind(3, session.End).Bind(4, session.Hall);
    s.Bind(5, hallCopy).Bind(6, session.Machine).Bind(7, machineCopy);
    s.Bind(8, session.Cash).Bind(9, session.CashSpins).Bind(10, session.HeldSpins);
    s.Bind(11, session.Jackpots).Bind(12, session.BallsOut).Bind(13, session.SavedBallsUsed);
    s.Bind(14, session.Note);
    s.Step();
    // The copies were inserted before the session, so the last row id is the session's.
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

// Matches each given session against stored rows with equal values and inserts it when no
// unclaimed match is left.
JournalImport TJournal::AddNew(const std::vector<JournalSession>& sessions)
{
    CheckSessions(sessions);
    JournalImport added;
    Begin();
    try {
        // The stored sessions already answering for a session given, and the ones this import
        // added, which answer for none.
        std::unordered_set<int64_t> taken;
        // Jackpots is compared with IS because NULL = NULL is not true in SQL, and two sessions
        // without a count should match.
        TStatement same(*this, R"(SELECT id FROM session WHERE date = ? AND start = ?
            AND "end" = ? AND hall = ? AND machine = ? AND cash = ? AND cash_spins = ?
            AND held_spins = ? AND jackpots IS ? AND balls_out = ? AND saved_balls_used = ?
            ORDER BY id)");
        for (const JournalSession& s : sessions) {
            // The previous search may have stopped on a row, and parameters cannot be bound until
            // it is reset.
            same.Reset();
            same.Bind(1, s.Date).Bind(2, s.Start).Bind(3, s.End).Bind(4, s.Hall);
            same.Bind(5, s.Machine).Bind(6, s.Cash).Bind(7, s.CashSpins).Bind(8, s.HeldSpins);
            same.Bind(9, s.Jackpots).Bind(10, s.BallsOut).Bind(11, s.SavedBallsUsed);
            bool held = false;
            // Claims the first match not yet taken. With one stored day, id 7, and three equal
            // ones given, the first claims 7 and is skipped; the second finds 7 taken and is
            // inserted, say as 8; the third finds 7 and 8 taken and is inserted too.
            while (!held && same.Step())
                held = taken.insert(same.Int(0)).second;
            if (held) {
                ++added.Skipped;
                continue;
            }
            const int64_t id = Insert(s);
            // The search sees rows added in this same transaction; without this, the third equal
            // day above would claim the second.
            taken.insert(id);
            added.Ids.push_back(id);
        }
        // Ends a search left standing on a row, so that its read does not outlast the commit.
        same.Reset();
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
    return added;
}

// Rewrites every column of the row, so the caller passes a complete session. A changed hall or
// machine text moves the row to another copy; the old copy stays for other sessions that use it.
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
            held_spins = ?, jackpots = ?, balls_out = ?, saved_balls_used = ?, note = ?
            WHERE id = ?)");
        s.Bind(1, session.Date).Bind(2, session.Start).Bind(3, session.End).Bind(4, session.Hall);
        s.Bind(5, hallCopy).Bind(6, session.Machine).Bind(7, machineCopy);
        s.Bind(8, session.Cash).Bind(9, session.CashSpins).Bind(10, session.HeldSpins);
        s.Bind(11, session.Jackpots).Bind(12, session.BallsOut).Bind(13, session.SavedBallsUsed);
        s.Bind(14, session.Note).Bind(15, session.Id);
        s.Step();
        // Read before DropUnusedCopies, whose deletions would replace the count. SQLite counts
        // matched rows even when no value differs, so saving an unchanged session gives 1; 0 means
        // no such id, and the throw also undoes copies added above.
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
