// The library operations on loaded files: the current record after each edit, the file table,
// the paste, undo, writing files.
#include "LibraryTestSupport.h"

#include <signal.h>
#include <sys/resource.h>

#include "platform/ConvertError.h"

namespace
{

using OperationsTest = LibraryTest;

TEST_F(OperationsTest, SelectMachineReadsTheLineOrRefusesOutOfRange)
{
    LoadNames("a.csv", {"A", "B"});
    EXPECT_TRUE(Lib->SelectMachine(0, 1));
    EXPECT_EQ(Lib->CurrentMachine().Name, "B");
    EXPECT_EQ(Lib->CurrentRecord(), 1);
    EXPECT_EQ(Lib->Conditions().Kakutei, 0); // Type 3
    for (auto [f, i] : {std::pair{0, 2}, {0, -1}, {1, 0}, {-1, 0}})
        EXPECT_FALSE(Lib->SelectMachine(f, i));
    EXPECT_EQ(Lib->CurrentRecord(), 1);
    EXPECT_EQ(Lib->CurrentFile(), 0);
}

TEST_F(OperationsTest, AddingAMachineMakesItsLineCurrent)
{
    LoadNames("a.csv", {"B", "D"});
    Lib->SelectMachine(0, 0);
    EditCurrent([&](MachineRecord& m) { m.Name = "Z"; });
    EXPECT_TRUE(Lib->StoreMachine(0));
    EXPECT_EQ(Lib->CurrentRecord(), 2);
    EXPECT_TRUE(Lib->Modified());
    EditCurrent([&](MachineRecord& m) { m.Name = "A"; });
    EXPECT_TRUE(Lib->StoreMachine(0));
    EXPECT_EQ(Lib->CurrentRecord(), 0);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "B", "D", "Z"}));
    // The name is taken now.
    EditCurrent([&](MachineRecord& m) { m.Ratio = 500; });
    EXPECT_FALSE(Lib->StoreMachine(0));
    EXPECT_EQ(Lib->Lines(0).Count(), 4);
}

TEST_F(OperationsTest, ReplacingFollowsTheLineToItsNewPlace)
{
    LoadNames("a.csv", {"B", "D", "F"});
    Lib->SelectMachine(0, 0);
    EditCurrent([&](MachineRecord& m) { m.Name = "E"; });
    EXPECT_TRUE(Lib->StoreMachine(1));
    EXPECT_EQ(Names(0), (std::vector<std::string>{"D", "E", "F"}));
    EXPECT_EQ(Lib->CurrentRecord(), 1);
    // Keeping its own name, with new values.
    EditCurrent([&](MachineRecord& m) { m.Dedama = 1500; });
    EXPECT_TRUE(Lib->StoreMachine(1));
    EXPECT_EQ(Lines(0)[1], MachineLine("E", 2, "1500"));
    // Another machine's name is refused and nothing changes.
    EditCurrent([&](MachineRecord& m) { m.Name = "F"; });
    EXPECT_FALSE(Lib->StoreMachine(1));
    EXPECT_EQ(Names(0), (std::vector<std::string>{"D", "E", "F"}));
}

TEST_F(OperationsTest, ReplacingWithALineEqualToAnotherIgnoringCaseMergesIntoIt)
{
    LoadNames("a.csv", {"ABC", "Z"});
    Lib->SelectMachine(0, 1);
    EditCurrent([&](MachineRecord& m) {
        m.Name = "abc";
    }); // another name byte for byte, the same line otherwise
    EXPECT_TRUE(Lib->StoreMachine(1));
    EXPECT_EQ(Names(0), std::vector<std::string>{"ABC"});
    EXPECT_EQ(Lib->CurrentRecord(), 0);
}

TEST_F(OperationsTest, StoreRefusesALineWithAComma)
{
    LoadNames("a.csv", {"A"});
    Lib->SelectMachine(0, 0);
    Lib->MarkSaved();
    EditCurrent([&](MachineRecord& m) { m.Name = "X,Y"; });
    EXPECT_FALSE(Lib->StoreMachine(0));
    EXPECT_FALSE(Lib->StoreMachine(1));
    EXPECT_FALSE(Lib->Modified());
    EXPECT_EQ(Names(0), std::vector<std::string>{"A"});
}

