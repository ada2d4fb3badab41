#pragma once
// Helpers of the editor and library-command tests: a scratch folder with a settings file and
// machine files written in CP932, and a look-up of a machine's line by name.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>
#include <string>

#include "library/TPFile.h"
#include "platform/Cp932.h"

class TScratchLibrary
{
public:
    TScratchLibrary() { QVERIFY2(Dir.isValid(), "no scratch folder"); }

    QString Path(const QString& name) const { return Dir.filePath(name); }
    std::string SettingsPath() const { return Path(QStringLiteral("Tsryn.ini")).toStdString(); }
    // The CP932 path the library keeps for a file of the folder.
    std::string LibraryPath(const QString& name) const
    {
        return Utf8ToCp932(Path(name).toStdString());
    }

    // Writes UTF-8 lines as a CP932 machine file with CR LF line ends.
    void WriteFile(const QString& name, std::initializer_list<const char*> lines) const
    {
        std::string bytes;
        for (const char* line : lines)
            bytes += Utf8ToCp932(line) + "\r\n";
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
};

// Index of the line of file `file` whose name is `nameUtf8`, or -1.
inline int LineOf(const TPFile& library, int file, const char* nameUtf8)
{
    const std::string name = Utf8ToCp932(nameUtf8);
    const TLineList& lines = library.Lines(file);
    for (int i = 0; i < lines.Count(); ++i)
        if (TPFile::LineName(lines[i]) == name)
            return i;
    return -1;
}

// Line `index` of file `file`.
inline QString LineText(const TPFile& library, int file, int index)
{
    return QString::fromStdString(Cp932ToUtf8(library.Lines(file)[index]));
}
