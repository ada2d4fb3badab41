// The sheet side of the CLI shared by its commands: the condition set with its hall rules,
// reading sheet files with their problems, and the sheet rows of list and rank.
#include <iostream>

#include "cli/SheetCommands.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

// Works in two steps: the set comes from the library, then its hall rules are looked up under the
// set's name. A hall problem costs a message and never the command.
SheetConditions LoadSheetConditions(const CliContext& context, const TPFile& library)
{
    SheetConditions conditions;
    conditions.Set = library.Conditions();
    // --cond names the set in use; otherwise the start's current set.
    std::string name = library.ConditionName();
    // The command line gives UTF-8 while the library's names are CP932, so the name is converted
    // before the lookup.
    if (!context.CondName.empty())
        TryUtf8ToCp932(context.CondName, name);
    // The settings the library was read from (at a first start, the installed samples').
    const TIniFile& ini = library.Settings();
    std::string problem;
    conditions.Rules = LoadHallRules(ini, name, &problem);
    if (!problem.empty())
        std::cerr << ini.Path() << ": [hall] " << Shown(U8(name)) << ": " << Shown(problem)
                  << "（既定のホールルールで計算します）\n";
    return conditions;
}

// The problem is taken by value, so that its message can be replaced without touching the caller's
// contents.
std::string ShownSheetProblem(const std::string& pathUtf8, SheetFileProblem problem)
{
    problem.Message = Shown(problem.Message);
    return FormatSheetProblem(pathUtf8, problem);
}

SheetFileContents LoadSheetFileOrThrow(const std::string& pathUtf8)
{
    SheetFileContents contents = ReadSheetFile(pathUtf8);
    // Only a file that does not open ends the command here. One with problems inside is still
    // returned after they are printed, so that its sound machines stay usable.
    if (!contents.Opened)
        throw CliError(pathUtf8 + " を開けません");
    for (const SheetFileProblem& problem : contents.Problems)
        std::cerr << ShownSheetProblem(pathUtf8, problem) << "\n";
    return contents;
}

// The callers keep `file` alive for as long as they use the returned sheet, as it is a reference
// and not a copy.
const Sheet& SelectSheetByName(const SheetFileContents& file, const std::string& pathUtf8,
                               const std::string& nameUtf8)
{
    if (const Sheet* sheet = FindSheet(file, nameUtf8))
        return *sheet;
    // Its problems were printed as the file was read.
    if (IsRefusedSheet(file, nameUtf8))
        throw CliError("機種「" + Shown(nameUtf8) + "」には上の問題があるため計算できません");
    throw CliError("機種「" + Shown(nameUtf8) + "」は " + pathUtf8 + " にありません");
}

// Only ECalculationError is translated; any other type of exception from `work` passes through
// unchanged. `work` returns nothing, so callers hand results out through captured variables.
void WithSheetPlace(const std::string& pathUtf8, const SheetFileContents& file, const Sheet& sheet,
                    const std::function<void()>& work)
{
    try {
        work();
    } catch (const ECalculationError& e) {
        // The exception carries CP932 text, which must become UTF-8 before it joins the path and
        // the names of the sheet.
        throw CliError(Shown(SheetMachineMessage(pathUtf8, file, sheet, U8(e.Message))));
    }
}

// A file that does not open sets the status and returns instead of throwing, so the caller can go
// on to other files.
void ListSheetFile(const std::string& pathUtf8, CliContext& context)
{
    SheetFileContents contents;
    try {
        contents = LoadSheetFileOrThrow(pathUtf8);
    } catch (const CliError& e) {
        ReportError(e.what());
        context.Status = ExitDataError;
        return;
    }
    std::cout << "# " << pathUtf8 << ": " << contents.Machines.size() << " machines\n";
    for (const Sheet& sheet : contents.Machines) {
        // Relies on the base state being found among the states: a negative index would turn into
        // a huge one in the cast.
        const SheetState& base = sheet.States[static_cast<size_t>(sheet.StateIndex(sheet.Base))];
        std::cout << Shown(sheet.Name) << "\t1/" << FormatFloat("0.0", base.Odds) << "\t";
        for (size_t i = 0; i < sheet.States.size(); ++i)
            std::cout << (i ? "," : "") << Shown(sheet.States[i].Name);
        std::cout << "\n";
    }
}

// Yen and RestSpins are indexed by the spin count, so each must hold at least Spins entries.
// `step` must be above 0, or the loop would not end. With 120 spins and a step of 50 the rows are
// 0, 50 and 100; the ceiling itself gets no row.
Json SheetCeilingJson(const SheetCeilingTable& table, int32_t step)
{
    Json out;
    out["spins"] = table.Spins;
    out["break_even"] = table.BreakEven ? Json(*table.BreakEven) : Json(nullptr);
    Json rows = Json::array();
    for (int32_t c = 0; c < table.Spins; c += step) {
        Json row;
        row["count"] = c;
        row["yen"] = table.Yen[static_cast<size_t>(c)];
        row["spins"] = table.RestSpins[static_cast<size_t>(c)];
        rows.push_back(row);
    }
    out["table"] = rows;
    return out;
}