TEST_F(OperationsTest, DeletingMakesTheFollowingOrTheNewLastLineCurrent)
{
    LoadNames("a.csv", {"A", "B", "C"});
    Lib->SelectMachine(0, 1);
    EXPECT_TRUE(Lib->DeleteMachine());
    EXPECT_EQ(Lib->CurrentRecord(), 1);
    EXPECT_EQ(Lib->CurrentMachine().Name, "C");
    EXPECT_TRUE(Lib->DeleteMachine());
    EXPECT_EQ(Lib->CurrentRecord(), 0);
    EXPECT_EQ(Lib->CurrentMachine().Name, "A");
    EXPECT_TRUE(Lib->DeleteMachine());
    EXPECT_EQ(Lib->CurrentRecord(), -1);
    EXPECT_EQ(Lib->CurrentMachine().Name, "A"); // the deleted machine's values stay
    EXPECT_FALSE(Lib->DeleteMachine());
}

// RemoveFile on one of three files: the files left, in order, and the current one.
struct RemoveCase {
    // RemoveFile takes no argument; it removes whichever file is current.
    int Current;
    std::vector<std::string> Left;
    int NewCurrent;
};

class RemoveFileTest : public OperationsTest, public testing::WithParamInterface<RemoveCase>
{
};

TEST_P(RemoveFileTest, ShiftsTheLaterFilesDown)
{
    const RemoveCase& c = GetParam();
    LoadNames("0.csv", {"A"});
    LoadNames("1.csv", {"B"});
    LoadNames("2.csv", {"C"});
    Lib->SelectFile(c.Current);
    EXPECT_EQ(Lib->RemoveFile(), 2);
    EXPECT_EQ(Lib->CurrentFile(), c.NewCurrent);
    std::vector<std::string> left;
    for (int f = 0; f < Lib->FileCount(); ++f) {
        left.push_back(Lib->Lines(f)[0].substr(0, 1));
        EXPECT_EQ(Lib->Path(f), Dir.File(left.back() == "A"   ? "0.csv"
                                         : left.back() == "B" ? "1.csv"
                                                              : "2.csv"));
    }
    EXPECT_EQ(left, c.Left);
    EXPECT_TRUE(Lib->Lines(2).Empty());
    EXPECT_TRUE(Lib->Path(2).empty());
}

// Removing file 0 or 1 lets the next file slide into the same index, which stays current. Removing
// file 2 leaves nothing behind it, so the current index drops to 1.
INSTANTIATE_TEST_SUITE_P(Files, RemoveFileTest,
                         testing::Values(RemoveCase{0, {"B", "C"}, 0}, RemoveCase{1, {"A", "C"}, 1},
                                         RemoveCase{2, {"A", "B"}, 1}));

TEST_F(OperationsTest, RemovingTheOnlyFileEmptiesTheLibrary)
{
    LoadNames("0.csv", {"A"});
    EXPECT_EQ(Lib->RemoveFile(), 0);
    EXPECT_EQ(Lib->CurrentFile(), -1);
    EXPECT_EQ(Lib->RemoveFile(), 0);
}

TEST_F(OperationsTest, SelectFileStartsAtTheFirstLineAndMinusOneLeavesNoFile)
{
    LoadNames("0.csv", {"A", "B"});
    Load("1.csv", "");
    ASSERT_TRUE(Lib->SelectMachine(0, 1));
    Lib->SelectFile(1);
    EXPECT_EQ(Lib->CurrentFile(), 1);
    EXPECT_EQ(Lib->CurrentRecord(), -1); // an empty file has no line to be current
    Lib->SelectFile(0);
    EXPECT_EQ(Lib->CurrentRecord(), 0);
    EXPECT_EQ(Lib->CurrentMachine().Name, "B"); // until a line is selected
    for (int none : {2, -2}) {
        Lib->SelectFile(none);
        EXPECT_EQ(Lib->CurrentFile(), 0) << none;
        EXPECT_EQ(Lib->CurrentRecord(), 0) << none;
    }
    Lib->SelectFile(-1);
    EXPECT_EQ(Lib->CurrentFile(), -1);
    EXPECT_EQ(Lib->CurrentRecord(), -1);
}

