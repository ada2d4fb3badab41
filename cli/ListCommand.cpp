// tessaryn-cli list FILE...: each file's accepted lines in library order, as stored.
#include <iostream>

#include "cli/CliCommon.h"
#include "cli/SheetCommands.h"

namespace
{

struct ListOptions {
    std::vector<std::string> Files;
};

void RunList(const ListOptions& options, CliContext& context)
{
    auto library = context.OpenLibrary();
    for (const std::string& path : options.Files) {
        if (IsSheetFilePath(path)) {
            ListSheetFile(path, context);
            continue;
        }
        std::optional<int> loaded = LoadFileOrReport(*library, path, context);
        if (!loaded)
            continue;
        const int file = *loaded;
        const TLineList& lines = library->Lines(file);
        std::cout << "# " << path << ": " << lines.Count() << " machines\n";
        for (int i = 0; i < lines.Count(); ++i)
            std::cout << U8(lines[i]) << "\n";
        // Each file is listed on its own: any number of files, or one file given twice.
        library->RemoveFile();
    }
}

void SetupList(CLI::App& app, CliContext& context)
{
    static ListOptions options;
    CLI::App* command = app.add_subcommand("list", "機種ファイルの機種を一覧する");
    command->add_option("FILE", options.Files, "機種ファイル")->required();
    command->callback([&context] { RunList(options, context); });
}

CommandRegistrar registrar(1, SetupList);

} // namespace
