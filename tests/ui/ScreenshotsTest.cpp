// The software centre's screenshots, from the real windows offscreen on the sample library:
// the library, a sheet machine and the play journal. scripts/screenshots runs this with
// TSR_SCREENSHOT_DIR set and keeps the pictures; as a test it checks that each window draws.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "MainWindowSupport.h"
#include "journal/JournalTestSupport.h"
#include "journal/TJournal.h"
#include "ui/journal/TJournalWindow.h"
#include "ui/sheets/TSheetBrowser.h"

namespace
{

const QSize ShotSize(900, 600);

// Writes the picture where scripts/screenshots wants it; checks it shows more than a plain
// background.
void Keep(QWidget& window, const QString& name)
{
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    QCOMPARE(image.size(), ShotSize);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 8, qPrintable(name));
    const QString folder = qEnvironmentVariable("TSR_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

} // namespace

class ScreenshotsTest : public QObject
{
    Q_OBJECT

private slots:
    void LibrarySheetsAndJournal()
    {
        TMainWindowFolder folder;
        // The samples and their settings, copied, so nothing of the tree is written.
        const QDir samples(QStringLiteral(TSR_SAMPLES_DIR));
        for (const QString& name : samples.entryList(QDir::Files))
            QVERIFY(QFile::copy(samples.filePath(name), folder.Path(name)));
        QStringList machineFiles =
            samples.entryList({QStringLiteral("*.txt"), QStringLiteral("*.csv")});
        machineFiles.sort();
        {
            TIniFile ini(folder.SettingsPath());
            for (int k = 0; k < machineFiles.size(); ++k)
                ini.WriteString("FileLib0", "file" + std::to_string(k),
                                folder.ListedPath(machineFiles[k]));
            ini.WriteString("SheetLib0", "file0", folder.ListedPath(QStringLiteral("sheets.toml")));
        }
        TForm1& form = folder.Start();
        form.resize(ShotSize);
        Keep(form, QStringLiteral("library"));

        form.Controls().Sheets->ShowMachine(0, 0);
        Keep(form, QStringLiteral("sheets"));

        const std::string journal = folder.Path(QStringLiteral("journal.sqlite")).toStdString();
        {
            TJournal days(journal);
            JournalSession s = ClassicSession();
            const struct {
                const char* Date;
                int Cash, CashSpins, HeldSpins, BallsOut;
            } played[] = {{"2026-12-05", 15000, 380, 300, 2500},
                          {"2026-12-12", 30000, 720, 0, 0},
                          {"2026-12-20", 20000, 500, 500, 6000},
                          {"2026-12-27", 8000, 210, 900, 7400}};
            for (const auto& day : played) {
                s.Date = day.Date;
                s.Cash = day.Cash;
                s.CashSpins = day.CashSpins;
                s.HeldSpins = day.HeldSpins;
                s.BallsOut = day.BallsOut;
                days.Add(s);
            }
        }
        TJournalWindow window(journal, [] { return StartOf(ClassicSession()); });
        QVERIFY(window.OpenJournal());
        window.resize(ShotSize);
        window.show();
        Keep(window, QStringLiteral("journal"));
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "ScreenshotsTest.moc"
