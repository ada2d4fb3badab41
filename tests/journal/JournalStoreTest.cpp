// The journal file: sessions kept and found again, filters, older files brought forward,
// unusable files left alone, and two programs writing at once.
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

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

// Four files, each unusable in its own way, must each give their own problem and keep their bytes.
// The damaged one then goes through SetAside, which frees its path for a new journal.
TEST(JournalStoreTest, UnusableFilesAreReportedAndLeftAsTheyWere)
{
    TScratchFolder folder;
    // A journal whose pages are overwritten in the middle.
    const std::string damaged = folder.File("damaged.sqlite");
    {
        TJournal journal(damaged);
        // 200 sessions make the file long enough to reach past the overwritten range.
        for (int i = 0; i < 200; ++i)
            journal.Add(ClassicSession());
    }
    std::string bytes = ReadBytes(damaged);
    // Guards the loop below, which writes up to index 16383 of the string.
    ASSERT_GT(bytes.size(), 20000u);
    // Starting at 8192 leaves the SQLite header at the front of the file whole, so it is still
    // known as a database and is reported as Damaged, not NotAJournal. The filler runs 0, 7, 14
    // and so on, since 8192 * 7 is a multiple of 256.
    for (size_t i = 8192; i < 16384; ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteBytes(damaged, bytes);

    const std::string text = folder.File("notes.sqlite");
    WriteBytes(text, "2026-12-20 打った\n");
    const std::string foreign = folder.File("other.sqlite");
    // A sound SQLite database, but without the application_id that the version one file above
    // sets.
    RawSql(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    const std::string newer = folder.File("newer.sqlite");
    {
        // Opening a path that does not exist creates the journal; the block closes it before
        // RawSql changes its version.
        TJournal journal(newer);
    }
    RawSql(newer, "PRAGMA user_version=3;");

    struct Case {
        std::string Path;
        JournalProblem Problem;
    };
    const Case cases[] = {{damaged, JournalProblem::Damaged},
                          {text, JournalProblem::NotAJournal},
                          {foreign, JournalProblem::NotAJournal},
                          {newer, JournalProblem::Newer}};
    for (const Case& c : cases) {
        // Read before the opening, since the attempt to open is what could change the file.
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

} // namespace
