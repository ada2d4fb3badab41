// Tessaryn, the window program: one instance at a time, the main window, the message loop.
#include <QDir>
#include <QFileInfo>

#include "platform/SettingsLocation.h"
#include "ui/Unit1.h"
#include "ui/platform/SingleInstance.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"

namespace
{

// Tsryn.ini beside the executable; when that folder cannot be written (a system-wide
// install), the user's configuration folder.
std::string SettingsFilePath()
{
    QString folder = QCoreApplication::applicationDirPath();
    QFileInfo info(folder);
    if (!info.isWritable()) {
        // An empty XDG_CONFIG_HOME counts as unset: the folder would be "/tessaryn".
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty())
            config = QDir::homePath() + "/.config";
        folder = config + "/tessaryn";
        QDir().mkpath(folder);
    }
    return QDir(folder).filePath("Tsryn.ini").toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);

    TSingleInstance guard("TessarynProgram");
    if (!guard.Acquire()) {
        Ui().MessageBox(nullptr, QString::fromUtf8("二重に起動できません。"), "Tessaryn",
                        MsgIcon::Warning, MsgButtons::Ok);
        return 0;
    }

    TForm1 form(SettingsFilePath());
    form.StateFolder = LocateSettings(ExecutableFolder()).StateFolder;
    form.show();
    return app.exec();
}
