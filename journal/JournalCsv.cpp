// CSV export and import of sessions.
#include "journal/JournalCsv.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/NumberText.h"

namespace
{

const char* const StoredColumns[] = {
    "id",          "date",        "start",        "end",          "hall",
    "hall_values", "machine",     "machine_kind", "machine_spec", "cash",
    "cash_spins",  "held_spins",  "jackpots",     "balls_out",    "saved_balls_used",
    "note",        "start_count", "end_count",    "held_balls"};
const char* const DerivedColumns[] = {"result",     "spin_rate", "spin_rate_low", "spin_rate_high",
                                      "held_share", "work_done", "work_done_low", "work_done_high",
                                      "luck",       "hours"};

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

std::string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

const char* KindName(MachineKind kind)
{
    return kind == MachineKind::Sheet ? "sheet" : "classic";
}

// One record of the file and the line it started on.
struct CsvRecord {
    int Line = 0;
    std::vector<std::string> Fields;
};

// Splits the text into records. False (with the line) for a quote left open at the end.
bool SplitRecords(std::string_view text, std::vector<CsvRecord>& records, int& badLine)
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
                if (quoted) {
                    badLine = record.Line;
                    return false;
                }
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
                        quoted = false;
                    }
                } else {
                    if (c == '\n')
                        ++line;
                    field += c;
                }
            } else if (c == '"' && field.empty()) {
                quoted = true;
            } else if (c == ',') {
                record.Fields.push_back(std::move(field));
                field.clear();
            } else if (c == '\r' && i < text.size() && text[i] == '\n') {
                continue;
            } else if (c == '\n') {
                ++line;
                record.Fields.push_back(std::move(field));
                break;
            } else {
                field += c;
            }
        }
        // Blank lines carry no session.
        if (!(record.Fields.size() == 1 && record.Fields[0].empty()))
            records.push_back(std::move(record));
    }
    return true;
}

bool ReadWhole(const std::string& text, int64_t& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

void WriteJournalCsv(std::ostream& out, const std::vector<JournalEntry>& entries)
{
    std::string header;
    for (const char* name : StoredColumns)
        header += std::string(header.empty() ? "" : ",") + name;
    for (const char* name : DerivedColumns)
        header += std::string(",") + name;
    out << header << "\r\n";
    for (const JournalEntry& e : entries) {
        const JournalSession& s = e.Session;
        const SessionFigures& f = e.Figures;
        std::string row = std::to_string(s.Id);
        for (const std::string& text :
             {s.Date, s.Start, s.End, s.Hall, s.HallValues, s.Machine,
              std::string(KindName(s.Kind)), s.MachineSpec, std::to_string(s.Cash),
              std::to_string(s.CashSpins), std::to_string(s.HeldSpins),
              s.Jackpots ? std::to_string(*s.Jackpots) : std::string(), std::to_string(s.BallsOut),
              std::to_string(s.SavedBallsUsed), s.Note, std::to_string(s.StartCount),
              std::to_string(s.EndCount),
              s.HeldBalls ? std::to_string(*s.HeldBalls) : std::string()})
            row += ',' + Quote(text);
        row += ',' + Number(f.Result);
        if (f.SpinRateMeasured)
            row += ',' + Number(f.SpinRate) + ',' + Number(f.SpinRateLow) + ',' +
                   Number(f.SpinRateHigh);
        else
            row += ",,,";
        row += ',' + Number(f.HeldShare);
        if (f.WorkKnown)
            row += ',' + Number(f.WorkDone) + ',' + Number(f.WorkDoneLow) + ',' +
                   Number(f.WorkDoneHigh) + ',' + Number(f.Luck);
        else
            row += ",,,,";
        row += ',' + Number(f.Hours);
        out << row << "\r\n";
    }
}

CsvImport ReadJournalCsv(std::string_view text, TFigureCalculator& calculator)
{
    CsvImport result;
    std::vector<CsvRecord> records;
    int badLine = 0;
    if (!SplitRecords(text, records, badLine)) {
        result.Errors.push_back({badLine, "引用符が閉じられていません"});
        return result;
    }
    if (records.empty()) {
        result.Errors.push_back({1, "見出しの行がありません"});
        return result;
    }
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < records[0].Fields.size(); ++i)
        column.emplace(records[0].Fields[i], i);
    const char* const required[] = {"date",        "start",      "end",          "hall",
                                    "hall_values", "machine",    "machine_spec", "cash",
                                    "cash_spins",  "held_spins", "balls_out"};
    std::string missing;
    for (const char* name : required)
        if (!column.count(name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty()) {
        result.Errors.push_back({records[0].Line, "見出しに次の列がありません: " + missing});
        return result;
    }

    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        ++result.Rows;
        auto field = [&](const char* name) -> std::string {
            auto it = column.find(name);
            if (it == column.end() || it->second >= record.Fields.size())
                return {};
            return record.Fields[it->second];
        };
        std::string problem;
        auto whole = [&](const char* name, int64_t& value, bool optional) {
            const std::string t = field(name);
            if (optional && t.empty())
                return false;
            if (!ReadWhole(t, value) && problem.empty())
                problem = std::string(name) + " の値「" + t + "」は0以上の整数ではありません";
            return true;
        };
        if (record.Fields.size() != records[0].Fields.size()) {
            result.Errors.push_back(
                {record.Line,
                 "列の数が見出しと違います（" + std::to_string(record.Fields.size()) + " 列）"});
            continue;
        }
        JournalSession s;
        s.Date = field("date");
        s.Start = field("start");
        s.End = field("end");
        s.Hall = field("hall");
        s.HallValues = field("hall_values");
        s.Machine = field("machine");
        s.MachineSpec = field("machine_spec");
        s.Note = field("note");
        const std::string kind = field("machine_kind");
        if (kind == "sheet")
            s.Kind = MachineKind::Sheet;
        else if (!kind.empty() && kind != "classic")
            problem = "machine_kind の値「" + kind + "」は classic か sheet にしてください";
        whole("cash", s.Cash, false);
        whole("cash_spins", s.CashSpins, false);
        whole("held_spins", s.HeldSpins, false);
        whole("balls_out", s.BallsOut, false);
        whole("saved_balls_used", s.SavedBallsUsed, true);
        int64_t jackpots = 0;
        if (whole("jackpots", jackpots, true))
            s.Jackpots = jackpots;
        whole("start_count", s.StartCount, true);
        whole("end_count", s.EndCount, true);
        int64_t heldBalls = 0;
        if (whole("held_balls", heldBalls, true))
            s.HeldBalls = heldBalls;
        if (problem.empty())
            problem = SessionProblem(s);
        if (problem.empty())
            problem = calculator.SpecProblem(s);
        if (!problem.empty()) {
            result.Errors.push_back({record.Line, problem});
            continue;
        }
        result.Sessions.push_back(std::move(s));
    }
    return result;
}
