/*
 * Holds an INI file as a list of its lines, each kept as its raw text plus the section or key name
 * parsed from it. Reads search that list from the top; writes change it and end in Flush, which
 * rewrites the whole file from the raw texts, so comments, blank lines and unparsed lines survive.
 * Inside a batch or in a read-only instance Flush only marks the list as changed. EndBatch writes
 * a marked list when the count returns to zero, while a caller that saves the file itself takes
 * BatchText and then calls EndBatchWritten.
 */
#include "platform/TIniFile.h"

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/NumberText.h"

namespace
{

// The result is a view into the caller's text and lives only as long as that does. Space and tab
// cannot be the second byte of a CP932 character, so no character is cut.
std::string_view Trim(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    size_t last = text.size();
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

} // namespace

TIniFile::TIniFile(std::string path, bool readOnly) : FPath(std::move(path)), FReadOnly(readOnly)
{
    Reload();
}

TIniFile::Line TIniFile::ParseLine(std::string text)
{
    Line line;
    line.Text = std::move(text);
    std::string_view t = Trim(line.Text);
    // A line that opens with a bracket and never closes it is neither header nor key, even if it
    // holds an equals sign; it stays as plain text. Anything after the closing bracket is ignored
    // for the name.
    if (!t.empty() && t.front() == '[') {
        size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.IsSection = true;
            line.Section = std::string(Trim(t.substr(1, close - 1)));
        }
        return line;
    }
    if (t.empty() || t.front() == ';')
        return line;
    // The first equals sign divides the line: "a = b=c" has the key "a" and the value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.IsKey = true;
    line.Key = std::string(Trim(t.substr(0, eq)));
    return line;
}

// Splits the bytes so that BatchText can put them together again: "a=1", CRLF, "b=2" gives two
// lines with FFinalEol false, and no terminator is added after the second. An unreadable file
// leaves an empty list with CRLF as its terminator.
void TIniFile::Reload()
{
    FLines.clear();
    FFinalEol = true;
    FEol = "\r\n";
    std::string bytes;
    if (!ReadWholeFile(FPath, bytes))
        return;
    size_t start = 0;
    bool sawLf = false, sawCrLf = false;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        size_t end = lf == std::string::npos ? bytes.size() : lf;
        std::string text = bytes.substr(start, end - start);
        if (lf != std::string::npos) {
            if (!text.empty() && text.back() == '\r') {
                text.pop_back();
                sawCrLf = true;
            } else {
                sawLf = true;
            }
        } else {
            // A last line without LF may still end in CR; its value must not keep it.
            if (!text.empty() && text.back() == '\r') {
                text.pop_back();
                sawCrLf = true;
            } else {
                FFinalEol = false;
            }
        }
        FLines.push_back(ParseLine(std::move(text)));
        if (lf == std::string::npos)
            break;
        start = lf + 1;
    }
    // One terminator serves the whole file: LF only when no line ended in CR, CRLF otherwise.
    if (sawLf && !sawCrLf)
        FEol = "\n";
}

// The first header that matches wins; a later section of the same name is not searched.
bool TIniFile::FindSection(std::string_view section, size_t& first, size_t& end) const
{
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (FLines[i].IsSection && Cp932SameText(FLines[i].Section, section)) {
            first = i + 1;
            end = first;
            while (end < FLines.size() && !FLines[end].IsSection)
                ++end;
            return true;
        }
    }
    return false;
}

// The index is good only until a line is inserted or erased; -1 means the section or the key is
// absent.
long TIniFile::FindKey(std::string_view section, std::string_view key) const
{
    size_t first, end;
    if (!FindSection(section, first, end))
        return -1;
    for (size_t i = first; i < end; ++i)
        if (FLines[i].IsKey && Cp932SameText(FLines[i].Key, key))
            return static_cast<long>(i);
    return -1;
}