TEST_F(OperationsTest, SwapFilesMovesTheCurrentFileAndStopsAtTheEnds)
{
    LoadNames("0.csv", {"A"});
    LoadNames("1.csv", {"B"});
    Lib->SelectFile(0);
    Lib->SwapFiles(-1);
    EXPECT_EQ(Lib->CurrentFile(), 0);
    Lib->SwapFiles(1);
    EXPECT_EQ(Lib->CurrentFile(), 1);
    EXPECT_EQ(Names(0), std::vector<std::string>{"B"});
    EXPECT_EQ(Names(1), std::vector<std::string>{"A"});
    EXPECT_EQ(Lib->Path(1), Dir.File("0.csv"));
    Lib->SwapFiles(1);
    EXPECT_EQ(Lib->CurrentFile(), 1);
    EXPECT_EQ(Names(1), std::vector<std::string>{"A"});
}

TEST_F(OperationsTest, PasteOfAShortTextDoesNothing)
{
    LoadNames("a.csv", {"B"});
    Lib->PasteMachines("A,1,1,0,1");
    EXPECT_EQ(Lib->Lines(0).Count(), 1);
    EXPECT_FALSE(Lib->Modified());
}

TEST_F(OperationsTest, PasteAddsTheValidLinesAndTheLastOneAddedIsCurrent)
{
    LoadNames("a.csv", {"M"});
    std::string text = "  " + MachineLine("Z") + "\r\n" + MachineLine("Q", 2, "0") + "\r\n" +
                       MachineLine("A") + "\r\n";
    Lib->PasteMachines(text);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "M", "Z"}));
    EXPECT_EQ(Lib->CurrentRecord(), 0);
    EXPECT_TRUE(Lib->Modified());
}

TEST_F(OperationsTest, PasteChecksEachLineAgainstTheLinesPastedBeforeIt)
{
    LoadNames("a.csv", {"M"});
    Lib->SelectMachine(0, 0);
    // "M" is taken by the file, the second "B" by the first, "b" only differs in case.
    Lib->PasteMachines(MachineLine("M", 1, "500.0") + "\n" + MachineLine("B") + "\n" +
                       MachineLine("B", 1, "500.0") + "\n" + MachineLine("b") + "\n");
    EXPECT_EQ(Lines(0), (std::vector<std::string>{MachineLine("B"), MachineLine("M")}));
    EXPECT_EQ(Lib->CurrentRecord(), 0);
}

TEST_F(OperationsTest, PasteEndsAtALineThatDoesNotConvert)
{
    LoadNames("a.csv", {"M"});
    Lib->MarkSaved();
    std::string text =
        MachineLine("Z") + "\n" + MachineLine("C", 2, "12a") + "\n" + MachineLine("A") + "\n";
    try {
        Lib->PasteMachines(text);
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, Sj("'12a' は数値ではありません"));
    }
    EXPECT_EQ(Names(0), (std::vector<std::string>{"M", "Z"}));
    EXPECT_EQ(Lib->CurrentRecord(), 1);
    EXPECT_TRUE(Lib->Modified());
}

TEST_F(OperationsTest, UndoGoesBackToTheSnapshot)
{
    LoadNames("a.csv", {"A", "B"});
    Lib->SelectMachine(0, 1);
    Lib->TakeSnapshot();
    EXPECT_TRUE(Lib->UndoAvailable());
    Lib->DeleteMachine();
    EditCurrent([&](MachineRecord& m) { m.Name = "changed"; });
    Lib->RestoreSnapshot();
    EXPECT_FALSE(Lib->UndoAvailable());
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Lib->CurrentRecord(), 1);
    EXPECT_FALSE(Lib->Modified());
    EXPECT_EQ(Lib->CurrentMachine().Name, "B");
    // One level only.
    Lib->DeleteMachine();
    Lib->RestoreSnapshot();
    EXPECT_EQ(Names(0), std::vector<std::string>{"A"});
}

