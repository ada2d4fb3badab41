// tessaryn-cli rank FILE...: every machine of the files with its estimated payout multiplier,
// its one-time-exchange border at the set's rate and its theoretical wage, best wage first.
#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

#include "app/HallTerms.h"
#include "app/Ranking.h"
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

// A UTF-8 text as the CP932 bytes the table measures (and, for a classic machine, holds).
std::string Sj8(const std::string& utf8)
{
    return Utf8ToCp932Lossy(utf8);
}

void PrintTable(const std::vector<RankRow>& rows, const TPFile& library,
                const std::string& setNameUtf8, double sennen, double moti,
                const std::string& termsUtf8)
{
    std::cout << "# " << setNameUtf8 << ": 交換率 " << Format("%0.3f", library.Conditions().Rate)
              << "円  千円あたり " << Format("%0.1f", sennen) << "回転  持ち玉比率 "
              << Format("%0.2f", moti) << "\n";
    std::cout << "# 条件: " << termsUtf8 << "  ボーダーは現金 (交換率どおり)\n";
    size_t nameWidth = Sj("機種名").size();
    size_t stemWidth = Sj("ファイル").size();
    for (const RankRow& row : rows) {
        nameWidth = std::max(nameWidth, Sj8(row.Name).size());
        stemWidth = std::max(stemWidth, Sj8(row.File).size());
    }
    std::cout << Pad(Sj("順位"), 4) << "  " << Pad(Sj("機種名"), nameWidth) << "  "
              << Pad(Sj("ファイル"), stemWidth) << "  " << Pad(Sj("初当り"), 9) << "  "
              << Pad(Sj("割増率"), 6) << "  " << Pad(Sj("ボーダー"), 8) << "  時給\n";
    int rank = 0;
    for (const RankRow& row : rows) {
        std::cout << RightAligned(std::to_string(++rank), 4) << "  "
                  << Pad(Sj8(row.Name), nameWidth) << "  " << Pad(Sj8(row.File), stemWidth) << "  "
                  << Pad("1/" + FormatFloat("0.0", row.Ratio), 9) << "  "
                  << RightAligned(row.Bairitsu ? FormatFloat("0.000", *row.Bairitsu) : "-", 6)
                  << "  " << RightAligned(row.Border ? Format("%0.2f", *row.Border) : "-", 8)
                  << "  " << (row.Wage ? Format("%i", TruncToInt(*row.Wage)) : "-");
        if (!row.Problem.empty())
            std::cout << "  (" << row.Problem << ")";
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
        item["name"] = U8(Sj8(row.Name));
        item["file"] = U8(Sj8(row.File));
        item["ratio"] = row.Ratio;
        item["bairitsu"] = row.Bairitsu ? Json(*row.Bairitsu) : Json(nullptr);
        item["border"] = row.Border ? Json(*row.Border) : Json(nullptr);
        item["spins_per_hour"] =
            row.Wage ? Json(TruncToInt(row.SpinsPerHour.value_or(0))) : Json(nullptr);
        item["wage"] = row.Wage ? Json(*row.Wage) : Json(nullptr);
        item["error"] = row.Problem.empty() ? Json(nullptr) : Json(row.Problem);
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

// A sheet file's machines ranked as it is read (their exact theory is cheap), their problems
// told as the sheet commands word them.
void RankSheetFile(const std::string& path, const TPFile& library, RankConditions& conditions,
                   CliContext& context, std::vector<std::optional<RankRow>>& slots)
{
    SheetFileContents contents;
    try {
        contents = LoadSheetFileOrThrow(path);
    } catch (const CliError& e) {
        ReportError(e.what());
        context.Status = ExitDataError;
        return;
    }
    const SheetConditions sheetSet = LoadSheetConditions(context, library);
    conditions.Money =
        MakeSheetMoney(sheetSet.Set, sheetSet.Rules, conditions.Sennen, conditions.Moti);
    std::vector<RankEntry> entries;
    AddSheetMachines(contents.Machines, Cp932ToUtf8(TPFile::FileStem(Utf8ToCp932Lossy(path))),
                     entries);
    std::vector<RankRow> ranked = *RankEntries(std::move(entries), conditions, 1);
    for (RankRow& row : ranked) {
        if (!row.Problem.empty())
            std::cerr << Shown(SheetMachineMessage(path, contents, contents.Machines[row.Entry],
                                                   row.Problem))
                      << "\n";
        slots.emplace_back(std::move(row));
    }
}

// The rows in the order of the files: a sheet file's ranked as it is read (its exact theory is
// cheap), a classic file's machines held back to be ranked together, each in its slot.
struct GatheredRows {
    std::vector<std::optional<RankRow>> Slots;
    std::vector<RankEntry> Classic;
    std::vector<size_t> ClassicSlots;
    std::vector<std::string> ClassicPaths; // UTF-8, as given
};

GatheredRows GatherRows(const RankOptions& options, TPFile& library, RankConditions& conditions,
                        CliContext& context)
{
    GatheredRows gathered;
    for (const std::string& path : options.Files) {
        if (IsSheetFilePath(path)) {
            RankSheetFile(path, library, conditions, context, gathered.Slots);
            continue;
        }
        std::optional<int> loaded = LoadFileOrReport(library, path, context);
        if (!loaded)
            continue;
        const size_t before = gathered.Classic.size();
        AddLibraryMachines(library, *loaded, gathered.Classic);
        for (size_t i = before; i < gathered.Classic.size(); ++i) {
            gathered.ClassicSlots.push_back(gathered.Slots.size());
            gathered.Slots.emplace_back();
            gathered.ClassicPaths.push_back(path);
        }
        // Its machines are taken: the file leaves the library, so that any number of files,
        // or one file given twice, can be ranked.
        if (const int count = library.Lines(*loaded).Count(); count > 0)
            library.SelectMachine(*loaded, count - 1);
        library.RemoveFile();
    }
    return gathered;
}

// The classic machines side by side, each into its slot, their problems told in file order.
void RankClassicRows(GatheredRows& gathered, const RankConditions& conditions,
                     const RankOptions& options)
{
    TRankProgress progress(gathered.Classic.size(), ::isatty(STDERR_FILENO) == 1);
    std::vector<RankRow> classicRows = *RankEntries(
        std::move(gathered.Classic), conditions, options.Threads.value_or(DefaultThreadCount()),
        nullptr, [&progress](size_t) { progress.Done(); });
    progress.Clear();
    for (RankRow& row : classicRows) {
        if (!row.Problem.empty())
            std::cerr << gathered.ClassicPaths[row.Entry] << ": " << Shown(row.Name) << ": "
                      << Shown(row.Problem) << "\n";
        gathered.Slots[gathered.ClassicSlots[row.Entry]] = std::move(row);
    }
}

void RunRank(const RankOptions& options, CliContext& context)
{
    auto library = context.OpenLibrary();
    RankConditions conditions;
    conditions.Set = library->Conditions();
    conditions.Sennen = options.Sennen.value_or(library->Conditions().Sennen);
    conditions.Moti = options.Moti;
    GatheredRows gathered = GatherRows(options, *library, conditions, context);
    RankClassicRows(gathered, conditions, options);
    std::vector<RankRow> rows;
    for (std::optional<RankRow>& slot : gathered.Slots)
        rows.push_back(std::move(*slot));
    SortByWage(rows);
    if (options.AsJson) {
        PrintJson(rows);
        return;
    }
    // The hall as the ranking window says it: the sheets' terms, the classic rate beside. The
    // set in use: --cond loads another set without making it the current one.
    const SheetConditions hall = LoadSheetConditions(context, *library);
    PrintTable(rows, *library,
               context.CondName.empty() ? U8(library->ConditionName()) : context.CondName,
               conditions.Sennen, options.Moti,
               TermsLine(BothHallsText(hall.Set, hall.Rules), hall.Rules,
                         BothSharesTerm(options.Moti, hall.Rules)));
}

void SetupRank(CLI::App& app, CliContext& context)
{
    static RankOptions options;
    CLI::App* command = app.add_subcommand("rank", "機種ファイルの機種を理論時給の順に並べる");
    command->add_option("FILE", options.Files, "機種ファイル")->required();
    command->add_option("--sennen", options.Sennen, "1000円あたりの回転数 (省略時: 条件セットの値)")
        ->check(PositiveDecimal());
    command->add_option("--moti", options.Moti, "持ち玉で打つ割合 0..1 (省略時 0: すべて現金)")
        ->check(HeldShareCheck());
    command
        ->add_option("--threads", options.Threads, "同時に見積もる機種の数 (省略時: CPU のコア数)")
        ->check(WholeNumberIn(1, 1024));
    command->add_flag("--json", options.AsJson, "JSON の配列で出す");
    command->callback([&context] { RunRank(options, context); });
}

CommandRegistrar registrar(4, SetupRank);

} // namespace
