// Machine files that lose nothing: UTF-8 files refused (and converted on request), one file
// under two paths taken once, the close's save that reports each failing file and goes on,
// lone CR line ends, the original kept before the first rewrite, our stale temporaries
// removed, half characters before a comma refused, and relative paths of the settings file.
#include "LibraryTestSupport.h"

#include <cerrno>
#include <unistd.h>

#include "library/LibraryHtml.h"
#include "library/MachineEditAid.h"
#include "platform/TIniFile.h"

namespace
{

// The macro is a string literal that the compiler joins to "/library/"; the slash at the end lets
// a test append a bare file name.
const std::string Fixtures = TSR_TEST_DATA_DIR "/library/";

class FileSafetyTest : public LibraryTest
{
protected:
    // Adds a machine to file `file`, so the save has something new to write there.
    void AddTo(int file, const std::string& name)
    {
        Lib->SelectFile(file);
        Lib->ParseMachineLine(MachineLine(name));
        ASSERT_TRUE(Lib->StoreMachine(0));
    }
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileSafetyTest, Utf8FilesAreRefusedWithTheReasonAndCp932FilesLoad)
{
    const std::string utf8Line = "CRみかん畑,99.9,700,4,2.593,3,0.550,20,700,0,1,0.550,9999,30";
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Refused;
    };
    const Case cases[] = {
        {"utf8.txt", utf8Line + "\r\n", true},
        {"bom.txt", "\xEF\xBB\xBF" + MachineLine("A") + "\r\n", true},
        {"cp932.txt", Utf8ToCp932(utf8Line) + "\r\n", false},
        {"ascii.txt", MachineLine("A") + "\r\n", false},
    };
    for (const Case& c : cases) {
        WriteBytes(Dir.File(c.Name), c.Bytes);
        bool loaded = Lib->LoadLibraryFile(Dir.File(c.Name), OpenMode::Read);
        EXPECT_EQ(loaded, !c.Refused) << c.Name;
        EXPECT_EQ(Lib->LastLoadFailure(), c.Refused ? LoadFailure::Utf8 : LoadFailure::None)
            << c.Name;
    }
    EXPECT_EQ(Lib->FileCount(), 2);
    Lib->LoadLibraryFile(Dir.File("utf8.txt"), OpenMode::Read);
    EXPECT_EQ(Lib->LastLoadError(),
              Sj("UTF-8 で保存されています。Shift-JIS (CP932) で保存してください"));
}

TEST_F(FileSafetyTest, AConvertedUtf8FileIsWrittenAsCp932AndKeepsItsOriginal)
{
    const std::string utf8 = "\xEF\xBB\xBF" + std::string("CRみかん畑") + MachineLine("") + "\n";
    WriteBytes(Dir.File("u.txt"), utf8);
    ASSERT_TRUE(Lib->LoadUtf8LibraryFile(Dir.File("u.txt")));
    EXPECT_EQ(Names(0), std::vector<std::string>{Sj("CRみかん畑")});
    EXPECT_TRUE(Lib->Modified());
    ASSERT_TRUE(Lib->WriteAllFiles());
    EXPECT_EQ(ReadBytes(Dir.File("u.txt")), Sj("CRみかん畑") + MachineLine("") + "\r\n");
    EXPECT_EQ(ReadBytes(Dir.File("u.txt.bak")), utf8);

    // A character CP932 cannot hold is named with its line, and nothing is added.
    WriteBytes(Dir.File("emoji.txt"), MachineLine("A") + "\n" + "😀" + MachineLine("") + "\n");
    EXPECT_FALSE(Lib->LoadUtf8LibraryFile(Dir.File("emoji.txt")));
    EXPECT_EQ(Lib->LastLoadError(), Sj("2行目の「U+1F600」はShift-JISで表せない文字です"));
    EXPECT_EQ(Lib->FileCount(), 1);
}

TEST_F(FileSafetyTest, OneFileUnderTwoPathsIsTakenOnce)
{
    fs::create_directories(Dir.Path() / "real");
    fs::create_directory_symlink(Dir.Path() / "real", Dir.Path() / "link");
    const std::string real = LoadNames("real/a.txt", {"A"});
    const std::string viaLink = (Dir.Path() / "link" / "a.txt").string();
    const std::string dotted = (Dir.Path() / "real" / "." / "a.txt").string();
    for (const std::string& other : {viaLink, dotted}) {
        EXPECT_EQ(Lib->IndexOfFile(other), 0) << other;
        EXPECT_FALSE(Lib->LoadLibraryFile(other, OpenMode::Read)) << other;
        EXPECT_EQ(Lib->LastLoadFailure(), LoadFailure::Duplicate);
        EXPECT_FALSE(Lib->LoadLibraryFile(other, OpenMode::Create)) << other;
    }
    EXPECT_EQ(Lib->FileCount(), 1);
    EXPECT_EQ(Lib->IndexOfFile(Dir.File("real/other.txt")), -1);
}

