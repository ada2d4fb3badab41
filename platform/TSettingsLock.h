#pragma once
// One program at a time on one settings file: a lock file beside the settings file (its real
// path, so two spellings or a linked folder share one lock), held with flock for the program's
// run and removed at its normal end. The system drops the lock when its process ends, so a
// crashed run (which leaves the file behind) never blocks the next start.
#include <string>

class TSettingsLock
{
public:
    TSettingsLock() = default;
    TSettingsLock(const TSettingsLock&) = delete;
    TSettingsLock& operator=(const TSettingsLock&) = delete;
    ~TSettingsLock() { Release(); }

    // False when another running program holds the lock of this settings file. When no lock
    // can be made at all (a folder the user cannot write), there is nothing to share either:
    // the start goes on.
    bool Acquire(const std::string& settingsFile);
    // Removes the lock file and drops the lock; a lock that was refused removes nothing.
    void Release();

private:
    int FFd = -1;
    std::string FPath;
};
