#pragma once
// A table of figures as both front ends show it: a header row and rows of texts (UTF-8), with
// the two forms it leaves the program in: tab-separated lines for the clipboard, which a
// spreadsheet pastes as cells, and CSV for a file.
#include <string>
#include <vector>

struct FigureTable {
    std::vector<std::string> Headers;
    std::vector<std::vector<std::string>> Rows;
};

// Tab-separated, one line per row, LF after each; tabs and line breaks inside a cell become
// blanks so that no cell spills into the next.
std::string FigureTableText(const FigureTable& table);
// RFC 4180: CRLF after each row, a cell with a comma, a quote or a line break quoted, quotes
// doubled. UTF-8 with a byte-order mark, so that a spreadsheet reads the Japanese right.
std::string FigureTableCsv(const FigureTable& table);

// Yen with thousands separators and the unit, as the figures write money: "-12,345円".
std::string YenText(double yen);
