// Tessaryn, the window program: its command line, one program per settings file (a second
// start hands its files over), the main window, the message loop.
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "platform/SettingsLocation.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TProgramStart.h"
#include "ui/platform/TApplication.h"

namespace
{

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

QStringList RawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application object, which needs a display.
    const ProgramArguments arguments = ParseProgramArguments(RawArguments(argc, argv));
    if (!arguments.Error.isEmpty()) {
        Print(stderr, QStringLiteral("tessaryn: ") + arguments.Error +
                          QStringLiteral("\n(tessaryn --help で使い方を表示します)\n"));
        return 2;
    }
    if (arguments.Help) {
        Print(stdout, ProgramHelpText());
        return 0;
    }
    if (arguments.Version) {
        Print(stdout, ProgramVersionText() + QLatin1Char('\n'));
        return 0;
    }
    if (!arguments.SettingsFile.isEmpty() && !QFileInfo(arguments.SettingsFile).isFile()) {
        // Defaults in its place would show an empty library as if it were the user's.
        Print(stderr, QStringLiteral("tessaryn: ") + arguments.SettingsFile +
                          QStringLiteral(": 設定ファイルがありません\n"));
        return 1;
    }

    TApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);

    std::string executableFolder = ExecutableFolder();
    if (executableFolder.empty())
        executableFolder = QCoreApplication::applicationDirPath().toStdString();
    TProgramStart start(executableFolder, arguments.SettingsFile);
    if (!start.AcquireLock(arguments.Files))
        return start.HandedOver() ? 0 : 1;
    start.PrepareFirstStart(InstalledSamplesFolder(executableFolder));

    TForm1 form(start.Place.SettingsFile);
    form.SetDataFolder(start.Place.DataFolder);
    form.SetStateFolder(start.Place.StateFolder);
    form.show();
    start.ServeSecondStarts(form);
    if (!arguments.Files.isEmpty())
        QTimer::singleShot(0, &form, [&form, &arguments] { form.OpenGivenFiles(arguments.Files); });
    // The install tests start the installed program once and need it to close by itself,
    // through the normal close, as soon as its start is done.
    if (qEnvironmentVariableIsSet("TESSARYN_CLOSE_AFTER_START"))
        QTimer::singleShot(0, &form, &QWidget::close);
    return app.exec();
}
