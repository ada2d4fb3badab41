// tessaryn-cli theory FILE.toml --name NAME (called by the theory command for sheet files) and
// tessaryn-cli ceiling FILE.toml --name NAME: the exact theory of a machine sheet.
#include <iostream>
#include <sstream>

#include "app/HallTerms.h"
#include "cli/SheetCommands.h"
#include "cli/UsageErrors.h"
#include "platform/NumberText.h"

namespace
{

// Used both as the default of --step and for the ceiling inside the theory's JSON, so the two list
// the same counts unless --step says otherwise.
constexpr int32_t DefaultCeilingStep = 50;

Json OptionalNumber(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// sheet.States, theory.Visits and theory.States are read side by side by index, so `theory` must
// have been computed from this very sheet. Figures that may not exist become null, which keeps
// their keys in place.
Json TheoryJson(const Sheet& sheet, const SheetTheory& theory)
{
    Json out;
    out["machine"] = sheet.Name;
    out["kind"] = "sheet";
    out["rate"] = theory.Money.Rate;
    out["sennen"] = theory.Money.Sennen;
    out["moti"] = theory.Money.Moti;
    Json cycle;
    cycle["balls"] = theory.Cycle.Balls;
    cycle["spins"] = theory.Cycle.Spins;
    cycle["support_spins"] = theory.Cycle.SupportSpins;
    cycle["jackpots"] = theory.Cycle.Jackpots;
    cycle["seconds"] = theory.Cycle.Seconds;
    out["cycle"] = cycle;
    out["base_hit_probability"] = theory.BaseHitProbability;
    out["value_per_spin"] = theory.Wage.ValuePerSpin;
    out["cost_per_ball"] = theory.Wage.CostPerBall;
    out["cost_per_spin"] = theory.Wage.CostPerSpin;
    out["net_per_spin"] = theory.Wage.NetPerSpin;
    out["spins_per_hour"] = theory.Wage.SpinsPerHour;
    out["hourly_wage"] = theory.Wage.HourlyWage;
    Json borders = Json::array();
    for (const SheetBorder& border : theory.Borders) {
        Json item;
        item["rate"] = border.Rate;
        item["cash"] = OptionalNumber(border.Cash);
        item["held"] = OptionalNumber(border.Held);
        borders.push_back(item);
    }
    out["borders"] = borders;
    // Keyed by state name, as "states" below is, so two states of one name would leave a single
    // entry.
    Json visits = Json::object();
    for (size_t i = 0; i < sheet.States.size(); ++i)
        visits[sheet.States[i].Name] = theory.Visits[i];
    out["visits"] = visits;
    out["mean_jackpots_per_base_jackpot"] = theory.MeanJackpotsPerBaseJackpot;
    out["balls_per_first_hit"] = OptionalNumber(theory.BallsPerFirstHit);
    Json states = Json::object();
    for (size_t i = 0; i < sheet.States.size(); ++i) {
        const SheetStateFigures& figures = theory.States[i];
        Json state;
        state["hit_probability"] = figures.HitProbability;
        state["reach_probability"] = figures.ReachProbability;
        state["mean_jackpots_from_entry"] = OptionalNumber(figures.MeanJackpotsFromEntry);
        state["effective_continuation"] = OptionalNumber(figures.EffectiveContinuation);
        // Present only for a state that looks like another one. For the rest the key is missing,
        // not null, so a reader has to test for it.
        if (!sheet.States[i].LooksLike.empty())
            state["hidden_share"] = OptionalNumber(figures.HiddenShare);
        states[sheet.States[i].Name] = state;
    }
    out["states"] = states;
    // The step is fixed here; the ceiling command is the way to other steps.
    out["ceiling"] =
        theory.Ceiling ? SheetCeilingJson(*theory.Ceiling, DefaultCeilingStep) : Json(nullptr);
    return out;
}

// A theory with the hall it was figured for, so that the text can say the hall's terms.
struct TheoryUnderHall {
    SheetConditions Hall;
    SheetTheory Theory;
};

// The borders as the windows list them: each rate players compare once, the hall's marked, and
// the replay border beside them where the hall has replay.
void PrintBorders(const SheetTheory& theory, const SheetConditions& hall)
{
    std::cout << "ボーダー (千円あたりの回転数):\n";
    // The table arrives as one text with line breaks and is split again only to indent each line
    // by two spaces.
    std::istringstream lines(
        BorderTableText(BorderTable(BallsPerSpin(theory), hall.Set, hall.Rules)));
    for (std::string line; std::getline(lines, line);)
        std::cout << "  " << line << "\n";
}

// Needs the hall beside the theory: the terms line and the border table are made from its set and
// rules, while the spins and the held share printed come from theory.Money, which holds the values
// actually used.
void PrintTheoryText(const Sheet& sheet, const TheoryUnderHall& figured)
{
    const SheetTheory& theory = figured.Theory;
    const SheetMoney& money = theory.Money;
    std::cout << "# " << Shown(sheet.Name) << ": 交換率 " << Format("%0.3f", money.Rate)
              << "円  千円あたり " << Format("%0.1f", money.Sennen) << "回転  持ち玉比率 "
              << Format("%0.2f", money.Moti) << "  貸玉 " << Format("%0.0f", money.Lend)
              << "玉/1000円" << (money.Replay ? "  貯玉再プレイ" : "") << "\n";
    std::cout << "条件: " << HallText(figured.Hall.Set, figured.Hall.Rules) << "  "
              << SheetShareTerm(money.Moti, figured.Hall.Rules) << "\n";
    std::cout << "1サイクル: 出玉 " << Format("%0.1f", theory.Cycle.Balls) << "玉  通常回転 "
              << Format("%0.1f", theory.Cycle.Spins) << "回  電サポ回転 "
              << Format("%0.1f", theory.Cycle.SupportSpins) << "回  大当り "
              << Format("%0.3f", theory.Cycle.Jackpots) << "回  "
              << Format("%0.0f", theory.Cycle.Seconds) << "秒\n";
    std::cout << "通常状態で大当りする確率: " << Format("%0.4f", theory.BaseHitProbability) << "\n";
    // Per base-state jackpot; the state table's own 平均連チャン counts from entering a state.
    std::cout << "平均連チャン数 (初当り1回から): "
              << Format("%0.3f", theory.MeanJackpotsPerBaseJackpot) << "\n";
    // Shows the net figure with the value and the cost it is made of. Each is rounded on its own,
    // so the printed difference can be off by 0.001.
    std::cout << "回転単価: " << Format("%0.3f", theory.Wage.NetPerSpin) << "円  (1回転の価値 "
              << Format("%0.3f", theory.Wage.ValuePerSpin) << "円 - 1回転の費用 "
              << Format("%0.3f", theory.Wage.CostPerSpin) << "円, 1玉 "
              << Format("%0.3f", theory.Wage.CostPerBall) << "円)\n";
    std::cout << "1時間あたりの回転数: " << Format("%0.1f", theory.Wage.SpinsPerHour) << "\n";
    // Rounded, as every other figure here and the sheet windows' wage are.
    std::cout << "時給: " << Format("%0.0f", theory.Wage.HourlyWage) << "円\n";
    PrintBorders(theory, figured.Hall);
    // Left out altogether when there is no figure, where the JSON gives null.
    if (theory.BallsPerFirstHit)
        std::cout << "初当り1回あたりの期待出玉: " << Format("%0.1f", *theory.BallsPerFirstHit)
                  << "玉\n";
    // A state's reach is per cycle, 遊タイム and other ways in without a base jackpot
    // included, so it is not the RUSH突入率 of the quick entry and the list (per 初当り).
    std::cout << "状態\t訪問回数/サイクル\t継続率\t1サイクルの到達率\t入ってからの平均連チャン\t"
                 "実質継続率\t潜伏\n";
    // `format` must take exactly one double. A missing figure becomes "-", so the row keeps its
    // number of columns.
    auto optional = [](const std::optional<double>& value, const char* format) {
        return value ? Format(format, *value) : std::string("-");
    };
    // Walks the three parallel lists as TheoryJson does. The cells follow the order of the heading
    // above, so a new column has to be added in both places.
    for (size_t i = 0; i < sheet.States.size(); ++i) {
        const SheetStateFigures& figures = theory.States[i];
        std::cout << "  " << Shown(sheet.States[i].Name) << "\t"
                  << Format("%0.4f", theory.Visits[i]) << "\t"
                  << Format("%0.4f", figures.HitProbability) << "\t"
                  << Format("%0.4f", figures.ReachProbability) << "\t"
                  << optional(figures.MeanJackpotsFromEntry, "%0.3f") << "\t"
                  << optional(figures.EffectiveContinuation, "%0.4f") << "\t"
                  << optional(figures.HiddenShare, "%0.4f") << "\n";
    }
    // A machine without a ceiling gets no line. One with a ceiling but no break-even count still
    // gets it, with なし in place of the count.
    if (theory.Ceiling) {
        std::cout << "遊タイム: " << theory.Ceiling->Spins << "回転  損益分岐 "
                  << (theory.Ceiling->BreakEven ? Format("%i回転", *theory.Ceiling->BreakEven)
                                                : std::string("なし"))
                  << "\n";
    }
}

// The hall has to be loaded first, since the money is built from its set and rules and the theory
// from the money. Calculation errors are not caught here: the callers wrap the call in
// WithSheetPlace, which adds the file and the machine.
TheoryUnderHall FigureUnderHall(const Sheet& sheet, std::optional<double> sennen, double moti,
                                CliContext& context)
{
    auto library = context.OpenLibrary();
    TheoryUnderHall figured;
    figured.Hall = LoadSheetConditions(context, *library);
    // The set's spins apply only when none were given. With --sennen 20 on a set at 18 the theory
    // is figured for 20, while Hall.Set still says 18.
    const SheetMoney money = MakeSheetMoney(figured.Hall.Set, figured.Hall.Rules,
                                            sennen.value_or(figured.Hall.Set.Sennen), moti);
    figured.Theory = ComputeSheetTheory(sheet, money);
    return figured;
}

// For a caller that prints no hall terms; the hall is dropped once the theory is made.
SheetTheory TheoryOf(const Sheet& sheet, std::optional<double> sennen, double moti,
                     CliContext& context)
{
    return FigureUnderHall(sheet, sennen, moti, context).Theory;
}

// Filled by the option parser; the values here stand for options left out. Sennen is optional
// because its default is known only once the condition set is loaded.
struct CeilingOptions {
    std::string File;
    std::string Name;
    int32_t Step = DefaultCeilingStep;
    std::optional<double> Sennen;
    double Moti = 0;
    bool AsJson = false;
};

void RunCeiling(const CeilingOptions& options, CliContext& context)
{
    // Tested before reading, so that a classic file is turned away with this reason and not with a
    // list of sheet problems.
    if (!IsSheetFilePath(options.File))
        throw CliError("遊タイムの期待値は機種表（.toml）の機種にだけあります: " + options.File);
    const SheetFileContents file = LoadSheetFileOrThrow(options.File);
    const Sheet& sheet = SelectSheetByName(file, options.File, options.Name);
    SheetTheory theory;
    // The lambda can only hand the theory out through the captured variable, which is why that is
    // declared outside.
    WithSheetPlace(options.File, file, sheet,
                   [&] { theory = TheoryOf(sheet, options.Sennen, options.Moti, context); });
    // Must stay ahead of both outputs, which dereference Ceiling without asking again.
    if (!theory.Ceiling)
        throw CliError("機種「" + Shown(sheet.Name) + "」には遊タイムがありません");
    if (options.AsJson) {
        std::cout << DumpJson(SheetCeilingJson(*theory.Ceiling, options.Step)) << "\n";
        return;
    }
    std::cout << "# " << Shown(sheet.Name) << ": 遊タイム " << theory.Ceiling->Spins
              << "回転  損益分岐 "
              << (theory.Ceiling->BreakEven ? Format("%i回転", *theory.Ceiling->BreakEven)
                                            : std::string("なし"))
              << "\n現在の回転数\t期待値(円)\t残りの通常回転\n";
    // Lists the same counts as SheetCeilingJson: a ceiling of 300 with a step of 100 gives 0, 100
    // and 200. The yen lose their fraction here, while the JSON keeps it.
    for (int32_t c = 0; c < theory.Ceiling->Spins; c += options.Step)
        std::cout << c << "\t"
                  << Format("%i", TruncToInt(theory.Ceiling->Yen[static_cast<size_t>(c)])) << "\t"
                  << Format("%0.1f", theory.Ceiling->RestSpins[static_cast<size_t>(c)]) << "\n";
}

void SetupCeiling(CLI::App& app, CliContext& context)
{
    // Static because the parser keeps references to the fields and the callback runs after this
    // function has returned. The lambda can use it without capturing it for the same reason.
    static CeilingOptions options;
    CLI::App* command =
        app.add_subcommand("ceiling", "天井のあるスペック表の機種の期待値 (打った回転数ごと)");
    command->add_option("FILE", options.File, "スペック表 (.toml)")->required();
    command->add_option("--name", options.Name, "機種名")->required();
    // The lower bound of 1 is what lets the row loops end: with a step of 0 the count would never
    // reach the ceiling.
    command->add_option("--step", options.Step, "行の間の回転数")->check(WholeNumberIn(1, 100000));
    command->add_option("--sennen", options.Sennen, "1000円あたりの回転数 (省略時: 条件セットの値)")
        ->check(PositiveDecimal());
    command->add_option("--moti", options.Moti, "持ち玉で打つ割合 0..1 (省略時 0: すべて現金)")
        ->check(HeldShareCheck());
    command->add_flag("--json", options.AsJson, "JSON で出す");
    // Runs once the options have been parsed and checked, so RunCeiling can take their ranges as
    // given.
    command->callback([&context] { RunCeiling(options, context); });
}

// Built during static initialisation, which hands SetupCeiling over without any other code naming
// it.
CommandRegistrar registrar(6, SetupCeiling);

} // namespace

// Reads the file and picks the machine before the library is opened, so a wrong path or name is
// told first.
void RunSheetTheory(const std::string& pathUtf8, const std::string& nameUtf8,
                    std::optional<double> sennen, double moti, bool asJson, CliContext& context)
{
    const SheetFileContents file = LoadSheetFileOrThrow(pathUtf8);
    const Sheet& sheet = SelectSheetByName(file, pathUtf8, nameUtf8);
    TheoryUnderHall figured;
    // Opening the library also happens inside, but only a calculation error gets the machine's
    // place added.
    WithSheetPlace(pathUtf8, file, sheet,
                   [&] { figured = FigureUnderHall(sheet, sennen, moti, context); });
    if (asJson)
        std::cout << DumpJson(TheoryJson(sheet, figured.Theory)) << "\n";
    else
        PrintTheoryText(sheet, figured);
}
