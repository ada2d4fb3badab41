/*
 * Builds the page as one string and counts the lines of the listed files on the way.
 * BuildLibraryHtml appends the opening, then takes the paths in order: CountFileLines gives a
 * file's count, which goes into the total and into that file's two cells. The total row closes the
 * table. Counting over a string and over a file goes through the same counter, so both follow the
 * same rules for where a piece ends.
 */
#include "library/LibraryHtml.h"

#include <fstream>

#include "library/TPFile.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"
#include "platform/NumberText.h"

namespace
{

// Counts the store's pieces over bytes fed in blocks; a piece may span two blocks.
class TPieceCounter
{
public:
    // A CR leaves its piece open until the next byte is seen, which may come with the next call,
    // so the state lives in fields. For "a\rb\r\n" the "b" closes the first piece, and the LF
    // closes the second together with its CR: two pieces.
    void Feed(std::string_view bytes)
    {
        for (char c : bytes) {
            // A CR not followed by LF ended its line.
            if (FPendingCr) {
                FPendingCr = false;
                if (c != '\n') {
                    ++FCount;
                    FOpenLength = 0;
                }
            }
            ++FOpenLength;
            // A CR that is itself the byte reaching the limit ends its piece here and is not left
            // pending, so an LF after it begins a new piece.
            if (c == '\n' || FOpenLength == TPFile::LinePieceBytes) {
                ++FCount;
                FOpenLength = 0;
            } else if (c == '\r') {
                FPendingCr = true;
            }
        }
    }
    // A last piece without its LF counts too.
    int64_t Count() const { return FOpenLength > 0 ? FCount + 1 : FCount; }

private:
    int64_t FCount = 0;
    size_t FOpenLength = 0;
    bool FPendingCr = false;
};

} // namespace

int64_t CountStoreLines(std::string_view bytes)
{
    TPieceCounter counter;
    counter.Feed(bytes);
    return counter.Count();
}

bool CountFileLines(const std::string& nativePath, int64_t& count)
{
    // Asked first because on some platforms a folder opens as a stream without an error.
    if (IsDirectory(nativePath))
        return false;
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return false;
    TPieceCounter counter;
    std::vector<char> block(1 << 16);
    // The last block is usually short: read then fails but gcount still tells how many bytes came,
    // and they must be fed too. The next read gives none and ends the loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        counter.Feed(std::string_view(block.data(), static_cast<size_t>(in.gcount())));
    if (in.bad())
        return false;
    // Set only on success; on the false returns the caller's value is untouched.
    count = counter.Count();
    return true;
}

// A path without a separator comes back whole, and one that ends in a separator gives an empty
// name.
std::string PathFileName(std::string_view path)
{
    // Whole characters: "\" is also the second byte of some double-byte characters.
    size_t start = 0;
    for (size_t i = 0; i < path.size(); i += Cp932CharLength(path, i)) {
        char c = path[i];
        if (c == '\\' || c == ':' || c == '/')
            start = i + 1;
    }
    return std::string(path.substr(start));
}

std::string HtmlEscape(std::string_view text)
{
    // These five are ASCII below 0x40, so they are never the second byte of a CP932 character.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Needed as well as the double quote, since FileCells puts the name in an href between
        // single quotes.
        case '\'':
            out += "&#39;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

namespace
{

constexpr const char* Eol = "\r\n";

std::string CountText(int64_t count)
{
    // A double holds whole numbers exactly up to 2^53, far above a count of lines.
    return FormatFloat("0,", static_cast<double>(count));
}

void AppendOpening(std::string& page)
{
    const std::string yellow = " bgcolor=yellow";
    page += "<html>";
    page += Eol;
    page += "<title>" + Sj(u8"機種データ") + "</title>" + Eol;
    page += std::string("<body ") + " bgcolor=white" + " text=black>" + Eol;
    page += std::string("<center>") + Eol + "<table width=90% border=" + "3" + " bgcolor=gold" +
            ">" + Eol;
    page += std::string("<tr><td colspan=") + "4" + " align=left><font size=+2><b>" +
            Sj(u8"機種データ登録リスト") + "</font></b></td></tr>" + Eol;
    const std::string maker = "<td width=25%" + yellow + ">" + Sj(u8"メーカー名") + "</td>";
    const std::string count = "<td" + yellow + " align=right>" + Sj(u8"登録機種数") + "</td>";
    // The pair of headings stands twice because a row holds two files of two cells each, which is
    // also why the title spans 4 columns.
    page += "<tr>" + maker + count + maker + count + "</tr>" + Eol;
}

// The name cell links to the file in the "pdata" folder beside the published page and shows
// the file name without its extension.
std::string FileCells(std::string_view path, int64_t count)
{
    const std::string fileName = PathFileName(path);
    // Only the last dot cuts, so "a.b.txt" shows as "a.b". A byte search will do here, as "." is
    // below 0x40 and so never a second byte.
    const size_t dot = fileName.rfind('.');
    const std::string shown = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    return "<td><a href='../pdata/" + HtmlEscape(fileName) + "'>" + HtmlEscape(shown) +
           "</a></td>" + "<td align=right>" + CountText(count) + "</td>";
}

} // namespace

std::string BuildLibraryHtml(const std::string& settingsPath, const std::vector<std::string>& paths,
                             std::string_view dateText)
{
    std::string page;
    AppendOpening(page);

    int64_t total = 0;
    bool rowOpen = false;
    for (const std::string& path : paths) {
        int64_t count = 0;
        // A skipped file leaves rowOpen alone, so the next one takes its place in the row and no
        // gap appears.
        if (!CountFileLines(TPFile::NativePathFor(settingsPath, path), count) || count == 0)
            continue;
        total += count;
        if (!rowOpen)
            page += "<tr>";
        page += FileCells(path, count);
        if (rowOpen)
            page += std::string("</tr>") + Eol;
        // True after a row's first file, false after its second. With three files the third leaves
        // a row open, which the two "-" cells below fill up.
        rowOpen = !rowOpen;
    }
    if (rowOpen)
        page += std::string("<td>-</td>") + "<td>-</td></tr>" + Eol;

    page += std::string("<tr><td") + " bgcolor=yellow" + " colspan=3>" + HtmlEscape(dateText) +
            Sj(u8"更新") + "</td>" + "<td align=right" + " bgcolor=yellow" + "><b>TOTAL " +
            CountText(total) + "</td></tr>" + Eol;
    page += std::string("</table>") + Eol + "</center>" + Eol + "</body>" + Eol + "</html>" + Eol;
    return page;
}
