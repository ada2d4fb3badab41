#include "ui/platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

TSingleInstance::TSingleInstance(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    FPath = QDir(folder).filePath(QString("%1-%2.lock").arg(name).arg(::getuid()));
    FLock = std::make_unique<QLockFile>(FPath);
    // A lock is stale only when its owner process is gone, never by age.
    FLock->setStaleLockTime(0);
}

bool TSingleInstance::Acquire()
{
    if (FLock->isLocked())
        return true;
    return FLock->tryLock(0);
}
