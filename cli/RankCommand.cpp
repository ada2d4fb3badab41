// tessaryn-cli rank FILE...: every machine of the files with its estimated payout multiplier,
// its one-time-exchange border at the set's rate and its theoretical wage, best wage first.
#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/SheetCommands.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

struct RankOptions {
    std::vector<std::string> Files;
    std::optional<double> Sennen;
    double Moti = 0;
    bool AsJson = false;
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

RankRow RankMachine(TPFile& library, const std::string& stem, double sennen, double moti)
{
    MachineRecord& machine = library.CurrentMachine;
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
        row.Border = BorderSpins(machine, library.CurrentConditions);
    } catch (const ECalculationError& e) {
        row.Problem = e.Message;
    }
    try {
        row.Wage = TheoreticalWage(machine, library.CurrentConditions, false, sennen, moti);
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

void RunRank(const RankOptions& options, CliContext& context)
{
    auto library = context.OpenLibrary();
    const double sennen = options.Sennen.value_or(library->CurrentConditions.Sennen);
    std::vector<RankRow> rows;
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
                rows.push_back(row);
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
            rows.push_back(RankMachine(*library, stem, sennen, options.Moti));
            if (!rows.back().Problem.empty())
                std::cerr << path << ": " << U8(rows.back().Name) << ": " << U8(rows.back().Problem)
                          << "\n";
        }
        // Its rows are taken: the file leaves the library, so that any number of files, or
        // one file given twice, can be ranked.
        library->RemoveFile();
    }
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
        ->check(CLI::PositiveNumber);
    command->add_option("--moti", options.Moti, "share of held balls played, 0..1")
        ->check(HeldShareCheck());
    command->add_flag("--json", options.AsJson, "print a JSON array");
    command->callback([&context] { RunRank(options, context); });
}

CommandRegistrar registrar(4, SetupRank);

} // namespace
