/*
 * Turns CLI11's parse failures into the program's own Japanese messages, and supplies the
 * validators whose refusals are worded to fit them. Before the parse, ReadWholeNumbersInDecimal
 * attaches a rewriting validator to integer options, and FindUnknownCommand can pick out a
 * mistyped command from the raw arguments. After a failed parse, ReportUsageError chooses a
 * message builder by exception class, and the builder takes names and values out of CLI11's
 * English text or the words left unparsed. A builder that does not recognise the text returns an
 * empty string, which leads to a general message quoting CLI11. Both reporting functions finish in
 * Report, which adds the help hint and gives the exit status.
 */
#include "cli/UsageErrors.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "cli/CliCommon.h"
#include "journal/JournalSession.h"
#include "platform/TypedNumber.h"

namespace
{

// The filter matters: with one, CLI11 goes through the declared subcommands, while a call without
// arguments, as in ParsedCommand, gives just those the parse met.
std::vector<CLI::App*> CommandsOf(CLI::App& app)
{
    return app.get_subcommands([](CLI::App*) { return true; });
}

// "list, theory, simulate, ..." as the help lists them.
std::string CommandNames(CLI::App& app)
{
    std::string names;
    for (const CLI::App* command : CommandsOf(app))
        names += (names.empty() ? "" : ", ") + command->get_name();
    return names;
}

// "tessaryn-cli journal add" for the command, "tessaryn-cli" for the program itself.
std::string CommandPath(const CLI::App* command)
{
    std::string path = command->get_name();
    for (const CLI::App* up = command->get_parent(); up != nullptr; up = up->get_parent())
        path = up->get_name() + " " + path;
    return path;
}

// The command's words without the program's name, "journal add"; "" for the program.
std::string CommandWords(const CLI::App* command)
{
    std::string words;
    for (; command->get_parent() != nullptr; command = command->get_parent())
        words = command->get_name() + (words.empty() ? "" : " " + words);
    return words;
}

// The deepest command the parse reached.
CLI::App* ParsedCommand(CLI::App& app)
{
    CLI::App* current = &app;
    for (;;) {
        const std::vector<CLI::App*> parsed = current->get_subcommands();
        if (parsed.empty())
            return current;
        current = parsed.front();
    }
}

// An option of the command, or of a command above it, whose options it also takes.
const CLI::Option* FindOption(const CLI::App* command, const std::string& name)
{
    for (; command != nullptr; command = command->get_parent())
        if (const CLI::Option* option = command->get_option_no_throw(name))
            return option;
    return nullptr;
}

// The kind of value an option takes: "INT", "UINT", "FLOAT", "TEXT", ...
std::string ValueKind(const CLI::Option* option)
{
    // CLI11 joins the descriptions of validators to the type name after a colon, so the text
    // before the first colon is the bare kind. Without a colon, find gives npos and the whole name
    // is kept.
    const std::string type = option->get_type_name();
    return type.substr(0, type.find(':'));
}

// A flag takes no value.
bool TakesValue(const CLI::Option* option)
{
    return option->get_expected_min() > 0;
}

// A dash followed by a digit or a point is a negative number, not an option: "-5" and "-.5" are
// values, "-x" and "--days" are options. A lone "-" is a value too, as in --csv -.
bool IsOptionWord(const std::string& word)
{
    if (word.size() < 2 || word.front() != '-')
        return false;
    const char next = word[1];
    return !(next >= '0' && next <= '9') && next != '.';
}

// Returns the usage status so that a caller can pass it straight on as its own result.
int Report(const CLI::App* command, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        ReportError(line);
    ReportError("使い方は「" + CommandPath(command) + " --help」で見られます");
    return ExitUsage;
}

// "list には" or "" for the program itself.
std::string Within(const CLI::App* command)
{
    const std::string words = CommandWords(command);
    return words.empty() ? "" : words + " には";
}

// Each unknown option gets a line of its own, cut at "=" so that "--seeed=1" is named as
// "--seeed"; the other words are gathered into one line. With "--seeed" and "1" left over, the
// result is two lines, the option first. Nothing left over gives an empty list, which
// ReportUsageError has to handle.
std::vector<std::string> SurplusMessages(CLI::App& app, const CLI::App* command)
{
    std::vector<std::string> lines;
    std::string surplus;
    for (const std::string& word : app.remaining(true)) {
        if (IsOptionWord(word)) {
            const std::string within = Within(command);
            lines.push_back(within + (within.empty() ? "" : " ") + word.substr(0, word.find('=')) +
                            " というオプションはありません");
        } else {
            surplus += (surplus.empty() ? "" : " ") + word;
        }
    }
    if (!surplus.empty())
        lines.push_back(Within(command) + "余分な引数があります: " + surplus);
    return lines;
}

// An unknown option explains a missing argument or command better than the parse's complaint
// about it ("--seeed 1 list" lacks no command).
bool HasUnknownOption(const CLI::App& app)
{
    for (const std::string& word : app.remaining(true))
        if (IsOptionWord(word))
            return true;
    return false;
}

// The name CLI11 puts first in "NAME: ...", or "".
std::string LeadingName(const std::string& message)
{
    const size_t colon = message.find(": ");
    return colon == std::string::npos ? "" : message.substr(0, colon);
}

bool StartsWith(const std::string& text, std::string_view start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Works on CLI11's wording "NAME is required", with "A subcommand" in the name's place when a
// command is lacking. So "--mode is required" becomes "--mode を指定してください", and a missing command is
// answered with the list of those available at that level.
std::string RequiredMessage(CLI::App* command, const std::string& message)
{
    constexpr std::string_view IsRequired = " is required";
    if (!EndsWith(message, IsRequired))
        return "";
    const std::string what = message.substr(0, message.size() - IsRequired.size());
    if (what == "A subcommand") {
        const std::string words = CommandWords(command);
        return (words.empty() ? "" : words + " の") + "コマンドを指定してください（" +
               CommandNames(*command) + "）";
    }
    return what + " を指定してください";
}

std::string CountMessage(const std::string& message)
{
    std::string name = LeadingName(message);
    if (name.empty()) {
        // "Expected exactly 1 arguments to NAME, got 2"
        const size_t to = message.find(" arguments to ");
        // The name lies between the two markers. Neither marker can overlap the other, so once ",
        // got " is known to come later, the length computed below cannot wrap.
        const size_t got = message.rfind(", got ");
        if (to == std::string::npos || got == std::string::npos || got < to)
            return "";
        // 14 is the length of " arguments to ". In the example the markers stand at 18 and 36, so
        // 4 characters are taken from position 32: "NAME".
        name = message.substr(to + 14, got - to - 14);
    }
    if (EndsWith(message, " missing"))
        return name + " の値がありません";
    if (message.find(": At Most 1 ") != std::string::npos)
        return name + " は一度しか指定できません";
    return name + " の値の数が合いません";
}

std::string ConversionMessage(const CLI::App* command, const std::string& message)
{
    constexpr std::string_view CouldNot = "Could not convert: ";
    std::string name;
    std::string value;
    if (StartsWith(message, CouldNot)) {
        // The first " = " ends the name, so a value that itself contains " = " is still quoted
        // whole.
        const size_t equals = message.find(" = ", CouldNot.size());
        if (equals == std::string::npos)
            return "";
        name = message.substr(CouldNot.size(), equals - CouldNot.size());
        value = message.substr(equals + 3);
    } else {
        name = LeadingName(message);
    }
    // The name was cut out of a message, so it counts only if the command or one above it has such
    // an option; otherwise the general message is used.
    const CLI::Option* option = name.empty() ? nullptr : FindOption(command, name);
    if (option == nullptr)
        return "";
    if (!TakesValue(option))
        return name + " は値をとりません";
    const std::string kind = ValueKind(option);
    // Text that ReadDecimal has already accepted can still fail here when the option's variable is
    // narrower than 64 bits: 3000000000 is a valid whole number but does not fit an int32_t.
    if (kind == "INT" || kind == "UINT")
        return name + " の値「" + value + "」は扱える範囲の整数ではありません";
    if (kind == "FLOAT")
        return name + " の値「" + value + "」は数ではありません";
    return name + " の値「" + value + "」は使えません";
}

// Our checks' refusals read "NAME: 「VALUE」は…" or "NAME: は…"; a command's own check may give
// a whole sentence, which stands as it is.
std::string ValidationMessage(const std::string& message)
{
    // For "--days: 「0」は…" the result is "--days の値「0」は…". The search takes the first ": ", so one
    // inside the quoted value does not move the cut.
    const size_t colon = message.find(": ");
    if (colon == std::string::npos)
        return message;
    const std::string rest = message.substr(colon + 2);
    if (!StartsWith(rest, "「") && !StartsWith(rest, "は"))
        return message;
    return message.substr(0, colon) + " の値" + rest;
}

// `text` made plain decimal; a refusal quotes `typed` (the text as given, by default `text`).
std::string ReadDecimal(std::string& text, bool isSigned, std::string_view typed = {})
{
    const std::string quoted(typed.empty() ? std::string_view(text) : typed);
    // As the program reads its whole numbers: blanks before the number, a sign.
    std::string_view digits(text);
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || negative))
        digits.remove_prefix(1);
    // Read as unsigned, so from_chars accepts no further sign and "--5" or "+-5" is refused. The
    // base is 10: "010" is ten and "0x10" stops at the x, which the end-pointer test below
    // catches.
    uint64_t magnitude = 0;
    const std::from_chars_result read =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // On overflow from_chars still moves past all the digits, so a number that is merely too long
    // gets by this test and receives the range message further down.
    if (digits.empty() || read.ec == std::errc::invalid_argument ||
        read.ptr != digits.data() + digits.size())
        return "「" + quoted + "」は整数ではありません";
    // Zero is let through with a minus sign even for an unsigned option; "-0" is written back as
    // "0".
    if (negative && magnitude > 0 && !isSigned)
        return "「" + quoted + "」は 0 以上の整数ではありません";
    constexpr uint64_t SignedMax = uint64_t{INT64_MAX};
    // A negative number may be one larger in magnitude: -9223372036854775808 is accepted,
    // 9223372036854775808 is not. The overflow test must stay ahead of the assignment to text,
    // because from_chars leaves magnitude at 0 on overflow and "0" would be written.
    if (read.ec == std::errc::result_out_of_range ||
        (isSigned && magnitude > SignedMax + (negative ? 1 : 0)))
        return "「" + quoted + "」は扱える範囲の整数ではありません";
    // Drops blanks, a plus sign and leading zeros, so " +007" becomes "7". A leading zero left in
    // place could make a conversion that detects the base read the number as octal.
    text = negative && magnitude > 0 ? "-" + std::to_string(magnitude) : std::to_string(magnitude);
    return "";
}

} // namespace

