// tessaryn-cli theory FILE NAME: the payout multiplier, spins per hour, wage and the
// calculators' texts of one machine, the hall as players say it and the border list, as one
// JSON object.
#include <iostream>
#include <optional>
#include <unistd.h>

#include "app/HallTerms.h"
#include "cli/CliCommon.h"
#include "cli/SheetCommands.h"
#include "cli/UsageErrors.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "platform/NumberText.h"

namespace
{

struct TheoryOptions {
    std::string File;
    std::string Name;
    std::string NameOption; // --name, the form a sheet file takes
    bool AsJson = false;    // a classic machine's figures are always JSON
    std::optional<double> Sennen;
    double Moti = 0;
};

// The one estimate of the run: the border texts take the kept result. A terminal sees how far
// it has come.
void EstimateWithProgress(MachineRecord& machine)
{
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    EstimateBairitsu(machine, nullptr, [showProgress](double share) {
        if (showProgress)
            std::cerr << "\rtheory " << static_cast<int>(share * 100) << "%" << std::flush;
    });
    if (showProgress)
        std::cerr << "\r            \r" << std::flush;
}

// The border at each rate players compare.
Json BordersJson(const MachineRecord& machine, const ConditionSet& conditions)
{
    Json borders = Json::array();
    for (const BorderListRow& row : BorderList(BallsPerSpin(machine), 250, conditions.Rate)) {
        Json item;
        item["exchange"] = row.Exchange;
        item["rate"] = row.Rate;
        item["hall"] = row.Hall;
        item["cash"] = row.Cash ? Json(*row.Cash) : Json(nullptr);
        item["held"] = row.Held ? Json(*row.Held) : Json(nullptr);
        borders.push_back(item);
    }
    return borders;
}

// A classic machine's figures, once its estimate is kept.
Json ClassicTheoryJson(TPFile& library, const TheoryOptions& options)
{
    MachineRecord machine = library.CurrentMachine();
    // A copy: the standard border box sets each of its rates in turn (and puts the rate back).
    ConditionSet conditions = library.Conditions();
    // The spins given to the wage; the set keeps its Sennen for the box calculation.
    const double sennen = options.Sennen.value_or(conditions.Sennen);
    const double bairitsu = machine.Bairitsu;
    WageParts parts;
    const double wage = TheoreticalWage(machine, conditions, false, sennen, options.Moti, &parts);
    const int32_t spinsPerHour = SpinsPerHour(machine, sennen);
    // Each box text asks for its own estimates, as the menu items do; they are the kept one.
    const std::string borderText = OneTimeBorderBoxText(machine, conditions);
    const std::string standardText = StandardBorderText(machine, conditions);
    const std::string boxText = BoxLossText(machine, conditions, library.CurrentFile());
    const LosingStreak hamari =
        LosingStreakProbability(machine, library.CurrentFile(), TruncToInt(machine.Ratio));

    Json out;
    out["name"] = U8(machine.Name);
    out["bairitsu"] = bairitsu;
    out["spins_per_hour"] = spinsPerHour;
    out["value_per_spin"] = parts.ValuePerSpin;
    out["cost_per_ball"] = parts.CostPerBall;
    out["cost_per_spin"] = parts.CostPerSpin;
    out["net_per_spin"] = parts.NetPerSpin;
    out["wage"] = wage;
    out["border_text"] = U8(borderText);
    out["standard_border_text"] = U8(standardText);
    out["box_text"] = U8(boxText);
    out["hamari_text"] = U8(hamari.Text);
    // The conditions as players say them.
    out["hall"] = ClassicHallText(conditions);
    out["borders"] = BordersJson(machine, conditions);
    return out;
}

void RunTheory(const TheoryOptions& options, CliContext& context)
{
    const std::string& name = options.NameOption.empty() ? options.Name : options.NameOption;
    if (name.empty())
        throw CLI::RequiredError(IsSheetFilePath(options.File) ? "--name" : "NAME");
    if (IsSheetFilePath(options.File)) {
        RunSheetTheory(options.File, name, options.Sennen, options.Moti, options.AsJson, context);
        return;
    }
    auto library = context.OpenLibrary();
    SelectMachineByName(*library, options.File, name);
    MachineRecord machine = library->CurrentMachine();
    EstimateWithProgress(machine);
    library->SetCurrentMachine(machine);
    std::cout << DumpJson(ClassicTheoryJson(*library, options)) << "\n";
}

void SetupTheory(CLI::App& app, CliContext& context)
{
    static TheoryOptions options;
    CLI::App* command = app.add_subcommand("theory", "機種の出玉率、時給、ボーダー");
    command->add_option("FILE", options.File, "機種ファイル")->required();
    command->add_option("NAME", options.Name, "機種名");
    command->add_option("--name", options.NameOption, "機種名 (スペック表ではこの形で)");
    command->add_flag("--json", options.AsJson,
                      "スペック表の値を JSON で出す (従来の機種はいつも JSON)");
    command->add_option("--sennen", options.Sennen, "1000円あたりの回転数 (省略時: 条件セットの値)")
        ->check(PositiveDecimal());
    command->add_option("--moti", options.Moti, "持ち玉で打つ割合 0..1 (省略時 0: すべて現金)")
        ->check(HeldShareCheck());
    command->callback([&context] { RunTheory(options, context); });
}

CommandRegistrar registrar(2, SetupTheory);

} // namespace