TEST_F(OperationsTest, UndoAfterOpenDropsTheOpenedFile)
{
    LoadNames("a.csv", {"A"});
    Lib->TakeSnapshot();
    LoadNames("b.csv", {"B1", "B2"});
    Lib->MarkModified();
    Lib->RestoreSnapshot();
    EXPECT_EQ(Lib->FileCount(), 1);
    EXPECT_EQ(Lib->CurrentFile(), 0);
    EXPECT_FALSE(Lib->Modified());
    EXPECT_TRUE(Lib->Lines(1).Empty());
    // The next file opened starts empty, not with the dropped file's lines.
    LoadNames("c.csv", {"C"});
    EXPECT_EQ(Names(1), std::vector<std::string>{"C"});
    EXPECT_EQ(Lib->Path(1), Dir.File("c.csv"));
}

TEST_F(OperationsTest, UndoAfterRemoveBringsTheFileBack)
{
    LoadNames("a.csv", {"A"});
    LoadNames("b.csv", {"B"});
    Lib->SelectFile(0);
    Lib->TakeSnapshot();
    Lib->RemoveFile();
    Lib->RestoreSnapshot();
    EXPECT_EQ(Lib->FileCount(), 2);
    EXPECT_EQ(Names(0), std::vector<std::string>{"A"});
    EXPECT_EQ(Lib->Path(1), Dir.File("b.csv"));
}

// A file is written, sorted and with CR LF, only when its machines changed: opening, moving
// or removing files changes the library list alone, and a file as it was read keeps its own
// line order and line ends on the disk.
TEST_F(OperationsTest, WriteAllFilesWritesOnlyTheChangedFilesSortedWithCrLf)
{
    const std::string oldA = MachineLine("b") + "\n" + MachineLine("A") + "\n";
    const std::string oldB = MachineLine("D") + "\n" + MachineLine("C") + "\n";
    std::string a = Load("a.csv", oldA);
    std::string b = Load("b.csv", oldB);
    Lib->SwapFiles(-1);
    Lib->MarkModified();
    EXPECT_FALSE(Lib->FileChanged(0));
    EXPECT_FALSE(Lib->FileChanged(1));
    EXPECT_TRUE(Lib->WriteAllFiles());
    EXPECT_EQ(ReadBytes(a), oldA);
    EXPECT_EQ(ReadBytes(b), oldB);

    Lib->SelectMachine(1, 0);
    ASSERT_TRUE(Lib->DeleteMachine()); // "A" of a.csv
    EXPECT_TRUE(Lib->FileChanged(1));
    EXPECT_FALSE(Lib->FileChanged(0));
    EXPECT_TRUE(Lib->WriteAllFiles());
    EXPECT_EQ(ReadBytes(a), MachineLine("b") + "\r\n");
    EXPECT_EQ(ReadBytes(b), oldB);
    EXPECT_FALSE(Lib->FileChanged(1));
    EXPECT_TRUE(Lib->Modified());
}

// Each edit marks its own file; undo takes the marks back with the lines, except where a save
// since the snapshot made the disk differ from what undo goes back to.
TEST_F(OperationsTest, EditsMarkTheirFileAndUndoAfterASaveStillWrites)
{
    LoadNames("a.csv", {"A"});
    std::string b = LoadNames("b.csv", {"B"});
    LoadNames("c.csv", {"C"});
    Lib->SelectFile(0);
    Lib->PasteMachines(MachineLine("P") + "\n");
    Lib->SelectMachine(2, 0);
    EditCurrent([&](MachineRecord& m) { m.Dedama = 1500; });
    ASSERT_TRUE(Lib->StoreMachine(1));
    EXPECT_EQ((std::vector<bool>{Lib->FileChanged(0), Lib->FileChanged(1), Lib->FileChanged(2)}),
              (std::vector<bool>{true, false, true}));

    Lib->MarkSaved();
    Lib->SelectMachine(1, 0);
    Lib->TakeSnapshot();
    ASSERT_TRUE(Lib->DeleteMachine());
    EXPECT_TRUE(Lib->FileChanged(1));
    ASSERT_TRUE(Lib->WriteAllFiles());
    EXPECT_EQ(ReadBytes(b), "");
    EXPECT_FALSE(Lib->AnyFileChanged());
    Lib->RestoreSnapshot();
    EXPECT_TRUE(Lib->FileChanged(1));
    EXPECT_TRUE(Lib->Modified());
    ASSERT_TRUE(Lib->WriteAllFiles());
    EXPECT_EQ(ReadBytes(b), MachineLine("B") + "\r\n");
}

