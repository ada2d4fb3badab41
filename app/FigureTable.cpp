/*
 * Writes a table out as text through one shared routine, which takes the separator, the line end
 * and a function that makes a cell fit the format.
 */
#include "app/FigureTable.h"

#include "platform/NumberText.h"

namespace
{

std::string PlainCell(const std::string& cell)
{
    std::string out = cell;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

std::string CsvCell(const std::string& cell)
{
    // A cell without special characters goes out bare; a"b becomes "a""b".
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

template <class Cell>
std::string Lines(const FigureTable& table, char separator, const char* end, Cell cell)
{
    std::string out;
    // Separators stand only between cells, while the line end follows every row, the last
    // included. An empty cell still keeps its place.
    auto row = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += separator;
            out += cell(cells[i]);
        }
        out += end;
    };
    row(table.Headers);
    for (const std::vector<std::string>& r : table.Rows)
        row(r);
    return out;
}

} // namespace

std::string FigureTableText(const FigureTable& table)
{
    return Lines(table, '\t', "\n", PlainCell);
}

std::string FigureTableCsv(const FigureTable& table)
{
    return "\xEF\xBB\xBF" + Lines(table, ',', "\r\n", CsvCell);
}

std::string YenText(double yen)
{
    return FormatFloat("0,", yen) + "円";
}
