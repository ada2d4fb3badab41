/*
 * Gives the commands their common ground: it finds the settings, opens them and the library
 * read-only, converts text between UTF-8 and CP932, loads machine files and prints JSON.
 * LocateSettingsFile has to run first, because OpenSettings, OpenLibrary and RefuseToOverwrite all
 * work from the paths it leaves in the context. Paths and names arrive in UTF-8 and are converted
 * just before they reach the library, whose messages are converted back on the way out. Failures
 * travel as CliError, except where LoadFileOrReport turns one into a message and an exit status.
 */
#include "cli/CliCommon.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "app/LibraryList.h"
#include "platform/Cp932.h"
#include "platform/ShownText.h"
#include "platform/FileIo.h"
#include "platform/TRandom.h"

namespace fs = std::filesystem;

void ReportError(const std::string& messageUtf8)
{
    // The loop tests at its end, so an empty message still prints one prefixed line. For "a\n" the
    // first pass prints "a" and sets `at` to 2, the size, so the final line break adds no blank
    // line.
    size_t at = 0;
    do {
        const size_t end = std::min(messageUtf8.find('\n', at), messageUtf8.size());
        std::cerr << ProgramName << ": " << std::string_view(messageUtf8).substr(at, end - at)
                  << "\n";
        at = end + 1;
    } while (at < messageUtf8.size());
}

// Ends in one of three states: a given file, an existing settings file, or a first start. Only a
// first start fills FFirstStartFiles, and only there can FReadFrom differ from SettingsPath.
void CliContext::LocateSettingsFile(const std::optional<std::string>& given)
{
    Place = LocateSettings(ExecutableFolder());
    FFirstStartFiles.clear();
    if (given) {
        std::error_code error;
        if (!fs::exists(*given, error))
            throw CliError(*given + ": 設定ファイルがありません");
        // The file is opened as well as looked up, since one that exists may still deny reading.
        if (!fs::is_regular_file(*given, error) || !std::ifstream(*given))
            throw CliError(*given + ": 設定ファイルを読めません");
        SettingsPath = *given;
        FReadFrom = *given;
        return;
    }
    SettingsPath = Place.SettingsFile;
    FReadFrom = SettingsPath;
    std::error_code error;
    // symlink_status does not follow the link, so a broken link counts as present and is refused
    // below. With plain exists it would pass for a first start.
    if (fs::exists(fs::symlink_status(SettingsPath, error))) {
        // Read as empty, a folder or a broken link would show no library at all.
        if (!fs::is_regular_file(SettingsPath, error) || !std::ifstream(SettingsPath))
            throw CliError(SettingsPath + ": 設定ファイルを読めません");
        return;
    }
    // A first start: show the library the window program's first start would make, from the
    // installed samples themselves, since the CLI copies and writes nothing.
    const std::string samples = InstalledSamplesFolder(ExecutableFolder());
    if (samples.empty())
        return;
    std::vector<fs::path> files;
    // With the error code, a samples folder that cannot be opened gives no entries instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(samples, error)) {
        const std::string extension = entry.path().extension().string();
        if ((extension == ".txt" || extension == ".csv") && entry.is_regular_file(error))
            files.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting gives the library the same file order on
    // each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string cp932;
        // A sample whose path CP932 cannot hold is left out of the list, and the others stay.
        if (TryUtf8ToCp932(file.string(), cp932))
            FFirstStartFiles.push_back(cp932);
    }
    // Only the reading moves to the samples' file. SettingsPath keeps naming the user's own, still
    // missing file.
    const fs::path conditions = fs::path(samples) / "Tsryn.ini";
    if (fs::is_regular_file(conditions, error))
        FReadFrom = conditions.string();
}

void CliContext::AddFirstStartList(TIniFile& settings) const
{
    // Outside a first start the list is empty, and returning here keeps the file list that was
    // read from the settings.
    if (FFirstStartFiles.empty())
        return;
    WriteFileList(settings, Settings::ClassicFiles, "0", FFirstStartFiles);
}

