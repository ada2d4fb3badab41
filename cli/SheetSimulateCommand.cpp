// tessaryn-cli simulate FILE.toml --name NAME (called by the simulate command for sheet files):
// days of play at a sheet machine, nine passes at the set's spins per 1000 yen − 4 … + 4 as the
// wage graph takes them, played on several threads. The pass at the set's own spins gives the
// statistics, the cycles and the days of --csv; every pass gives its wage with its interval.
#include <fstream>
#include <iostream>

#include "cli/RunStatisticsJson.h"
#include "cli/SheetCommands.h"
#include "cli/UsageErrors.h"
#include "platform/NumberText.h"
#include "platform/TRandom.h"
#include "sheets/SheetSimulation.h"

namespace
{

// Index 4 has offset 0, so the offsets run from -4 to +4. CentrePass must stay (PassCount - 1) / 2
// for both sides to be equally long.
constexpr int PassCount = 9;
constexpr int CentrePass = 4;

Json Optional(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// DayCsvRow takes the day type shared by the kinds of machine, so a sheet's day is copied into it
// field by field.
DayFigures Figures(const SheetDay& day)
{
    DayFigures figures;
    figures.Result = day.Result;
    figures.Cash = day.Cash;
    figures.ExchangedBalls = day.ExchangedBalls;
    figures.Spins = day.Spins;
    figures.Jackpots = day.Jackpots;
    return figures;
}

// Days are numbered from 1 though the vector counts from 0. A pass that kept no days gives the
// header alone.
void WriteCsv(std::ostream& out, const SheetPassResult& pass)
{
    out << DayCsvHeader();
    for (size_t i = 0; i < pass.Days.size(); ++i)
        out << DayCsvRow("", static_cast<int64_t>(i) + 1, Figures(pass.Days[i]));
}

// Cuts the fraction instead of rounding, so 1234.9 shows as 1234. Plain doubles convert to the
// optional on the call, which lets every yen figure of the text go through here.
std::string Yen(const std::optional<double>& value)
{
    return value ? Format("%i", TruncToInt(*value)) : std::string("-");
}

// `centre` supplies the statistics and the cycles, `passes` the wage table at the end; `centre` is
// one of `passes`, so its wage appears in both places.
void PrintText(const Sheet& sheet, int32_t days, const std::vector<SheetPassResult>& passes,
               const SheetPassResult& centre)
{
    const RunSummary& s = centre.Summary;
    std::cout << "# " << Shown(sheet.Name) << ": " << days << "日  千円あたり "
              << Format("%0.1f", centre.Sennen) << "回転\n";
    std::cout << "1日の収支の平均\t" << Yen(s.Mean) << "円 (標準誤差 " << Yen(s.StandardError)
              << "円)\n";
    std::cout << "標準偏差\t" << Yen(s.StandardDeviation) << "円\n";
    std::cout << "分位点 5/25/50/75/95%\t";
    for (size_t i = 0; i < s.Quantiles.size(); ++i)
        std::cout << (i ? " / " : "") << Yen(s.Quantiles[i]);
    std::cout << "円\n";
    // The share is a fraction: 0.437 prints as 43.7%.
    std::cout << "負けた日の割合\t" << Format("%0.1f", s.LosingShare * 100) << "%\n";
    std::cout << "最悪の日\t" << Yen(s.WorstDay) << "円\n";
    std::cout << "最長の連敗\t" << s.LongestLosingRun << "日\n";
    for (size_t i = 0; i < CashNeededPercents.size(); ++i)
        std::cout << "1日に要る現金 (" << CashNeededPercents[i] << "%の日はこれで足りる)\t"
                  << Yen(s.CashNeeded[i]) << "円\n";
    std::cout << "持ち玉比率\t" << (s.HeldShare ? Format("%0.3f", *s.HeldShare) : "-") << "\n";
    std::cout << "時給 (95%区間)\t" << Yen(s.Wage) << "円 (" << Yen(s.WageLow) << "〜"
              << Yen(s.WageHigh) << ")\n";
    std::cout << "理論時給 (この持ち玉比率で)\t" << Yen(s.TheoryWage) << "円\n";
    // Printed only for a machine with a day cap. 25 capped days out of 200 give 12.5; the test on
    // Days keeps an empty run from dividing by zero.
    if (sheet.DayCap)
        std::cout << "上限で打ち止めの日の割合\t"
                  << Format("%0.1f", s.Days > 0 ? 100.0 * static_cast<double>(centre.CappedDays) /
                                                      static_cast<double>(s.Days)
                                                : 0.0)
                  << "%\n";
    std::cout << "完了したサイクル\t" << centre.Cycles.Completed << " (平均出玉 "
              << Format("%0.1f", centre.Cycles.MeanBalls()) << "玉, 平均通常回転 "
              << Format("%0.1f", centre.Cycles.MeanSpins()) << "回)\n";
    // One row per pass in the order they were planned, the lowest spins first.
    std::cout << "千円あたり\t時給\t95%区間\t理論時給\n";
    for (const SheetPassResult& pass : passes)
        std::cout << Format("%0.1f", pass.Sennen) << "\t" << Yen(pass.Summary.Wage) << "\t"
                  << Yen(pass.Summary.WageLow) << "〜" << Yen(pass.Summary.WageHigh) << "\t"
                  << Yen(pass.Summary.TheoryWage) << "\n";
}

// Gives each pass its wage figures only; the full statistics are printed for the centre pass
// alone.
Json PassesJson(const std::vector<SheetPassResult>& passes)
{
    Json out = Json::array();
    for (const SheetPassResult& pass : passes) {
        Json item;
        item["sennen"] = pass.Sennen;
        item["held_share"] = Optional(pass.Summary.HeldShare);
        item["wage"] = Optional(pass.Summary.Wage);
        item["wage_low"] = Optional(pass.Summary.WageLow);
        item["wage_high"] = Optional(pass.Summary.WageHigh);
        item["theory_wage"] = Optional(pass.Summary.TheoryWage);
        out.push_back(item);
    }
    return out;
}

// The spins per 1000 yen of each pass, and which of them is the set's own. Passes whose spins
// would not be above 0 are left out.
struct PassSennens {
    // Ascending, one entry per pass. Centre is an index into this list and equally into the
    // results, which come back in the same order.
    std::vector<double> Sennens;
    size_t Centre = 0;
};

// A set at 18.5 gives 14.5 to 22.5 with the centre at index 4. A set at 2.5 loses -1.5 and -0.5,
// so seven passes from 0.5 to 6.5 remain and the centre moves to index 2. That shift is why the
// centre is recorded and CentrePass is not used on the results.
PassSennens PassSennensAround(double setSennen)
{
    PassSennens plan;
    int centre = -1;
    for (int i = 0; i < PassCount; ++i) {
        const double sennen = setSennen + (i - CentrePass);
        // Written as a negation so that NaN is skipped too; `sennen <= 0` would let it through.
        if (!(sennen > 0))
            continue;
        // Taken before the push, when the size is the index the new entry is about to get.
        if (i == CentrePass)
            centre = static_cast<int>(plan.Sennens.size());
        plan.Sennens.push_back(sennen);
    }
    // The set's own spins were dropped. A set at -1 would still leave passes at 1, 2 and 3, but
    // none of them could stand for the set.
    if (centre < 0)
        throw CliError("千円あたりの回転数が0以下では計算できません。");
    plan.Centre = static_cast<size_t>(centre);
    return plan;
}

void WriteCsvFile(const std::string& csvPath, const SheetPassResult& pass)
{
    // Binary mode keeps the line ends as "\n" on every platform; an existing file is replaced.
    std::ofstream csv(csvPath, std::ios::binary | std::ios::trunc);
    if (csv)
        WriteCsv(csv, pass);
    // The flush comes before the verdict because a full disk may show only when the buffer is
    // written out. Left to the destructor, that failure would go unnoticed.
    if (!csv || !csv.flush())
        throw CliError(csvPath + " に書き込めません");
}

// The raw counters, where the text output prints the means per completed cycle.
Json CyclesJson(const SheetCycleStats& cycles)
{
    Json out;
    out["completed"] = cycles.Completed;
    out["balls"] = cycles.Balls;
    out["spins"] = cycles.Spins;
    out["support_spins"] = cycles.SupportSpins;
    return out;
}

// `pass` is the centre pass and fills the top level; `passes` goes into the array, the centre
// included.
Json SheetSimulateJson(const Sheet& sheet, int32_t days, const std::vector<SheetPassResult>& passes,
                       const SheetPassResult& pass)
{
    Json out;
    out["machine"] = sheet.Name;
    out["kind"] = "sheet";
    out["days"] = days;
    out["sennen"] = pass.Sennen;
    out["statistics"] = RunSummaryJson(pass.Summary);
    out["cycles"] = CyclesJson(pass.Cycles);
    out["support_spins"] = pass.SupportSpins;
    out["capped_share"] =
        days > 0
            ? Json(static_cast<double>(pass.CappedDays) / static_cast<double>(pass.Summary.Days))
            : Json(nullptr);
    out["passes"] = PassesJson(passes);
    return out;
}

} // namespace

void RunSheetSimulate(const std::string& pathUtf8, const std::string& nameUtf8, int32_t days,
                      int threads, bool asJson, const std::string& csvPath, CliContext& context)
{
    // Both outputs would be mixed on stdout. Refused first, before any file is read or any day is
    // played.
    if (csvPath == "-" && asJson)
        throw CLI::ValidationError(CsvAndJsonOnStdout);
    const SheetFileContents file = LoadSheetFileOrThrow(pathUtf8);
    const Sheet& sheet = SelectSheetByName(file, pathUtf8, nameUtf8);
    auto library = context.OpenLibrary();
    const SheetConditions conditions = LoadSheetConditions(context, *library);
    SheetSimulationInputs inputs;
    inputs.Machine = sheet;
    inputs.Set = conditions.Set;
    inputs.Rules = conditions.Rules;
    inputs.Days = days;
    const PassSennens plan = PassSennensAround(conditions.Set.Sennen);
    // The pass at the set's spins keeps its days, for --csv.
    std::vector<SheetPassResult> passes;
    WithSheetPlace(pathUtf8, file, sheet, [&] {
        // The last argument asks for the days to be kept, which a run without --csv has no use
        // for.
        passes =
            SimulateSheetPasses(inputs, plan.Sennens, ReseedValue(), threads, !csvPath.empty());
    });
    // Refers into `passes`, which must not change from here on.
    const SheetPassResult& pass = passes[plan.Centre];

    // With "-" the CSV is the whole of stdout, so the statistics are not printed.
    if (csvPath == "-") {
        WriteCsv(std::cout, pass);
        return;
    }
    // Written before the statistics, so a file that cannot be written ends the command with
    // nothing on stdout.
    if (!csvPath.empty())
        WriteCsvFile(csvPath, pass);
    if (asJson)
        std::cout << DumpJson(SheetSimulateJson(sheet, days, passes, pass)) << "\n";
    else
        PrintText(sheet, days, passes, pass);
}
