#pragma once
// The library list page: an HTML table of the machine files of the current library with the
// number of machines in each, two files to a row, and a grand total. It describes the library
// as stored: the list comes from the settings file and the counts from the files on disk, not
// from the library held in memory.
//
// Texts are CP932 bytes. The page is written with CR LF line ends and one line break after its
// last line. File names go into the page HTML-escaped, so no name can break its markup.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The number of lines the library store takes from these bytes: pieces of at most
// TPFile::LinePieceBytes bytes, each ending at a line end or at that limit. Every piece counts,
// blank or not, valid machine or not. A CR not followed by LF ends a piece as LF does.
int64_t CountStoreLines(std::string_view bytes);

// CountStoreLines of the file at `nativePath` (UTF-8), read in blocks. False when it cannot be
// opened or read, or is a folder.
bool CountFileLines(const std::string& nativePath, int64_t& count);

// The part of a path after its last "\", ":" or "/" (walking whole characters).
std::string PathFileName(std::string_view path);

// & < > ' " as character references; every other byte as it is.
std::string HtmlEscape(std::string_view text);

// The page for the machine files `paths` (CP932, as the settings file `settingsPath` lists them;
// a relative one is read against its folder), with `dateText` (CP932, normally
// ShortDateText()) as the date of its last row.
std::string BuildLibraryHtml(const std::string& settingsPath, const std::vector<std::string>& paths,
                             std::string_view dateText);
