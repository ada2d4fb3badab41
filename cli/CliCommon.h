#pragma once
// tessaryn-cli: the headless front end on the same core. It reads the machine files and the
// settings file (CP932) and prints UTF-8; it never writes either file.
//
// Each command lives in a file of its own and registers itself with a CommandRegistrar, so
// main.cpp knows none of them. A command adds its subcommand and options to the app in its
// setup function and sets a callback that does the work; a callback reports a data error by
// throwing (EConvertError, ECalculationError, CliError), which main turns into exit status 1
// with the message on stderr.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "library/TPFile.h"
#include "platform/SettingsLocation.h"
#include "platform/TIniFile.h"

enum ExitStatus { ExitOk = 0, ExitDataError = 1, ExitUsage = 2 };

// A data error of the CLI itself (unknown machine, unreadable file), message in UTF-8.
class CliError : public std::runtime_error
{
public:
    explicit CliError(const std::string& messageUtf8) : std::runtime_error(messageUtf8) {}
};

inline constexpr const char* ProgramName = "tessaryn-cli";

// Error lines on stderr: "tessaryn-cli: LINE" for each line of MESSAGE (UTF-8). Reports of
// skipped lines keep their own "PATH:N: REASON" form.
void ReportError(const std::string& messageUtf8);

// The global options, shared by every command.
struct CliContext {
    // UTF-8: --settings FILE, or where the window program keeps its settings (LocateSettings).
    // At a first start the file does not exist yet; the CLI never creates it.
    std::string SettingsPath;
    SettingsPlace Place;          // the folders for the settings, the user's data, recovery
    std::string CondName;         // UTF-8; empty: the start's set
    std::optional<uint64_t> Seed; // --seed
    int Status = ExitOk;          // a command may raise it (e.g. skipped files)

    // Sets SettingsPath and Place, before any command runs. A given FILE must be a readable
    // file (CliError otherwise): defaults in its place would show an empty library as if it
    // were the user's.
    void LocateSettingsFile(const std::optional<std::string>& given);

    // Read-only settings: the settings file, or at a first start what the window program's
    // first start would write (the installed samples' condition sets and a library listing the
    // installed samples, read where they lie). Nothing is written.
    std::unique_ptr<TIniFile> OpenSettings() const;
    // A read-only TPFile on those settings, with --cond applied and --seed in force.
    std::unique_ptr<TPFile> OpenLibrary() const;

    // Throws CliError when the output file OUT (UTF-8) is the settings file or one of the
    // machine files (UTF-8 paths), the same file under any name: "--out Tsryn.ini" must not
    // replace the settings with a page.
    void RefuseToOverwrite(const std::string& out,
                           const std::vector<std::string>& machineFiles) const;

private:
    std::string FReadFrom;                     // the file the settings are read from
    std::vector<std::string> FFirstStartFiles; // CP932 paths listed in memory at a first start
    void AddFirstStartList(TIniFile& settings) const;
};

using CommandSetup = void (*)(CLI::App& app, CliContext& context);

// Registers a command; `order` sorts the help listing (list 1, theory 2, simulate 3, ...).
struct CommandRegistrar {
    CommandRegistrar(int order, CommandSetup setup);
};

// Loads FILE (UTF-8 path) into the library as LoadLibraryFile(path, read) does, reports its
// skipped lines on stderr, and returns the file's index. Throws CliError when it cannot be read.
int LoadFileOrThrow(TPFile& library, const std::string& pathUtf8);

// As LoadFileOrThrow for commands over several files: an unreadable file is reported on
// stderr and raises the exit status, and the others go on (nullopt for that file).
std::optional<int> LoadFileOrReport(TPFile& library, const std::string& pathUtf8,
                                    CliContext& context);

// Loads FILE and selects the machine whose name equals NAME byte for byte (NAME in UTF-8,
// compared after conversion to CP932). Throws CliError for an unknown name.
void SelectMachineByName(TPFile& library, const std::string& pathUtf8, const std::string& nameUtf8);

// "PATH:N: REASON" on stderr for each line the last load skipped.
void ReportSkippedLines(const TPFile& library, const std::string& pathUtf8);

// An option's text as CP932 for the core; CliError naming the option when CP932 cannot hold it.
std::string OptionTextCp932(const std::string& option, const std::string& valueUtf8);

// --moti: a share of 0..1. Unlike CLI::Range it refuses "nan", which no comparison rejects.
CLI::Validator HeldShareCheck();

// CP932 text of the core as UTF-8 for output.
std::string U8(const std::string& cp932);
// Text from a file (UTF-8) as a message may show it: controls escaped, a long text cut.
std::string Shown(const std::string& utf8);

// JSON output: ordered objects, doubles with 17 significant digits (round-trip exact).
using Json = nlohmann::ordered_json;
std::string DumpJson(const Json& value, int indent = 2);
