#include "ui/main/TProgramStart.h"

#include <QDir>
#include <QFileInfo>

#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

TProgramStart::TProgramStart(const std::string& executableFolder)
    : Place(LocateSettings(executableFolder))
{
    // The lock file lies beside the settings file, and the close writes the settings there.
    QDir().mkpath(QFileInfo(QString::fromStdString(Place.SettingsFile)).absolutePath());
}

bool TProgramStart::AcquireLock()
{
    if (FLock.Acquire(Place.SettingsFile))
        return true;
    Ui().MessageBox(nullptr, U("二重に起動できません。"), QStringLiteral("Tessaryn"),
                    MsgIcon::Warning, MsgButtons::Ok);
    return false;
}

void TProgramStart::PrepareFirstStart(const std::string& samplesFolder)
{
    if (QFileInfo::exists(QString::fromStdString(Place.SettingsFile)) || samplesFolder.empty())
        return;
    std::string error;
    if (!::PrepareFirstStart(Place, samplesFolder, error))
        Ui().MessageBox(nullptr, QString::fromStdString(error), QStringLiteral("Tessaryn"),
                        MsgIcon::Warning, MsgButtons::Ok);
}
