/*
 * Turns a library into one checksummed byte string and back: its files with their lines, the
 * current position, a settings path and a library number. The writer emits keyed parts in a fixed
 * order, each text preceded by its length, and closes with a hash of what came before. The parser
 * checks the first line and the hash, then reads the parts in that same order, so a change to one
 * side needs the same change to the other. Parsing judges structure only; the machine lines it
 * yields are checked, file by file, by a separate pass that drops what can't be kept and moves the
 * current record accordingly.
 */
#include "app/RecoveryFormat.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <cstdint>
#include <cstdio>

#include "library/TPFile.h"
#include "model/MachineLine.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

constexpr std::string_view Magic = "TessarynRecovery 1\n";
constexpr std::string_view EndKey = "end ";
// A machine line is far shorter; a length beyond it is a damaged file, not a line.
constexpr size_t LongestText = 1 << 20;
// The fewest bytes a line takes in the file: "0:" and its line end.
constexpr size_t LeastLineBytes = 3;

uint64_t Fnv1a(std::string_view bytes)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    // The unsigned type matters: a CP932 byte of 0x80 or above held in a signed char would
    // sign-extend and flip the upper bits of the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string HashText(uint64_t hash)
{
    // Sixteen hex digits and the terminating zero. The padding keeps the width fixed for small
    // hashes too.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Key "path" with text "a.txt" gives "path 5:a.txt" and a line end. As the length rules, the text
// may itself hold colons or line ends.
void PutText(std::string& out, std::string_view key, std::string_view text)
{
    out += key;
    out += ' ';
    out += std::to_string(text.size());
    out += ':';
    out += text;
    out += '\n';
}

// Reads the parts in order; the first fault stops it and names the part.
class TReader
{
public:
    explicit TReader(std::string_view bytes) : FRest(bytes) {}

    bool Key(std::string_view key)
    {
        // The first comparison also proves that the key fits; without it the second substr could
        // start past the end and throw.
        if (FRest.substr(0, key.size()) != key || FRest.substr(key.size(), 1) != " ")
            return false;
        FRest.remove_prefix(key.size() + 1);
        return true;
    }
    bool Number(long long& value, char end)
    {
        // from_chars takes a minus sign, which the position -1 needs, and reports overflow as an
        // error. The view has no terminating zero, so the end is tested before *next is read.
        const char* first = FRest.data();
        auto [next, code] = std::from_chars(first, first + FRest.size(), value);
        if (code != std::errc() || next == first || next == first + FRest.size() || *next != end)
            return false;
        FRest.remove_prefix(static_cast<size_t>(next - first) + 1);
        return true;
    }
    bool Count(int& value, long long most)
    {
        long long n = 0;
        if (!Number(n, '\n') || n < 0 || n > most)
            return false;
        // Keeps the value only while `most` itself fits in an int.
        value = static_cast<int>(n);
        return true;
    }
    bool Text(std::string& text)
    {
        long long length = 0;
        // The length must be strictly less than the bytes left, because the line end after the
        // text is read as well.
        if (!Number(length, ':') || length < 0 || static_cast<size_t>(length) > LongestText ||
            static_cast<size_t>(length) >= FRest.size() ||
            FRest[static_cast<size_t>(length)] != '\n')
            return false;
        text.assign(FRest.substr(0, static_cast<size_t>(length)));
        FRest.remove_prefix(static_cast<size_t>(length) + 1);
        return true;
    }
    bool KeyText(std::string_view key, std::string& text) { return Key(key) && Text(text); }
    bool KeyCount(std::string_view key, int& value, long long most)
    {
        return Key(key) && Count(value, most);
    }
    std::string_view Rest() const { return FRest; }
    // The most lines the bytes left could hold: a count beyond it is a damaged file, and is
    // refused before room is made for that many lines.
    long long MostLines() const { return static_cast<long long>(FRest.size() / LeastLineBytes); }

private:
    // A view that shrinks from the front, so the bytes given must outlive the reader. A part that
    // fails may already have consumed its key.
    std::string_view FRest;
};

} // namespace

std::string FormatRecovery(const TPFile& lib, const std::string& settingsPath,
                           const std::string& libraryNumber)
{
    std::string out(Magic);
    PutText(out, "settings", settingsPath);
    PutText(out, "library", libraryNumber);
    out += "current " + std::to_string(lib.CurrentFile()) + " " +
           std::to_string(lib.CurrentRecord()) + "\n";
    out += "files " + std::to_string(lib.FileCount()) + "\n";
    for (int i = 0; i < lib.FileCount(); ++i) {
        PutText(out, "path", lib.Path(i));
        out += "lines " + std::to_string(lib.Lines(i).Count()) + "\n";
        for (const std::string& line : lib.Lines(i)) {
            out += std::to_string(line.size());
            out += ':';
            out += line;
            out += '\n';
        }
    }
    // Taken before the end key is added: the parser hashes exactly the bytes in front of that key.
    const uint64_t hash = Fnv1a(out);
    out += EndKey;
    out += HashText(hash);
    out += '\n';
    return out;
}

