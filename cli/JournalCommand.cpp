// tessaryn-cli journal: the play journal from the command line. Sessions are added from a
// machine of a library file and a condition set of the settings file, listed and totalled
// with their work done and luck, exported to CSV and imported from it, and deleted.
#include <filesystem>
#include <iostream>

#include "app/JournalStart.h"
#include "cli/CliCommon.h"
#include "cli/SheetCommands.h"
#include "cli/UsageErrors.h"
#include "journal/JournalCsv.h"
#include "journal/JournalSession.h"
#include "journal/JournalTotals.h"
#include "journal/TJournal.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/SettingsLocation.h"
#include "platform/TypedNumber.h"
#include "sheets/SheetFile.h"

namespace
{

// CLI11 writes the parsed command line into this record and the chosen subcommand's callback then
// reads it. Exactly one subcommand runs per call, so list, stats and export can share Filter, and
// list and stats can share AsJson. A field left at its default means the option was not given,
// which is why the optional texts are tested with empty().
struct JournalOptions {
    std::string JournalPath; // --journal; empty: the data folder's journal.sqlite
    // add
    JournalSession Session;
    std::string File;
    std::string Name;
    // Read only for a sheet file. For a classic file RunAdd reads Name instead, and the other
    // field is ignored.
    std::string SheetName;
    // list, stats
    JournalFilter Filter;
    // Empty means no grouping, so stats then gives the overall total alone.
    std::string By;
    bool AsJson = false;
    // export, import, delete
    bool Csv = false;
    std::string CsvFile;
    // Lets an import go on past rows with errors, provided at least one good session is left.
    bool GoodRows = false;
    std::vector<std::string> Maps; // import: FIELD=HEADER
    // Stays 0 unless --year is given. The option's range starts at 1900, so a typed year can't be
    // confused with 0.
    int Year = 0;
    std::vector<std::string> HallAs, MachineAs, QuickMachines;
    bool SkipUnmatched = false;
    int64_t Id = 0;
    bool Force = false;     // add: store a day the journal holds already
    std::string BackupFile; // backup
};

// Static storage is needed because CLI11 keeps references to these fields from setup until
// parsing. The helpers below read it directly instead of taking it as an argument.
JournalOptions options;

// The window program's journal: the data folder of this installation (beside the executables
// of a portable copy, else the user's data folder).
std::string DefaultJournalPath()
{
    const SettingsPlace place = LocateSettings(ExecutableFolder());
    return (std::filesystem::path(place.DataFolder) / "journal.sqlite").string();
}

std::string JournalPath()
{
    return options.JournalPath.empty() ? DefaultJournalPath() : options.JournalPath;
}

// Turns a failure to open into a CliError, so callers need no catch of their own for this step. It
// covers opening only: RunBackup catches the errors of its copy itself.
TJournal OpenJournal(const CliContext&, JournalAccess access = JournalAccess::ReadWrite)
{
    const std::string path = JournalPath();
    try {
        return TJournal(path, access);
    } catch (const EJournalError& e) {
        // For these two problems the message also tells the user to move the file away, which
        // frees the path for a new journal. The other problems keep their own text alone.
        if (e.Problem == JournalProblem::NotAJournal || e.Problem == JournalProblem::Damaged)
            throw CliError(std::string(e.what()) +
                           "\n新しい稼働記録を使うには、このファイルを別の名前に移してください");
        throw CliError(e.what());
    }
}

// The sessions the filter selects. Listing, totalling and exporting only read: a journal that
// does not exist yet has no sessions, and is not made by looking at it.
std::vector<JournalEntry> Entries(const CliContext& context, const JournalFilter& filter)
{
    TJournal journal = OpenJournal(context, JournalAccess::ReadOnly);
    // The figures are worked out from the sessions on each read, with one calculator for the whole
    // list.
    TFigureCalculator calculator;
    return ComputeEntries(journal.List(filter), calculator);
}

// An unknown figure becomes null, so that a reader of the JSON can't take it for a real 0.
Json Nullable(bool known, double value)
{
    return known ? Json(value) : Json(nullptr);
}

// Every key is written for every session, with null where there is no value. SpinRateMeasured
// decides the three spin rates together, and WorkKnown decides the work figures and luck. Result,
// hours and result_per_hour don't depend on either and are plain numbers.
Json EntryJson(const JournalEntry& e)
{
    const JournalSession& s = e.Session;
    const SessionFigures& f = e.Figures;
    Json out;
    out["id"] = s.Id;
    out["date"] = s.Date;
    out["start"] = s.Start;
    out["end"] = s.End;
    out["hall"] = s.Hall;
    out["machine"] = s.Machine;
    out["machine_kind"] = s.Kind == MachineKind::Sheet ? "sheet" : "classic";
    out["cash"] = s.Cash;
    out["cash_spins"] = s.CashSpins;
    out["held_spins"] = s.HeldSpins;
    // Null means the count was not entered, which differs from an entered 0. The same holds for
    // held_balls below.
    out["jackpots"] = s.Jackpots ? Json(*s.Jackpots) : Json(nullptr);
    out["balls_out"] = s.BallsOut;
    out["saved_balls_used"] = s.SavedBallsUsed;
    out["note"] = s.Note;
    out["start_count"] = s.StartCount;
    out["end_count"] = s.EndCount;
    out["held_balls"] = s.HeldBalls ? Json(*s.HeldBalls) : Json(nullptr);
    out["result"] = f.Result;
    out["spin_rate"] = Nullable(f.SpinRateMeasured, f.SpinRate);
    out["spin_rate_low"] = Nullable(f.SpinRateMeasured, f.SpinRateLow);
    out["spin_rate_high"] = Nullable(f.SpinRateMeasured, f.SpinRateHigh);
    out["held_share"] = f.HeldShare;
    out["work_done"] = Nullable(f.WorkKnown, f.WorkDone);
    out["work_done_low"] = Nullable(f.WorkKnown, f.WorkDoneLow);
    out["work_done_high"] = Nullable(f.WorkKnown, f.WorkDoneHigh);
    out["luck"] = Nullable(f.WorkKnown, f.Luck);
    out["hours"] = f.Hours;
    out["work_per_hour"] = Nullable(f.WorkKnown, f.WorkPerHour);
    out["result_per_hour"] = f.ResultPerHour;
    out["work_problem"] = f.WorkProblem.empty() ? Json(nullptr) : Json(f.WorkProblem);
    out["limit_problem"] = f.LimitProblem.empty() ? Json(nullptr) : Json(f.LimitProblem);
    return out;
}

// Unlike in EntryJson, the work figures here are plain numbers and never null. Only the spin rate
// can be null.
Json TotalJson(const JournalTotal& t)
{
    Json out;
    out["key"] = t.Key;
    out["sessions"] = t.Sessions;
    out["hours"] = t.Hours;
    out["cash"] = t.Cash;
    out["spins"] = t.Spins;
    // A rate of 0 stands for no rate to show, and RunStats prints "-" for it in the text table by
    // the same test.
    out["spin_rate"] = t.SpinRate > 0 ? Json(t.SpinRate) : Json(nullptr);
    out["result"] = t.Result;
    out["work_sessions"] = t.WorkSessions;
    out["work_done"] = t.WorkDone;
    out["work_done_low"] = t.WorkDoneLow;
    out["work_done_high"] = t.WorkDoneHigh;
    out["luck"] = t.Luck;
    out["work_per_hour"] = t.WorkPerHour;
    out["result_per_hour"] = t.ResultPerHour;
    return out;
}

// Rounds to whole yen and keeps the sign even on a gain: 12345.6 gives "+12346", -500 gives "-500"
// and 0 gives "+0". The unit is left to the caller.
std::string Yen(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%+.0f", value);
    return buffer;
}

// A set that does not exist would be replaced by the defaults without a word; a record of a day
// must not carry a hall it was not played under. Asked before --cond is applied, since applying
// it to a missing set makes one.
void CheckConditionSetExists(const CliContext& context)
{
    // Without --cond the settings' own current condition set is used, so there is no typed name to
    // check.
    if (context.CondName.empty())
        return;
    // The comparison is made in CP932, so the typed UTF-8 name is converted first. The error below
    // quotes the name as it was typed.
    const std::string wanted = OptionTextCp932("--cond", context.CondName);
    for (const std::string& name : TPFile(context.SettingsPath, true).ConditionSetNames())
        if (name == wanted)
            return;
    throw CliError("条件セット「" + context.CondName + "」は設定ファイルにありません");
}

// The day is built in steps: machine and hall go into a JournalStart, which is then applied to a
// copy of the typed session. The checks and the computing come before the journal is opened, so a
// refused day never touches the journal file.
void RunAdd(CliContext& context)
{
    CheckConditionSetExists(context);
    auto library = context.OpenLibrary();
    JournalStart start;
    // The kind of file decides where the machine name comes from: --name for a sheet file, the
    // second positional argument for any other. Neither can be marked as required in the parser,
    // so the missing one is reported here as a usage error.
    if (IsSheetFilePath(options.File)) {
        if (options.SheetName.empty())
            throw CLI::ValidationError(
                "台の諸元表の機種は FILE.toml --name NAME の形で指定してください");
        const SheetFileContents contents = LoadSheetFileOrThrow(options.File);
        StartOnSheet(SelectSheetByName(contents, options.File, options.SheetName), start);
    } else {
        if (options.Name.empty())
            throw CLI::ValidationError("機種を FILE NAME の形で指定してください");
        // This sets the library's current file and record, which the next line reads back to fetch
        // the machine's line. The two must stay in this order.
        SelectMachineByName(*library, options.File, options.Name);
        StartOnClassic(library->Lines(library->CurrentFile())[library->CurrentRecord()], start);
    }
    // Both branches name the set the library is working with. A name from --cond has already been
    // matched against the settings file by CheckConditionSetExists.
    const std::string hall =
        context.CondName.empty() ? library->ConditionName() : Utf8ToCp932(context.CondName);
    StartAtHall(library->Settings(), hall, library->Conditions(), start);
    // A copy, so the typed options stay as parsed while ApplyStart adds the machine and hall to
    // it.
    JournalSession s = options.Session;
    ApplyStart(start, s);
    if (const std::string problem = SessionProblem(s); !problem.empty())
        throw CliError(problem);
    TFigureCalculator calculator;
    // An empty text means no problem. This stands before Compute so that figures are only worked
    // out for a machine the calculator accepts.
    if (const std::string problem = calculator.SpecProblem(s); !problem.empty())
        throw CliError(problem);
    // These figures serve the line printed at the end. Add is given the session alone.
    const SessionFigures f = calculator.Compute(s);
    TJournal journal = OpenJournal(context);
    // The same command run twice is one day, not two.
    if (const auto same = journal.SameDays(s); !same.empty() && !options.Force)
        throw CliError("同じ日の同じ記録がすでにあります（記録 " + std::to_string(same.front()) +
                       "）。記録しませんでした。もう一度記録するには --force を付けてください");
    s.Id = journal.Add(s);
    std::cout << "記録 " << s.Id << ": 収支 " << Yen(f.Result) << "円";
    // The result is printed in either case. When the work can't be computed, its reason takes the
    // place of the work and luck figures.
    if (f.WorkKnown)
        std::cout << "  仕事量 " << Yen(f.WorkDone) << "円  余剰 " << Yen(f.Luck) << "円";
    else
        std::cout << "  仕事量 -（" << f.WorkProblem << "）";
    std::cout << "\n";
}

void RunList(CliContext& context)
{
    const auto entries = Entries(context, options.Filter);
    if (options.AsJson) {
        // Started as an array, so that a filter matching nothing prints an empty list.
        Json out = Json::array();
        for (const JournalEntry& e : entries)
            out.push_back(EntryJson(e));
        std::cout << DumpJson(out) << "\n";
        return;
    }
    // Columns are separated by tabs. The order here must match the order in the loop below, since
    // nothing else ties a heading to its value.
    std::cout << "ID\t日付\t時間\tホール\t機種\t収支\t仕事量\t余剰\t回転率 (95%)\t時間数\n";
    for (const JournalEntry& e : entries) {
        const JournalSession& s = e.Session;
        const SessionFigures& f = e.Figures;
        // The dash stays unless a rate was measured. Otherwise it is replaced by the rate and its
        // range, such as "18.5 (17.2-19.8)".
        char rate[80] = "-";
        if (f.SpinRateMeasured)
            std::snprintf(rate, sizeof rate, "%.1f (%.1f-%.1f)", f.SpinRate, f.SpinRateLow,
                          f.SpinRateHigh);
        char hours[20];
        std::snprintf(hours, sizeof hours, "%.2f", f.Hours);
        std::cout << s.Id << '\t' << s.Date << '\t' << s.Start << '-' << s.End << '\t' << s.Hall
                  << '\t' << s.Machine << '\t' << Yen(f.Result) << '\t'
                  << (f.WorkKnown ? Yen(f.WorkDone) : "-") << '\t'
                  << (f.WorkKnown ? Yen(f.Luck) : "-") << '\t' << rate << '\t' << hours << '\n';
    }
}

void RunStats(CliContext& context)
{
    // The parser accepts only the three words tested below, so None is left just when --by was not
    // given.
    TotalsBy by = TotalsBy::None;
    if (options.By == "month")
        by = TotalsBy::Month;
    else if (options.By == "hall")
        by = TotalsBy::Hall;
    else if (options.By == "machine")
        by = TotalsBy::Machine;
    // Both outputs count on the overall total being the first element, with the groups after it.
    // front() is called without a test for empty, so Summarize has to return the total even when
    // no session matches.
    const auto totals = Summarize(Entries(context, options.Filter), by);
    if (options.AsJson) {
        Json out;
        out["total"] = TotalJson(totals.front());
        out["by"] = options.By.empty() ? Json(nullptr) : Json(options.By);
        Json groups = Json::array();
        // Starts at 1 because element 0 is the overall total, already written under "total".
        // Without --by the groups list is simply empty.
        for (size_t i = 1; i < totals.size(); ++i)
            groups.push_back(TotalJson(totals[i]));
        out["groups"] = groups;
        std::cout << DumpJson(out) << "\n";
        return;
    }
    std::cout << "区分\t件数\t時間数\t投資\t総回転数\t平均回転率\t収支\t仕事量\t余剰\t時給(仕事量)"
                 "\t時給(収支)\n";
    // The total goes through the same loop as the groups, and an empty key is printed as 合計.
    for (const JournalTotal& t : totals) {
        char hours[20];
        std::snprintf(hours, sizeof hours, "%.2f", t.Hours);
        char rate[20] = "-";
        if (t.SpinRate > 0)
            std::snprintf(rate, sizeof rate, "%.1f", t.SpinRate);
        std::cout << (t.Key.empty() ? "合計" : t.Key) << '\t' << t.Sessions << '\t' << hours << '\t'
                  << t.Cash << '\t' << t.Spins << '\t' << rate << '\t' << Yen(t.Result) << '\t'
                  << Yen(t.WorkDone) << '\t' << Yen(t.Luck) << '\t' << Yen(t.WorkPerHour) << '\t'
                  << Yen(t.ResultPerHour) << '\n';
    }
}

void RunExport(CliContext& context)
{
    // The format has to be named even though CSV is the only one. Leaving it out is a usage error,
    // not a silent default.
    if (!options.Csv)
        throw CLI::ValidationError("書き出す形式を --csv で指定してください");
    // The entries are read and computed in full before the first byte is written, so a journal
    // that can't be opened leaves standard output empty.
    WriteJournalCsv(std::cout, Entries(context, options.Filter));
}

// "LEFT=RIGHT" of a --map, --hall-as, --machine-as or --quick-machine value.
std::pair<std::string, std::string> Pair(const std::string& option, const std::string& text)
{
    // The split is at the first equals sign, so the right side may contain more of them: "a=b=c"
    // gives "a" and "b=c". An empty left side is refused, while an empty right side is passed on
    // as it is.
    const size_t at = text.find('=');
    if (at == std::string::npos || at == 0)
        throw CLI::ValidationError(option + " の値「" + text + "」は 名前=値 の形にしてください");
    return {text.substr(0, at), text.substr(at + 1)};
}

// Needs the open journal because the saved column mapping lives there. Nothing is written back
// here: RunImport stores the mapping once the import has succeeded.
CsvImportOptions ImportOptions(TJournal& journal)
{
    CsvImportOptions read;
    // The mapping the last import used, then the one given now.
    read.Mapping = journal.ImportMapping();
    // Each --map replaces only its own field and leaves the rest of the saved mapping alone. With
    // cash=投資 saved, "--map cash=現金" changes the cash column and no other. If a field is given
    // twice, the last one wins.
    for (const std::string& map : options.Maps) {
        auto [field, header] = Pair("--map", map);
        // A mistyped field would otherwise sit unused in the mapping, so it is refused with a list
        // of the valid keys.
        if (!IsCsvFieldKey(field)) {
            std::string keys;
            for (const CsvFieldName& f : CsvFields())
                keys += std::string(keys.empty() ? "" : ", ") + f.Key;
            throw CLI::ValidationError("--map の項目「" + field + "」はありません（項目: " + keys +
                                       "）");
        }
        read.Mapping[field] = header;
    }
    read.Year = options.Year;
    for (const std::string& as : options.HallAs)
        read.HallAs.insert(Pair("--hall-as", as));
    for (const std::string& as : options.MachineAs)
        read.MachineAs.insert(Pair("--machine-as", as));
    read.SkipUnmatched = options.SkipUnmatched;
    return read;
}

// The machines --quick-machine makes: NAME=ODDS,BORDER ("P新台=1/319.7,18.5").
void AddQuickMachines(TJournalNames& names)
{
    // Each value is split twice: Pair cuts off the name, then the comma separates odds from
    // border. "P新台=1/319.7,18.5" gives the name "P新台", the odds text "1/319.7" and the border text
    // "18.5".
    for (const std::string& quick : options.QuickMachines) {
        const auto [name, figures] = Pair("--quick-machine", quick);
        const size_t comma = figures.rfind(',');
        double odds = 0, border = 0;
        // The test for a missing comma must come first, because the substr calls after it are only
        // meaningful with a real position.
        if (comma == std::string::npos || !TryReadTypedOdds(figures.substr(0, comma), odds) ||
            !TryReadTypedFloat(figures.substr(comma + 1), border))
            throw CLI::ValidationError("--quick-machine の値「" + quick +
                                       "」は 機種名=確率,ボーダー の形にしてください（例: "
                                       "P新台=1/319.7,18.5）");
        // A quick machine becomes a sheet, then a JournalStart by the same StartOnSheet call that
        // RunAdd uses for a sheet file.
        Sheet sheet;
        std::string problem;
        if (!MakeQuickMachine(name, odds, border, sheet, problem))
            throw CliError("--quick-machine「" + name + "」: " + problem);
        JournalStart start;
        StartOnSheet(sheet, start);
        names.AddMachine(start);
    }
}

// What matched nothing, and the options that say what to do with it.
std::string UnmatchedReport(const CsvImport& read)
{
    std::string text;
    for (const auto& [name, rows] : read.UnmatchedHalls)
        text +=
            "条件セットにないホール「" + Shown(name) + "」（" + std::to_string(rows) + " 行）\n";
    for (const auto& [name, rows] : read.UnmatchedMachines)
        text += "ライブラリにない機種「" + Shown(name) + "」（" + std::to_string(rows) + " 行）\n";
    text += "取り込みませんでした。ホールは --hall-as '名前=条件セット'、機種は --machine-as "
            "'名前=機種' か --quick-machine '名前=確率,ボーダー' で対応づけるか、--skip-unmatched "
            "でその行を飛ばしてください";
    return text;
}

// The file is read and judged as a whole before anything is stored. A problem with the file, names
// without a match or rows with errors each end the command before AddNew.
void RunImport(CliContext& context)
{
    std::string bytes;
    if (!ReadWholeFile(options.CsvFile, bytes))
        throw CliError(options.CsvFile + " を開けません");
    // Opened before the CSV is interpreted, because ImportOptions takes the saved column mapping
    // from it.
    TJournal journal = OpenJournal(context);
    const CsvImportOptions readOptions = ImportOptions(journal);
    const std::unique_ptr<TIniFile> settings = context.OpenSettings();
    TJournalNames names(*settings);
    // Must come before CsvLookups is called, so that rows naming these new machines can find them.
    AddQuickMachines(names);
    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(bytes, readOptions, names.CsvLookups(), calculator);
    // Row errors go to standard error as file:line: message, also when --good-rows lets the import
    // continue. Standard output carries just the summary.
    for (const CsvRowError& error : read.Errors)
        std::cerr << options.CsvFile << ":" << error.Line << ": " << Shown(error.Message) << "\n";
    if (read.FileProblem)
        throw CliError("取り込みませんでした");
    if (read.Unmatched())
        throw CliError(UnmatchedReport(read));
    // With 3 bad rows out of 10, nothing is stored by default, while --good-rows lets the sessions
    // of the other rows through. If no session is left, the import is refused even with
    // --good-rows.
    if (!read.Errors.empty() && (!options.GoodRows || read.Sessions.empty()))
        throw CliError("取り込みませんでした（" + std::to_string(read.Errors.size()) +
                       " 行に誤りがあります。正しい行だけを取り込むには --good-rows）");
    // Sessions the journal already holds are skipped and counted, so importing the same file again
    // doesn't double its days.
    const JournalImport added = journal.AddNew(read.Sessions);
    // Saved only after the sessions went in, so a refused import doesn't change the columns the
    // next one starts from.
    journal.KeepImportMapping(read.Mapping);
    std::cout << added.Ids.size() << " 件を取り込みました";
    // Collects what was left out, joined by と. With 2 sessions already held, none unmatched and 1
    // bad row it reads "すでに記録にある 2 件と誤りのある 1 行". It stays empty when everything was taken, and
    // then no brackets are printed.
    std::string left;
    if (added.Skipped > 0)
        left = "すでに記録にある " + std::to_string(added.Skipped) + " 件";
    if (read.Skipped > 0)
        left += (left.empty() ? "" : "と") + std::string("対応づけのない ") +
                std::to_string(read.Skipped) + " 行";
    if (!read.Errors.empty())
        left += (left.empty() ? "" : "と") + std::string("誤りのある ") +
                std::to_string(read.Errors.size()) + " 行";
    if (!left.empty())
        std::cout << "（" << left << "は取り込んでいません）";
    std::cout << "\n";
}

void RunBackup(CliContext& context)
{
    std::error_code error;
    // The error_code form keeps exists from throwing. A path that can't be examined also counts as
    // missing here, so the backup stops with this message.
    if (!std::filesystem::exists(JournalPath(), error))
        throw CliError(JournalPath() + " がありません。写す稼働記録がありません");
    TJournal journal = OpenJournal(context, JournalAccess::ReadOnly);
    // OpenJournal has already returned, so its translation of errors no longer applies and the
    // copy needs its own.
    try {
        journal.Backup(options.BackupFile);
    } catch (const EJournalError& e) {
        throw CliError(e.what());
    }
    std::cout << journal.Count() << " 件の記録を " << options.BackupFile << " に写しました\n";
}

void RunDelete(CliContext& context)
{
    // Nothing to delete in a journal that does not exist; asking does not make one.
    std::error_code error;
    // Only a file known to be absent ends here. If the check itself failed, the code goes on to
    // OpenJournal, which can report the actual cause.
    if (!std::filesystem::exists(JournalPath(), error) && !error)
        throw CliError("記録 " + std::to_string(options.Id) + " はありません");
    TJournal journal = OpenJournal(context);
    // Delete returns false when no session has this ID. The message is the same as for a missing
    // journal, since for the user both mean the record isn't there.
    if (!journal.Delete(options.Id))
        throw CliError("記録 " + std::to_string(options.Id) + " はありません");
    std::cout << "記録 " << options.Id << " を削除しました\n";
}

// A day as the journal stores it; any other text would quietly select nothing.
CLI::Validator CalendarDay()
{
    // CLI11 takes an empty text as valid and any other as the error to show, which is the form
    // DateProblem already returns. The empty second argument is the validator's description, so
    // the help text gains nothing from it.
    return CLI::Validator([](std::string& text) -> std::string { return DateProblem(text, ""); },
                          "");
}

// Gives list, stats and export the same four filters, bound to the same fields. An option that
// isn't given leaves its field at the default.
void AddFilterOptions(CLI::App* command)
{
    command->add_option("--from", options.Filter.From, "この日から（YYYY-MM-DD）")
        ->check(CalendarDay());
    command->add_option("--to", options.Filter.To, "この日まで（YYYY-MM-DD）")
        ->check(CalendarDay());
    command->add_option("--hall", options.Filter.Hall, "ホール（条件セット）の名前");
    command->add_option("--machine", options.Filter.Machine, "機種名");
}

void SetupAdd(CLI::App* journal, CliContext& context)
{
    // A reference into the static options, so the fields bound below still exist when CLI11 fills
    // them during parsing.
    JournalSession& s = options.Session;
    CLI::App* add = journal->add_subcommand("add", "1日の稼働を記録する");
    add->add_option("--date", s.Date, "日付（YYYY-MM-DD）")->required();
    add->add_option("--start", s.Start, "開始時刻（HH:MM）")->required();
    add->add_option("--end", s.End, "終了時刻（HH:MM）")->required();
    // Goes into the shared context rather than the options, because the condition set is also
    // applied outside this command's own code. RunAdd reads it back from there.
    add->add_option("--cond", context.CondName, "ホール（条件セット）の名前（省略時は設定の条件）")
        ->type_name("HALL");
    add->add_option("--cash", s.Cash, "現金投資（円）")->required();
    add->add_option("--cash-spins", s.CashSpins, "現金で打った回転数")->required();
    add->add_option("--held-spins", s.HeldSpins, "持ち玉で打った回転数")->required();
    add->add_option("--balls-out", s.BallsOut, "交換した玉数")->required();
    // Not required: when left out the optional stays empty, and the JSON then shows null instead
    // of 0.
    add->add_option("--jackpots", s.Jackpots, "大当り回数");
    add->add_option("--saved-balls-used", s.SavedBallsUsed, "貯玉再プレイの玉数");
    add->add_option("--held-balls", s.HeldBalls, "持ち玉で打った玉数（回転率を全回転で測る）");
    add->add_option("--start-count", s.StartCount, "座った時のデータカウンタ（大当り後の回転数）");
    add->add_option("--end-count", s.EndCount, "やめた時のデータカウンタ");
    add->add_option("--note", s.Note, "メモ")->check(Utf8Text());
    add->add_flag("--force", options.Force, "同じ記録がすでにあっても記録する");
    add->add_option("FILE", options.File, "機種ファイル（.csv または .toml）")->required();
    // Optional for the parser because a sheet file takes its machine from --name. RunAdd asks for
    // whichever of the two the file needs.
    add->add_option("NAME", options.Name, "機種名");
    add->add_option("--name", options.SheetName, "台の諸元表の機種名");
    // The context is captured by reference and used only when CLI11 runs the callback, so it must
    // outlive the parsing.
    add->callback([&context] { RunAdd(context); });
}

// Builds the whole command tree before anything is parsed. Each subcommand binds its options to
// the shared record and hangs its Run function on a callback, so adding a subcommand means adding
// both here.
void SetupJournal(CLI::App& app, CliContext& context)
{
    CLI::App* journal = app.add_subcommand("journal", "稼働記録: 記録した日の仕事量と余剰");
    // Declared on the journal command itself, so one option serves every subcommand through
    // JournalPath.
    journal->add_option("--journal", options.JournalPath,
                        "稼働記録のファイル（省略時はデータフォルダの journal.sqlite）");
    // Exactly one subcommand must be given. Without this a bare "journal" would be accepted and do
    // nothing.
    journal->require_subcommand(1);
    SetupAdd(journal, context);

    CLI::App* list = journal->add_subcommand("list", "記録の一覧（新しい順）");
    AddFilterOptions(list);
    list->add_flag("--json", options.AsJson, "JSON の配列で出す");
    list->callback([&context] { RunList(context); });

    CLI::App* stats = journal->add_subcommand("stats", "合計と時間あたりの値");
    AddFilterOptions(stats);
    // The words allowed here must match the ones RunStats compares, since a word it doesn't know
    // would fall back to no grouping.
    stats->add_option("--by", options.By, "month, hall または machine ごとに集計する")
        ->check(OneOf({"month", "hall", "machine"}));
    stats->add_flag("--json", options.AsJson, "JSON で出す");
    stats->callback([&context] { RunStats(context); });

    CLI::App* exportCommand = journal->add_subcommand("export", "記録を標準出力に CSV で書き出す");
    AddFilterOptions(exportCommand);
    exportCommand->add_flag("--csv", options.Csv, "CSV（UTF-8、BOM と見出し行つき）");
    exportCommand->callback([&context] { RunExport(context); });

    CLI::App* import = journal->add_subcommand("import", "CSV ファイルの記録を取り込む");
    import->add_option("FILE", options.CsvFile, "CSV ファイル（UTF-8 または Shift-JIS）")
        ->required();
    import->add_flag("--good-rows", options.GoodRows, "誤りのある行があっても正しい行を取り込む");
    import->add_option("--map", options.Maps, "列の対応づけ 項目=見出し（例: cash=投資）")
        ->type_name("項目=見出し");
    import->add_option("--year", options.Year, "年のない日付（12/20）の年")
        ->check(CLI::Range(1900, 9999));
    import->add_option("--hall-as", options.HallAs, "ファイルのホール名を条件セットとして読む")
        ->type_name("名前=条件セット");
    import
        ->add_option("--machine-as", options.MachineAs,
                     "ファイルの機種名をライブラリの機種として読む")
        ->type_name("名前=機種");
    import
        ->add_option("--quick-machine", options.QuickMachines,
                     "ライブラリにない機種をその場で作る 機種名=確率,ボーダー（等価）")
        ->type_name("名前=確率,ボーダー");
    import->add_flag("--skip-unmatched", options.SkipUnmatched,
                     "ホールか機種が対応づかない行を飛ばす");
    import->callback([&context] { RunImport(context);
});

CLI::App* backup = journal->add_subcommand("backup", "使用中でも稼働記録をそのまま写す");
// Required, since there is no default place for the copy.
backup->add_option("FILE", options.BackupFile, "写し先のファイル")->required();
backup->callback([&context] { RunBackup(context); });

CLI::App* remove = journal->add_subcommand("delete", "記録を削除する");
// Bound to a 64-bit integer, so CLI11 refuses text that isn't a number before RunDelete starts.
remove->add_option("ID", options.Id, "記録の ID")->required();
remove->callback([&context] { RunDelete(context); });
} // namespace

// Constructed during static initialisation, which hands SetupJournal over without any other code
// in this source having to call it.
CommandRegistrar registrar(7, SetupJournal);

} // namespace
