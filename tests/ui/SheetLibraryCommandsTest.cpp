// The library commands on sheet machines: copy, cut and paste (within a file and between
// files), the save command for every changed file, and the condition-set editor's OK leaving
// the sheets in view.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "SheetWindowSupport.h"
#include "ui/editors/ConditionEditor.h"
#include "ui/main/StatusPanels.h"
#include "support/SheetMachines.h"

namespace
{

std::vector<std::string> NamesOf(const TForm1& form, int file)
{
    return Names(form.Controls().Sheets->Files()[static_cast<size_t>(file)].Machines);
}

std::vector<std::string> NamesOnDisk(const TSheetFolder& folder, const char* file)
{
    return Names(ReadSheetFile(folder.Path(QString::fromUtf8(file)).toStdString()).Machines);
}

// The sample sheets as file 0 and a file of two machines "A", "B" as file 1.
class TTwoSheetFiles : public TSheetFolder
{
public:
    TTwoSheetFiles()
    {
        ListSampleSheets();
        WriteBytes(QStringLiteral("two.toml"), SheetFileOf({"A", "B"}));
        WriteSetting("SheetLib0", "file1", Path(QStringLiteral("two.toml")).toStdString());
    }
    void ShowFile(TForm1& form, int file)
    {
        form.Controls().TV->setCurrentItem(form.Controls().Sheets->FileNode(file));
    }
    void SelectRow(TForm1& form, int row)
    {
        form.Controls().Sheets->List->setCurrentItem(
            form.Controls().Sheets->List->topLevelItem(row));
    }
};

} // namespace

class SheetLibraryCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void CopyPastesIntoAnotherFileAndIntoItsOwnUnderAFreeName()
    {
        TTwoSheetFiles folder;
        TForm1& form = folder.StartOnSheets();
        const Sheet copied = form.Controls().Sheets->Files()[0].Machines[1];
        folder.SelectRow(form, 1);
        QTest::keySequence(&form, QKeySequence::Copy);
        // The clipboard holds a sheet file's text, which reads back as the machine.
        const SheetFileContents clip = ParseSheetText(folder.Script().Clipboard.toStdString());
        QCOMPARE(clip.Machines.size(), size_t(1));
        QCOMPARE(clip.Machines[0], copied);
        QVERIFY(!form.Controls().Sheets->Files()[0].Modified);

        folder.ShowFile(form, 1);
        QTest::keySequence(&form, QKeySequence::Paste);
        QCOMPARE(NamesOf(form, 1), (std::vector<std::string>{"A", "B", copied.Name}));
        QCOMPARE(form.Controls().Sheets->Files()[1].Machines[2], copied);
        QCOMPARE(form.Controls().Sheets->CurrentMachine(), 2);
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), 3);
        QVERIFY(form.Controls().Sheets->Files()[1].Modified);
        // A second paste into the same file, and a paste into the file it came from, name the
        // copy as a classic copy is named.
        QTest::keySequence(&form, QKeySequence::Paste);
        QCOMPARE(NamesOf(form, 1).back(), copied.Name + "~ｺﾋﾟｰ");
        QTest::keySequence(&form, QKeySequence::Paste);
        QCOMPARE(NamesOf(form, 1).back(), copied.Name + "~ｺﾋﾟｰ2");
        // Undo takes back the last paste only.
        QTest::keySequence(&form, QKeySequence::Undo);
        QCOMPARE(NamesOf(form, 1).size(), size_t(4));

        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }

    void CutMovesAMachineAndTheSaveCommandWritesEveryChangedFile()
    {
        TTwoSheetFiles folder;
        folder.WriteFile(QStringLiteral("one.txt"), {MachineLine("Alpha")});
        folder.ListFiles({QStringLiteral("one.txt")});
        TForm1& form = folder.StartOnSheets();
        const std::vector<std::string> before = NamesOf(form, 0);
        folder.SelectRow(form, 0);
        form.KisyuMenuClick();
        QVERIFY(form.Controls().CutMenu->isEnabled());
        QVERIFY(form.Controls().CopyMenu->isEnabled());
        QVERIFY(!form.Controls().SaveMenu->isEnabled());
        QTest::keySequence(&form, QKeySequence::Cut);
        QCOMPARE(NamesOf(form, 0), std::vector<std::string>(before.begin() + 1, before.end()));
        folder.ShowFile(form, 1);
        QTest::keySequence(&form, QKeySequence::Paste);
        QCOMPARE(NamesOf(form, 1), (std::vector<std::string>{"A", "B", before[0]}));
        // A classic edit too: the save command writes both kinds.
        folder.Script().Clipboard = QString::fromStdString(MachineLine("Beta"));
        form.Controls().TV->setCurrentItem(form.Controls().TV->topLevelItem(0)->child(0));
        QVERIFY(!form.Controls().Sheets->Active());
        QTest::keySequence(&form, QKeySequence::Paste);
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 2);

        form.KisyuMenuClick();
        QVERIFY(form.Controls().SaveMenu->isEnabled());
        const size_t asked = folder.Script().Messages.size();
        QTest::keySequence(&form, QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(folder.Script().Messages.size(), asked); // nothing to ask
        QCOMPARE(NamesOnDisk(folder, "sheets.toml"), NamesOf(form, 0));
        QCOMPARE(NamesOnDisk(folder, "two.toml"), (std::vector<std::string>{"A", "B", before[0]}));
        QVERIFY(folder.ReadFile(QStringLiteral("one.txt")).contains("Beta"));
        QVERIFY(!form.Controls().Sheets->Modified());
        QVERIFY(!form.PFile()->Modified());
        form.KisyuMenuClick();
        QVERIFY(!form.Controls().SaveMenu->isEnabled());
        // Saved, the close asks nothing.
        QVERIFY(form.close());
        QCOMPARE(folder.Script().Messages.size(), asked);
    }

    // A close whose changes are only sheet machines saves them (with the settings file); a
    // sheet file that cannot be written is named, and Abort keeps the window and every file
    // as it was, the classic files and the settings included.
    void ACloseWithSheetChangesOnlySavesThemAndAFailedOneSavesNothing()
    {
        TTwoSheetFiles folder;
        folder.WriteFile(QStringLiteral("one.txt"), {MachineLine("Alpha")});
        folder.ListFiles({QStringLiteral("one.txt")});
        QVERIFY(QDir(folder.Path(QString())).mkdir(QStringLiteral("far")));
        folder.WriteBytes(QStringLiteral("far/three.toml"), SheetFileOf({"C"}));
        folder.WriteSetting("SheetLib0", "file2",
                            folder.Path(QStringLiteral("far/three.toml")).toStdString());
        TForm1& form = folder.StartOnSheets();
        QVERIFY(!form.PFile()->Modified());
        folder.ShowFile(form, 1);
        folder.SelectRow(form, 0);
        QTest::keySequence(&form, QKeySequence::Cut);
        folder.ShowFile(form, 2);
        QTest::keySequence(&form, QKeySequence::Paste);
        const QByteArray classic = folder.ReadFile(QStringLiteral("one.txt"));
        const QByteArray settings = folder.ReadFile(QStringLiteral("Tsryn.ini"));
        QVERIFY(QDir(folder.Path(QStringLiteral("far"))).removeRecursively());

        const size_t asked = folder.Script().Messages.size();
        folder.Script().MessageAnswers = {MsgResult::Yes, MsgResult::Abort};
        QVERIFY(!form.close());
        QCOMPARE(folder.Script().Messages.size(), asked + 2);
        const QString failure = folder.Script().Messages.back().Text;
        QVERIFY2(failure.startsWith(U("保存に失敗しました。")), qPrintable(failure));
        QVERIFY2(failure.contains(folder.Path(QStringLiteral("far/three.toml"))),
                 qPrintable(failure));
        QCOMPARE(NamesOnDisk(folder, "two.toml"), (std::vector<std::string>{"A", "B"}));
        QCOMPARE(folder.ReadFile(QStringLiteral("one.txt")), classic);
        QCOMPARE(folder.ReadFile(QStringLiteral("Tsryn.ini")), settings);
        QVERIFY(form.Controls().Sheets->Modified());

        // The folder back, the close saves the sheet files; the classic file stays as it was.
        QVERIFY(QDir(folder.Path(QString())).mkdir(QStringLiteral("far")));
        folder.Script().MessageAnswers = {MsgResult::Yes};
        QVERIFY(form.close());
        QCOMPARE(NamesOnDisk(folder, "two.toml"), std::vector<std::string>{"B"});
        QCOMPARE(NamesOnDisk(folder, "far/three.toml"), (std::vector<std::string>{"C", "A"}));
        QCOMPARE(folder.ReadFile(QStringLiteral("one.txt")), classic);
    }

    void PasteOfTextThatIsNoSheetChangesNothing_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("told");
        QTest::newRow("a classic line")
            << QString::fromStdString(MachineLine("Alpha")) << U("ｽﾍﾟｯｸ表");
        QTest::newRow("a broken machine")
            << QStringLiteral("[[machine]]\nname = \"X\"\n[machine.states.normal]\nodds = 0.5\n")
            << U("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ");
    }
    void PasteOfTextThatIsNoSheetChangesNothing()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, told);
        TTwoSheetFiles folder;
        TForm1& form = folder.StartOnSheets();
        folder.Script().Clipboard = clipboard;
        const std::vector<std::string> before = NamesOf(form, 0);
        form.PasteMenuClick();
        QCOMPARE(NamesOf(form, 0), before);
        QVERIFY(!form.Controls().Sheets->Modified());
        QVERIFY2(folder.Script().Messages.back().Text.contains(told),
                 qPrintable(folder.Script().Messages.back().Text));
    }

    // F4 and OK: the sheet list stays in view on its machine, its figures at the new set.
    void ConditionEditorOkLeavesTheSheetsInView()
    {
        TTwoSheetFiles folder;
        TForm1& form = folder.StartOnSheets();
        folder.ShowFile(form, 0);
        folder.SelectRow(form, 2);
        const QString wageBefore = form.Controls().Sheets->List->topLevelItem(2)->text(1);
        QTest::keyClick(&form, Qt::Key_F4);
        QVERIFY(form.Controls().Form3->isVisible());
        form.Controls().Form3->Controls().SennenEdit->setText(QStringLiteral("18"));
        form.Controls().Form3->Controls().OKBtn->click();
        QVERIFY(!form.Controls().Form3->isVisible());
        QVERIFY(form.Controls().Sheets->Active());
        QCOMPARE(form.Controls().TV->currentItem(), form.Controls().Sheets->FileNode(0));
        QCOMPARE(form.Controls().Sheets->CurrentMachine(), 2);
        QCOMPARE(form.Controls().Sheets->List->currentItem(),
                 form.Controls().Sheets->List->topLevelItem(2));
        QVERIFY(form.Controls().Sheets->List->topLevelItem(2)->text(1) != wageBefore);
        QVERIFY(form.Controls().HintStatus->PanelText(0).contains(U("時給")));
        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }
};

QTEST_MAIN(SheetLibraryCommandsTest)
#include "SheetLibraryCommandsTest.moc"
