// The main window's machine lists as they are shown: after an edit moves a machine to another
// place of the list, every row shows the machine of its place; the sheet machines' list follows
// the font size setting and the arrow keys between it and the tree as the classic list does.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "SheetWindowSupport.h"
#include "ui/main/TMachineList.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/editors/MachineEditor.h"

namespace
{

// Runs `act` on the machine-spec editor once it is open (modally, inside the command).
void WhenEditorOpens(const std::function<void(TForm6&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* editor = qobject_cast<TForm6*>(QApplication::activeModalWidget());
        QVERIFY2(editor, "the machine-spec editor did not open");
        act(*editor);
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
}

QStringList ShownNames(const TMachineList& list)
{
    QStringList names;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        names << list.Rows().data(list.Rows().index(row, 0), Qt::DisplayRole).toString();
    return names;
}

} // namespace

class MachineListTest : public QObject
{
    Q_OBJECT

private slots:
    void RenamedMachineShowsInItsNewPlace_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("to the top")
            << 3 << "A0"
            << QStringList{QStringLiteral("A0"), QStringLiteral("B1"), QStringLiteral("C2"),
                           QStringLiteral("D3"), QStringLiteral("F5")};
        QTest::newRow("to the end")
            << 1 << "G6"
            << QStringList{QStringLiteral("B1"), QStringLiteral("D3"), QStringLiteral("E4"),
                           QStringLiteral("F5"), QStringLiteral("G6")};
        QTest::newRow("same place")
            << 2 << "D2"
            << QStringList{QStringLiteral("B1"), QStringLiteral("C2"), QStringLiteral("D2"),
                           QStringLiteral("E4"), QStringLiteral("F5")};
    }
    void RenamedMachineShowsInItsNewPlace()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("five.txt"),
                         {MachineLine("B1"), MachineLine("C2"), MachineLine("D3"),
                          MachineLine("E4"), MachineLine("F5")});
        folder.ListFiles({QStringLiteral("five.txt")});
        TForm1& form = folder.Start();
        form.PFile()->SelectMachine(0, row);
        form.BrowserRefresh(0);
        // The view has painted every row once, as on the screen.
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 5);
        form.Controls().LV->grab();

        WhenEditorOpens([name](TForm6& editor) {
            editor.Controls().NameEdit->setText(name);
            editor.Controls().OkButton->click();
        });
        form.UpdateDataMenuClick();
        QCOMPARE(ShownNames(*form.Controls().LV), shown);
        QCOMPARE(form.Controls().LV->currentItem()->text(0), name);
    }

    void SheetListFollowsTheFontSize()
    {
        TMainWindowFolder folder;
        folder.WriteSetting("size", "FontSize", "14");
        TForm1& form = folder.Start();
        QCOMPARE(form.Controls().Sheets->List->font().pointSize(), 14);
        form.ApplyFontSize(9); // the options dialog's OK
        QCOMPARE(form.Controls().LV->font().pointSize(), 9);
        QCOMPARE(form.Controls().Sheets->List->font(), form.Controls().LV->font());
    }

    void ArrowsMoveBetweenTheTreeAndTheSheetList()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        form.Controls().TV->setFocus();
        QTest::keyClick(form.Controls().TV, Qt::Key_Right);
        QVERIFY(form.Controls().Sheets->List->hasFocus());
        QTest::keyClick(form.Controls().Sheets->List, Qt::Key_Left);
        QVERIFY(form.Controls().TV->hasFocus());
        QCOMPARE(form.Controls().TV->currentItem(), form.Controls().Sheets->FileNode(0));
    }
};

QTEST_MAIN(MachineListTest)
#include "MachineListTest.moc"
