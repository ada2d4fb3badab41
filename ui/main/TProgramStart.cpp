/*
 * Takes a start from its command line to the point where its window serves later starts. Parsing
 * and the help text read the same option table, so an option added there appears in both. A
 * TProgramStart settles the place of the settings first; AcquireLock then either makes this the
 * one program of that settings file or hands the files to the running one. ServeSecondStarts works
 * with the FInstance that a successful AcquireLock leaves behind, and files that arrive later
 * reach the form through BringForwardAndOpen.
 */
#include "ui/main/TProgramStart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "app/LibraryList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TSingleInstance.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// Names and Value are decoded as Latin-1, so keep them ASCII; Description may hold Japanese.
struct OptionText {
    const char* Names; // comma-separated
    const char* Value; // empty: a flag
    const char* Description;
};

// The options as --help lists them (tessaryn.1 is checked against this list).
constexpr OptionText Options[] = {
    {"h,help", "", "このヘルプを表示して終了します"},
    {"V,version", "", "バージョンを表示して終了します"},
    {"settings", "FILE",
     "使う設定ファイル (既定: ~/.config/tessaryn/Tsryn.ini)。ユーザーのデータと復元ファイルは"
     "その隣に置かれます"},
};

// Qt's own options, which QApplication takes from the command line; those with a value.
constexpr const char* QtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};
// A name belongs here when a value follows it. Listed as a flag, "-platform offscreen" would leave
// "offscreen" as a positional argument, and it would end up in Files.
constexpr const char* QtValued[] = {"platform",        "platformpluginpath",
                                    "platformtheme",   "plugin",
                                    "qmljsdebugger",   "style",
                                    "stylesheet",      "session",
                                    "display",         "geometry",
                                    "title",           "name",
                                    "qwindowgeometry", "qwindowtitle",
                                    "qwindowicon"};

// Calls itself again every 500 ms while a modal widget is open. The timer has the form as its
// context, so a pending retry dies with the form, and `files` is captured by value because the
// caller's list is gone by then.
void BringForwardAndOpen(TForm1& form, const QStringList& files)
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        QTimer::singleShot(500, &form, [&form, files] { BringForwardAndOpen(form, files); });
        return;
    }
    // Clears the minimized bit alone, so a maximized window comes back maximized.
    form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    form.show();
    form.raise();
    form.activateWindow();
    form.OpenGivenFiles(files);
}

QStringList Names(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(','));
}

} // namespace

ProgramArguments ParseProgramArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-platform offscreen" as Qt writes it: one option, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // An empty Value makes a flag. The parser gets no descriptions, since ProgramHelpText lays out
    // the help itself.
    for (const OptionText& option : Options)
        parser.addOption(*option.Value ? QCommandLineOption(Names(option.Names), {},
                                                            QString::fromLatin1(option.Value))
                                       : QCommandLineOption(Names(option.Names)));
    for (const char* name : QtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    for (const char* name : QtValued)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("V")));

    ProgramArguments result;
    // parse() only reports, where process() would print and exit. After an error the other fields
    // keep their defaults, so look at Error first.
    if (!parser.parse(arguments)) {
        result.Error = parser.errorText();
        const QStringList unknown = parser.unknownOptionNames();
        // Unknown names take precedence over Qt's own text: "--foo --bar" gives one message naming
        // "foo, bar".
        if (!unknown.isEmpty())
            result.Error = U("不明なオプションです: %1").arg(unknown.join(QStringLiteral(", ")));
        else if (result.Error.contains(QLatin1String("Missing value")))
            result.Error = U("オプション --settings にファイル名がありません");
        return result;
    }
    result.Help = parser.isSet(QStringLiteral("help"));
    result.Version = parser.isSet(QStringLiteral("version"));
    if (parser.isSet(QStringLiteral("settings")))
        result.SettingsFile =
            QFileInfo(parser.value(QStringLiteral("settings"))).absoluteFilePath();
    // Made absolute here, in the folder the user typed them in: the running program that may
    // receive them can have another current folder. "a.toml" typed in /home/x becomes
    // /home/x/a.toml.
    for (const QString& file : parser.positionalArguments())
        result.Files.append(QFileInfo(file).absoluteFilePath());
    return result;
}