TEST_F(FileSafetyTest, IgnoreSkipsTheFailingFileAndTheRestAreWritten)
{
    fs::create_directories(Dir.Path() / "gone");
    const std::string a = LoadNames("a.txt", {"A"});
    const std::string b = LoadNames("gone/b.txt", {"B"});
    const std::string c = LoadNames("c.txt", {"C"});
    for (int i = 0; i < 3; ++i)
        AddTo(i, "N" + std::to_string(i));
    fs::remove_all(Dir.Path() / "gone"); // the folder of b went away (a removed drive)

    std::vector<std::pair<std::string, int>> asked;
    auto answer = [&](SaveAnswer given) {
        return [&asked, given](const std::string& path, int error) {
            asked.emplace_back(path, error);
            return given;
        };
    };
    // Abort: nothing is written, nothing is left behind.
    EXPECT_FALSE(Lib->SaveAllFiles(answer(SaveAnswer::Abort)));
    EXPECT_EQ(ReadBytes(a), MachineLine("A") + "\r\n");
    EXPECT_EQ(ReadBytes(c), MachineLine("C") + "\r\n");
    EXPECT_EQ(Folder(), (std::vector<std::string>{"Tsryn.ini", "a.txt", "c.txt"}));

    // Ignore: the box learns the file and the error, and every other file is written.
    asked.clear();
    EXPECT_TRUE(Lib->SaveAllFiles(answer(SaveAnswer::Ignore)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, b);
    EXPECT_EQ(asked[0].second, ENOENT);
    EXPECT_EQ(ReadBytes(a), MachineLine("A") + "\r\n" + MachineLine("N0") + "\r\n");
    EXPECT_EQ(ReadBytes(c), MachineLine("C") + "\r\n" + MachineLine("N2") + "\r\n");

    // Retry after the cause is gone writes the file.
    asked.clear();
    int retries = 0;
    EXPECT_TRUE(Lib->SaveAllFiles([&](const std::string&, int) {
        ++retries;
        fs::create_directories(Dir.Path() / "gone");
        return SaveAnswer::Retry;
    }));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(ReadBytes(b), MachineLine("B") + "\r\n" + MachineLine("N1") + "\r\n");
}

TEST_F(FileSafetyTest, AFailedRenameIsReportedAndIgnoreGoesOn)
{
    const std::string a = LoadNames("a.txt", {"A"});
    const std::string b = LoadNames("b.txt", {"B"});
    AddTo(0, "N0");
    AddTo(1, "N1");
    fs::remove(a);
    fs::create_directory(a); // no file can replace a folder
    std::vector<std::string> asked;
    EXPECT_TRUE(Lib->SaveAllFiles([&](const std::string& path, int error) {
        asked.push_back(path + ": " + std::to_string(error));
        return SaveAnswer::Ignore;
    }));
    EXPECT_EQ(asked, std::vector<std::string>{a + ": " + std::to_string(EISDIR)});
    EXPECT_EQ(ReadBytes(b), MachineLine("B") + "\r\n" + MachineLine("N1") + "\r\n");
    EXPECT_EQ(Folder(), (std::vector<std::string>{"Tsryn.ini", "a.txt", "b.txt"}));
}

TEST_F(FileSafetyTest, ALoneCrEndsALine)
{
    const std::string path =
        Load("mac.txt", MachineLine("A") + "\r" + MachineLine("B", 3, "x") + "\r" +
                            MachineLine("C") + "\r\n" + MachineLine("D") + "\r");
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "C", "D"}));
    ASSERT_EQ(Lib->LastSkippedLines().size(), 1u);
    EXPECT_EQ(Lib->LastSkippedLines()[0].LineNumber, 2);
    // The library page counts the lines the store reads.
    EXPECT_EQ(CountStoreLines(ReadBytes(path)), 4);
}

// A file whose reading skipped lines is not written unless it changed, and then only when the
// user agrees to lose those lines; its original is kept once, before its first rewrite.
TEST_F(FileSafetyTest, AFileWithSkippedLinesIsWrittenOverOnlyWithTheUsersWord)
{
    const std::string original = MachineLine("A") + "\r\n" + MachineLine("B", 3, "x") + "\r\n" +
                                 "abc,def\r\n" + MachineLine("C\x82") + "\r\n";
    const std::string path = Load("a.txt", original);
    const std::string clean = LoadNames("clean.txt", {"C"});
    EXPECT_EQ(Lib->SkippedOnDisk(0), 3);
    std::vector<std::pair<std::string, int>> asked;
    auto answer = [&asked](bool agree) {
        return [&asked, agree](const std::string& file, int skipped) {
            asked.emplace_back(file, skipped);
            return agree;
        };
    };
    Lib->MarkModified(); // a file added: the list changed, the machine files did not
    ASSERT_TRUE(Lib->SaveAllFiles(nullptr, {}, answer(true)));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_FALSE(fs::exists(path + ".bak"));

    // Changed: without the user's word (or with a No) the file stays as it is, and changed.
    AddTo(0, "N");
    AddTo(1, "M");
    ASSERT_TRUE(Lib->WriteAllFiles());
    ASSERT_TRUE(Lib->SaveAllFiles(nullptr, {}, answer(false)));
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{path, 3}}));
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(ReadBytes(clean), MachineLine("C") + "\r\n" + MachineLine("M") + "\r\n");
    EXPECT_TRUE(Lib->FileChanged(0));
    EXPECT_FALSE(Lib->FileChanged(1));

    asked.clear();
    ASSERT_TRUE(Lib->SaveAllFiles(nullptr, {}, answer(true)));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(ReadBytes(path + ".bak"), original);
    EXPECT_EQ(ReadBytes(path), MachineLine("A") + "\r\n" + MachineLine("N") + "\r\n");
    EXPECT_EQ(Lib->SkippedOnDisk(0), 0);
    // The next rewrite has nothing more to lose or keep: no question, the kept original stays.
    asked.clear();
    AddTo(0, "O");
    ASSERT_TRUE(Lib->SaveAllFiles(nullptr, {}, answer(false)));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReadBytes(path + ".bak"), original);
}

