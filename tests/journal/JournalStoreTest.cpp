// The journal file: sessions kept and found again, filters, older files brought forward,
// unusable files left alone, and two programs writing at once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "JournalTestSupport.h"
#include "journal/TJournal.h"

namespace
{

// Binary mode keeps CR and LF as they stand on disk, so two reads can be compared byte for byte. A
// path that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The unnamed stream is destroyed at the end of the statement, which
// flushes and closes it, so the next line of a test may already read the path.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a file of the test's own making, outside the journal's code.
void RawSql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    // An ASSERT returns from this helper alone; the calling test goes on after it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(code, SQLITE_OK) << (message ? message : "");
    // SQLite allocates the message, so SQLite's own free must release it; after a success the
    // pointer is null, which sqlite3_free accepts.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Turns the constructor's exception into a value a table of cases can compare. When the file opens
// after all, the failure is recorded here and CannotOpen is returned just to have a value; ASSERT
// could not be used, since it needs a void function.
JournalProblem OpenProblem(const std::string& path)
{
    try {
        TJournal journal(path);
    } catch (const EJournalError& e) {
        return e.Problem;
    }
    ADD_FAILURE() << path << " opened";
    return JournalProblem::CannotOpen;
}

// Adds through one TJournal, which closes at the end of its block, and finds through a second on
// the same path, so the session must have come from the file. Update, Delete and two refused
// writes follow, ending with an empty journal.
TEST(JournalStoreTest, SessionsAreKeptAcrossOpenings)
{
    TScratchFolder folder;
    const std::string path = folder.File("data/journal.sqlite"); // its folder made on demand
    JournalSession s = ClassicSession();
    // Double-byte text, a comma, quotes and a line break together, so that a store that splits or
    // quotes its text wrongly changes the note.
    s.Note = "角台, \"クギ\" 良し\n二行目";
    s.Jackpots = 7;
    {
        TJournal journal(path);
        // The id is put back into s because the comparisons below take the whole session, Id
        // included.
        s.Id = journal.Add(s);
        EXPECT_GT(s.Id, 0);
    }
    TJournal journal(path);
    EXPECT_EQ(journal.Find(s.Id), s);

    s.BallsOut = 9000;
    // Going from 7 to no count checks that Update clears a stored value and does not keep the old
    // one.
    s.Jackpots.reset();
    journal.Update(s);
    EXPECT_EQ(journal.Find(s.Id), s);
    EXPECT_TRUE(journal.Delete(s.Id));
    EXPECT_FALSE(journal.Delete(s.Id));
    EXPECT_FALSE(journal.Find(s.Id));

    // Id 999 was never given out here. Update must throw and not add a row, which the final count
    // of 0 confirms.
    JournalSession missing = s;
    missing.Id = 999;
    EXPECT_THROW(journal.Update(missing), EJournalError);
    JournalSession bad = ClassicSession();
    // Day first, where ClassicSession has year, month, day; Add must refuse it before anything is
    // stored.
    bad.Date = "20.12.2026";
    EXPECT_THROW(journal.Add(bad), EJournalError);
    EXPECT_EQ(journal.Count(), 0);
}

// Rows are added in table order, so ids[i] belongs to rows[i] and a case can name its expected
// sessions by index. An empty filter field sets no limit.
TEST(JournalStoreTest, ListsNewestFirstThroughTheFilters)
{
    TScratchFolder folder;
    TJournal journal(folder.File("journal.sqlite"));
    struct Row {
        const char *Date, *Start, *Hall, *Machine;
    };
    // Rows 1 and 2 share a date, so their order has to come from the start time: 15:00 is listed
    // before 10:00.
    const Row rows[] = {{"2026-11-30", "10:00", "A店", "M1"},
                        {"2026-12-01", "10:00", "B店", "M2"},
                        {"2026-12-01", "15:00", "A店", "M2"},
                        {"2026-12-20", "09:00", "A店", "M1"}};
    std::vector<int64_t> ids;
    for (const Row& r : rows) {
        JournalSession s = ClassicSession();
        s.Date = r.Date;
        s.Start = r.Start;
        s.End = "23:00";
        s.Hall = r.Hall;
        s.Machine = r.Machine;
        ids.push_back(journal.Add(s));
    }
    struct Case {
        JournalFilter Filter;
        std::vector<int> Expected; // indexes into rows
    };
    // Both dates are inclusive: 2026-12-01 to 2026-12-01 still gives rows 2 and 1. In the third
    // case row 0 falls out by date and row 1 by hall, which leaves 3 and 2.
    const Case cases[] = {
        {{}, {3, 2, 1, 0}},
        {{"2026-12-01", "2026-12-01", "", ""}, {2, 1}},
        {{"2026-12-01", "", "A店", ""}, {3, 2}},
        {{"", "", "", "M1"}, {3, 0}},
        {{"", "", "A店' OR '1'='1", ""}, {}}, // a name, never SQL
    };
    for (const Case& c : cases) {
        std::vector<int64_t> expected;
        for (int i : c.Expected)
            expected.push_back(ids[static_cast<size_t>(i)]);
        EXPECT_EQ(journal.ListIds(c.Filter), expected) << c.Filter.From << c.Filter.Hall;
        EXPECT_EQ(journal.List(c.Filter).size(), expected.size());
    }
    // Each name comes once, though A店 stands in three rows and each machine in two.
    EXPECT_EQ(journal.Halls(), (std::vector<std::string>{"A店", "B店"}));
    EXPECT_EQ(journal.Machines(), (std::vector<std::string>{"M1", "M2"}));
}

// Builds the old table with plain SQL, lets TJournal open it, then asks SQLite itself for the
// version. The old row has no column for the machine kind or the saved balls, so Find must supply
// Classic and 0.
TEST(JournalStoreTest, VersionOneFileIsBroughtForward)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    // The first layout: classic machines only, no saved balls.
    RawSql(path, R"(
        CREATE TABLE session(id INTEGER PRIMARY KEY, date TEXT NOT NULL, start TEXT NOT NULL,
          "end" TEXT NOT NULL, hall TEXT NOT NULL, hall_values TEXT NOT NULL,
          machine TEXT NOT NULL, machine_spec TEXT NOT NULL, cash INTEGER NOT NULL,
          cash_spins INTEGER NOT NULL, held_spins INTEGER NOT NULL, jackpots INTEGER,
          balls_out INTEGER NOT NULL, note TEXT NOT NULL DEFAULT '');
        INSERT INTO session VALUES(5, '2026-01-02', '10:00', '18:00', '標準',
          '2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0',
          'CR新基準', 'CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0',
          20000, 500, 500, NULL, 6000, '古い記録');
        PRAGMA application_id=1416852089;
        PRAGMA user_version=1;)");
    {
        // Opening alone brings the file forward; no other call comes before Find.
        TJournal journal(path);
        const auto s = journal.Find(5);
        // ASSERT, because s is dereferenced in the lines below.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Kind, MachineKind::Classic);
        EXPECT_EQ(s->SavedBallsUsed, 0);
        EXPECT_EQ(s->Note, "古い記録");
        EXPECT_TRUE(ComputeFigures(*s).WorkKnown);
        JournalSession added = ClassicSession();
        // A value the old table had no column for: getting it back shows that the table itself was
        // changed, not just the reading of old rows.
        added.SavedBallsUsed = 100;
        added.Id = journal.Add(added);
        EXPECT_EQ(journal.Find(added.Id), added);
    }
    // The journal is closed by now, so the version read here is what stands in the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), TJournal::SchemaVersion);
    // The statement goes first: sqlite3_close refuses a connection that still has an unfinalized
    // statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(JournalStoreTest, VersionTwoFileIsBroughtForwardAndIdsAreNeverGivenAgain)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    // The second layout: copies kept once, ids that a delete could give again.
    RawSql(path, R"(
        CREATE TABLE hall_copy(id INTEGER PRIMARY KEY, hall_values TEXT NOT NULL UNIQUE);
        CREATE TABLE machine_copy(id INTEGER PRIMARY KEY, machine_kind INTEGER NOT NULL,
          machine_spec TEXT NOT NULL, UNIQUE(machine_kind, machine_spec));
        CREATE TABLE session(id INTEGER PRIMARY KEY, date TEXT NOT NULL, start TEXT NOT NULL,
          "end" TEXT NOT NULL, hall TEXT NOT NULL, hall_copy INTEGER NOT NULL,
          machine TEXT NOT NULL, machine_copy INTEGER NOT NULL, cash INTEGER NOT NULL,
          cash_spins INTEGER NOT NULL, held_spins INTEGER NOT NULL, jackpots INTEGER,
          balls_out INTEGER NOT NULL, saved_balls_used INTEGER NOT NULL DEFAULT 0,
          note TEXT NOT NULL DEFAULT '');
        CREATE INDEX session_order ON session(date, start, id);
        INSERT INTO hall_copy VALUES(1,
          '2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0');
        INSERT INTO machine_copy VALUES(1, 0,
          'CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0');
        INSERT INTO session VALUES(3, '2026-01-02', '10:00', '18:00', '標準', 1, 'CR新基準', 1,
          20000, 500, 500, 4, 6000, 0, '二版の記録');
        INSERT INTO session VALUES(4, '2026-01-03', '10:00', '18:00', '標準', 1, 'CR新基準', 1,
          20000, 500, 500, NULL, 6000, 0, '');
        PRAGMA application_id=1416852089;
        PRAGMA user_version=2;)");
    TJournal journal(path);
    const auto kept = journal.Find(3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Note, "二版の記録");
    EXPECT_EQ(kept->Jackpots, 4);
    EXPECT_EQ(kept->StartCount, 0);
    EXPECT_FALSE(kept->HeldBalls);
    EXPECT_TRUE(ComputeFigures(*kept).WorkKnown);