QString ProgramHelpText()
{
    QString text =
        U("使い方: tessaryn [オプション] [ファイル...]\n"
          "Tessaryn %1: パチンコの機種の時給と期待値を計算します。\n"
          "ファイル (機種ファイル、スペック表 .toml) はライブラリに追加して表示します。\n"
          "同じ設定ファイルですでに動いていれば、そのウィンドウにファイルを渡して\n"
          "前面に出します。\n\n"
          "オプション:\n")
            .arg(ProgramVersionText().section(QLatin1Char(' '), -1));
    // "h,help" becomes "-h, --help", padded to 20 characters so that the descriptions line up. A
    // longer left side is not cut; it pushes its description to the right.
    for (const OptionText& option : Options) {
        QStringList names;
        for (const QString& name : Names(option.Names))
            names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        QString left = names.join(QStringLiteral(", "));
        if (*option.Value)
            left += QLatin1Char(' ') + QString::fromLatin1(option.Value);
        text += QStringLiteral("  ") + left.leftJustified(20) + QLatin1Char(' ') +
                U(option.Description) + QLatin1Char('\n');
    }
    return text;
}

// The version is the last space-separated word of ApplicationTitle, and --help takes the last word
// of this line in turn. Both need the version to stay at the end.
QString ProgramVersionText()
{
    return QStringLiteral("tessaryn (Tessaryn) ") +
           QString::fromUtf8(ApplicationTitle).section(QLatin1Char(' '), -1);
}

TProgramStart::TProgramStart(const std::string& executableFolder, const QString& settingsFile)
    : Place(LocateSettings(executableFolder))
{
    if (!settingsFile.isEmpty()) {
        // With /tmp/t/my.ini the data and state folders both become /tmp/t, whatever
        // LocateSettings answered.
        const std::string folder =
            QFile::encodeName(QFileInfo(settingsFile).absolutePath()).toStdString();
        Place.Portable = true;
        Place.SettingsFile = QFile::encodeName(settingsFile).toStdString();
        Place.DataFolder = folder;
        Place.StateFolder = folder;
    }
    // The lock file lies beside the settings file, and the close writes the settings there.
    QDir().mkpath(QFileInfo(QString::fromStdString(Place.SettingsFile)).absolutePath());
}

// Defined here because the deleter of FInstance needs the complete TSingleInstance, which the
// header only declares.
TProgramStart::~TProgramStart() = default;

// Both the lock and the socket follow from Place.SettingsFile, so Place has to be final before
// this call.
bool TProgramStart::AcquireLock(const QStringList& files)
{
    FHandedOver = false;
    FInstance = std::make_unique<TSingleInstance>(QString::fromStdString(Place.SettingsFile));
    if (FLock.Acquire(Place.SettingsFile))
        return true;
    // Blocks this start, with no event loop running, until the files are taken or
    // HandOverTimeoutMs has passed.
    FHandedOver = FInstance->HandOver(files, HandOverTimeoutMs);
    // A start without the lock must not listen, as Listen would remove the running program's
    // socket. With FInstance gone, ServeSecondStarts returns at once.
    FInstance.reset();
    if (!FHandedOver)
        Ui().MessageBox(nullptr, U("二重に起動できません。"), QStringLiteral("Tessaryn"),
                        MsgIcon::Warning, MsgButtons::Ok);
    return false;
}

void TProgramStart::ServeSecondStarts(TForm1& form)
{
    // Only now: a message of the start (its own event loop) must not take a second start's
    // files with no window there to add them. Until then a second start waits and retries.
    if (!FInstance)
        return;
    QObject::connect(FInstance.get(), &TSingleInstance::FilesArrived, &form,
                     [&form](const QStringList& files) { BringForwardAndOpen(form, files); });
    // The result is not used: without a socket the program runs on, and the lock alone keeps a
    // second window away.
    FInstance->Listen();
}

void TProgramStart::PrepareFirstStart(const std::string& samplesFolder)
{
    if (QFileInfo::exists(QString::fromStdString(Place.SettingsFile)) || samplesFolder.empty())
        return;
    std::string error;
    // The leading :: reaches the free function; the plain name would find this method.
    if (!::PrepareFirstStart(Place, samplesFolder, FirstStartListNames(), error))
        Ui().MessageBox(nullptr, QString::fromStdString(error), QStringLiteral("Tessaryn"),
                        MsgIcon::Warning, MsgButtons::Ok);
}
