// tessaryn-cli simulate FILE NAME --mode 0|1|2: the engine's run as the graph window starts it
// (the same passes, hand-overs and clearing), with the hand-overs made directly on this thread.
// Plain output: mode 0 the result table, modes 1 and 2 one line per pass with the wage, then
// after a blank line the risk of a day at the set's own spins (or play end); --json
// gives every pass's totals as the hand-over saw them, and each played pass's statistics; --csv
// writes every day of every played pass.
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "app/DayRisk.h"
#include "app/SettingsSchema.h"
#include "cli/CliCommon.h"
#include "cli/RunStatisticsJson.h"
#include "cli/SheetCommands.h"
#include "cli/UsageErrors.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "simulation/ParallelPasses.h"
#include "simulation/RunPrediction.h"
#include "simulation/TMsimu.h"

namespace
{

struct SimulateOptions {
    std::string File;
    std::string Name;
    std::string NameOption; // --name, the form a sheet file takes
    int Mode = -1;          // required for a classic machine
    std::optional<int32_t> Days;
    bool JsonOutput = false;
    std::string CsvPath; // "-": stdout, in place of the usual output
    std::optional<int> Threads;
    bool Yes = false; // a run predicted to be long starts without asking
};

// The days the settings give, as the main window takes them.
int32_t SettingsDays(const TPFile& library)
{
    const Settings::IntKey& key = Settings::SimulationDays;
    return key.Usable(library.Settings().ReadInteger(key.Section, key.Name, key.Default));
}

// The window geometry of a 500 × 400 graph at font size 10; it only shapes the points, which
// the CLI does not print.
constexpr int GridStepX = 51;
constexpr int GridStepY = 49;
constexpr int GraphMargin = 4;

class TCliHost : public TSimHost
{
public:
    TCliHost(TPFile& library, int32_t days, int passCount, bool showProgress)
        : FLibrary(library), FMachine(library.CurrentMachine()), FDays(days), FPassCount(passCount),
          FShowProgress(showProgress)
    {
        int32_t step = days / 20 > 0 ? days / 20 : 1;
        FStepsPerPass = (days + step - 1) / step;
    }

    MachineRecord& CurrentMachine() override { return FMachine; }
    const ConditionSet& CurrentConditions() override { return FLibrary.Conditions(); }
    int32_t SimulationDays() override { return FDays; }

    void ProgressDrawn(const ProgressStep&) override
    {
        if (!FShowProgress)
            return;
        ++FStep;
        if (FStep > FStepsPerPass)
            FStep = 1;
        constexpr int Width = 20;
        int filled = FStepsPerPass > 0 ? FStep * Width / FStepsPerPass : Width;
        std::cerr << "\rpass " << std::min<size_t>(Passes.size() + 1, size_t(FPassCount)) << "/"
                  << FPassCount << " [" << std::string(size_t(filled), '#')
                  << std::string(size_t(Width - filled), ' ') << "]" << std::flush;
    }
    void PassEnded(const PassResult& pass) override
    {
        Passes.push_back(pass);
        // Days of a run of a million days add up: only --csv needs them after the pass.
        if (!KeepDays)
            Passes.back().Days = {};
        FStep = 0;
    }
    void ReportShown(const std::string&, const ReportTable& table) override { Report = table; }
    void RunStopped(StopReason reason, const std::string& message) override
    {
        Stop = reason;
        StopMessage = message;
    }

    // The bar takes 31 columns with one-digit pass numbers, so 40 blanks cover it.
    void ClearProgress() const
    {
        if (FShowProgress)
            std::cerr << "\r" << std::string(40, ' ') << "\r" << std::flush;
    }

