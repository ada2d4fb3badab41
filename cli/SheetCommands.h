#pragma once
// Machine sheets (.toml) in the CLI: the pieces the commands share, and the entry points the
// classic commands call when a file is a sheet file. Sheet texts are UTF-8 throughout.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "conditions/HallRules.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"

// The condition set in use and its hall rules. A hall value that does not read is reported on
// stderr and the defaults are used.
struct SheetConditions {
    ConditionSet Set;
    HallRules Rules;
};
SheetConditions LoadSheetConditions(const CliContext& context, const TPFile& library);

// FILE:LINE:COLUMN: message, with the message as Shown (it quotes names from the file).
std::string ShownSheetProblem(const std::string& pathUtf8, SheetFileProblem problem);

// Reads a sheet file and prints its problems on stderr as FILE:LINE:COLUMN: message.
// Throws CliError when the file cannot be read at all.
SheetFileContents LoadSheetFileOrThrow(const std::string& pathUtf8);

// The machine named NAME; throws CliError when the file has no sound machine of that name,
// saying whether the file has none or one left out for its problems.
const Sheet& SelectSheetByName(const SheetFileContents& file, const std::string& pathUtf8,
                               const std::string& nameUtf8);

// Runs `work` for a machine of a file; a calculation error it throws comes back as a CliError
// that names the file, the machine's line and the machine.
void WithSheetPlace(const std::string& pathUtf8, const SheetFileContents& file, const Sheet& sheet,
                    const std::function<void()>& work);

// theory FILE.toml --name NAME: the figures of the exact theory, as text or JSON.
void RunSheetTheory(const std::string& pathUtf8, const std::string& nameUtf8,
                    std::optional<double> sennen, double moti, bool asJson, CliContext& context);

// list FILE.toml: "# PATH: N machines", then one line per machine.
void ListSheetFile(const std::string& pathUtf8, CliContext& context);

// The ceiling object of the JSON output: counts 0, step, 2 × step, … below C.
Json SheetCeilingJson(const SheetCeilingTable& table, int32_t step);

// simulate FILE.toml --name NAME: nine passes around the set's spins per 1000 yen; the centre
// pass's statistics, cycles and (with --csv) days, and every pass's wage.
void RunSheetSimulate(const std::string& pathUtf8, const std::string& nameUtf8, int32_t days,
                      int threads, bool asJson, const std::string& csvPath, CliContext& context);
