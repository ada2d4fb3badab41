/*
 * Builds the library page from real files in a scratch folder and compares it byte for byte with
 * the expected markup. The fixture writes list files, names them in an ini file and hands that to
 * the page builder with a fixed date. The expected text is written as UTF-8 with LF and converted
 * once, so the comparison covers encoding and line ends too. The later tests take the helpers
 * alone: splitting a path, escaping text and counting lines.
 */
#include <gtest/gtest.h>

#include "library/LibraryTestSupport.h"
#include "app/LibraryList.h"
#include "library/LibraryHtml.h"
#include "platform/TIniFile.h"

namespace
{

// The page text as UTF-8 with LF, turned into the written form (CP932, CR LF).
std::string Written(const std::string& utf8)
{
    // Adding the CR byte by byte is sound here because no multi-byte UTF-8 character contains the
    // LF byte; the conversion to CP932 comes afterwards.
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return Utf8ToCp932(crlf);
}

const std::string Opening =
    "<html>\n"
    "<title>機種データ</title>\n"
    "<body  bgcolor=white text=black>\n"
    "<center>\n"
    "<table width=90% border=3 bgcolor=gold>\n"
    "<tr><td colspan=4 align=left><font size=+2><b>機種データ登録リスト</font></b></td></tr>\n"
    "<tr><td width=25% bgcolor=yellow>メーカー名</td><td bgcolor=yellow align=right>登録機種数"
    "</td><td width=25% bgcolor=yellow>メーカー名</td><td bgcolor=yellow align=right>登録機種数"
    "</td></tr>\n";

std::string Closing(const std::string& total)
{
    // The date must equal the one Page() passes in. The total is text, since the page groups its
    // thousands.
    return "<tr><td bgcolor=yellow colspan=3>2024/03/05更新</td><td align=right bgcolor=yellow>"
           "<b>TOTAL " +
           total +
           "</td></tr>\n"
           "</table>\n</center>\n</body>\n</html>\n";
}

std::string Lines(int count)
{
    // These lines stay far below the 199 bytes of one counted piece, so the count asked for is the
    // count the page shows.
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
}

class LibraryHtml : public testing::Test
{
protected:
    // Lists `paths` (UTF-8) as file0, file1, ... of library `number`.
    TIniFile Settings(const std::vector<std::string>& paths, int number = 0)
    {
        // Paths are stored in CP932, as the page reads them. Number 0 writes no LibNo, which
        // leaves the page on FileLib0. A second call adds to the same ini file, so an earlier
        // library's section stays beside the new one.
        TIniFile ini(Dir.File("Tsryn.ini"));
        if (number != 0)
            ini.WriteInteger("size", "LibNo", number);
        for (size_t n = 0; n < paths.size(); ++n)
            ini.WriteString("FileLib" + std::to_string(number), "file" + std::to_string(n),
                            Utf8ToCp932(paths[n]));
        return TIniFile(Dir.File("Tsryn.ini"), true);
    }
    std::string Page(const TIniFile& ini) { return BuildLibraryHtml(ini, "2024/03/05"); }

