/*
 * Chooses between a portable layout beside the executable and the XDG folders, and fills the
 * chosen place on a first start. LocateSettings only looks and creates nothing; its result is
 * handed to PrepareFirstStart, which creates the folders, finds the samples, copies them and
 * builds the list text, and writes the settings file as its last step. Failures travel up as false
 * with a finished message in `error`, so each step runs only when the one before it succeeded.
 */
#include "platform/SettingsLocation.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Cp932.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace
{

constexpr const char* SettingsName = "Tsryn.ini";
constexpr const char* FolderName = "tessaryn";

// HOME comes first, then the user's entry in the password database, which serves a process started
// without that variable. With neither, the paths become relative to the current folder.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()))
        if (entry->pw_dir && *entry->pw_dir)
            return entry->pw_dir;
    return ".";
}

// An XDG base folder: the variable when it holds an absolute path, the default otherwise.
std::string XdgFolder(const char* variable, const char* homeRelativeDefault)
{
    const char* value = std::getenv(variable);
    // The test for a leading slash also turns away an empty value, whose first character is the
    // terminator.
    if (value && value[0] == '/')
        return value;
    return HomeFolder() + "/" + homeRelativeDefault;
}

std::string Message(const std::string& path, const char* what, const std::error_code& code)
{
    return path + " " + what + " (" + code.message() + ")";
}

} // namespace

SettingsPlace LocateSettings(const std::string& executableFolder)
{
    SettingsPlace place;
    std::error_code code;
    // With an empty folder the joined path would be the bare file name, tested against whatever
    // the current folder is, so that case goes straight to the XDG folders.
    if (!executableFolder.empty() &&
        fs::is_regular_file(fs::path(executableFolder) / SettingsName, code)) {
        place.Portable = true;
        place.SettingsFile = (fs::path(executableFolder) / SettingsName).string();
        place.DataFolder = executableFolder;
        place.StateFolder = executableFolder;
        return place;
    }
    // With HOME=/home/u and no XDG variables set, the settings file is
    // /home/u/.config/tessaryn/Tsryn.ini and the data folder /home/u/.local/share/tessaryn.
    const fs::path config = fs::path(XdgFolder("XDG_CONFIG_HOME", ".config")) / FolderName;
    place.SettingsFile = (config / SettingsName).string();
    place.DataFolder = (fs::path(XdgFolder("XDG_DATA_HOME", ".local/share")) / FolderName).string();
    place.StateFolder =
        (fs::path(XdgFolder("XDG_STATE_HOME", ".local/state")) / FolderName).string();
    return place;
}

std::string ExecutableFolder()
{
    std::error_code code;
    fs::path self = fs::read_symlink("/proc/self/exe", code);
    // An empty result makes LocateSettings skip the portable test and InstalledSamplesFolder find
    // no samples.
    if (code)
        return "";
    return self.parent_path().string();
}

std::string InstalledSamplesFolder(const std::string& executableFolder)
{
    if (executableFolder.empty())
        return "";
    // Normalizing works on the text alone, without following links: /usr/bin gives
    // /usr/bin/../share/tessaryn/samples, then /usr/share/tessaryn/samples.
    fs::path samples =
        (fs::path(executableFolder) / ".." / "share" / FolderName / "samples").lexically_normal();
    std::error_code code;
    if (!fs::is_directory(samples, code))
        return "";
    return samples.string();
}

namespace
{

// The settings file's folder, the data folder and the state folder.
bool CreateFolders(const SettingsPlace& place, std::string& error)
{
    std::error_code code;
    for (const std::string& folder : {fs::path(place.SettingsFile).parent_path().string(),
                                      place.DataFolder, place.StateFolder}) {
        // The settings file's parent is empty when its path is a bare name; there is no folder to
        // create then.
        if (folder.empty())
            continue;
        // A folder that already exists sets no error, so in the portable layout the repeated
        // folder passes each time.
        fs::create_directories(folder, code);
        if (code) {
            error = Message(folder, "を作成できません", code);
            return false;
        }
    }
    return true;
}

// The samples in name order: machine files for the library's list, sheet files for its sheet
// list.
struct SampleFiles {
    std::vector<fs::path> Machines;
    std::vector<fs::path> Sheets;
};

bool FindSamples(const std::string& samplesFolder, SampleFiles& found, std::string& error)
{
    std::error_code code;
    // A folder that cannot be opened yields an end iterator: the loop body does not run and `code`
    // still holds the reason for the check below.
    for (const fs::directory_entry& entry : fs::directory_iterator(samplesFolder, code)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file(code))
            continue;
        if (extension == ".txt" || extension == ".csv")
            found.Machines.push_back(entry.path());
        else if (extension == ".toml")
            found.Sheets.push_back(entry.path());
    }
    if (code) {
        error = Message(samplesFolder, "を読めません", code);
        return false;
    }
    // Directory order is unspecified; sorting makes the key numbers, and so the order of the
    // lists, the same on every machine.
    std::sort(found.Machines.begin(), found.Machines.end());
    std::sort(found.Sheets.begin(), found.Sheets.end());
    return true;
}