// The validator rewrites the argument in place, and only on success. An empty return means
// accepted. The empty description keeps the option's type name in the help unchanged.
CLI::Validator DecimalWholeNumber(bool isSigned)
{
    return CLI::Validator([isSigned](std::string& text) { return ReadDecimal(text, isSigned); },
                          "");
}

// PlainTypedNumber runs first and ReadDecimal then works on its result, but a refusal quotes the
// argument as the user typed it. The argument is replaced only when both steps succeed.
CLI::Validator TypedWholeNumber(bool isSigned)
{
    return CLI::Validator(
        [isSigned](std::string& text) -> std::string {
            std::optional<std::string> plain = PlainTypedNumber(text);
            if (!plain)
                return "「" + text + "」は整数ではありません";
            std::string problem = ReadDecimal(*plain, isSigned, text);
            if (problem.empty())
                text = std::move(*plain);
            return problem;
        },
        "");
}

// Both limits are included. This check does not rewrite the text, and from_chars takes neither
// blanks nor a plus sign, so such input passes only if a rewriting validator has run before it.
CLI::Validator WholeNumberIn(int64_t min, int64_t max)
{
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            int64_t value = 0;
            const char* end = text.data() + text.size();
            const std::from_chars_result read = std::from_chars(text.data(), end, value);
            if (read.ec != std::errc() || read.ptr != end || value < min || value > max)
                return "「" + text + "」は " + std::to_string(min) + " から " +
                       std::to_string(max) + " までの整数ではありません";
            return "";
        },
        "");
}