    // Has to be set before the run, because PassEnded drops the days as each pass arrives.
    bool KeepDays = false;
    std::vector<PassResult> Passes;
    // Stays empty when the run shows no report; the JSON then says null and the plain output has
    // no rows.
    std::optional<ReportTable> Report;
    // Empty means that the run was not stopped.
    std::optional<StopReason> Stop;
    std::string StopMessage; // CP932

private:
    TPFile& FLibrary;
    // The run's own copy: its wage renews the payout multiplier, which the CLI does not keep.
    MachineRecord FMachine;
    int32_t FDays;
    int FPassCount;
    bool FShowProgress;
    int32_t FStepsPerPass = 20;
    int32_t FStep = 0;
};

// A skipped pass gives only its index, its sennen and the skipped mark, since its totals mean
// nothing. In a played pass a missing moti or wage is null, so the keys stay the same.
Json PassJson(const PassResult& pass)
{
    Json out;
    out["index"] = pass.PassIndex;
    out["sennen"] = pass.PassSennen;
    if (pass.Skipped) {
        out["skipped"] = true;
        return out;
    }
    const PassTotals& t = pass.Totals;
    out["play_end"] = pass.PlayEnd;
    out["held_total"] = t.HeldTotal;
    out["bought_total"] = t.BoughtTotal;
    out["balance_total"] = t.BalanceTotal;
    out["invest_total"] = t.InvestTotal;
    out["collect_total"] = t.CollectTotal;
    out["play_time"] = t.PlayTime;
    out["spins"] = t.Spins;
    out["first_hits"] = t.FirstHits;
    out["win_days"] = t.WinDays;
    out["lose_days"] = t.LoseDays;
    out["moti"] = pass.HasMoti ? Json(pass.Moti) : Json(nullptr);
    out["wage"] = pass.HasWage ? Json(pass.Wage) : Json(nullptr);
    return out;
}

// Days are numbered from 1 and start again with each pass, so with several passes the leading pass
// column is needed to tell the rows apart. A pass without kept days writes no row.
void WriteCsv(std::ostream& out, const std::vector<PassResult>& passes, bool withPass)
{
    out << DayCsvHeader(withPass ? "pass" : "");
    for (const PassResult& pass : passes) {
        const std::string lead = withPass ? std::to_string(pass.PassIndex) + "," : "";
        for (size_t i = 0; i < pass.Days.size(); ++i)
            out << DayCsvRow(lead, static_cast<int64_t>(i) + 1, pass.Days[i]);
    }
}

// The pass at the set's own spins per 1000 yen (mode 1) or play end (mode 2): the middle one.
constexpr int OwnPass = 4;

// The risk of a day at the set's own pass, after a blank line; nothing when it was not played.
void PrintRisk(const std::vector<PassResult>& passes, int mode, const ConditionSet& conditions)
{
    for (const PassResult& pass : passes) {
        if (pass.Skipped || (mode != 0 && pass.PassIndex != OwnPass))
            continue;
        std::cout << "\n# 1日のリスク (" << (mode == 2 ? "プレー時間 " : "千円あたり ")
                  << U8(PassAxisLabel(mode, conditions, OwnPass)) << ")\n"
                  << DayRiskText(pass.Statistics);
    }
}

// The plain output: mode 0 the result table, the graph modes one line per pass; then the risk
// of a day at the set's own pass.
void PrintPlain(const TCliHost& host, int mode, const ConditionSet& conditions)
{
    if (mode == 0) {
        if (host.Report)
            for (int i = 0; i < ReportRowCount; ++i)
                std::cout << U8(host.Report->Labels[size_t(i)]) << "\t"
                          << U8(host.Report->Values[size_t(i)]) << "\n";
    } else {
        for (const PassResult& pass : host.Passes) {
            std::cout << U8(PassAxisLabel(mode, conditions, pass.PassIndex)) << "\t";
            if (pass.HasWage)
                std::cout << TruncToInt(pass.Wage) << "\n";
            else
                std::cout << NoValueText << "\n";
        }
    }
    PrintRisk(host.Passes, mode, conditions);
}

// A run predicted to pass a minute goes ahead with --yes, or when the user answers yes on a
// terminal; a script without --yes gets status 1 and the predicted time, not hours of work.
void AgreeToLongRun(const TPFile& library, int mode, int32_t days, int threads, bool yes)
{
    EngineInputs inputs;
    if (yes || !MakeEngineInputs(library.CurrentMachine(), library.Conditions(), days, inputs))
        return;
    const double seconds = PredictedRunSeconds(inputs, mode == 0 ? 1 : 9, threads);
    if (seconds <= LongRunSeconds)
        return;
    const std::string told = "この実行（" + std::to_string(days) + "日）には" +
                             U8(DurationText(seconds)) + "かかる見込みです";
    if (::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) {
        std::cerr << told << "。実行しますか？ [y/N] " << std::flush;
        std::string answer;
        std::getline(std::cin, answer);
        if (answer == "y" || answer == "Y" || answer == "yes")
            return;
        throw CliError("実行しませんでした");
    }
    throw CliError(told + "（実行するには --yes）");
}

// Every day of every played pass to --csv: a file, or stdout in place of the usual output.
void WriteCsvOutput(const std::string& path, const std::vector<PassResult>& passes, bool withPass)
{
    if (path == "-") {
        WriteCsv(std::cout, passes, withPass);
        return;
    }
    std::ofstream csv(path, std::ios::binary | std::ios::trunc);
    if (csv)
        WriteCsv(csv, passes, withPass);
    if (!csv || !csv.flush())
        throw CliError(path + " に書き込めません");
}

// The result table's rows as [label, value] pairs; null when the run showed none.
Json ReportJson(const std::optional<ReportTable>& report)
{
    if (!report)
        return Json(nullptr);
    Json rows = Json::array();
    for (int i = 0; i < ReportRowCount; ++i)
        rows.push_back(Json::array({U8(report->Labels[size_t(i)]), U8(report->Values[size_t(i)])}));
    return rows;
}

// Each played pass's statistics, with its index.
Json StatisticsJson(const std::vector<PassResult>& passes)
{
    Json statistics = Json::array();
    for (const PassResult& pass : passes) {
        if (pass.Skipped)
            continue;
        Json item;
        item["index"] = pass.PassIndex;
        item.update(RunSummaryJson(pass.Statistics));
        statistics.push_back(item);
    }
    return statistics;
}

Json SimulateJson(const TCliHost& host, int mode, int32_t days)
{
    Json out;
    out["mode"] = mode;
    out["days"] = days;
    Json passes = Json::array();
    for (const PassResult& pass : host.Passes)
        passes.push_back(PassJson(pass));
    out["passes"] = passes;
    if (mode == 0)
        out["report"] = ReportJson(host.Report);
    out["stopped"] = host.Stop ? Json(U8(host.StopMessage)) : Json(nullptr);
    out["statistics"] = StatisticsJson(host.Passes);
    return out;
}

// The stop said with the machine and the file it stopped on, so a script running many of them
// knows which; both names come from outside and are shown escaped and cut. Reaching closing
// time still leaves a graph; the other stops leave no result.
void ReportStop(const TCliHost& host, const std::string& pathUtf8, const std::string& nameCp932,
                CliContext& context)
{
    if (!host.Stop)
        return;
    const std::string message =
        Shown(pathUtf8) + ": 機種「" + Shown(U8(nameCp932)) + "」: " + U8(host.StopMessage);
    if (*host.Stop == StopReason::ClosingTime) {
        std::cerr << message << "\n";
    } else {
        ReportError(message);
        context.Status = ExitDataError;
    }
}

void RunClassicSimulate(const SimulateOptions& options, const std::string& name,
                        CliContext& context)
{
    if (options.Mode < 0)
        throw CLI::RequiredError("--mode");
    auto library = context.OpenLibrary();
    SelectMachineByName(*library, options.File, name);
    const int32_t days = options.Days.value_or(SettingsDays(*library));
    const int passCount = options.Mode == 0 ? 1 : 9;
    const int threads = options.Threads.value_or(DefaultThreadCount());
    AgreeToLongRun(*library, options.Mode, days, threads, options.Yes);

    TCliHost host(*library, days, passCount, ::isatty(STDERR_FILENO) == 1);
    host.KeepDays = !options.CsvPath.empty();
    TMsimu engine(static_cast<GraphMode>(options.Mode), GridStepX, GridStepY, GraphMargin, host);
    engine.SetThreads(threads);
    engine.RunHere();
    host.ClearProgress();
    if (!engine.FailureText().empty())
        throw CliError(U8(engine.FailureText()));

    if (!options.CsvPath.empty())
        WriteCsvOutput(options.CsvPath, host.Passes, options.Mode != 0);
    // A CSV on stdout takes the place of the usual output.
    if (options.CsvPath != "-") {
        if (options.JsonOutput)
            std::cout << DumpJson(SimulateJson(host, options.Mode, days)) << "\n";
        else
            PrintPlain(host, options.Mode, library->Conditions());
    }
    ReportStop(host, options.File, library->CurrentMachine().Name, context);
}

void RunSimulate(const SimulateOptions& options, CliContext& context)
{
    if (options.CsvPath == "-" && options.JsonOutput)
        throw CLI::ValidationError(CsvAndJsonOnStdout);
    const std::string& name = options.NameOption.empty() ? options.Name : options.NameOption;
    if (name.empty())
        throw CLI::RequiredError(IsSheetFilePath(options.File) ? "--name" : "NAME");
    if (!options.CsvPath.empty() && options.CsvPath != "-")
        context.RefuseToOverwrite(options.CsvPath, {options.File});
    if (!IsSheetFilePath(options.File)) {
        RunClassicSimulate(options, name, context);
        return;
    }
    auto settings = context.OpenLibrary();
    RunSheetSimulate(options.File, name, options.Days.value_or(SettingsDays(*settings)),
                     options.Threads.value_or(DefaultThreadCount()), options.JsonOutput,
                     options.CsvPath, context);
}

void SetupSimulate(CLI::App& app, CliContext& context)
{
    static SimulateOptions options;
    CLI::App* command =
        app.add_subcommand("simulate", "グラフのウィンドウと同じく稼働日をシミュレートする");
    command->add_option("FILE", options.File, "機種ファイル")->required();
    command->add_option("NAME", options.Name, "機種名");
    command->add_option("--name", options.NameOption, "機種名 (スペック表ではこの形で)");
    command
        ->add_option("--mode", options.Mode,
                     "0 結果の表、1 回転数ごとの時給、2 稼働時間ごとの時給 (従来の機種)")
        ->check(WholeNumberIn(0, 2));
    command->add_option("--days", options.Days, "1回の試行の日数 (省略時: 設定の SimDays)")
        ->check(WholeNumberIn(1, 1000000));
    command
        ->add_option("--threads", options.Threads,
                     "同時に行う試行の数 (省略時: CPU のコア数、1: ひとつずつ)")
        ->check(WholeNumberIn(1, 1024));
    command->add_flag("--json", options.JsonOutput, "試行を JSON で出す");
    command->add_flag("--yes", options.Yes, "1分を超える見込みの試行も確かめずに始める");
    command->add_option("--csv", options.CsvPath,
                        "1日1行を FILE に書く (\"-\": 通常の出力の代わりに標準出力)");
    command->callback([&context] { RunSimulate(options, context); });
}

CommandRegistrar registrar(3, SetupSimulate);

} // namespace
