// tessaryn-cli pocket --out FILE.html [--cond NAME ...] [FILE ...]: the pocket page, one
// self-contained HTML file of the library's machines and halls for a phone in the hall.
#include <iostream>
#include <vector>

#include "app/LibraryList.h"
#include "app/PocketLibrary.h"
#include "app/PocketPage.h"
#include "cli/CliCommon.h"
#include "cli/SheetCommands.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"

namespace
{

struct PocketOptions {
    std::string Out;
    std::vector<std::string> Halls; // UTF-8
    std::vector<std::string> Files; // UTF-8
};

// Every machine file and sheet file of the current library, as native paths (UTF-8).
std::vector<std::string> LibraryFiles(const TPFile& library)
{
    std::vector<std::string> files;
    for (const Settings::FileList& list : {Settings::ClassicFiles, Settings::SheetFiles})
        for (const std::string& listed : ReadCurrentFileList(library.Settings(), list))
            files.push_back(TPFile::NativePathFor(library.Settings().Path(), listed));
    return files;
}

void RunPocket(const PocketOptions& options, CliContext& context)
{
    auto library = context.OpenLibrary();
    PocketSources sources;

    std::vector<std::string> halls;
    for (const std::string& name : options.Halls)
        halls.push_back(OptionTextCp932("--cond", name));
    if (halls.empty() && !context.CondName.empty())
        halls.push_back(OptionTextCp932("--cond", context.CondName));
    std::string unknown;
    if (!ReadPocketHalls(*library, halls, sources.Halls, unknown))
        throw CliError("条件セット「" + U8(unknown) + "」は設定ファイルにありません");
    if (sources.Halls.empty())
        throw CliError("設定ファイルに条件セットがありません");

    const std::vector<std::string> files =
        options.Files.empty() ? LibraryFiles(*library) : options.Files;
    for (const std::string& file : files) {
        if (IsSheetFilePath(file)) {
            AddPocketSheetFile(sources, file, LoadSheetFileOrThrow(file).Machines);
            continue;
        }
        const int index = LoadFileOrThrow(*library, file);
        AddPocketClassicFile(sources, library->Path(index), library->Lines(index));
    }

    const std::string page = BuildPocketPage(sources, PocketTimestamp());
    context.RefuseToOverwrite(options.Out, files);
    // Written whole or not at all: a refused write leaves the old file, or none.
    if (!WriteFileAtomically(options.Out, page))
        throw CliError(options.Out + " に書き込めません");
    std::cout << options.Out << ": " << sources.Halls.size() << " ホール、"
              << sources.Classic.size() + sources.Sheets.size() << " 機種（" << page.size() / 1024
              << " KB）\n";
}

void SetupPocket(CLI::App& app, CliContext& context)
{
    static PocketOptions options;
    CLI::App* command = app.add_subcommand(
        "pocket", "携帯用ページ（機種とホールの1つのHTMLファイル、通信なし）を書き出す");
    command->add_option("--out", options.Out, "書き出すHTMLファイル")
        ->required()
        ->type_name("FILE");
    command
        ->add_option("--cond", options.Halls,
                     "ページに入れる条件セット（ホール）、繰り返し可（既定: すべて）")
        ->type_name("NAME")
        ->allow_extra_args(false); // one name a --cond, so FILE ... follows
    command->add_option("FILE", options.Files,
                        "機種ファイルと諸元表ファイル（既定: 現在のライブラリのすべて）");
    command->callback([&context] { RunPocket(options, context); });
}

CommandRegistrar registrar(9, SetupPocket);

} // namespace