    // The newest day deleted: its id goes with it, and an old "delete 4" cannot reach the next.
    ASSERT_TRUE(journal.Delete(4));
    JournalSession next = ClassicSession();
    next.StartCount = 120;
    next.EndCount = 35;
    next.HeldBalls = 2600;
    next.Id = journal.Add(next);
    EXPECT_EQ(next.Id, 5);
    EXPECT_EQ(journal.Find(next.Id), next);
    EXPECT_FALSE(journal.Delete(4));
}

TEST(JournalStoreTest, ReadOnlyOpeningsNeverMakeOrChangeAFile)
{
    TScratchFolder folder;
    const std::string empty = folder.File("empty.sqlite");
    WriteBytes(empty, "");
    const std::string foreign = folder.File("foreign.sqlite");
    RawSql(foreign, "PRAGMA user_version=0;"); // an SQLite file with nothing in it
    const std::string old = folder.File("old.sqlite");
    RawSql(old, R"(
        CREATE TABLE session(id INTEGER PRIMARY KEY, date TEXT NOT NULL, start TEXT NOT NULL,
          "end" TEXT NOT NULL, hall TEXT NOT NULL, hall_values TEXT NOT NULL,
          machine TEXT NOT NULL, machine_spec TEXT NOT NULL, cash INTEGER NOT NULL,
          cash_spins INTEGER NOT NULL, held_spins INTEGER NOT NULL, jackpots INTEGER,
          balls_out INTEGER NOT NULL, note TEXT NOT NULL DEFAULT '');
        INSERT INTO session VALUES(5, '2026-01-02', '10:00', '18:00', '標準',
          '2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0',
          'CR新基準', 'CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0',
          20000, 500, 500, NULL, 6000, '古い記録');
        PRAGMA application_id=1416852089;
        PRAGMA user_version=1;)");
    const std::string current = folder.File("current.sqlite");
    {
        TJournal journal(current);
        journal.Add(ClassicSession());
    }
    const std::string missing = folder.File("missing.sqlite");

    struct Case {
        std::string Path;
        int64_t Sessions;
    };
    for (const Case& c :
         {Case{empty, 0}, Case{foreign, 0}, Case{old, 1}, Case{current, 1}, Case{missing, 0}}) {
        const std::string before = ReadBytes(c.Path);
        {
            TJournal journal(c.Path, JournalAccess::ReadOnly);
            EXPECT_EQ(journal.Count(), c.Sessions) << c.Path;
            EXPECT_EQ(journal.List().size(), static_cast<size_t>(c.Sessions)) << c.Path;
        }
        EXPECT_EQ(ReadBytes(c.Path), before) << c.Path;
        EXPECT_EQ(std::filesystem::exists(c.Path), c.Path != missing) << c.Path;
    }
    EXPECT_EQ(TJournal(old, JournalAccess::ReadOnly).Find(5)->Note, "古い記録");
}

