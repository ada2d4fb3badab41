// The window program's command line: options, Qt's own options left for Qt, files made
// absolute against the folder of the start, and usage errors.
#include <QDir>
#include <QTest>

#include "ui/main/TProgramStart.h"
#include "ui/platform/UiText.h"

// Gives command lines to ParseProgramArguments and compares what comes back, field by field. Each
// data row holds the arguments without the program's name, then the expected values; Parse runs
// once for each row. A row that expects an error is checked for its message alone. No window is
// needed, so the test runs without a GUI application.
class ProgramArgumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void Parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("error");
        // Relative files are expected under the folder the test runs in, so the rows hold wherever
        // it is started.
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << false << false << QString() << QStringList{}
                                 << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("-h")} << true << false << QString()
                              << QStringList{} << QString();
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << false << true
                                 << QString() << QStringList{} << QString();
        // The settings option may stand between files, and its value does not join them. A
        // relative path gets the folder in front, p/Tsryn.ini becoming here/p/Tsryn.ini, while
        // /s/b.toml stays as it is.
        QTest::newRow("files and settings")
            << QStringList{QStringLiteral("a.txt"), QStringLiteral("--settings"),
                           QStringLiteral("p/Tsryn.ini"), QStringLiteral("/s/b.toml")}
            << false << false << here + QStringLiteral("/p/Tsryn.ini")
            << QStringList{here + QStringLiteral("/a.txt"), QStringLiteral("/s/b.toml")}
            << QString();
        // -platform takes a value, so offscreen must not end up among the files; -reverse takes
        // none, so /a.txt after it must.
        QTest::newRow("Qt's options")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("-reverse"), QStringLiteral("/a.txt")}
            << false << false << QString() << QStringList{QStringLiteral("/a.txt")} << QString();
        // After a bare -- even --x.txt is a file, and the -- itself is dropped.
        QTest::newRow("a file named like an option")
            << QStringList{QStringLiteral("--"), QStringLiteral("--x.txt")} << false << false
            << QString() << QStringList{here + QStringLiteral("/--x.txt")} << QString();
        // The message names the option without its dashes.
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--bogus")} << false << false << QString()
            << QStringList{} << U("不明なオプションです: bogus");
        QTest::newRow("settings without its file")
            << QStringList{QStringLiteral("--settings")} << false << false << QString()
            << QStringList{} << U("オプション --settings にファイル名がありません");
    }
    void Parse()
    {
        QFETCH(QStringList, arguments);
        // The parser expects the program's name first, as in a real argument list.
        arguments.prepend(QStringLiteral("tessaryn"));
        const ProgramArguments parsed = ParseProgramArguments(arguments);
        // Compared first, so an unexpected error fails here and shows its text; only rows that
        // expect one reach the return below.
        QTEST(parsed.Error, "error");
        if (!parsed.Error.isEmpty())
            return;
        QTEST(parsed.Help, "help");
        QTEST(parsed.Version, "version");
        QTEST(parsed.SettingsFile, "settings");
        QTEST(parsed.Files, "files");
    }
};

QTEST_GUILESS_MAIN(ProgramArgumentsTest)
#include "ProgramArgumentsTest.moc"