    TScratchDir Dir;
};

TEST_F(LibraryHtml, ThreeFilesGiveTwoRowsTheLastCompletedWithDashes)
{
    WriteBytes(Dir.File("A.csv"), Lines(12));
    WriteBytes(Dir.File("B.txt"), Lines(1234));
    WriteBytes(Dir.File("C.csv"), Lines(5));
    TIniFile ini = Settings({Dir.File("A.csv"), Dir.File("B.txt"), Dir.File("C.csv")});
    // The total is 12 + 1234 + 5 = 1251, with the comma expected both in the cell and in the
    // total. Files fill the rows in pairs, so the third needs two dash cells.
    EXPECT_EQ(Page(ini),
              Written(Opening +
                      "<tr><td><a href='../pdata/A.csv'>A</a></td><td align=right>12</td>"
                      "<td><a href='../pdata/B.txt'>B</a></td><td align=right>1,234</td></tr>\n"
                      "<tr><td><a href='../pdata/C.csv'>C</a></td><td align=right>5</td>"
                      "<td>-</td><td>-</td></tr>\n" +
                      Closing("1,251")));
}

TEST_F(LibraryHtml, GapInTheKeysEndsTheListAndTwoFilesMakeOneRow)
{
    WriteBytes(Dir.File("A.csv"), Lines(1));
    WriteBytes(Dir.File("B.csv"), Lines(2));
    WriteBytes(Dir.File("D.csv"), Lines(4));
    TIniFile ini = Settings({Dir.File("A.csv"), Dir.File("B.csv")});
    {
        // The list now has file0, file1 and file3. Reading stops at the absent file2, so the 4
        // lines of D.csv stay out of the total of 3. The first ini object was opened before this
        // key existed and must be reloaded to see it.
        TIniFile writer(Dir.File("Tsryn.ini"));
        writer.WriteString("FileLib0", "file3", Dir.File("D.csv"));
    }
    ini.Reload();
    EXPECT_EQ(Page(ini),
              Written(Opening +
                      "<tr><td><a href='../pdata/A.csv'>A</a></td><td align=right>1</td>"
                      "<td><a href='../pdata/B.csv'>B</a></td><td align=right>2</td></tr>\n" +
                      Closing("3")));
}

TEST_F(LibraryHtml, MissingEmptyAndFolderEntriesAreLeftOutAndNotCounted)
{
    WriteBytes(Dir.File("empty.csv"), "");
    WriteBytes(Dir.File("平和.csv"), Lines(1));
    // A folder that carries a list file's extension shows that the name alone does not make an
    // entry count. The one good file, though last in the list, takes the first cell.
    fs::create_directories(Dir.Path() / "folder.csv");
    TIniFile ini = Settings({Dir.File("none.csv"), Dir.File("empty.csv"), Dir.File("folder.csv"),
                             Dir.File("平和.csv")});
    EXPECT_EQ(Page(ini),
              Written(Opening +
                      "<tr><td><a href='../pdata/平和.csv'>平和</a></td><td align=right>1</td>"
                      "<td>-</td><td>-</td></tr>\n" +
                      Closing("1")));
}

TEST_F(LibraryHtml, WithoutTheSectionThePageHasOnlyHeadersAndTotalZero)
{
    EXPECT_EQ(Page(TIniFile(Dir.File("none.ini"), true)), Written(Opening + Closing("0")));
}

TEST_F(LibraryHtml, ReadsTheLibraryOfLibNoAndCountsBlankAndBadLines)
{
    WriteBytes(Dir.File("other.csv"), Lines(3));
    // Four lines: the text, an empty one, one of blanks, and the last without its LF. The 3 lines
    // of other.csv in FileLib0 must not appear, since LibNo is 3.
    WriteBytes(Dir.File("mine.txt"), "not a machine\n\n   \r\nlast without LF");
    Settings({Dir.File("other.csv")});
    TIniFile ini = Settings({Dir.File("mine.txt")}, 3);
    EXPECT_EQ(Page(ini),
              Written(Opening +
                      "<tr><td><a href='../pdata/mine.txt'>mine</a></td><td align=right>4</td>"
                      "<td>-</td><td>-</td></tr>\n" +
                      Closing("4")));
}

// A folder with a dot, a name without one, and names that would be markup if copied as
// they stand: the names are escaped in the link and in the shown text.
TEST_F(LibraryHtml, FileNamesAreSplitOffTheirFoldersAndEscaped)
{
    // The dot in the folder name must not be taken for the start of an extension, and only the
    // last extension is dropped from the shown name, so ".x" stays.
    fs::create_directories(Dir.Path() / "v1.2");
    WriteBytes(Dir.File("v1.2/Makers"), Lines(1));
    WriteBytes(Dir.File("O'Neil&<b>.x.csv"), Lines(1));
    TIniFile ini = Settings({Dir.File("v1.2/Makers"), Dir.File("O'Neil&<b>.x.csv")});
    EXPECT_EQ(Page(ini),
              Written(Opening +
                      "<tr><td><a href='../pdata/Makers'>Makers</a></td><td align=right>1</td>"
                      "<td><a href='../pdata/O&#39;Neil&amp;&lt;b&gt;.x.csv'>O&#39;Neil&amp;"
                      "&lt;b&gt;.x</a></td><td align=right>1</td></tr>\n" +
                      Closing("2")));
}

TEST(LibraryHtmlText, PathFileNameSplitsAtEverySeparatorOnWholeCharacters)
{
    EXPECT_EQ(PathFileName("C:\\data\\A.csv"), "A.csv");
    EXPECT_EQ(PathFileName("C:A.csv"), "A.csv");
    EXPECT_EQ(PathFileName("/home/u/A.csv"), "A.csv");
    EXPECT_EQ(PathFileName("A.csv"), "A.csv");
    EXPECT_EQ(PathFileName("dir/"), "");
    // The second byte of ソ is "\": it does not split the name.
    EXPECT_EQ(PathFileName(Sj(u8"C:\\ソフト\\ソ.csv")), Sj(u8"ソ.csv"));
    // The second byte of 表 is "\" as well, and must pass unchanged. The apostrophe matters because
    // the page puts its links in single quotes.
    EXPECT_EQ(HtmlEscape(Sj(u8"表&<>'\"")), Sj(u8"表&amp;&lt;&gt;&#39;&quot;"));
}

TEST(LibraryHtmlText, LinesAreCountedAsTheStoreReadsThem)
{
    // A piece ends at an LF or after 199 bytes, whichever comes first. In the last case below, 199
    // bytes fill the first piece, and the remaining 198 with their LF fill the second exactly.
    const std::string line198(198, 'x');
    struct Case {
        std::string Bytes;
        int64_t Count;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 1},
        {"a\n", 1},
        {"a\r\nb", 2},
        {"\n\n", 2},
        {line198 + "\n", 1},        // 199 bytes with the LF: one piece
        {line198 + "y\n", 2},       // 200: the LF is a piece of its own
        {std::string(400, 'z'), 3}, // 199 + 199 + 2
        {line198 + "y" + line198 + "\n", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountStoreLines(c.Bytes), c.Count) << c.Bytes.size() << " bytes";
}

TEST(LibraryHtmlText, FileCountAgreesWithTheTextCountAcrossReadBlocks)
{
    TScratchDir dir;
    // Lines of many lengths, some longer than a piece, over several read blocks.
    std::string bytes;
    // The lengths run 0, 37, 74 and so on, wrapping below 450, with both kinds of line end mixed
    // in.
    for (int i = 0; bytes.size() < 300000; ++i)
        bytes += std::string(static_cast<size_t>(i * 37 % 450), 'm') + (i % 3 ? "\r\n" : "\n");
    WriteBytes(dir.File("big.csv"), bytes);
    // Starting at -1 shows up a count that was never set.
    int64_t count = -1;
    ASSERT_TRUE(CountFileLines(dir.File("big.csv"), count));
    EXPECT_EQ(count, CountStoreLines(bytes));
    EXPECT_FALSE(CountFileLines(dir.File("none.csv"), count));
}

} // namespace
