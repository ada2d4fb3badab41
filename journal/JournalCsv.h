#pragma once
// Sessions as CSV, so that a record kept in a spreadsheet can be brought in and the journal taken
// out to one.
//
// Export: UTF-8 with a byte-order mark (what a spreadsheet on a Japanese desktop opens right), a
// header row of Japanese names, one readable row a session, then the copies of the hall and the
// machine in the last columns, each on one line. A text cell that a spreadsheet would run as a
// formula (starting with = + - @, a tab or a CR) is written with a leading apostrophe.
//
// Import: UTF-8 (with or without the mark) or CP932; the columns are found by their headers
// through a mapping (field → header) that the headers suggest and the user may change; dates as
// 2026-12-20, 2026/12/20 or 12/20 (with the year given once); numbers as players type them
// (full-width digits, thousands separators). A row that carries the copies (the journal's own
// export) keeps them, so an export reads back unchanged; any other row's hall and machine are
// found by name, and a name that matches nothing is listed for the user to map, make or skip.
// Every row is checked before anything is imported.
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "journal/JournalTotals.h"

void WriteJournalCsv(std::ostream& out, const std::vector<JournalEntry>& entries);

// The fields a column can fill. Key: the name --map takes (and the English header of older
// exports); Header: the header the export writes.
struct CsvFieldName {
    const char* Key;
    const char* Header;
    bool Required;
};
const std::vector<CsvFieldName>& CsvFields();
bool IsCsvFieldKey(std::string_view key);

// Field key → the header of the column that holds it.
using CsvMapping = std::map<std::string, std::string>;

// The text as UTF-8: a byte-order mark dropped, or CP932 converted. False (with the reason in
// Japanese) for bytes that are neither.
bool CsvTextAsUtf8(std::string_view bytes, std::string& utf8, std::string& problem);

struct CsvRecord {
    int Line = 0; // the line the record starts on, counted from 1
    std::vector<std::string> Fields;
};
// Splits UTF-8 text into records (RFC 4180 quoting); blank records are left out. False (with the
// line) for a quote left open at the end.
bool SplitCsvRecords(std::string_view text, std::vector<CsvRecord>& records, int& badLine);

// The mapping a header row suggests: each field to the first header that is its key, its
// export header or a name players use for it (日付, ホール, 機種, 投資, 回転数, ...), with
// `given` (the user's or the remembered mapping) over it where its header is in the row.
CsvMapping SuggestCsvMapping(const std::vector<std::string>& headers, const CsvMapping& given = {});

// A copy of a hall or a machine found by name.
struct CsvHallCopy {
    std::string HallValues;
};
struct CsvMachineCopy {
    MachineKind Kind = MachineKind::Classic;
    std::string Spec;
};
struct CsvNames {
    std::function<std::optional<CsvHallCopy>(const std::string&)> Hall;
    std::function<std::optional<CsvMachineCopy>(const std::string&)> Machine;
};

struct CsvImportOptions {
    CsvMapping Mapping; // over the suggested one
    int Year = 0;       // the year of dates written without one (12/20); 0: none given
    // A name of the file read as another, known one (the user's mapping of an unmatched name).
    std::map<std::string, std::string> HallAs;
    std::map<std::string, std::string> MachineAs;
    bool SkipUnmatched = false; // rows whose hall or machine matches nothing are left out
};

struct CsvRowError {
    int Line = 0;        // the line the row starts on, counted from 1 (the header is line 1)
    std::string Message; // UTF-8
};

struct CsvImport {
    std::vector<JournalSession> Sessions; // the good rows, in file order
    std::vector<CsvRowError> Errors;      // the bad rows
    bool FileProblem = false;             // Errors holds one problem of the whole file
    int Rows = 0;                         // data rows read
    CsvMapping Mapping;                   // the mapping used
    // Names that match no condition set or machine, with the rows that carry them; those rows
    // are not in Sessions. Skipped: how many such rows SkipUnmatched left out.
    std::map<std::string, int> UnmatchedHalls;
    std::map<std::string, int> UnmatchedMachines;
    int Skipped = 0;
    bool Unmatched() const { return !UnmatchedHalls.empty() || !UnmatchedMachines.empty(); }
};

// Reads and checks every row. Nothing is stored here: the caller imports Sessions only when
// Errors is empty and nothing is unmatched, or, on the user's word, the good rows alone.
CsvImport ReadJournalCsv(std::string_view bytes, const CsvImportOptions& options,
                         const CsvNames& names, TFigureCalculator& calculator);
// The journal's own export, or any file whose rows carry their copies.
CsvImport ReadJournalCsv(std::string_view bytes, TFigureCalculator& calculator);

// A date as a spreadsheet writes it (2026-12-20, 2026/1/5, 2026年1月5日, or 12/20 with `year`)
// as YYYY-MM-DD; "" with the reason in `problem` otherwise.
std::string CsvDate(const std::string& text, int year, std::string& problem);
