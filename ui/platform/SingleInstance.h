#pragma once
// The single-instance guard: a lock file named after the guard in this user's runtime folder.
// The lock belongs to the running instance; one left behind by a crashed instance (its process
// is gone) does not block the next start.
#include <QLockFile>
#include <QString>
#include <memory>

class TSingleInstance
{
public:
    explicit TSingleInstance(const QString& name);
    // True when this instance now owns the guard; false when another instance runs.
    bool Acquire();
    QString LockPath() const { return FPath; }

private:
    QString FPath;
    std::unique_ptr<QLockFile> FLock;
};