// Copies `files` into the data folder and adds their list to `list` under `section`. The copies
// are the user's from now on; a file already in the data folder is theirs too and is listed as
// it is.
bool ListCopies(const std::string& section, const std::string& keyPrefix,
                const std::vector<fs::path>& files, const std::string& dataFolder,
                std::string& list, std::string& error)
{
    std::error_code code;
    list += "[" + section + "]\r\n";
    int listed = 0;
    for (const fs::path& sample : files) {
        const fs::path copy = fs::path(dataFolder) / sample.filename();
        // symlink_status looks at the link itself, so even a link whose target is gone counts as
        // present and is left alone.
        if (!fs::exists(fs::symlink_status(copy, code))) {
            fs::copy_file(sample, copy, code);
            if (code) {
                error = Message(copy.string(), "を作成できません", code);
                return false;
            }
            // The copy takes over the sample's mode, which may be read-only in an installed tree;
            // the user has to be able to change the copy.
            fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, code);
        }
        // The settings file is CP932; a path it cannot hold is left out of the list.
        std::string cp932;
        if (!TryUtf8ToCp932(copy.string(), cp932))
            continue;
        // The number advances only for a path that is listed, so the keys have no gaps: of three
        // files whose second path does not fit CP932, the first gets PREFIX0 and the third
        // PREFIX1.
        list += keyPrefix + std::to_string(listed++) + "=" + cp932 + "\r\n";
    }
    return true;
}

// The samples' own settings (their condition sets), when they have one, then the lists.
bool WriteFirstSettings(const SettingsPlace& place, const std::string& samplesFolder,
                        const std::string& list, std::string& error)
{
    std::string bytes;
    std::string conditions;
    if (ReadWholeFile((fs::path(samplesFolder) / SettingsName).string(), conditions)) {
        bytes = conditions;
        // Without this break, a last line A=1 would run into the first header as A=1[section], and
        // that section would be lost.
        if (!bytes.empty() && bytes.back() != '\n')
            bytes += "\r\n";
    }
    bytes += list;
    int failure = 0;
    if (!WriteFileAtomically(place.SettingsFile, bytes, &failure)) {
        error = Message(place.SettingsFile, "に書き込めません",
                        std::error_code(failure, std::generic_category()));
        return false;
    }
    return true;
}

} // namespace

bool PrepareFirstStart(const SettingsPlace& place, const std::string& samplesFolder,
                       const SampleListNames& lists, std::string& error)
{
    std::error_code code;
    const fs::path settings(place.SettingsFile);
    // A dangling link counts as existing here too, so the settings file is not created in its
    // place.
    if (fs::exists(fs::symlink_status(settings, code)))
        return true;
    if (samplesFolder.empty())
        return true;
    // A system-wide or user bin/ folder holds programs, never settings (a "sudo tessaryn" must
    // not leave /usr/bin/Tsryn.ini behind).
    if (settings.parent_path().filename() == "bin") {
        error = place.SettingsFile + " は bin フォルダーの中にあるため作成しません";
        return false;
    }
    // From here on the disk is changed. The settings file comes last because its presence marks
    // the first start as done: after a failure in an earlier step the next start runs all of this
    // again, and ListCopies keeps the copies already made.
    SampleFiles samples;
    if (!CreateFolders(place, error) || !FindSamples(samplesFolder, samples, error))
        return false;
    std::string list;
    if (!ListCopies(lists.MachineSection, lists.KeyPrefix, samples.Machines, place.DataFolder, list,
                    error))
        return false;
    // The machine section is written even when it has no files; the sheet section appears only
    // when there are sheets.
    if (!samples.Sheets.empty() && !ListCopies(lists.SheetSection, lists.KeyPrefix, samples.Sheets,
                                               place.DataFolder, list, error))
        return false;
    return WriteFirstSettings(place, samplesFolder, list, error);
}
