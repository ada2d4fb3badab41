#pragma once
// Helpers of the main-window tests: a scratch folder holding a settings file and machine files
// (CP932 with CR LF, as the program writes them), and a main window started on it with the
// scripted UI services.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"

// A machine line that every check accepts, named `nameUtf8`.
inline std::string MachineLine(const std::string& nameUtf8, const char* ratio = "319.7")
{
    return nameUtf8 + "," + ratio + ",2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100";
}

class TMainWindowFolder
{
public:
    TMainWindowFolder() { QVERIFY2(Dir.isValid(), "no scratch folder"); }
    ~TMainWindowFolder() { Form.reset(); }

    QString Path(const QString& name) const { return Dir.filePath(name); }
    std::string SettingsPath() const { return Path(QStringLiteral("Tsryn.ini")).toStdString(); }
    // The CP932 path the settings file and the library keep for a file of the folder.
    std::string ListedPath(const QString& name) const
    {
        return Utf8ToCp932(Path(name).toStdString());
    }

    // Writes UTF-8 lines as CP932 text with CR LF line ends.
    void WriteFile(const QString& name, const std::vector<std::string>& lines) const
    {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += Utf8ToCp932(line) + "\r\n";
        WriteBytes(name, bytes);
    }
    void WriteBytes(const QString& name, const std::string& bytes) const
    {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lists the files (names in the folder) as file0, file1, ... of library `library`.
    void ListFiles(std::initializer_list<QString> names, int library = 0) const
    {
        TIniFile ini(SettingsPath());
        int k = 0;
        for (const QString& name : names)
            ini.WriteString("FileLib" + std::to_string(library), "file" + std::to_string(k++),
                            ListedPath(name));
    }
    void WriteSetting(const char* section, const char* key, const std::string& valueUtf8) const
    {
        TIniFile ini(SettingsPath());
        ini.WriteString(section, key, Utf8ToCp932(valueUtf8));
    }
    // A value of the settings file as it is on the disk now (UTF-8), or "<none>".
    QString Setting(const char* section, const std::string& key) const
    {
        TIniFile ini(SettingsPath());
        if (!ini.ValueExists(section, key))
            return QStringLiteral("<none>");
        return QString::fromStdString(Cp932ToUtf8(ini.ReadString(section, key, "")));
    }

    // Creates the main window on the folder's settings file and shows it, which reads the
    // settings and the library list; pending messages (the skipped-lines report) come up.
    TForm1& Start()
    {
        Form = std::make_unique<TForm1>(SettingsPath());
        Form->show();
        Form->activateWindow();
        if (!QTest::qWaitForWindowActive(Form.get()))
            qWarning("main window not active");
        QCoreApplication::processEvents();
        return *Form;
    }

    ScriptedUiServices& Script() { return Scripted.Services; }

    QTemporaryDir Dir;
    ScopedScriptedUi Scripted;
    std::unique_ptr<TForm1> Form;
};