// Uses CLI11's own conversion, so the check reads the text as the option will. The finite test is
// needed because "inf" would otherwise count as greater than zero.
CLI::Validator PositiveDecimal()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || !(value > 0))
                return "「" + text + "」は正の数ではありません";
            return "";
        },
        "");
}

// The refusal starts with "は" and does not quote the value, whose bytes could not be shown as
// text; ValidationMessage recognises that start and puts the option's name before it.
CLI::Validator Utf8Text()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return IsUtf8Text(text, true) ? "" : "は UTF-8 の文字列ではありません";
        },
        "");
}

// The match is exact, including case. The list for the message is built here, before the words are
// moved into the validator.
CLI::Validator OneOf(std::vector<std::string> words)
{
    std::string listed;
    for (const std::string& word : words)
        listed += (listed.empty() ? "" : ", ") + word;
    return CLI::Validator(
        [words = std::move(words), listed](std::string& text) -> std::string {
            for (const std::string& word : words)
                if (text == word)
                    return "";
            return "「" + text + "」は " + listed + " のどれでもありません";
        },
        "");
}

// Call it after the options and commands are registered and before the parse, since later
// additions are not reached. CLI11 puts a transform ahead of the validators already attached, so a
// range check such as WholeNumberIn sees plain decimal even though it was added earlier.
void ReadWholeNumbersInDecimal(CLI::App& app)
{
    for (CLI::Option* option : app.get_options()) {
        const std::string kind = ValueKind(option);
        if (TakesValue(option) && (kind == "INT" || kind == "UINT"))
            option->transform(TypedWholeNumber(kind == "INT"));
    }
    for (CLI::App* command : CommandsOf(app))
        ReadWholeNumbersInDecimal(*command);
}