bool ParseRecovery(std::string_view bytes, RecoveredLibrary& library, std::string& error)
{
    // Filled apart and moved out only at the end, so a failure leaves the caller's library as it
    // was.
    RecoveredLibrary read;
    auto fail = [&error](const char* what) {
        error = what;
        return false;
    };
    if (bytes.substr(0, Magic.size()) != Magic)
        return fail("このﾌﾟﾛｸﾞﾗﾑの復元ﾌｧｲﾙではありません");
    // Searched from the back, since a path or a machine line may contain the same letters. The hex
    // digits after the real key can't. Comparing the complete tail also refuses bytes added after
    // it.
    const size_t end = bytes.rfind(EndKey);
    if (end == std::string_view::npos ||
        bytes.substr(end) != std::string(EndKey) + HashText(Fnv1a(bytes.substr(0, end))) + "\n")
        return fail("ﾌｧｲﾙが途中で切れているか、壊れています");

    // The first line doesn't contain the end key, so `end` lies at or beyond its length and the
    // subtraction can't wrap.
    TReader reader(bytes.substr(Magic.size(), end - Magic.size()));
    long long currentFile = 0;
    long long currentRecord = 0;
    int files = 0;
    if (!reader.KeyText("settings", read.SettingsPath) ||
        !reader.KeyText("library", read.LibraryNumber) || !reader.Key("current") ||
        !reader.Number(currentFile, ' ') || !reader.Number(currentRecord, '\n') ||
        !reader.KeyCount("files", files, MaxLibraryFiles))
        return fail("見出しが壊れています");
    for (int i = 0; i < files; ++i) {
        RecoveredFile file;
        int lines = 0;
        // The limit is worked out before the count is read: with 30 bytes left, at most 10 lines
        // are accepted.
        if (!reader.KeyText("path", file.Path) || file.Path.empty() || !reader.Key("lines") ||
            !reader.Count(lines, std::min<long long>(reader.MostLines(), 100000000)))
            return fail("ﾌｧｲﾙの見出しが壊れています");
        file.Lines.resize(static_cast<size_t>(lines));
        for (std::string& line : file.Lines)
            if (!reader.Text(line))
                return fail("機種の行が壊れています");
        read.Files.push_back(std::move(file));
    }
    // Catches counts smaller than the content, such as "files 1" followed by two paths.
    if (!reader.Rest().empty())
        return fail("ﾌｧｲﾙのあとに余分なﾃﾞｰﾀがあります");
    // -1 is accepted for either position. The file index is checked first because it is used to
    // reach that file's lines.
    if (currentFile < -1 || currentFile >= files || currentRecord < -1 ||
        (currentFile >= 0 &&
         currentRecord >=
             static_cast<long long>(read.Files[static_cast<size_t>(currentFile)].Lines.size())))
        return fail("現在の機種の位置がﾌｧｲﾙの外です");
    read.CurrentFile = static_cast<int>(currentFile);
    read.CurrentRecord = static_cast<int>(currentRecord);
    library = std::move(read);
    return true;
}

// Keeps the acceptable lines of each file in their order and returns the refused ones with their
// reasons. Names and duplicates are compared within one file only.
std::vector<RefusedRecoveredLine> CheckRecoveredLines(RecoveredLibrary& library)
{
    std::vector<RefusedRecoveredLine> refused;
    for (size_t f = 0; f < library.Files.size(); ++f) {
        std::vector<std::string>& lines = library.Files[f].Lines;
        std::unordered_set<std::string> names;
        std::unordered_set<std::string> keys;
        std::vector<std::string> kept;
        int current = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string& line = lines[i];
            // Equal to a line taken: that line already stands for it, whatever the check says.
            std::string key = Cp932SortKey(line);
            // Dropped without an entry in the refused list.
            if (keys.count(key) != 0)
                continue;
            std::string reason;
            // The reading of a file never makes a line with a line end or blanks at its ends
            // in it, nor one longer than it reads as one line; saved, such a line would come
            // back as other lines.
            if (line.find_first_of("\r\n") != std::string::npos || TrimBlanks(line) != line ||
                line.size() > TPFile::LinePieceBytes) {
                reason = Sj("ﾌｧｲﾙの1行として読める行ではありません");
            } else {
                try {
                    // The callback answers 2 for a name already kept in this file, otherwise 0.
                    const LineCheckResult result =
                        CheckLineFields(line, 0, [&names](std::string_view name) {
                            return names.count(std::string(name)) != 0 ? 2 : 0;
                        });
                    if (!result.Accepted())
                        reason = RejectionReason(result);
                } catch (const EConvertError& error) {
                    // A conversion failure refuses this one line and lets the rest go on.
                    reason = error.Message;
                }
            }
            const bool isCurrent = library.CurrentFile == static_cast<int>(f) &&
                                   library.CurrentRecord == static_cast<int>(i);
            if (!reason.empty()) {
                // The line number reported counts from 1 and refers to the file before any line
                // was dropped.
                refused.push_back({static_cast<int>(f), static_cast<int>(i) + 1, line, reason});
                continue;
            }
            keys.insert(std::move(key));
            // Only kept lines enter the sets, so a refused line doesn't block a later one of the
            // same name. The name is read before the line is moved away.
            names.insert(TPFile::LineName(line));
            if (isCurrent)
                current = static_cast<int>(kept.size());
            kept.push_back(std::move(line));
        }
        lines = std::move(kept);
        // Written after the loop, which still compares against the old index. A refused current
        // line leaves -1.
        if (library.CurrentFile == static_cast<int>(f))
            library.CurrentRecord = current;
    }
    return refused;
}