// One file that cannot be written (a folder in its place) is found before any file is
// replaced, so the save that aborts there leaves every file as it was.
TEST_F(OperationsTest, WriteAllFilesWritesNoneWhenOneCannotBeWritten)
{
    std::string a = LoadNames("a.csv", {"A"});
    std::string b = LoadNames("b.csv", {"B"});
    std::string c = LoadNames("c.csv", {"C"});
    fs::remove(b);
    fs::create_directory(b); // no file can replace a folder
    Lib->SelectFile(0);
    Lib->SelectMachine(0, 0);
    EditCurrent([&](MachineRecord& m) { m.Name = "A2"; });
    Lib->StoreMachine(0);
    Lib->SelectFile(1);
    EditCurrent([&](MachineRecord& m) { m.Name = "B2"; });
    Lib->StoreMachine(0);
    Lib->SelectFile(2);
    EditCurrent([&](MachineRecord& m) { m.Name = "C2"; });
    Lib->StoreMachine(0);
    const std::string oldA = ReadBytes(a);
    const std::string oldC = ReadBytes(c);
    EXPECT_FALSE(Lib->WriteAllFiles());
    EXPECT_EQ(ReadBytes(a), oldA);
    EXPECT_EQ(ReadBytes(c), oldC);
}

// Files put in place from the recovery count as changed only where they differ from the disk.
TEST_F(OperationsTest, ReplacedFilesAreChangedOnlyWhereTheyDifferFromTheDisk)
{
    std::string a = Load("a.csv", MachineLine("B") + "\n" + MachineLine("A") + "\n");
    std::string b = LoadNames("b.csv", {"C"});
    Lib->ReplaceFiles({{a, {MachineLine("A"), MachineLine("B")}},
                       {b, {MachineLine("C"), MachineLine("D")}},
                       {Dir.File("gone.csv"), {MachineLine("E")}}},
                      0, 0);
    EXPECT_FALSE(Lib->FileChanged(0));
    EXPECT_TRUE(Lib->FileChanged(1));
    EXPECT_TRUE(Lib->FileChanged(2));
}

TEST_F(OperationsTest, SaveFileAsWritesTheCurrentFileAndAddsNothing)
{
    LoadNames("a.csv", {"A", "B"});
    std::string copy = Dir.File("copy.txt");
    EXPECT_TRUE(Lib->SaveFileAs(copy));
    EXPECT_EQ(ReadBytes(copy), MachineLine("A") + "\r\n" + MachineLine("B") + "\r\n");
    EXPECT_EQ(Lib->FileCount(), 1);
    EXPECT_FALSE(Lib->SaveFileAs(Dir.File("missing/copy.txt")));

    // Over its own file, it leaves the file as written: unchanged, nothing skipped on the disk.
    std::string own = Load("own.txt", MachineLine("C") + "\nabc,def\n");
    Lib->PasteMachines(MachineLine("D") + "\n");
    ASSERT_EQ(Lib->SkippedOnDisk(1), 1);
    EXPECT_TRUE(Lib->SaveFileAs(own));
    EXPECT_EQ(ReadBytes(own), MachineLine("C") + "\r\n" + MachineLine("D") + "\r\n");
    EXPECT_FALSE(Lib->FileChanged(1));
    EXPECT_EQ(Lib->SkippedOnDisk(1), 0);
}

TEST_F(OperationsTest, AFailedWriteLeavesTheOldFileWhole)
{
    std::string path = LoadNames("a.csv", {"A"});
    std::string old = ReadBytes(path);
    Lib->SelectMachine(0, 0);
    for (int i = 0; i < 200; ++i) {
        EditCurrent([&](MachineRecord& m) { m.Name = "N" + std::to_string(i); });
        ASSERT_TRUE(Lib->StoreMachine(0));
    }
    // A file size limit below the new content makes the write fail part way (as a full disk
    // would), whoever runs the test.
    struct sigaction ignore {
    };
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {
    };
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = Lib->WriteAllFiles();
    bool savedAs = Lib->SaveFileAs(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_FALSE(savedAs);
    EXPECT_EQ(ReadBytes(path), old);
}

} // namespace