// Follows the words down the command tree without parsing. "journal ad" enters journal and reports
// "ad" within it, provided journal has commands but none of that name. Nothing is returned when
// the words name known commands, or when the parse is better placed to explain the fault.
std::optional<UnknownCommandWord> FindUnknownCommand(CLI::App& app, int argc, char** argv)
{
    CLI::App* current = &app;
    bool unknownOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // What follows "--" is positional by convention, so no command is looked for there.
        if (word == "--")
            return std::nullopt;
        if (IsOptionWord(word)) {
            const size_t equals = word.find('=');
            const CLI::Option* option = FindOption(current, word.substr(0, equals));
            unknownOption = unknownOption || option == nullptr;
            // Skips the following word so that it is not taken for a command. With "--name=value"
            // the value is in the same word and nothing is skipped; a flag has none.
            if (option != nullptr && equals == std::string::npos && TakesValue(option))
                ++i; // its value
            continue;
        }
        // Below a command without commands of its own the words are its arguments.
        const std::vector<CLI::App*> commands = CommandsOf(*current);
        if (commands.empty())
            return std::nullopt;
        CLI::App* named = nullptr;
        for (CLI::App* command : commands)
            if (command->check_name(word))
                named = command;
        // After an unknown option the word may be its value: the parse names the option.
        if (named == nullptr)
            return unknownOption ? std::nullopt
                                 : std::optional<UnknownCommandWord>({word, current});
        current = named;
    }
    return std::nullopt;
}

int ReportUnknownCommand(const UnknownCommandWord& unknown)
{
    const std::string words = CommandWords(unknown.Within);
    return Report(unknown.Within, {(words.empty() ? "" : words + " に") + "「" + unknown.Word +
                                   "」というコマンドはありません（コマンド: " +
                                   CommandNames(*unknown.Within) + "）"});
}

// RequiredMessage gives way to SurplusMessages when an unknown option was seen, as that is the
// likelier cause. The result is the exit status.
int ReportUsageError(CLI::App& app, const CLI::ParseError& error)
{
    CLI::App* command = ParsedCommand(app);
    const std::string message = error.what();
    std::vector<std::string> lines;
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr)
        lines = SurplusMessages(app, command);
    else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
        lines = HasUnknownOption(app) ? SurplusMessages(app, command)
                                      : std::vector{RequiredMessage(command, message)};
    else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr)
        lines = {CountMessage(message)};
    else if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr)
        lines = {ConversionMessage(command, message)};
    else if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr)
        lines = {ValidationMessage(message)};
    // An empty list must be tested before front() is called. This also covers a builder that
    // returned "" because CLI11's wording was not the expected one, so the user still sees the
    // original message.
    if (lines.empty() || lines.front().empty())
        lines = {"コマンド行を読み取れません（" + message + "）"};
    return Report(command, lines);
}
