// CSV export and import of sessions.
#include "journal/JournalCsv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Cp932.h"
#include "platform/TypedNumber.h"

namespace
{

// The order is the order of the exported columns, and WriteJournalCsv lists its values by hand in
// the same order, so a field added or moved here needs the same change there. The last three are
// left out of its header loop and written at the row's end. The flag marks what MissingColumns
// insists on.
const std::vector<CsvFieldName> Fields = {
    {"date", "日付", true},
    {"start", "開始", false},
    {"end", "終了", false},
    {"hall", "ホール", true},
    {"machine", "機種", true},
    {"cash", "投資", true},
    {"cash_spins", "現金回転数", true},
    {"held_spins", "持ち玉回転数", false},
    {"jackpots", "大当り", false},
    {"balls_out", "交換玉数", true},
    {"saved_balls_used", "貯玉再プレイ", false},
    {"start_count", "開始カウンタ", false},
    {"end_count", "終了カウンタ", false},
    {"held_balls", "持ち玉の玉数", false},
    {"note", "メモ", false},
    {"hall_values", "ホールの条件", false},
    {"machine_kind", "機種の種類", false},
    {"machine_spec", "機種の諸元", false},
};

// The other names players give these columns.
const std::map<std::string, std::vector<const char*>> Aliases = {
    {"date", {"日", "年月日", "稼働日"}},
    {"start", {"開始時刻", "開始時間", "入店"}},
    {"end", {"終了時刻", "終了時間", "退店"}},
    {"hall", {"店", "店舗", "店名", "ホール名"}},
    {"machine", {"機種名", "台"}},
    {"cash", {"現金投資", "投資額", "投資(円)", "投資金額"}},
    {"cash_spins", {"現金回転", "回転数", "回転数(現金)", "通常回転数"}},
    {"held_spins", {"持玉回転数", "持ち玉回転", "回転数(持ち玉)"}},
    {"jackpots", {"大当り回数", "大当たり", "大当たり回数", "当り回数", "初当り"}},
    {"balls_out", {"出玉", "交換", "交換玉", "回収玉数"}},
    {"saved_balls_used", {"再プレイ", "貯玉使用", "貯玉再プレイ玉数"}},
    {"start_count", {"開始時の回転数", "座った時のカウンタ"}},
    {"end_count", {"終了時の回転数", "やめた時のカウンタ"}},
    {"held_balls", {"持ち玉使用玉数", "持ち玉で打った玉数"}},
    {"note", {"備考", "メモ欄"}},
};

// Ten headers for the ten figures WriteJournalCsv writes after the note, in the same order. None
// of them is a header or alias of a field, so an import of the export passes over these columns
// unless a mapping names them.
const char* const DerivedHeaders[] = {"収支",       "仕事量", "仕事量（下限）", "仕事量（上限）",
                                      "余剰",       "回転率", "回転率（下限）", "回転率（上限）",
                                      "持ち玉比率", "時間"};

// Only a field holding a comma, a quote or a line break is wrapped, with its quotes doubled: a"b
// becomes "a""b", which SplitCsvRecords turns back into a"b.
std::string Quote(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// A text cell a spreadsheet would run as a formula gets an apostrophe in front, and so does one
// that starts with an apostrophe, so that reading it back takes exactly one away.
bool NeedsGuard(const std::string& text)
{
    return !text.empty() && std::string_view("=+-@\t\r'").find(text[0]) != std::string_view::npos;
}

std::string Guarded(const std::string& text)
{
    return NeedsGuard(text) ? "'" + text : text;
}

// Takes an apostrophe away only where Guarded could have put it: '=1 gives =1 and ''90s gives
// '90s, but '90s from someone else's file stays whole, because 90s would never have been guarded.
std::string Unguarded(const std::string& text)
{
    if (text.size() > 1 && text[0] == '\'' && NeedsGuard(text.substr(1)))
        return text.substr(1);
    return text;
}

// A copy on one line: a spreadsheet shows a cell of many lines as a tall row.
std::string OneLine(const std::string& text)
{
    // The backslash itself is doubled, so that FromOneLine can tell a real line break (written \n)
    // from a backslash and an n that stood in the text (written \\n).
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string FromOneLine(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The sign is judged on the formatted text, since only the format decides what rounds to nothing:
// -0.4 under %.0f prints as -0 and is returned as 0, while under %.2f it stays -0.40.
std::string Number(double value, const char* format)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    // No "-0" for a figure that rounds to nothing.
    if (std::string_view(buffer).find_first_of("123456789") == std::string_view::npos &&
        buffer[0] == '-')
        return buffer + 1;
    return buffer;
}

// These are the two words ReadRow accepts in the machine_kind column; a change here must be made
// there too.
const char* KindName(MachineKind kind)
{
    return kind == MachineKind::Sheet ? "sheet" : "classic";
}

// Blanks only: any other control character is the cell's content, for the checks to refuse.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trimmed(std::string_view text)
{
    // ASCII blanks and the ideographic space a Japanese input method types.
    const std::string_view ideographic = "\xE3\x80\x80";
    // One blank goes per pass, from either end, so mixed runs of ASCII and ideographic blanks are
    // removed in whatever order they come. The ideographic space is matched and cut as its whole
    // three bytes, which never splits another UTF-8 character.
    for (;;) {
        if (!text.empty() && IsBlank(text.front()))
            text.remove_prefix(1);
        else if (text.substr(0, 3) == ideographic)
            text.remove_prefix(3);
        else if (!text.empty() && IsBlank(text.back()))
            text.remove_suffix(1);
        else if (text.size() >= 3 && text.substr(text.size() - 3) == ideographic)
            text.remove_suffix(3);
        else
            return std::string(text);
    }
}

// Takes one to four ASCII digits, so the sum cannot overflow an int. After a false answer `value`
// may hold a part of the number (12 for "12a") and must not be used.
bool Digits(std::string_view text, int& value)
{
    if (text.empty() || text.size() > 4)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Empty parts are kept, so n separators give n + 1 parts and an empty text gives one empty part;
// callers rely on the count to tell forms apart. The parts are views into `text`, which must
// outlive them and stay unchanged.
std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// "9:05" and "09:05" as "09:05"; anything else as it is, for the session's check to refuse.
std::string CsvClock(const std::string& text)
{
    // A third part, the seconds of a spreadsheet's 9:05:30, is dropped unread and gives 09:05.
    // Minutes need two digits, so 9:5 comes back as typed. The range is not looked at here: 25:00
    // passes through as it is.
    const auto parts = SplitAt(text, ':');
    int hours = 0, minutes = 0;
    if (parts.size() != 2 && parts.size() != 3)
        return text;
    if (!Digits(parts[0], hours) || parts[1].size() != 2 || !Digits(parts[1], minutes))
        return text;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", hours, minutes);
    return buffer;
}

// The hall's play hours from its copy, for a file without times.
void HallHours(const std::string& hallValues, std::string& opens, std::string& closes)
{
    // When the copy does not decode, both strings keep what the caller put in them, which is how
    // ReadRow's default hours survive.
    JournalHall hall;
    std::string problem;
    if (DecodeHallValues(hallValues, hall, problem))
        PlayClock(hall.Set, opens, closes);
}

// Reads the cells of one record by field key and gathers the row's first problem. It keeps
// references to the record and the column map, so both must outlive it.
class TRowReader
{
public:
    TRowReader(const CsvRecord& record, const std::map<std::string, size_t>& column)
        : FRecord(record), FColumn(column)
    {
    }
    bool Has(const char* key) const { return FColumn.count(key) != 0; }
    std::string Raw(const char* key) const
    {
        // A field without a column and a row shorter than its header both read as an empty cell;
        // that allows spreadsheets to leave off trailing cells.
        const auto it = FColumn.find(key);
        if (it == FColumn.end() || it->second >= FRecord.Fields.size())
            return {};
        return FRecord.Fields[it->second];
    }
    // Blanks go before the guard, so a text that itself begins with a tab comes back with it: the
    // export put an apostrophe in front, and the trimming stops there.
    std::string Text(const char* key) const { return Unguarded(Trimmed(Raw(key))); }
    // A whole number of 0 or more; an empty optional cell leaves `value` and answers false.
    bool Whole(const char* key, int64_t& value, bool optional)
    {
        // A true answer does not mean the number was good: a bad cell also answers true, leaves
        // `value` alone and records the problem. The caller must look at Problem before it uses
        // the row. Numbers are read as 32 bits, though `value` is wider.
        const std::string text = Text(key);
        if (text.empty() && optional)
            return false;
        int32_t number = 0;
        if (!TryReadTypedInt(text, number) || number < 0) {
            Fail(Header(key) + " の値「" + text + "」は0以上の整数ではありません");
            return true;
        }
        value = number;
        return true;
    }
    void Fail(const std::string& problem)
    {
        // The first problem wins, so the order in which ReadRow reads the fields decides which one
        // the user sees.
        if (Problem.empty())
            Problem = problem;
    }
    std::string Header(const char* key) const
    {
        for (const CsvFieldName& f : Fields)
            if (std::string_view(f.Key) == key)
                return f.Header;
        return key;
    }
    // Empty while the row is good. ReadRow also hands it to CsvDate, which keeps to the same rule
    // of not replacing an earlier problem.
    std::string Problem;

private:
    const CsvRecord& FRecord;
    const std::map<std::string, size_t>& FColumn;
};

// The names a row's hall and machine go by, after the user's mapping of unmatched names.
std::string Renamed(const std::map<std::string, std::string>& as, const std::string& name)
{
    const auto it = as.find(name);
    return it == as.end() ? name : it->second;
}

std::string MissingColumns(const std::map<std::string, size_t>& column)
{
    // Empty when every required field has a column; otherwise a list such as
    // 投資（cash）、交換玉数（balls_out）, with the key beside each header because the mapping is given by
    // key.
    std::string missing;
    for (const CsvFieldName& f : Fields)
        if (f.Required && !column.count(f.Key))
            missing += std::string(missing.empty() ? "" : "、") + f.Header + "（" + f.Key + "）";
    return missing;
}

// Session is empty exactly when one of the two names is set. A Session can still be present for a
// row with a problem, so the reader's Problem has to be checked first.
struct RowResult {
    std::optional<JournalSession> Session;
    std::string UnmatchedHall, UnmatchedMachine;
};

RowResult ReadRow(TRowReader& row, const CsvImportOptions& options, const CsvNames& names)
{
    RowResult result;
    JournalSession s;
    s.Date = CsvDate(row.Text("date"), options.Year, row.Problem);
    s.Hall = row.Text("hall");
    s.Machine = row.Text("machine");
    s.Note = row.Text("note");
    const std::string hallValues = FromOneLine(row.Text("hall_values"));
    const std::string spec = FromOneLine(row.Text("machine_spec"));
    // A copy in the row wins over the library, and the hall then keeps the file's name without
    // HallAs being applied. Otherwise the renamed name is looked up and, if found, becomes the
    // session's. A miss is reported under the file's own name, since that is the key HallAs is
    // searched by. The lookup function may be unset, and calling an empty std::function would
    // throw.
    if (!hallValues.empty()) {
        s.HallValues = hallValues;
    } else if (const auto hall =
                   names.Hall ? names.Hall(Renamed(options.HallAs, s.Hall)) : std::nullopt) {
        s.Hall = Renamed(options.HallAs, s.Hall);
        s.HallValues = hall->HallValues;
    } else if (!s.Hall.empty()) {
        result.UnmatchedHall = s.Hall;
    }
    // Follows the hall's pattern, with the kind tied to the source of the spec: the machine_kind
    // cell counts only beside a copied spec, where an empty cell leaves the session's default
    // kind. For a machine from the library the cell is ignored and the library's kind is taken.
    if (!spec.empty()) {
        s.MachineSpec = spec;
        const std::string kind = row.Text("machine_kind");
        if (kind == "sheet")
            s.Kind = MachineKind::Sheet;
        else if (!kind.empty() && kind != "classic")
            row.Fail("機種の種類「" + kind + "」は classic か sheet にしてください");
    } else if (const auto machine = names.Machine
                                        ? names.Machine(Renamed(options.MachineAs, s.Machine))
                                        : std::nullopt) {
        s.Machine = Renamed(options.MachineAs, s.Machine);
        s.Kind = machine->Kind;
        s.MachineSpec = machine->Spec;
    } else if (!s.Machine.empty()) {
        result.UnmatchedMachine = s.Machine;
    }
    // The hours are chosen in steps: these defaults, then the hall's own if its copy decodes, then
    // the row's cells. This has to come after HallValues is settled above.
    std::string opens = "10:00", closes = "18:00";
    HallHours(s.HallValues, opens, closes);
    s.Start = row.Text("start").empty() ? opens : CsvClock(row.Text("start"));
    s.End = row.Text("end").empty() ? closes : CsvClock(row.Text("end"));
    row.Whole("cash", s.Cash, false);
    row.Whole("cash_spins", s.CashSpins, false);
    row.Whole("held_spins", s.HeldSpins, true);
    row.Whole("balls_out", s.BallsOut, false);
    row.Whole("saved_balls_used", s.SavedBallsUsed, true);
    row.Whole("start_count", s.StartCount, true);
    row.Whole("end_count", s.EndCount, true);
    // Jackpots and HeldBalls are set only when their cell is filled, so that an empty cell stays
    // unknown and does not become 0. The variable is shared by both; a refused cell may leave an
    // old number in it, but then Problem rejects the row.
    int64_t value = 0;
    if (row.Whole("jackpots", value, true))
        s.Jackpots = value;
    if (row.Whole("held_balls", value, true))
        s.HeldBalls = value;
    if (result.UnmatchedHall.empty() && result.UnmatchedMachine.empty())
        result.Session = std::move(s);
    return result;
}

} // namespace

const std::vector<CsvFieldName>& CsvFields()
{
    return Fields;
}

bool IsCsvFieldKey(std::string_view key)
{
    for (const CsvFieldName& f : Fields)
        if (key == f.Key)
            return true;
    return false;
}

// Each row must have the header's 29 cells: the ID, 15 fields, 10 figures and 3 copies. The ID has
// no field in the table, so an import does not take it over.
void WriteJournalCsv(std::ostream& out, const std::vector<JournalEntry>& entries)
{
    // The readable columns first, the copies last: a spreadsheet shows the day, not its spec.
    std::string header = "\xEF\xBB\xBF"
                         "ID";
    // The three copies are skipped by their keys here; "machine" itself stays because the test
    // wants the underscore too.
    for (const CsvFieldName& f : Fields)
        if (std::string_view(f.Key).find("hall_values") == std::string_view::npos &&
            std::string_view(f.Key).rfind("machine_", 0) == std::string_view::npos)
            header += std::string(",") + f.Header;
    for (const char* name : DerivedHeaders)
        header += std::string(",") + name;
    // Written out by hand, these must match the headers in Fields, or an import of the export
    // would not find its copies.
    header += ",ホールの条件,機種の種類,機種の諸元";
    out << header << "\r\n";
    // An unset count becomes an empty cell, which reads back as unset; 0 would read back as a real
    // count of zero.
    auto optional = [](const std::optional<int64_t>& v) {
        return v ? std::to_string(*v) : std::string();
    };
    for (const JournalEntry& e : entries) {
        const JournalSession& s = e.Session;
        const SessionFigures& f = e.Figures;
        std::string row = std::to_string(s.Id);
        // The guard goes on before the quotes, so it ends up inside them: =a,b is written "'=a,b".
        // Reading undoes it in reverse, first the quotes in SplitCsvRecords, then the apostrophe
        // in TRowReader::Text.
        for (const std::string& text :
             {s.Date, s.Start, s.End, Guarded(s.Hall), Guarded(s.Machine), std::to_string(s.Cash),
              std::to_string(s.CashSpins), std::to_string(s.HeldSpins), optional(s.Jackpots),
              std::to_string(s.BallsOut), std::to_string(s.SavedBallsUsed),
              std::to_string(s.StartCount), std::to_string(s.EndCount), optional(s.HeldBalls),
              Guarded(s.Note)})
            row += ',' + Quote(text);
        row += ',' + Number(f.Result, "%.0f");
        // Each comma opens a cell, so the unknown case must add as many as there are figures, four
        // here and three for the spin rate below, to keep the later columns in place.
        if (f.WorkKnown)
            row += ',' + Number(f.WorkDone, "%.0f") + ',' + Number(f.WorkDoneLow, "%.0f") + ',' +
                   Number(f.WorkDoneHigh, "%.0f") + ',' + Number(f.Luck, "%.0f");
        else
            row += ",,,,";
        if (f.SpinRateMeasured)
            row += ',' + Number(f.SpinRate, "%.2f") + ',' + Number(f.SpinRateLow, "%.2f") + ',' +
                   Number(f.SpinRateHigh, "%.2f");
        else
            row += ",,,";
        row += ',' + Number(f.HeldShare, "%.3f") + ',' + Number(f.Hours, "%.2f");
        // The line breaks are escaped before the guard is considered; ReadRow takes the apostrophe
        // off first and calls FromOneLine after that.
        for (const std::string& text :
             {Guarded(OneLine(s.HallValues)), std::string(KindName(s.Kind)),
              Guarded(OneLine(s.MachineSpec))})
            row += ',' + Quote(text);
        out << row << "\r\n";
    }
}

// UTF-8 is tried first because its multi-byte patterns are strict, while CP932 can accept many
// UTF-8 texts as other characters. A byte-order mark settles the matter: marked text is not tried
// as CP932.
bool CsvTextAsUtf8(std::string_view bytes, std::string& utf8, std::string& problem)
{
    const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (marked)
        bytes.remove_prefix(3);
    // A NUL does not decide the encoding: the row that holds it is refused by its check.
    if (IsUtf8Text(bytes, true)) {
        utf8 = std::string(bytes);
        return true;
    }
    if (!marked && Cp932ReadsCleanly(bytes)) {
        utf8 = Cp932ToUtf8(bytes);
        return true;
    }
    // The line of the first byte that is no UTF-8, for the user to find it.
    size_t good = 0;
    // `good` moves on by whole lines and stops at the start of the first one that is not UTF-8.
    // Cutting at line breaks is sound since that byte never occurs inside a multi-byte UTF-8
    // character. With the bad byte in the third line, two breaks lie before `good` and the message
    // says 3.
    for (size_t end = bytes.find('\n'); good < bytes.size(); end = bytes.find('\n', good)) {
        const size_t stop = end == std::string_view::npos ? bytes.size() : end + 1;
        if (!IsUtf8Text(bytes.substr(good, stop - good), true))
            break;
        good = stop;
    }
    const auto line = std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(good), '\n');
    problem = std::to_string(line + 1) + " 行目に" +
              (marked ? std::string("UTF-8 として読めない文字があります")
                      : std::string("UTF-8 としても Shift-JIS としても読めない文字があります"));
    return false;
}

// Reads one character at a time, with `quoted` deciding whether commas and line breaks are content
// or separators. `line` counts breaks inside quotes as well, so the Line of later records matches
// what a text editor shows.
bool SplitCsvRecords(std::string_view text, std::vector<CsvRecord>& records, int& badLine)
{
    int line = 1;
    size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") // a spreadsheet's byte-order mark
        i = 3;
    while (i < text.size()) {
        CsvRecord record;
        record.Line = line;
        std::string field;
        bool quoted = false;
        for (;;) {
            if (i >= text.size()) {
                // The reported line is the one where the record starts, which may be above the
                // line of the open quote.
                if (quoted) {
                    badLine = record.Line;
                    return false;
                }
                // The last record needs no line break after it; a text that does end with one
                // leaves the outer loop without an extra record.
                record.Fields.push_back(std::move(field));
                break;
            }
            const char c = text[i++];
            if (quoted) {
                if (c == '"') {
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        // Characters between a closing quote and the next separator are simply
                        // appended: "ab"c reads as abc.
                        quoted = false;
                    }
                } else {
                    if (c == '\n')
                        ++line;
                    field += c;
                }
            } else if (c == '"' && field.empty()) {
                // A quote opens a quoted field only at its start; in 5"x it is ordinary content.
                quoted = true;
            } else if (c == ',') {
                record.Fields.push_back(std::move(field));
                // A moved-from string has no guaranteed content, so it is emptied before the next
                // field begins.
                field.clear();
            } else if (c == '\r' && i < text.size() && text[i] == '\n') {
                // Drops the CR of a CR LF pair and lets the LF end the record on the next turn. A
                // CR on its own is kept as content.
                continue;
            } else if (c == '\n') {
                ++line;
                record.Fields.push_back(std::move(field));
                break;
            } else {
                field += c;
            }
        }
        // Blank lines, and the rows of empty cells a spreadsheet writes below its table, carry
        // no session.
        bool blank = true;
        // The cells are tested untrimmed: a row of ,,, is dropped, while one with a single space
        // is kept as a row. Dropped records have still moved `line` on.
        for (const std::string& f : record.Fields)
            blank = blank && f.empty();
        if (!blank)
            records.push_back(std::move(record));
    }
    return true;
}

CsvMapping SuggestCsvMapping(const std::vector<std::string>& headers, const CsvMapping& given)
{
    std::vector<std::string> trimmed;
    for (const std::string& h : headers)
        trimmed.push_back(Trimmed(h));
    auto present = [&trimmed](const std::string& name) {
        for (const std::string& h : trimmed)
            if (h == name)
                return true;
        return false;
    };
    CsvMapping mapping;
    // The order of the names decides, not that of the columns: in a row with both 回転数 and 現金回転数,
    // cash_spins takes 現金回転数, its export header, over the alias. A field with no name in the row
    // gets no entry.
    for (const CsvFieldName& f : Fields) {
        std::vector<std::string> names = {f.Key, f.Header};
        if (const auto alias = Aliases.find(f.Key); alias != Aliases.end())
            names.insert(names.end(), alias->second.begin(), alias->second.end());
        for (const std::string& name : names)
            if (present(name)) {
                mapping[f.Key] = name;
                break;
            }
    }
    // An empty header removes the suggestion, so a user can leave a column unread. A header that
    // is not in this row leaves the suggestion standing, which lets a remembered mapping meet a
    // different file. Unknown keys are passed over.
    for (const auto& [key, header] : given) {
        if (!IsCsvFieldKey(key))
            continue;
        if (header.empty())
            mapping.erase(key);
        else if (present(Trimmed(header)))
            mapping[key] = Trimmed(header);
    }
    return mapping;
}

std::string CsvDate(const std::string& given, int year, std::string& problem)
{
    // 2026年1月5日 reads as 2026/1/5.
    std::string text = Trimmed(given);
    // Each of these characters, and 日 below, takes three bytes in UTF-8, hence the fixed lengths.
    for (const char* unit : {"年", "月"})
        for (size_t at; (at = text.find(unit)) != std::string::npos;)
            text.replace(at, 3, "/");
    if (text.size() >= 3 && text.substr(text.size() - 3) == "日")
        text.resize(text.size() - 3);
    // A hyphen anywhere selects the hyphen form, so mixed separators such as 2026-1/5 fail to
    // split into three parts and are refused.
    const char separator = text.find('-') != std::string::npos ? '-' : '/';
    const auto parts = SplitAt(text, separator);
    int y = 0, m = 0, d = 0;
    bool read = false;
    // The first part needs four digits, so 26/1/5 is refused and no century is guessed. Two parts
    // count as month and day only with a slash: with the year 2026, 12/20 gives 2026-12-20, but
    // 12-20 is refused.
    if (parts.size() == 3 && parts[0].size() == 4)
        read = Digits(parts[0], y) && parts[1].size() <= 2 && Digits(parts[1], m) &&
               parts[2].size() <= 2 && Digits(parts[2], d);
    else if (parts.size() == 2 && separator == '/' && parts[0].size() <= 2 &&
             parts[1].size() <= 2 && Digits(parts[0], m) && Digits(parts[1], d)) {
        if (year == 0) {
            if (problem.empty())
                problem = "日付「" + given + "」に年がありません。年を指定してください";
            return {};
        }
        y = year;
        read = true;
    }
    if (!read) {
        if (problem.empty())
            problem = "日付「" + given +
                      "」は 2026-12-20、2026/12/20 または 12/20 の形の日付ではありません";
        return {};
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    // So far only the shape was checked; 2026/13/40 gets this far, and DateProblem judges the
    // finished date.
    if (const std::string wrong = DateProblem(buffer); !wrong.empty()) {
        if (problem.empty())
            problem = wrong;
        return {};
    }
    return buffer;
}

namespace
{

// Each mapped field's column: the first whose trimmed header is the one mapped.
std::map<std::string, size_t> MappedColumns(const std::vector<std::string>& headers,
                                            const CsvMapping& mapping)
{
    // The mapping holds trimmed headers, so the row's headers are trimmed for the comparison as
    // well. A header that occurs twice gives its first column, and a field without a match gets no
    // entry, which is what MissingColumns looks for.
    std::map<std::string, size_t> column;
    for (const auto& [key, header] : mapping)
        for (size_t i = 0; i < headers.size(); ++i)
            if (Trimmed(headers[i]) == header) {
                column.emplace(key, i);
                break;
            }
    return column;
}

// What reading the rows below the header needs.
struct TRowsContext {
    // Apart from the count, these are references to ReadJournalCsv's locals and arguments, so the
    // context must not outlive that call.
    const std::map<std::string, size_t>& Column;
    size_t HeaderCount;
    const CsvImportOptions& Options;
    const CsvNames& Names;
    TFigureCalculator& Calculator;
};

// A value in a column beyond the header's: the row does not fit the table.
bool HasSurplusCells(const CsvRecord& record, size_t headerCount)
{
    // Empty cells beyond the header are harmless, as spreadsheets often write them; only a filled
    // one counts.
    bool surplus = false;
    for (size_t i = headerCount; i < record.Fields.size(); ++i)
        surplus = surplus || !Trimmed(record.Fields[i]).empty();
    return surplus;
}

// One row into the import: a session, an error of its line, or a hall or machine not in the
// library. True for the last.
bool ImportRow(const TRowsContext& context, const CsvRecord& record, CsvImport& result)
{
    ++result.Rows;
    // Checked before any cell is read, since an unquoted 10,000 splits into two cells and pushes
    // every later value into the wrong column. Values that look plausible there could pass the
    // other checks.
    if (HasSurplusCells(record, context.HeaderCount)) {
        result.Errors.push_back({record.Line, "列の数が見出しより多くなっています（" +
                                                  std::to_string(record.Fields.size()) + " 列）"});
        return false;
    }
    TRowReader row(record, context.Column);
    RowResult read = ReadRow(row, context.Options, context.Names);
    // The whole-session checks need the hall's and machine's copies, so a row with an unmatched
    // name skips them; its remaining problems can show only once the name is matched.
    if (row.Problem.empty() && read.Session) {
        row.Problem = SessionProblem(*read.Session);
        if (row.Problem.empty())
            row.Problem = context.Calculator.SpecProblem(*read.Session);
    }
    // A problem outranks an unmatched name: such a row is listed as an error, and its names are
    // not counted among the unmatched.
    if (!row.Problem.empty()) {
        result.Errors.push_back({record.Line, row.Problem});
        return false;
    }
    if (!read.Session) {
        // A row may add to both maps, yet it counts as one unmatched row for the caller, so the
        // sums of the maps can exceed Skipped.
        if (!read.UnmatchedHall.empty())
            ++result.UnmatchedHalls[read.UnmatchedHall];
        if (!read.UnmatchedMachine.empty())
            ++result.UnmatchedMachines[read.UnmatchedMachine];
        return true;
    }
    result.Sessions.push_back(std::move(*read.Session));
    return false;
}

} // namespace

CsvImport ReadJournalCsv(std::string_view bytes, const CsvImportOptions& options,
                         const CsvNames& names, TFigureCalculator& calculator)
{
    CsvImport result;
    auto fileProblem = [&result](int line, const std::string& message) {
        result.Errors.push_back({line, message});
        result.FileProblem = true;
        return result;
    };
    std::string text, problem;
    if (!CsvTextAsUtf8(bytes, text, problem))
        return fileProblem(0, problem);
    std::vector<CsvRecord> records;
    int badLine = 0;
    if (!SplitCsvRecords(text, records, badLine))
        return fileProblem(badLine, "引用符が閉じられていません");
    if (records.empty())
        return fileProblem(1, "見出しの行がありません");
    // Refers into `records`, which must therefore stay unchanged while the rows are read.
    const std::vector<std::string>& headers = records[0].Fields;
    result.Mapping = SuggestCsvMapping(headers, options.Mapping);
    const std::map<std::string, size_t> column = MappedColumns(headers, result.Mapping);
    // Without this check, a required column that is absent would read as an empty cell and bring
    // an error on every row.
    if (const std::string missing = MissingColumns(column); !missing.empty())
        return fileProblem(records[0].Line, "見出しに次の項目の列がありません: " + missing +
                                                "。列の見出しを対応づけてください");

    const TRowsContext context{column, headers.size(), options, names, calculator};
    int unmatchedRows = 0;
    for (size_t r = 1; r < records.size(); ++r)
        if (ImportRow(context, records[r], result))
            ++unmatchedRows;
    // The names are cleared so that Unmatched() turns false and the caller may import the good
    // rows; the count of rows is saved first. Rows with errors are not part of it and stay in
    // Errors.
    if (options.SkipUnmatched && result.Unmatched()) {
        result.Skipped = unmatchedRows;
        result.UnmatchedHalls.clear();
        result.UnmatchedMachines.clear();
    }
    return result;
}

CsvImport ReadJournalCsv(std::string_view bytes, TFigureCalculator& calculator)
{
    // With no lookup functions, a row that names a hall or machine without carrying its copy ends
    // up among the unmatched. With no year given, dates such as 12/20 are refused.
    return ReadJournalCsv(bytes, {}, {}, calculator);
}
