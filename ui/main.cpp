// Tessaryn, the window program: one program per settings file, the main window, the message
// loop.
#include <QTimer>

#include "platform/SettingsLocation.h"
#include "ui/main/TProgramStart.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/TApplication.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);

    std::string executableFolder = ExecutableFolder();
    if (executableFolder.empty())
        executableFolder = QCoreApplication::applicationDirPath().toStdString();
    TProgramStart start(executableFolder);
    if (!start.AcquireLock())
        return 0;
    start.PrepareFirstStart(InstalledSamplesFolder(executableFolder));

    TForm1 form(start.Place.SettingsFile);
    form.DataFolder = start.Place.DataFolder;
    form.StateFolder = start.Place.StateFolder;
    form.show();
    // The install tests start the installed program once and need it to close by itself,
    // through the normal close, as soon as its start is done.
    if (qEnvironmentVariableIsSet("TESSARYN_CLOSE_AFTER_START"))
        QTimer::singleShot(0, &form, &QWidget::close);
    return app.exec();
}
