#pragma once
// The program's start before its main window: where the settings, the user's data and the
// recovery file live (LocateSettings), one running program per settings file, and the first
// start of an installed program, which opens on a copy of the installed samples.
#include <string>

#include "platform/SettingsLocation.h"
#include "platform/TSettingsLock.h"

class TProgramStart
{
public:
    // Decides the place for the program in `executableFolder` and makes the settings folder.
    explicit TProgramStart(const std::string& executableFolder);

    SettingsPlace Place;

    // False, after the message "二重に起動できません。", when another running program uses the
    // same settings file (whatever its session or runtime folder). Held until destruction.
    bool AcquireLock();
    // With no settings file yet: copies the samples in `samplesFolder` into the data folder and
    // lists them, so the library is not empty. A failure is shown; the start goes on.
    void PrepareFirstStart(const std::string& samplesFolder);

private:
    TSettingsLock FLock;
};
