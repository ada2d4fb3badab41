#pragma once
// Where the program keeps its settings, the user's data and its recovery file. The window
// program and the CLI both ask here, so they always work on the same library. Every path here
// is the operating system's (UTF-8).
#include <string>

struct SettingsPlace {
    std::string SettingsFile; // the Tsryn.ini to use
    std::string DataFolder;   // user data: copied samples, journal.sqlite
    std::string StateFolder;  // the recovery file's folder
    bool Portable = false;    // a Tsryn.ini already lies beside the executable
};

// Portable when EXEDIR/Tsryn.ini exists (the build folder, an unpacked copy): everything beside
// it. Otherwise $XDG_CONFIG_HOME/tessaryn/Tsryn.ini, $XDG_DATA_HOME/tessaryn,
// $XDG_STATE_HOME/tessaryn (empty or relative variables count as unset; defaults under $HOME).
SettingsPlace LocateSettings(const std::string& executableFolder);

// The folder of the running program's executable ("" when it cannot be told).
std::string ExecutableFolder();

// EXEDIR/../share/tessaryn/samples for an installed program ("" when absent).
std::string InstalledSamplesFolder(const std::string& executableFolder);

// The settings file's lists that a first start writes, named by the caller (the settings
// schema is the application layer's, above this one, so no key is spelled here): the sections
// of the first library's machine files and sheet files, and the prefix of their keys
// (PREFIX0, PREFIX1, ...).
struct SampleListNames {
    std::string MachineSection;
    std::string SheetSection;
    std::string KeyPrefix;
};

// When place.SettingsFile does not exist: creates the folders, copies the installed samples
// into place.DataFolder and writes a settings file listing the copies under `lists` (the
// samples' own Tsryn.ini, when there is one, gives its condition sets). Never writes into a
// bin/ folder or over an existing file. Nothing is written without samples. False with a
// message (UTF-8) on failure.
bool PrepareFirstStart(const SettingsPlace& place, const std::string& samplesFolder,
                       const SampleListNames& lists, std::string& error);
