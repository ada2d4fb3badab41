// tessaryn-cli html [--out FILE] [--date TEXT]: the library list page of the settings file's
// current library, byte for byte as the window program writes it (CP932, CR LF).
#include <iostream>
#include <optional>
#include <vector>

#include "app/LibraryList.h"
#include "cli/CliCommon.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"

namespace
{

struct HtmlOptions {
    std::optional<std::string> Out;
    std::optional<std::string> Date;
};

void RunHtml(const HtmlOptions& options, CliContext& context)
{
    const std::unique_ptr<TIniFile> settings = context.OpenSettings();
    const std::string date =
        options.Date ? OptionTextCp932("--date", *options.Date) : ShortDateText();
    const std::string page = BuildLibraryHtml(*settings, date);
    if (!options.Out || *options.Out == "-") {
        // A failed write is reported once, when the program ends (main).
        std::cout.write(page.data(), static_cast<std::streamsize>(page.size()));
        return;
    }
    std::vector<std::string> machineFiles;
    for (const Settings::FileList& list : {Settings::ClassicFiles, Settings::SheetFiles})
        for (const std::string& listed : ReadCurrentFileList(*settings, list))
            machineFiles.push_back(TPFile::NativePathFor(settings->Path(), listed));
    context.RefuseToOverwrite(*options.Out, machineFiles);
    if (!WriteFileAtomically(*options.Out, page))
        throw CliError(*options.Out + " に書き込めません");
}

void SetupHtml(CLI::App& app, CliContext& context)
{
    static HtmlOptions options;
    CLI::App* command = app.add_subcommand("html", "今のライブラリの一覧ページ (HTML) を書き出す");
    command->add_option("--out", options.Out, "書き出すファイル (省略時または -: 標準出力)");
    command->add_option("--date", options.Date, "今日の日付の代わりに書く日付");
    command->callback([&context] { RunHtml(options, context); });
}

CommandRegistrar registrar(5, SetupHtml);

} // namespace