std::unique_ptr<TIniFile> CliContext::OpenSettings() const
{
    auto settings = std::make_unique<TIniFile>(FReadFrom, true);
    AddFirstStartList(*settings);
    return settings;
}

std::unique_ptr<TPFile> CliContext::OpenLibrary() const
{
    // The seed is fixed before the library is built. The cast keeps the low 32 bits, so 4294967297
    // acts as 1.
    if (Seed)
        SetFixedSeed(static_cast<uint32_t>(*Seed));
    auto library = std::make_unique<TPFile>(FReadFrom, true);
    AddFirstStartList(library->Settings());
    // The set asked for by name must be the one used; the settings' current one falls back to
    // the defaults, as the window does, so a bad set does not stop every command.
    if (!CondName.empty()) {
        library->LoadConditionSet(OptionTextCp932("--cond", CondName));
        if (!library->LastLoadProblem().empty())
            throw CliError(U8(library->LastLoadProblem()));
    } else if (!library->LastLoadProblem().empty()) {
        std::cerr << "tessaryn-cli: " << U8(library->LastLoadProblem())
                  << "。既定の条件を使います\n";
    }
    return library;
}

// Compares the identity of the files, not the text of their paths, so a link or another spelling
// of the path is caught too.
void CliContext::RefuseToOverwrite(const std::string& out,
                                   const std::vector<std::string>& machineFiles) const
{
    FileId target;
    if (!GetFileId(out, target))
        return; // a new file
    const auto same = [&target](const std::string& path) {
        FileId id;
        return GetFileId(path, id) && id == target;
    };
    // Both are checked because at a first start the settings may be read from the samples' file
    // while SettingsPath names another.
    if (same(SettingsPath) || same(FReadFrom))
        throw CliError(out + " は設定ファイルなので書き込みません");
    for (const std::string& file : machineFiles)
        if (same(file))
            throw CliError(out + " は機種ファイルなので書き込みません");
}

std::string OptionTextCp932(const std::string& option, const std::string& valueUtf8)
{
    std::string cp932;
    if (!TryUtf8ToCp932(valueUtf8, cp932))
        throw CliError(option + " の値「" + valueUtf8 + "」はShift-JISで表せません");
    return cp932;
}

CLI::Validator HeldShareCheck()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double share = 0;
            // The range test is written as a negation because every comparison with NaN is false:
            // "nan" fails the inner test and is refused, as 1.01 is, while 0.5 passes.
            if (!CLI::detail::lexical_cast(text, share) || !(share >= 0 && share <= 1))
                return "「" + text + "」は 0 から 1 までの数ではありません";
            return "";
        },
        "");
}

std::string U8(const std::string& cp932)
{
    return Cp932ToUtf8(cp932);
}

std::string Shown(const std::string& utf8)
{
    return ShownText(utf8, TextCode::Utf8);
}

// Reads what the last load left in the library, so it must run before another file is loaded.
void ReportSkippedLines(const TPFile& library, const std::string& pathUtf8)
{
    for (const SkippedLine& skipped : library.LastSkippedLines())
        std::cerr << pathUtf8 << ":" << skipped.LineNumber << ": " << Shown(U8(skipped.Reason))
                  << "\n";
}

int LoadFileOrThrow(TPFile& library, const std::string& pathUtf8)
{
    // The library reads a relative path against the settings file's folder; one given here
    // means the working folder.
    std::error_code noAbsolute;
    const std::string absolute = std::filesystem::absolute(pathUtf8, noAbsolute).string();
    std::string path;
    // The absolute path is tried first. If it cannot be made or CP932 cannot hold it, the path as
    // given is tried, and only when both fail is the file refused.
    if ((noAbsolute || !TryUtf8ToCp932(absolute, path)) && !TryUtf8ToCp932(pathUtf8, path))
        throw CliError(pathUtf8 + " のパスはShift-JISで表せません");
    if (!library.LoadLibraryFile(path, OpenMode::Read))
        throw CliError(pathUtf8 + ": " + U8(library.LastLoadError()));
    ReportSkippedLines(library, pathUtf8);
    return library.CurrentFile();
}

