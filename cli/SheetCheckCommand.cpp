// tessaryn-cli check FILE...: validates sheet files and classic machine files and prints every
// problem as FILE:LINE[:COLUMN]: message; the status is 1 when there is any but a warning.
#include <filesystem>
#include <iostream>

#include "cli/SheetCommands.h"
#include "platform/Cp932.h"

namespace
{

struct CheckOptions {
    std::vector<std::string> Files;
};

// True when the file has no problem.
bool CheckSheetFile(const std::string& path)
{
    const SheetFileContents contents = ReadSheetFile(path);
    if (!contents.Opened) {
        std::cout << path << ": ファイルを開けません\n";
        return false;
    }
    for (const SheetFileProblem& problem : contents.Problems)
        std::cout << ShownSheetProblem(path, problem) << "\n";
    return !HasSheetErrors(contents);
}

bool CheckClassicFile(TPFile& library, const std::string& path)
{
    // The library reads a relative path against the settings file's folder; one given on the
    // command line means the working folder, as for list.
    std::error_code noAbsolute;
    const std::string absolute = std::filesystem::absolute(path, noAbsolute).string();
    std::string cp932;
    if ((noAbsolute || !TryUtf8ToCp932(absolute, cp932)) && !TryUtf8ToCp932(path, cp932)) {
        std::cout << path << ": パスはShift-JISで表せません\n";
        return false;
    }
    if (!library.LoadLibraryFile(cp932, OpenMode::Read)) {
        const std::string reason = library.LastLoadError();
        std::cout << path << ": " << (reason.empty() ? "ファイルを開けません" : Shown(U8(reason)))
                  << "\n";
        return false;
    }
    const std::vector<SkippedLine>& skipped = library.LastSkippedLines();
    for (const SkippedLine& line : skipped)
        std::cout << path << ":" << line.LineNumber << ": " << Shown(U8(line.Reason)) << "\n";
    library.RemoveFile();
    return skipped.empty();
}

void RunCheck(const CheckOptions& options, CliContext& context)
{
    auto library = context.OpenLibrary();
    bool sound = true;
    for (const std::string& path : options.Files)
        sound = (IsSheetFilePath(path) ? CheckSheetFile(path) : CheckClassicFile(*library, path)) &&
                sound;
    if (!sound)
        context.Status = ExitDataError;
}

void SetupCheck(CLI::App& app, CliContext& context)
{
    static CheckOptions options;
    CLI::App* command =
        app.add_subcommand("check", "スペック表と機種ファイルを調べ、問題をすべて出す");
    command->add_option("FILE", options.Files, "スペック表 (.toml) と機種ファイル")->required();
    command->callback([&context] { RunCheck(options, context); });
}

CommandRegistrar registrar(7, SetupCheck);

} // namespace