// Loading a.txt removes files named after it with the endings of our temporaries, and leaves near
// misses alone.
TEST_F(FileSafetyTest, OurStaleTemporariesGoAtTheNextLoadAndNothingElse)
{
    WriteBytes(Dir.File("a.txt"), MachineLine("A") + "\r\n");
    const std::vector<std::string> ours = {"a.txt.tsrtmp-Ab12Cd", "a.txt.tmp-4711"};
    // Letters where digits belong, an ending that is too short, the right form but for b.txt,
    // which is not being loaded, and the kept original.
    const std::vector<std::string> theirs = {"a.txt.tmp-x", "a.txt.tsrtmp-1", "b.txt.tsrtmp-Ab12Cd",
                                             "a.txt.bak"};
    for (const std::string& name : ours)
        WriteBytes(Dir.File(name), "stale");
    for (const std::string& name : theirs)
        WriteBytes(Dir.File(name), "keep");
    ASSERT_TRUE(Lib->LoadLibraryFile(Dir.File("a.txt"), OpenMode::Read));
    for (const std::string& name : ours)
        EXPECT_FALSE(fs::exists(Dir.File(name))) << name;
    for (const std::string& name : theirs)
        EXPECT_TRUE(fs::exists(Dir.File(name))) << name;
}

TEST_F(FileSafetyTest, AFieldEndingInHalfACharacterIsABadLine)
{
    ASSERT_TRUE(Lib->LoadLibraryFile(Fixtures + "leadbyte.csv", OpenMode::Read));
    EXPECT_EQ(Names(0), (std::vector<std::string>{"CRok", "CRtest"}));
    ASSERT_EQ(Lib->LastSkippedLines().size(), 1u);
    EXPECT_EQ(Lib->LastSkippedLines()[0].LineNumber, 2);
    EXPECT_EQ(Lib->LastSkippedLines()[0].Reason,
              Sj("機種名の最後の文字が2バイト文字の1バイト目だけです"));

    // Pasted or typed, it is refused as well.
    const std::string broken = MachineLine("CRtest\x82");
    Lib->PasteMachines(broken + "\n" + MachineLine("P") + "\n");
    EXPECT_EQ(Names(0), (std::vector<std::string>{"CRok", "CRtest", "P"}));
    Lib->ParseMachineLine(broken);
    EXPECT_FALSE(Lib->StoreMachine(0));
    // A whole double-byte character at the end is fine.
    Lib->ParseMachineLine(MachineLine(Sj("CR花")));
    EXPECT_TRUE(Lib->StoreMachine(0));
}

// MachineNameProblem gives a text for a bad name and an empty one for a good name. The half-width
// katakana are single bytes above 0x7F in CP932 and must not be taken for halves.
TEST_F(FileSafetyTest, TheEditorsNameCheckRefusesHalfCharacters)
{
    const std::pair<std::string, bool> cases[] = {
        {"CRtest\x82", true}, {"A\x82,B", true},   {"A\x82", true},
        {Sj("CR花"), false},  {Sj("ﾊﾈﾓﾉ"), false},
    };
    for (const auto& [name, refused] : cases)
        EXPECT_EQ(MachineNameProblem(name).empty(), !refused) << name;
}

TEST_F(FileSafetyTest, RelativePathsAreReadAgainstTheSettingsFolderAndKeptAsWritten)
{
    fs::create_directories(Dir.Path() / "lib");
    WriteBytes(Dir.File("lib/a.txt"), MachineLine("A") + "\r\n");
    const fs::path before = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    bool loaded = Lib->LoadLibraryFile("lib/a.txt", OpenMode::Read);
    AddTo(0, "B");
    bool written = Lib->WriteAllFiles();
    fs::current_path(before);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Lib->Path(0), "lib/a.txt");
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadBytes(Dir.File("lib/a.txt")),
              MachineLine("A") + "\r\n" + MachineLine("B") + "\r\n");

    // The library page reads a listed path the same way.
    EXPECT_NE(BuildLibraryHtml(Dir.File("page.ini"), {"lib/a.txt"}, "d").find("TOTAL 2"),
              std::string::npos);
}

} // namespace
