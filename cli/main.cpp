// tessaryn-cli: see CliCommon.h. The commands register themselves (ListCommand.cpp, ...).
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <vector>

#include "cli/CliCommon.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

std::vector<std::pair<int, CommandSetup>>& Registry()
{
    static std::vector<std::pair<int, CommandSetup>> commands;
    return commands;
}

std::string ExecutableFolder()
{
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return ".";
    return exe.parent_path().string();
}

} // namespace

CommandRegistrar::CommandRegistrar(int order, CommandSetup setup)
{
    Registry().emplace_back(order, setup);
}

static int Run(int argc, char** argv)
{
    CliContext context;
    context.SettingsPath = ExecutableFolder() + "/Tsryn.ini";

    CLI::App app{"Tessaryn 3.00 headless front end", "tessaryn-cli"};
    app.fallthrough();
    app.require_subcommand(1);
    app.option_defaults()->always_capture_default();
    app.add_option("--settings", context.SettingsPath, "settings file (Tsryn.ini)");
    app.add_option("--cond", context.CondName, "condition set to use");
    app.add_option("--seed", context.Seed, "fixed seed for every reseed (0..4294967295)")
        ->check(CLI::Range(uint64_t{0}, uint64_t{4294967295}));

    auto& commands = Registry();
    std::stable_sort(commands.begin(), commands.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [order, setup] : commands)
        setup(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e);
        return status == 0 ? ExitOk : ExitUsage;
    } catch (const EConvertError& e) {
        std::cerr << Cp932ToUtf8(e.Message) << "\n";
        return ExitDataError;
    } catch (const ECalculationError& e) {
        std::cerr << Cp932ToUtf8(e.Message) << "\n";
        return ExitDataError;
    } catch (const EWriteError& e) {
        std::cerr << Cp932ToUtf8(e.Message) << "\n";
        return ExitDataError;
    } catch (const CliError& e) {
        std::cerr << e.what() << "\n";
        return ExitDataError;
    } catch (const std::exception& e) {
        // Out of memory, a file system error: still a message and a data error, never a crash.
        std::cerr << e.what() << "\n";
        return ExitDataError;
    }
    return context.Status;
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    try {
        return Run(argc, argv);
    } catch (...) {
        // Setting up the options ran out of memory: still a message, never an abort.
        std::cerr << "tessaryn-cli: cannot start\n";
        return ExitDataError;
    }
}
