// tessaryn-cli: see CliCommon.h. The commands register themselves (ListCommand.cpp, ...).
#include <algorithm>
#include <clocale>
#include <optional>
#include <string_view>
#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/HelpTable.h"
#include "cli/UsageErrors.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

std::vector<std::pair<int, CommandSetup>>& Registry()
{
    static std::vector<std::pair<int, CommandSetup>> commands;
    return commands;
}

// Help text without CLI11's raw markers ("TEXT=[] ... REQUIRED", "INT:INT in [0 - 2]=0"): a
// value's kind, "..." for a list, and "(required)" only where an option must be given.
class THelpFormatter : public CLI::Formatter
{
public:
    std::string make_option_opts(const CLI::Option* option) const override
    {
        const bool list = option->get_expected_max() >= CLI::detail::expected_max_vector_size;
        if (!option->nonpositional())
            return list ? "..." : "";
        if (option->get_type_size() == 0)
            return "";
        std::string kind = option->get_type_name();
        kind = kind.substr(0, kind.find(':'));
        std::string text = kind.empty() ? "" : " " + kind;
        if (list)
            text += " ...";
        if (option->get_required())
            text += " (必須)";
        return text;
    }

    // CLI11 pads the left column by bytes; a Japanese word there ("(必須)") takes two columns
    // for its three bytes, so the descriptions would stand out of line.
    std::string make_option(const CLI::Option* option, bool positional) const override
    {
        const std::string left = make_option_name(option, positional) + make_option_opts(option);
        size_t surplus = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            const auto lead = static_cast<unsigned char>(left[i]);
            const size_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (bytes > 1) {
                surplus += bytes - (bytes >= 3 ? 2 : 1);
                i += bytes - 1;
            }
        }
        std::stringstream out;
        CLI::detail::format_help(out, left, make_option_desc(option), column_width_ + surplus);
        return out.str();
    }
};

// Standard output must have taken every byte: "> /dev/full" or a closed pipe is a data error,
// not a silent success.
int CheckedOutput(int status)
{
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        ReportError("標準出力に書き込めません");
        return status == ExitUsage ? ExitUsage : ExitDataError;
    }
    return status;
}

// The program's own options, which every command shares; `settingsGiven` and `context` must
// outlive `app`, whose callbacks write them.
void AddGlobalOptions(CLI::App& app, CliContext& context, std::optional<std::string>& settingsGiven)
{
    app.formatter(std::make_shared<THelpFormatter>());
    app.fallthrough();
    app.require_subcommand(1);
    // Before the commands, which take the help flag's text from here.
    app.set_help_flag("-h,--help", "このヘルプを表示して終了する");
    app.set_version_flag("-V,--version", std::string(ProgramName) + " (Tessaryn) " TSR_VERSION,
                         "バージョンを表示して終了する");
    app.add_option("--settings", settingsGiven, "設定ファイル (省略時: ウィンドウ版と同じもの)")
        ->type_name("FILE");
    app.add_option("--cond", context.CondName, "使う条件セット")->type_name("NAME");
    app.add_option("--seed", context.Seed, "すべての乱数の固定の種 (0..4294967295)")
        ->type_name("N")
        ->transform(DecimalWholeNumber(false))
        ->check(WholeNumberIn(0, 4294967295));
    // Before any command runs, so each reads the settings file the user meant.
    app.parse_complete_callback([&] { context.LocateSettingsFile(settingsGiven); });
}

// The registered commands in their order of registration's rank.
void AddCommands(CLI::App& app, CliContext& context)
{
    auto& commands = Registry();
    std::stable_sort(commands.begin(), commands.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [order, setup] : commands)
        setup(app, context);
    ReadWholeNumbersInDecimal(app);
    LocalizeHelp(app);
}

// `--generate KIND`: a shell completion or the manual page, made from the command table.
int Generate(const CLI::App& app, const char* kind)
{
    const std::string text = GenerateFromTable(app, kind);
    if (text.empty()) {
        ReportError(std::string("--generate: bash, zsh, fish, man のどれかです: ") + kind);
        return ExitUsage;
    }
    std::cout << text;
    return ExitOk;
}

// Parses the words and runs the command they name; every error becomes its message and the
// exit status that tells its kind.
int ParseAndRun(CLI::App& app, const CliContext& context, int argc, char** argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return ReportUsageError(app, e);
    } catch (const ETsrError& e) {
        ReportError(Cp932ToUtf8(e.Message));
        return ExitDataError;
    } catch (const std::bad_alloc&) {
        ReportError("メモリが足りません");
        return ExitDataError;
    } catch (const std::exception& e) {
        // CliError, the journal's errors (their own Japanese texts), a file system error.
        ReportError(e.what());
        return ExitDataError;
    }
    return context.Status;
}

int Run(int argc, char** argv)
{
    CliContext context;
    std::optional<std::string> settingsGiven;

    CLI::App app{"Tessaryn " TSR_VERSION " のコマンドライン版: ウィンドウ版と同じ機種ファイルと"
                 "設定を読み、計算の結果を出します",
                 ProgramName};
    AddGlobalOptions(app, context, settingsGiven);
    AddCommands(app, context);
    if (argc == 3 && std::string_view(argv[1]) == "--generate")
        return Generate(app, argv[2]);
    if (const std::optional<UnknownCommandWord> unknown = FindUnknownCommand(app, argc, argv))
        return ReportUnknownCommand(*unknown);
    return ParseAndRun(app, context, argc, argv);
}

} // namespace

CommandRegistrar::CommandRegistrar(int order, CommandSetup setup)
{
    Registry().emplace_back(order, setup);
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    int status = ExitDataError;
    try {
        status = Run(argc, argv);
    } catch (...) {
        // Setting up the options ran out of memory: still a message, never an abort.
        std::fputs("tessaryn-cli: 起動できません\n", stderr);
    }
    return CheckedOutput(status);
}