// A day stored before the limits on what a machine can do is read as it was stored, never
// dropped or changed; only a new write of it is held to them.
TEST(JournalStoreTest, StoredDaysBeyondTheLimitsAreReadAsTheyAre)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    int64_t id = 0;
    {
        TJournal journal(path);
        id = journal.Add(ClassicSession());
    }
    RawSql(path, "UPDATE session SET cash_spins = 18000");
    for (const JournalAccess access : {JournalAccess::ReadWrite, JournalAccess::ReadOnly}) {
        TJournal journal(path, access);
        const auto sessions = journal.List();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].CashSpins, 18000);
        const SessionFigures f = ComputeFigures(sessions[0]);
        EXPECT_TRUE(f.WorkKnown);
        EXPECT_NE(f.LimitProblem.find("現金の回転数 18000 回"), std::string::npos)
            << f.LimitProblem; // marked
    }
    EXPECT_EQ(ComputeFigures(ClassicSession()).LimitProblem, "");
    TJournal journal(path);
    JournalSession kept = *journal.Find(id);
    EXPECT_THROW(journal.Update(kept), EJournalError);
    EXPECT_EQ(journal.Find(id)->CashSpins, 18000);
    kept.CashSpins = 1800;
    journal.Update(kept);
    EXPECT_EQ(journal.Find(id)->CashSpins, 1800);
}

