/*
 * Writes the sheet list as named fields with byte lengths and reads it back. Writer and parser
 * must agree on the names and the order: header, settings, library, a pair of fields per file,
 * then the end line. The parser moves one position through the bytes and fills a local result, so
 * the caller's sheets change only when the whole text has been accepted.
 */
#include "app/SheetRecovery.h"

#include <charconv>

namespace
{

constexpr const char* Header = "tessaryn sheet recovery 1\n";

void Field(std::string& out, const char* name, const std::string& value)
{
    // The length counts bytes and leaves out the closing newline: "file" with "a.toml" gives "file
    // 6", then "a.toml", each on its line.
    out += name;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
}

// Reads "NAME LENGTH\nBYTES\n" at `at`.
bool ReadField(const std::string& in, size_t& at, const char* name, std::string& value)
{
    const std::string prefix = std::string(name) + ' ';
    // A wrong name leaves `at` unmoved, which lets the parser try "changed" and then "unchanged"
    // at the same place.
    if (in.compare(at, prefix.size(), prefix) != 0)
        return false;
    at += prefix.size();
    const size_t end = in.find('\n', at);
    if (end == std::string::npos)
        return false;
    size_t length = 0;
    const auto [last, problem] = std::from_chars(in.data() + at, in.data() + end, length);
    // The number must fill the line up to its newline: an empty, overflowing or "6x" length is
    // refused.
    if (problem != std::errc() || last != in.data() + end)
        return false;
    at = end + 1;
    // The length is compared with what is left before it is subtracted, so the unsigned arithmetic
    // cannot wrap. With 7 bytes left, length 6 passes and length 7 fails for want of the newline.
    if (length > in.size() - at || in.size() - at - length < 1 || in[at + length] != '\n')
        return false;
    value.assign(in, at, length);
    at += length + 1;
    return true;
}

} // namespace

std::string FormatSheetRecovery(const RecoveredSheets& sheets)
{
    std::string out = Header;
    Field(out, "settings", sheets.SettingsPath);
    Field(out, "library", sheets.LibraryNumber);
    for (const RecoveredSheetFile& file : sheets.Files) {
        Field(out, "file", file.Path);
        Field(out, file.Changed ? "changed" : "unchanged", file.Changed ? file.Text : "");
    }
    out += "end\n";
    return out;
}

bool ParseSheetRecovery(const std::string& bytes, RecoveredSheets& sheets, std::string& error)
{
    RecoveredSheets read;
    size_t at = std::char_traits<char>::length(Header);
    if (bytes.compare(0, at, Header) != 0) {
        error = "復元ファイルの形式ではありません";
        return false;
    }
    if (!ReadField(bytes, at, "settings", read.SettingsPath) ||
        !ReadField(bytes, at, "library", read.LibraryNumber)) {
        error = "復元ファイルが途中で切れています";
        return false;
    }
    // Compares all the remaining bytes, so text after the end line is refused too: it is then read
    // as a file field and fails.
    while (bytes.compare(at, std::string::npos, "end\n") != 0) {
        RecoveredSheetFile file;
        std::string text;
        if (!ReadField(bytes, at, "file", file.Path)) {
            error = "復元ファイルが途中で切れています";
            return false;
        }
        if (ReadField(bytes, at, "changed", text)) {
            file.Changed = true;
            file.Text = std::move(text);
        } else if (!ReadField(bytes, at, "unchanged", text)) {
            error = "復元ファイルが途中で切れています";
            return false;
        }
        read.Files.push_back(std::move(file));
    }
    sheets = std::move(read);
    return true;
}
