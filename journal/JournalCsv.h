#pragma once
// Sessions as CSV (UTF-8, a header row, one session a row, fields quoted as RFC 4180 does), so
// a record kept in a spreadsheet can be brought in and the journal taken out.
//
// Export writes the stored fields and then the derived figures; import reads the columns by
// their header names in any order, takes the stored fields and ignores the derived ones and
// any column it does not know. Every row is checked before anything is imported.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "journal/JournalTotals.h"

void WriteJournalCsv(std::ostream& out, const std::vector<JournalEntry>& entries);

struct CsvRowError {
    int Line = 0;        // the line the row starts on, counted from 1 (the header is line 1)
    std::string Message; // UTF-8
};

struct CsvImport {
    std::vector<JournalSession> Sessions; // the good rows, in file order
    std::vector<CsvRowError> Errors;      // the bad rows; a file-wide problem has Line 0 or 1
    int Rows = 0;                         // data rows read
};

// Reads and checks every row. Nothing is stored here: the caller imports Sessions only when
// Errors is empty, or, on the user's word, the good rows alone.
CsvImport ReadJournalCsv(std::string_view text, TFigureCalculator& calculator);
