// A sheet of endless streaks is refused where it is read, and a sheet of very long cycles that
// is still legal can be simulated and cancelled at once: Esc ends the run in well under a
// second, inside a day of play.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "SheetWindowSupport.h"
#include "ui/main/MainWindow.h"
#include "ui/widgets/TProgressBox.h"

namespace
{

// The audit's reproducer (odds 2 with 60 spins: millions of jackpots a cycle) and a legal ST of
// some four thousand jackpots a cycle at half a second a spin.
std::string Machine(const char* name, const char* odds)
{
    return std::string("[[machine]]\nname = \"") + name +
           "\"\nsupport_seconds = 0.5\n"
           "[machine.states.normal]\nodds = 319.7\ntable = \"heso\"\n"
           "[machine.states.st]\nodds = " +
           odds +
           "\ntable = \"denchu\"\nsupport = true\nspins = 163\nafter = \"normal\"\n"
           "[[machine.tables.heso]]\nshare = 100\nballs = 450\nto = \"st\"\n"
           "[[machine.tables.denchu]]\nshare = 100\nballs = 1500\nto = \"st\"\n\n";
}

} // namespace

class SheetRunCancelTest : public QObject
{
    Q_OBJECT

private slots:
    void EndlessSheetIsRefusedAndALongRunStopsAtEsc()
    {
        TSheetFolder folder;
        folder.WriteBytes(QStringLiteral("long.toml"),
                          Machine("endless", "2.0") + Machine("long", "20.0"));
        TIniFile ini(folder.SettingsPath());
        ini.WriteString("SheetLib0", "file0", folder.ListedPath(QStringLiteral("long.toml")));
        TForm1& form = folder.StartOnSheets();
        QTRY_VERIFY(!folder.Script().Messages.empty());
        const QString report = folder.Script().Messages.front().Text;
        QVERIFY2(report.contains(QStringLiteral("long.toml:8:8:")) &&
                     report.contains(QStringLiteral("状態 'st' の大当りが終わりません")),
                 qPrintable(report));
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), 1);

        form.SetSimulationDays(1000000); // hours of play if nothing stopped it
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(0));
        QElapsedTimer sinceEsc;
        bool boxShown = false;
        WhenShown<TProgressBox>([&](TProgressBox& box) {
            boxShown = true;
            QTest::keyClick(&box, Qt::Key_Escape);
            sinceEsc.start();
        });
        form.JikyuMenuClick(2);
        QVERIFY(boxShown);
        const qint64 ms = sinceEsc.elapsed();
        QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    }
};

QTEST_MAIN(SheetRunCancelTest)
#include "SheetRunCancelTest.moc"