// Expects a line with IsKey set, which is sure to contain an equals sign.
std::string TIniFile::ValueOf(const Line& line) const
{
    std::string_view t = Trim(line.Text);
    return std::string(Trim(t.substr(t.find('=') + 1)));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const
{
    long i = FindKey(section, key);
    if (i < 0)
        return std::string(fallback);
    return ValueOf(FLines[static_cast<size_t>(i)]);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                              int32_t fallback) const
{
    long i = FindKey(section, key);
    if (i < 0)
        return fallback;
    return StrToIntDef(ValueOf(FLines[static_cast<size_t>(i)]), fallback);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindKey(section, key) >= 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string text = std::string(key) + "=" + std::string(value);
    long i = FindKey(section, key);
    if (i >= 0) {
        // Parsing the new text again keeps Key in step with Text. The line takes the caller's
        // spelling of the key, and spaces around the old equals sign go.
        FLines[static_cast<size_t>(i)] = ParseLine(std::move(text));
    } else {
        size_t first, end;
        if (FindSection(section, first, end)) {
            // After the section's last non-blank line, so blank separators stay in place.
            size_t at = end;
            // With the header at index 4, keys at 5 and 6, a blank at 7 and the next header at 8,
            // `at` stops at 7 and the blank still separates the sections. In a section without
            // keys or comments it stops right after the header.
            while (at > first && Trim(FLines[at - 1].Text).empty())
                --at;
            FLines.insert(FLines.begin() + static_cast<long>(at), ParseLine(std::move(text)));
            // The new line became the file's last, so it gets a terminator even if the old last
            // line had none.
            if (at == FLines.size() - 1)
                FFinalEol = true;
        } else {
            FLines.push_back(ParseLine("[" + std::string(section) + "]"));
            FLines.push_back(ParseLine(std::move(text)));
            FFinalEol = true;
        }
    }
    Flush();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    size_t first, end;
    if (!FindSection(section, first, end))
        return keys;
    for (size_t i = first; i < end; ++i) {
        if (!FLines[i].IsKey)
            continue;
        bool seen = false;
        // Compared as FindKey compares, so a repeat in other letter case is dropped and each name
        // returned reads the value of its first line.
        for (const std::string& k : keys)
            seen = seen || Cp932SameText(k, FLines[i].Key);
        if (!seen)
            keys.push_back(FLines[i].Key);
    }
    return keys;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    long i = FindKey(section, key);
    if (i < 0)
        return;
    FLines.erase(FLines.begin() + i);
    Flush();
}

void TIniFile::EraseSection(std::string_view section)
{
    size_t first, end;
    if (!FindSection(section, first, end))
        return;
    // `first` is the line after the header, so first - 1 takes the header too; comments and blanks
    // up to the next header go with it.
    FLines.erase(FLines.begin() + static_cast<long>(first - 1),
                 FLines.begin() + static_cast<long>(end));
    Flush();
}

void TIniFile::BeginBatch()
{
    ++FBatch;
}

void TIniFile::EndBatch()
{
    // The count is tested before it is lowered, so a surplus call does nothing. After two
    // BeginBatch calls the first EndBatch leaves 1 and the second reaches 0 and writes, if
    // anything changed.
    if (FBatch > 0 && --FBatch == 0 && FDirty)
        Flush();
}

std::string TIniFile::BatchText() const
{
    std::string bytes;
    for (size_t i = 0; i < FLines.size(); ++i) {
        bytes += FLines[i].Text;
        if (i + 1 < FLines.size() || FFinalEol)
            bytes += FEol;
    }
    return bytes;
}

void TIniFile::EndBatchWritten(bool written)
{
    if (FBatch > 0)
        --FBatch;
    // The batch's changes are dropped by reading the file again, so they cannot slip into a later
    // write.
    if (!written)
        Reload();
    FDirty = false;
}

void TIniFile::Flush()
{
    // Set before the early return so that EndBatch knows of the change. When the write throws, the
    // mark and the changed lines both stay, and the next write carries them along.
    FDirty = true;
    if (FBatch > 0 || FReadOnly)
        return;
    const std::string bytes = BatchText();
    if (!WriteFileAtomically(FPath, bytes))
        throw EWriteError(Utf8ToCp932Lossy(FPath) + Sj(" に書き込めません"));
    FDirty = false;
}