// Catches CliError alone; any other exception still ends the command. The raised status stays in
// the context while the caller goes on to its next file.
std::optional<int> LoadFileOrReport(TPFile& library, const std::string& pathUtf8,
                                    CliContext& context)
{
    try {
        return LoadFileOrThrow(library, pathUtf8);
    } catch (const CliError& e) {
        ReportError(e.what());
        context.Status = ExitDataError;
        return std::nullopt;
    }
}

// Of several machines with the same name the first is selected. A name that CP932 cannot hold
// cannot equal any line's name, so it goes straight to the error.
void SelectMachineByName(TPFile& library, const std::string& pathUtf8, const std::string& nameUtf8)
{
    int file = LoadFileOrThrow(library, pathUtf8);
    std::string name;
    if (TryUtf8ToCp932(nameUtf8, name)) {
        const TLineList& lines = library.Lines(file);
        for (int i = 0; i < lines.Count(); ++i) {
            if (TPFile::LineName(lines[i]) == name) {
                library.SelectMachine(file, i);
                return;
            }
        }
    }
    throw CliError("機種「" + Shown(nameUtf8) + "」は " + pathUtf8 + " にありません");
}

namespace
{

// A text that is not UTF-8 (a note typed in another encoding, say) is printed with U+FFFD in
// place of its bad bytes, never refused halfway through the output.
std::string DumpScalar(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Declared ahead because objects and arrays call it for their members and it calls them back.
void DumpValue(const Json& value, int indent, int depth, std::string& out);

// A line break and the indent of `depth`, when the dump is indented at all.
void NewLine(int indent, int depth, std::string& out)
{
    // A negative indent keeps everything on one line. With indent 2, depth 1 gives a line break
    // and two spaces.
    if (indent >= 0) {
        out.push_back('\n');
        out.append(static_cast<size_t>(indent) * static_cast<size_t>(depth), ' ');
    }
}

void DumpObject(const Json& value, int indent, int depth, std::string& out)
{
    if (value.empty()) {
        out += "{}";
        return;
    }
    out.push_back('{');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first)
            out.push_back(',');
        first = false;
        NewLine(indent, depth + 1, out);
        // The key is wrapped as a JSON string to get its quotes and escapes.
        out += DumpScalar(Json(it.key()));
        out += indent >= 0 ? ": " : ":";
        DumpValue(it.value(), indent, depth + 1, out);
    }
    NewLine(indent, depth, out);
    out.push_back('}');
}

void DumpArray(const Json& value, int indent, int depth, std::string& out)
{
    if (value.empty()) {
        out += "[]";
        return;
    }
    out.push_back('[');
    bool first = true;
    for (const Json& item : value) {
        if (!first)
            out.push_back(',');
        first = false;
        NewLine(indent, depth + 1, out);
        DumpValue(item, indent, depth + 1, out);
    }
    NewLine(indent, depth, out);
    out.push_back(']');
}

// Every digit a double holds; a value that is not finite is null, as JSON has no other.
void DumpFloat(double d, std::string& out)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buffer[40];
    // 0.1 becomes 0.10000000000000001 and 1e20 becomes 1e+20. 3.0 comes out as "3" and gets its
    // ".0" below.
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    out += buffer;
    // A whole value keeps its floating type for the reader.
    if (std::string_view(buffer).find_first_of(".eE") == std::string_view::npos)
        out += ".0";
}

// Containers are walked here rather than handed to the JSON library's dump, so that doubles at any
// depth go through DumpFloat.
void DumpValue(const Json& value, int indent, int depth, std::string& out)
{
    switch (value.type()) {
    case Json::value_t::object:
        DumpObject(value, indent, depth, out);
        return;
    case Json::value_t::array:
        DumpArray(value, indent, depth, out);
        return;
    case Json::value_t::number_float:
        DumpFloat(value.get<double>(), out);
        return;
    default:
        out += DumpScalar(value);
    }
}

} // namespace

std::string DumpJson(const Json& value, int indent)
{
    std::string out;
    DumpValue(value, indent, 0, out);
    return out;
}
