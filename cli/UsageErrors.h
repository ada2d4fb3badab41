#pragma once
// Usage errors of tessaryn-cli in the program's own Japanese: an unknown command or option, a
// missing or surplus argument, a value that is not what its option takes. Each names the
// command, the option or the argument and what was wrong, then says where the usage is shown.
// The option checks here write their refusals so that the report can name the option:
// "「VALUE」は…" completes "OPTION の値".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// A whole number from min to max (the value already read in decimal, see below).
CLI::Validator WholeNumberIn(int64_t min, int64_t max);
// A number above 0 (no "nan", no "inf").
CLI::Validator PositiveDecimal();
// Text in UTF-8, as the journal keeps it.
CLI::Validator Utf8Text();
// One of the given words, as written.
CLI::Validator OneOf(std::vector<std::string> words);

// The refusal of "--csv -" with "--json": both would be written to stdout.
inline constexpr const char* CsvAndJsonOnStdout =
    "--csv - と --json は一緒に使えません（どちらも標準出力に書きます）";

// A whole number read as plain decimal: "010" is ten, not eight as C's octal would have it, and
// "0x10", "1e3" or "1.5" are refused. A transform: it runs before the option's checks.
CLI::Validator DecimalWholeNumber(bool isSigned);
// A whole number as a player types it into the windows' number fields (platform/TypedNumber.h):
// full-width digits, thousands separators in groups of three ("10,000", "１，０００"); then
// read as DecimalWholeNumber reads it. A refusal quotes the text as typed.
CLI::Validator TypedWholeNumber(bool isSigned);
// TypedWholeNumber for every whole-number option of the app and its commands that keeps the
// kind of value as its type name ("INT", "UINT"), so `journal add --cash 10,000` takes what
// the journal window takes; an option named otherwise ("N") takes its own. Call it once after
// every command is set up.
void ReadWholeNumbersInDecimal(CLI::App& app);

// The first word of the command line that should name a command and names none: "frobnicate"
// in "tessaryn-cli frobnicate", "frob" in "tessaryn-cli journal frob". Reported before the
// parse, which would only say that a command is missing.
struct UnknownCommandWord {
    std::string Word;
    CLI::App* Within = nullptr; // the program or the command whose commands it is not
};
std::optional<UnknownCommandWord> FindUnknownCommand(CLI::App& app, int argc, char** argv);

// Each returns ExitUsage after the message and the pointer to the usage on stderr.
int ReportUnknownCommand(const UnknownCommandWord& unknown);
int ReportUsageError(CLI::App& app, const CLI::ParseError& error);