// A journal the user may only read, in a folder the user may not write (no WAL files can be
// made beside it): list, totals and export read it, and change nothing. Root may write
// anywhere, so as root the reading runs in a child that has given root up.
TEST(JournalStoreTest, AJournalTheUserMayOnlyReadIsRead)
{
    namespace fs = std::filesystem;
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    int64_t id = 0;
    {
        TJournal journal(path);
        id = journal.Add(ClassicSession());
    }
    const std::string before = ReadBytes(path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder.Path, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        try {
            TJournal journal(path, JournalAccess::ReadOnly);
            const auto sessions = journal.List();
            if (sessions.size() != 1 || sessions[0].Id != id || journal.Count() != 1)
                ::_exit(3);
        } catch (const EJournalError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ::_exit(1);
        }
        // A write says so in the user's words, and changes nothing.
        try {
            TJournal journal(path);
            journal.Add(ClassicSession());
        } catch (const EJournalError& e) {
            const std::string message = e.what();
            ::_exit(message.find("権限がありません") != std::string::npos &&
                            message.find("readonly") == std::string::npos
                        ? 0
                        : 4);
        }
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(folder.Path, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: not read; 3: read wrong; 4: the write's message; 5: the write was not refused.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-shm"));
}

// A journal whose last program ended without closing it, in a folder the reader may not write:
// the changes in its -wal file cannot be read without the -shm file, so it is refused with
// what to do, not read short.
TEST(JournalStoreTest, AJournalLeftOpenIsNotReadShort)
{
    namespace fs = std::filesystem;
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    const fs::path left = folder.Path / "left";
    fs::create_directory(left);
    {
        TJournal journal(path);
        journal.Add(ClassicSession()); // in the -wal file while the journal is open
        fs::copy_file(path, left / "journal.sqlite");
        fs::copy_file(path + "-wal", left / "journal.sqlite-wal");
    }
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const char* name : {"journal.sqlite", "journal.sqlite-wal"})
        fs::permissions(left / name, readable);
    fs::permissions(left, readable | exec);
    fs::permissions(folder.Path, readable | exec | fs::perms::owner_write);
    const std::string copy = (left / "journal.sqlite").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        try {
            TJournal journal(copy, JournalAccess::ReadOnly);
        } catch (const EJournalError& e) {
            const std::string message = e.what();
            ::_exit(message.find("-wal") != std::string::npos &&
                            message.find("書き込める利用者") != std::string::npos
                        ? 0
                        : 3);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(left, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read; 3: the message";
    EXPECT_FALSE(fs::exists(left / "journal.sqlite-shm"));
}

// A journal that cannot be opened says why.
TEST(JournalStoreTest, AnOpeningThatFailsSaysWhy)
{
    TScratchFolder folder;
    struct Case {
        std::string Path;
        JournalAccess Access;
        const char* Reason;
    };
    const Case cases[] = {
        {folder.Path.string(), JournalAccess::ReadOnly, "フォルダです"},
        {folder.File("no/such/folder/journal.sqlite"), JournalAccess::ReadOnly, ""},
        {folder.Path.string(), JournalAccess::ReadWrite, "フォルダです"},
    };
    for (const Case& c : cases) {
        try {
            TJournal journal(c.Path, c.Access);
            EXPECT_EQ(std::string(c.Reason), "") << c.Path << " opened";
        } catch (const EJournalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("（"), std::string::npos) << e.what();
        }
    }
}

TEST(JournalStoreTest, AJournalMissingATableIsDamaged)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    {
        TJournal journal(path);
    }
    RawSql(path, "DROP TABLE session;");
    const std::string before = ReadBytes(path);
    EXPECT_EQ(OpenProblem(path), JournalProblem::Damaged);
    try {
        TJournal journal(path, JournalAccess::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const EJournalError& e) {
        EXPECT_EQ(e.Problem, JournalProblem::Damaged);
        EXPECT_NE(std::string(e.what()).find("壊れています"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(JournalStoreTest, ABackupIsOneWholeFileWhileTheJournalIsInUse)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    TJournal journal(path);
    std::vector<int64_t> ids;
    for (int i = 0; i < 50; ++i)
        ids.push_back(journal.Add(ClassicSession()));
    // The sessions are still in the WAL file: a plain copy of the journal would miss them.
    const std::string copy = folder.File("copy.sqlite");
    journal.Backup(copy);
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    {
        TJournal read(copy, JournalAccess::ReadOnly);
        EXPECT_EQ(read.ListIds(), journal.ListIds());
    }
    // Written again over an older copy; never over the journal itself.
    journal.Add(ClassicSession());
    journal.Backup(copy);
    EXPECT_EQ(TJournal(copy, JournalAccess::ReadOnly).Count(), 51);
    EXPECT_THROW(journal.Backup(path), EJournalError);
    EXPECT_EQ(journal.Count(), 51);
}

TEST(JournalStoreTest, UnusableFilesAreReportedAndLeftAsTheyWere)
{
    TScratchFolder folder;
    // A journal whose pages are overwritten in the middle.
    const std::string damaged = folder.File("damaged.sqlite");
    {
        TJournal journal(damaged);
        for (int i = 0; i < 200; ++i)
            journal.Add(ClassicSession());
    }
    std::string bytes = ReadBytes(damaged);
    ASSERT_GT(bytes.size(), 20000u);
    for (size_t i = 8192; i < 16384; ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteBytes(damaged, bytes);

    const std::string text = folder.File("notes.sqlite");
    WriteBytes(text, "2026-12-20 打った\n");
    const std::string foreign = folder.File("other.sqlite");
    RawSql(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    const std::string newer = folder.File("newer.sqlite");
    {
        TJournal journal(newer);
    }
    RawSql(newer, "PRAGMA user_version=4;");

    struct Case {
        std::string Path;
        JournalProblem Problem;
    };
    const Case cases[] = {{damaged, JournalProblem::Damaged},
                          {text, JournalProblem::NotAJournal},
                          {foreign, JournalProblem::NotAJournal},
                          {newer, JournalProblem::Newer}};
    for (const Case& c : cases) {
        const std::string before = ReadBytes(c.Path);
        EXPECT_EQ(OpenProblem(c.Path), c.Problem) << c.Path;
        EXPECT_EQ(ReadBytes(c.Path), before) << c.Path;
    }

    // On the user's word the damaged file is set aside, whole, and a fresh journal starts.
    const std::string aside = TJournal::SetAside(damaged);
    EXPECT_EQ(ReadBytes(aside), bytes);
    TJournal fresh(damaged);
    EXPECT_EQ(fresh.Count(), 0);
    EXPECT_NE(TJournal::SetAside(text), aside);
}

// A batch is stored whole or not at all. The first session of AddAll passes the trigger and the
// second is refused, so the first must be taken back too and the list holds just the session added
// before.
TEST(JournalStoreTest, AFailedWriteLeavesEverySessionAsItWas)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    // Stays open while RawSql adds the trigger through a second connection; SQLite notices the
    // changed schema, so the trigger also fires for inserts made here.
    TJournal journal(path);
    const int64_t kept = journal.Add(ClassicSession());
    // The disk refuses the second row of the batch halfway through the transaction.
    RawSql(path, "CREATE TRIGGER full BEFORE INSERT ON session WHEN NEW.note = 'boom' "
                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    JournalSession boom = ClassicSession();
    boom.Note = "boom";
    try {
        journal.AddAll({ClassicSession(), boom});
        ADD_FAILURE() << "the batch was stored";
    } catch (const EJournalError& e) {
        EXPECT_EQ(e.Problem, JournalProblem::WriteFailed);
    }
    EXPECT_EQ(journal.ListIds(), std::vector<int64_t>{kept});
    // SQLite does not nest BEGIN, so a transaction left open by the failed batch could make this
    // write fail.
    EXPECT_NO_THROW(journal.Add(ClassicSession())); // no transaction was left open
}

// AddNew compares what it reads with what is stored and reports the ids it added and the number it
// skipped. The note takes no part in the comparison.
TEST(JournalStoreTest, ReadingTheSameDaysAgainAddsOnlyTheNewOnes)
{
    TScratchFolder folder;
    TJournal journal(folder.File("journal.sqlite"));
    JournalSession monday = ClassicSession();
    monday.Date = "2026-12-14";
    JournalSession tuesday = ClassicSession();
    tuesday.Date = "2026-12-15";
    // A count is set so that the change below that resets it makes a different day.
    tuesday.Jackpots = 3;
    const JournalImport first = journal.AddNew({monday, tuesday});
    EXPECT_EQ(first.Ids.size(), 2u);
    EXPECT_EQ(first.Skipped, 0u);

    // The same days with a note edited meanwhile are still the same days; a day that differs
    // in any time, name or amount is another day, and so is one with no jackpot count.
    JournalSession edited = monday;
    edited.Note = "角台";
    std::vector<JournalSession> again = {edited, tuesday};
    // Lambdas without captures convert to plain function pointers, so one list can hold them. Each
    // changes one field of a fresh copy of tuesday, so no field can hide behind another.
    for (auto change : std::initializer_list<void (*)(JournalSession&)>{
             [](JournalSession& s) { s.End = "17:00"; }, [](JournalSession& s) { s.Hall = "駅前"; },
             [](JournalSession& s) { s.BallsOut += 1; },
             [](JournalSession& s) { s.SavedBallsUsed = 250; },
             [](JournalSession& s) { s.Jackpots.reset(); }}) {
        JournalSession other = tuesday;
        change(other);
        again.push_back(other);
    }
    // Seven days are read: edited and tuesday are skipped, the five changed copies are added, and
    // with the two stored before the journal holds 7.
    const JournalImport second = journal.AddNew(again);
    EXPECT_EQ(second.Skipped, 2u);
    EXPECT_EQ(second.Ids.size(), 5u);
    EXPECT_EQ(journal.Count(), 7);
    EXPECT_EQ(journal.Find(first.Ids[0])->Note, monday.Note); // the stored day is left alone
    EXPECT_EQ(journal.AddNew(again).Ids.size(), 0u);

    // Each stored day answers for one day read: a file holding a day twice, read into a
    // journal holding it once, adds the second.
    TJournal other(folder.File("other.sqlite"));
    other.Add(monday);
    // The stored monday answers for one of the three, so two are added and the journal holds
    // three. The same list read again finds a partner for each, and all three are skipped.
    const JournalImport twice = other.AddNew({monday, monday, monday});
    EXPECT_EQ(twice.Skipped, 1u);
    EXPECT_EQ(twice.Ids.size(), 2u);
    EXPECT_EQ(other.AddNew({monday, monday, monday}).Skipped, 3u);
    EXPECT_EQ(other.Count(), 3);
}

// Two threads with a connection each add 150 sessions to one file. An exception leaving a thread's
// function ends the whole program, so a refused write cannot pass unnoticed, and the count of 300
// shows that none was lost.
TEST(JournalStoreTest, TwoProgramsWriteAtOnce)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    {
        // Creates the file beforehand, so the threads compete over writing sessions and not over
        // making the table.
        TJournal create(path);
    }
    constexpr int PerWriter = 150;
    // Holds path by reference, which is sound because both threads are joined before path goes out
    // of scope. PerWriter is a constant and needs no capture.
    auto writer = [&path](const char* note) {
        TJournal journal(path); // a connection of its own, as another program has
        JournalSession s = ClassicSession();
        s.Note = note;
        for (int i = 0; i < PerWriter; ++i) {
            journal.Add(s);
            journal.List({}); // reads between the writes, as a window refreshing its list
        }
    };
    std::thread window(writer, "window");
    std::thread cli(writer, "cli");
    window.join();
    cli.join();
    TJournal journal(path);
    EXPECT_EQ(journal.Count(), 2 * PerWriter);
}

TEST(JournalStoreTest, ProgramsCreatingTheJournalAtOnceLoseNoAdd)
{
    // Eight programs start on a journal that is not there yet and each add a day.
    const int trials = std::getenv("TRIALS") ? std::atoi(std::getenv("TRIALS")) : 1000;
    constexpr int Programs = 8;
    // In memory where the system has such a folder: the test is of the locks, and a thousand
    // files made on a disk would take minutes of syncing.
    std::error_code error;
    TScratchFolder folder(std::filesystem::is_directory("/dev/shm", error)
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path());
    int lost = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const std::string path = folder.File("journal-" + std::to_string(trial) + ".sqlite");
        std::vector<pid_t> children;
        for (int p = 0; p < Programs; ++p) {
            const pid_t child = fork();
            if (child == 0) {
                int status = 0;
                try {
                    TJournal(path).Add(ClassicSession());
                } catch (...) {
                    status = 1;
                }
                _exit(status);
            }
            children.push_back(child);
        }
        int failed = 0;
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        if (failed > 0 || TJournal(path, JournalAccess::ReadOnly).Count() != Programs)
            ++lost;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
    }
    EXPECT_EQ(lost, 0);
}

TEST(JournalStoreTest, AnAddDuringAnotherProgramsLongWriteWaitsAndSucceeds)
{
    TScratchFolder folder;
    const std::string path = folder.File("journal.sqlite");
    {
        TJournal create(path);
    }
    // Another program holds the write lock longer than a write used to wait (5 s).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(6000));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    TJournal journal(path);
    EXPECT_NO_THROW(journal.Add(ClassicSession()));
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(journal.Count(), 1);
}

} // namespace
