// tessaryn-cli rank FILE...: every machine of the files with its estimated payout multiplier,
// its one-time-exchange border at the set's rate and its theoretical wage, best wage first.
#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/UsageErrors.h"
#include "cli/SheetCommands.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "simulation/WorkerPool.h"

namespace
{

struct RankOptions {
    std::vector<std::string> Files;
    std::optional<double> Sennen;
    double Moti = 0;
    bool AsJson = false;
    std::optional<int> Threads;
};

struct RankRow {
    std::string Name; // CP932
    std::string Stem; // CP932
    double Ratio = 0;
    std::optional<double> Bairitsu;
    std::optional<double> Border;
    std::optional<double> Wage;
    int32_t SpinsPerHour = 0;
    std::string Problem; // CP932: why a figure is missing
};

// Reads only its own machine and the shared conditions, so that machines can be ranked side by
// side.
RankRow RankMachine(MachineRecord& machine, const ConditionSet& conditions, const std::string& stem,
                    double sennen, double moti)
{
    RankRow row;
    row.Name = machine.Name;
    row.Stem = stem;
    row.Ratio = machine.Ratio;
    // One estimate per machine serves its border and its wage.
    try {
        EstimateBairitsu(machine);
    } catch (const ECalculationError& e) {
        row.Problem = e.Message;
        return row;
    }
    row.Bairitsu = machine.Bairitsu;
    try {
        row.Border = BorderSpins(machine, conditions);
    } catch (const ECalculationError& e) {
        row.Problem = e.Message;
    }
    try {
        row.Wage = TheoreticalWage(machine, conditions, false, sennen, moti);
        row.SpinsPerHour = SpinsPerHour(machine, sennen);
    } catch (const ECalculationError& e) {
        row.Problem = e.Message;
    }
    return row;
}

// A CP932 text as UTF-8, padded to a width in columns: in a terminal a double-byte character
// takes two columns, as it takes two bytes, so the CP932 length is the width.
std::string Pad(const std::string& cp932, size_t width)
{
    std::string text = U8(cp932);
    if (cp932.size() < width)
        text.append(width - cp932.size(), ' ');
    return text;
}

std::string RightAligned(const std::string& ascii, size_t width)
{
    return ascii.size() < width ? std::string(width - ascii.size(), ' ') + ascii : ascii;
}

void PrintTable(const std::vector<RankRow>& rows, const TPFile& library,
                const std::string& setNameUtf8, double sennen, double moti)
{
    std::cout << "# " << setNameUtf8 << ": 交換率 "
              << Format("%0.3f", library.CurrentConditions.Rate) << "円  千円あたり "
              << Format("%0.1f", sennen) << "回転  持ち玉比率 " << Format("%0.2f", moti) << "\n";
    size_t nameWidth = Sj("機種名").size();
    size_t stemWidth = Sj("ファイル").size();
    for (const RankRow& row : rows) {
        nameWidth = std::max(nameWidth, row.Name.size());
        stemWidth = std::max(stemWidth, row.Stem.size());
    }
    std::cout << Pad(Sj("順位"), 4) << "  " << Pad(Sj("機種名"), nameWidth) << "  "
              << Pad(Sj("ファイル"), stemWidth) << "  " << Pad(Sj("初当り"), 9) << "  "
              << Pad(Sj("割増率"), 6) << "  " << Pad(Sj("ボーダー"), 8) << "  時給\n";
    int rank = 0;
    for (const RankRow& row : rows) {
        std::cout << RightAligned(std::to_string(++rank), 4) << "  " << Pad(row.Name, nameWidth)
                  << "  " << Pad(row.Stem, stemWidth) << "  "
                  << Pad("1/" + FormatFloat("0.0", row.Ratio), 9) << "  "
                  << RightAligned(row.Bairitsu ? FormatFloat("0.000", *row.Bairitsu) : "-", 6)
                  << "  " << RightAligned(row.Border ? Format("%0.2f", *row.Border) : "-", 8)
                  << "  " << (row.Wage ? Format("%i", TruncToInt(*row.Wage)) : "-");
        if (!row.Problem.empty())
            std::cout << "  (" << U8(row.Problem) << ")";
        std::cout << "\n";
    }
}

void PrintJson(const std::vector<RankRow>& rows)
{
    Json out = Json::array();
    int rank = 0;
    for (const RankRow& row : rows) {
        Json item;
        item["rank"] = ++rank;
        item["name"] = U8(row.Name);
        item["file"] = U8(row.Stem);
        item["ratio"] = row.Ratio;
        item["bairitsu"] = row.Bairitsu ? Json(*row.Bairitsu) : Json(nullptr);
        item["border"] = row.Border ? Json(*row.Border) : Json(nullptr);
        item["spins_per_hour"] = row.Wage ? Json(row.SpinsPerHour) : Json(nullptr);
        item["wage"] = row.Wage ? Json(*row.Wage) : Json(nullptr);
        item["error"] = row.Problem.empty() ? Json(nullptr) : Json(U8(row.Problem));
        out.push_back(item);
    }
    std::cout << DumpJson(out) << "\n";
}

// "rank: done/total" on stderr, rewritten in place, for a terminal.
class TRankProgress
{
public:
    TRankProgress(size_t total, bool show) : FTotal(total), FShow(show && total > 0) {}
    void Done()
    {
        if (!FShow)
            return;
        const size_t done = ++FDone;
        // About two hundred updates over the run, from whichever thread ends a machine.
        if (done % std::max<size_t>(1, FTotal / 200) != 0 && done != FTotal)
            return;
        std::lock_guard<std::mutex> lock(FMutex);
        std::cerr << "\rrank " << done << "/" << FTotal << std::flush;
    }
    void Clear() const
    {
        if (FShow)
            std::cerr << "\r" << std::string(40, ' ') << "\r" << std::flush;
    }

private:
    size_t FTotal;
    bool FShow;
    std::atomic<size_t> FDone{0};
    std::mutex FMutex;
};

void RunRank(const RankOptions& options, CliContext& context)
{
    auto library = context.OpenLibrary();
    const double sennen = options.Sennen.value_or(library->CurrentConditions.Sennen);
    struct Job {
        MachineRecord Machine;
        std::string Stem;            // CP932
        std::string Path;            // UTF-8, as given
        std::optional<RankRow> Done; // a sheet's row, ranked by the sheet core already
    };
    std::vector<Job> jobs;
    for (const std::string& path : options.Files) {
        if (IsSheetFilePath(path)) {
            for (const SheetRankEntry& entry : RankSheetFile(path, sennen, options.Moti, context)) {
                RankRow row;
                row.Name = Utf8ToCp932Lossy(entry.Name);
                row.Stem = TPFile::FileStem(Utf8ToCp932Lossy(path));
                row.Ratio = entry.Odds;
                row.Border = entry.Border;
                row.Wage = entry.Wage;
                row.SpinsPerHour = TruncToInt(entry.SpinsPerHour);
                row.Problem = Utf8ToCp932Lossy(entry.Problem);
                jobs.push_back({MachineRecord{}, row.Stem, path, row});
            }
            continue;
        }
        std::optional<int> loaded = LoadFileOrReport(*library, path, context);
        if (!loaded)
            continue;
        const int file = *loaded;
        const std::string stem = TPFile::FileStem(library->FilePaths[static_cast<size_t>(file)]);
        const int count = library->FileLines[static_cast<size_t>(file)].Count();
        for (int i = 0; i < count; ++i) {
            library->SelectMachine(file, i);
            jobs.push_back({library->CurrentMachine, stem, path, std::nullopt});
        }
        // Its machines are taken: the file leaves the library, so that any number of files,
        // or one file given twice, can be ranked.
        library->RemoveFile();
    }

    // Each estimate reseeds, so the machines are estimated side by side with the results
    // of one after the other; each row has its own slot.
    std::vector<RankRow> rows(jobs.size());
    TRankProgress progress(jobs.size(), ::isatty(STDERR_FILENO) == 1);
    const ConditionSet& conditions = library->CurrentConditions;
    ParallelFor(jobs.size(), options.Threads.value_or(DefaultThreadCount()), [&](size_t i) {
        rows[i] = jobs[i].Done ? *jobs[i].Done
                               : RankMachine(jobs[i].Machine, conditions, jobs[i].Stem, sennen,
                                             options.Moti);
        progress.Done();
    });
    progress.Clear();
    for (size_t i = 0; i < rows.size(); ++i)
        if (!jobs[i].Done && !rows[i].Problem.empty())
            std::cerr << jobs[i].Path << ": " << Shown(U8(rows[i].Name)) << ": "
                      << Shown(U8(rows[i].Problem)) << "\n";
    // Best wage first; machines without a wage last, each group in file and library order.
    std::stable_sort(rows.begin(), rows.end(), [](const RankRow& a, const RankRow& b) {
        if (a.Wage && b.Wage)
            return *a.Wage > *b.Wage;
        return a.Wage.has_value() && !b.Wage.has_value();
    });
    if (options.AsJson)
        PrintJson(rows);
    else
        // The set in use: --cond loads another set without making it the current one.
        PrintTable(rows, *library,
                   context.CondName.empty() ? U8(library->CondName) : context.CondName, sennen,
                   options.Moti);
}

void SetupRank(CLI::App& app, CliContext& context)
{
    static RankOptions options;
    CLI::App* command =
        app.add_subcommand("rank", "rank the machines of machine files by theoretical wage");
    command->add_option("FILE", options.Files, "machine files")->required();
    command->add_option("--sennen", options.Sennen, "spins per 1000 yen (default: the set's)")
        ->check(PositiveDecimal());
    command
        ->add_option("--moti", options.Moti,
                     "share of held balls played, 0..1 (default 0: every ball bought)")
        ->check(HeldShareCheck());
    command
        ->add_option("--threads", options.Threads,
                     "machines estimated at once (default: the machine's cores)")
        ->check(WholeNumberIn(1, 1024));
    command->add_flag("--json", options.AsJson, "print a JSON array");
    command->callback([&context] { RunRank(options, context); });
}

CommandRegistrar registrar(4, SetupRank);

} // namespace
