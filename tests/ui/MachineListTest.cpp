// The main window's machine lists as they are shown: after an edit moves a machine to another
// place of the list, every row shows the machine of its place; both lists sort by any column,
// with their border at 等価, and the commands act on the machines the rows show; the sheet
// machines' list follows the font size setting and the arrow keys between it and the tree as
// the classic list does.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "SheetWindowSupport.h"
#include "app/HallTerms.h"
#include "conditions/Calculators.h"
#include "platform/NumberText.h"
#include "ui/main/StatusPanels.h"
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

// The texts of a column, top to bottom as shown.
QStringList Shown(const TMachineList& list, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}
QStringList ShownNames(const TMachineList& list)
{
    return Shown(list, 0);
}
QStringList Shown(const QTreeWidget& list, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}

// Four machines whose borders at 等価 differ, in the file's (the names') order:
// A1 25.0, B2 20.0, C3 45.0, D4 12.5 spins per 1000 yen (250 Ratio / (2000 Bairitsu)).
struct BorderMachine {
    const char* Name;
    double Ratio;
    double Bairitsu;
};
constexpr BorderMachine FourMachines[] = {
    {"A1", 300, 1.5}, {"B2", 320, 2.0}, {"C3", 360, 1.0}, {"D4", 300, 3.0}};

std::string FourLine(const BorderMachine& m)
{
    return Format("%s,%0.1f,2000,3,%0.3f,3,0.500,2,2000,0,0,0.000,9999,100", m.Name, m.Ratio,
                  m.Bairitsu);
}

TForm1& StartOnFour(TMainWindowFolder& folder)
{
    std::vector<std::string> lines;
    for (const BorderMachine& m : FourMachines)
        lines.push_back(FourLine(m));
    folder.WriteFile(QStringLiteral("four.txt"), lines);
    folder.WriteFile(QStringLiteral("other.txt"), {lines[1], lines[3]});
    folder.ListFiles({QStringLiteral("four.txt"), QStringLiteral("other.txt")});
    TForm1& form = folder.Start();
    form.PFile()->SelectMachine(0, 0);
    form.BrowserRefresh(1);
    return form;
}

void ClickHeader(QTreeView& view, int column)
{
    QHeaderView* header = view.header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void ClickRow(TMachineList& list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualItemRect(list.topLevelItem(row)).center());
}

QStringList FileNames(TForm1& form, int file)
{
    QStringList names;
    for (const std::string& line : form.PFile()->Lines(file))
        names << Qs(TPFile::LineName(line));
    return names;
}

const QStringList ByBorder = {QStringLiteral("D4"), QStringLiteral("B2"), QStringLiteral("A1"),
                              QStringLiteral("C3")};

// The sheet machines' wages with their names into `wages`, in the file's order; each row's
// border on the way is the first of the border list, at 等価.
void WagesCheckingEqualBorders(TSheetBrowser& sheets, const std::vector<Sheet>& samples,
                               std::vector<std::pair<double, QString>>& wages)
{
    const QTreeWidget& list = *sheets.List;
    const int lend = sheets.Rules().Lend;
    for (const Sheet& sheet : samples) {
        const SheetFigures figures = ComputeSheetFigures(sheet, sheets.Money());
        QVERIFY(figures.Theory);
        wages.emplace_back(figures.Theory->Wage.HourlyWage, QString::fromStdString(sheet.Name));
        const int row = static_cast<int>(Shown(list).indexOf(wages.back().second));
        const std::optional<double> equal =
            BorderList(BallsPerSpin(*figures.Theory), lend, 0).front().Cash;
        QCOMPARE(list.topLevelItem(row)->text(2),
                 equal ? QString::fromStdString(Format("%0.1f回", *equal)) : U("なし"));
    }
}

QStringList NamesOf(const std::vector<std::pair<double, QString>>& wages)
{
    QStringList names;
    for (const auto& [wage, name] : wages)
        names << name;
    return names;
}

// Copy and delete act on the selected sheet machine, `name`: the clipboard holds it, and the
// file no longer does.
void CopyAndDeleteTheSelected(TForm1& form, ScriptedUiServices& script, const QString& name)
{
    form.CopyMenuClick();
    QVERIFY(script.Clipboard.contains(name));
    script.MessageAnswers.push_back(MsgResult::Yes);
    form.DeleteDataMenuClick();
    for (const Sheet& sheet : form.Controls().Sheets->Files()[0].Machines)
        QVERIFY(QString::fromStdString(sheet.Name) != name);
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

    void ClassicListSortsByAnyColumnWithItsBorderAtEqualRate()
    {
        TMainWindowFolder folder;
        TForm1& form = StartOnFour(folder);
        TMachineList& list = *form.Controls().LV;
        // At the start the file's order, which is the names' order and says so.
        QCOMPARE(list.headerItem()->text(3), U("等価ﾎﾞｰﾀﾞｰ"));
        QCOMPARE(list.SortColumn(), 0);
        QCOMPARE(list.SortOrder(), Qt::AscendingOrder);
        QCOMPARE(ShownNames(list), FileNames(form, 0));
        // Each border is the theory's one-time-exchange border at 4 yen a ball.
        ConditionSet equal = form.PFile()->Conditions();
        equal.Rate = 4.0;
        for (int row = 0; row < 4; ++row) {
            const BorderMachine& m = FourMachines[row];
            MachineRecord machine;
            machine.Ratio = m.Ratio;
            machine.Dedama = 2000;
            machine.Bairitsu = m.Bairitsu;
            QCOMPARE(list.topLevelItem(row)->text(3),
                     QString::fromStdString(Format("%0.1f回", BorderSpins(machine, equal))));
        }

        ClickHeader(list, 3);
        QCOMPARE(ShownNames(list), ByBorder);
        QCOMPARE(list.header()->sortIndicatorSection(), 3);
        QVERIFY(list.header()->isSortIndicatorShown());
        ClickHeader(list, 3); // the second click reverses
        QCOMPARE(ShownNames(list), QStringList({QStringLiteral("C3"), QStringLiteral("A1"),
                                                QStringLiteral("B2"), QStringLiteral("D4")}));
        // Equal odds keep the file's order.
        ClickHeader(list, 1);
        QCOMPARE(ShownNames(list), QStringList({QStringLiteral("A1"), QStringLiteral("D4"),
                                                QStringLiteral("B2"), QStringLiteral("C3")}));
        ClickHeader(list, 0);
        QCOMPARE(ShownNames(list), FileNames(form, 0));
        // Sorting never touched the file.
        QVERIFY(!form.PFile()->Modified());
    }

    void ClassicCommandsActOnTheMachinesTheSortedRowsShow()
    {
        TMainWindowFolder folder;
        TForm1& form = StartOnFour(folder);
        TMachineList& list = *form.Controls().LV;
        ClickHeader(list, 3);
        QCOMPARE(ShownNames(list), ByBorder);

        ClickRow(list, 1);
        QCOMPARE(Qs(form.PFile()->CurrentMachine().Name), QStringLiteral("B2"));
        // The arrow keys walk the rows as shown.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(Qs(form.PFile()->CurrentMachine().Name), QStringLiteral("A1"));
        QCOMPARE(list.currentItem()->text(0), QStringLiteral("A1"));

        // Rows 0 and 2 are D4 and A1: the clipboard gets their lines as shown.
        list.clearSelection();
        list.topLevelItem(0)->setSelected(true);
        list.topLevelItem(2)->setSelected(true);
        form.CopyMenuClick();
        QCOMPARE(folder.Script().Clipboard,
                 Qs(FourLine(FourMachines[3]) + "\r\n" + FourLine(FourMachines[0]) + "\r\n"));
        form.DeleteDataMenuClick();
        QCOMPARE(FileNames(form, 0), QStringList({QStringLiteral("B2"), QStringLiteral("C3")}));
        QCOMPARE(ShownNames(list), QStringList({QStringLiteral("B2"), QStringLiteral("C3")}));
        QCOMPARE(form.Controls().HintStatus->PanelText(0), QStringLiteral("Data 2/4"));
        // Undo brings the file back whole, still sorted.
        form.Undo1Click();
        QCOMPARE(ShownNames(list), ByBorder);
        QCOMPARE(FileNames(form, 0), QStringList({QStringLiteral("A1"), QStringLiteral("B2"),
                                                  QStringLiteral("C3"), QStringLiteral("D4")}));

        // The search selects the row of the machine found, wherever the sort put it.
        folder.Script().InputAnswers.push_back(QStringLiteral("C3"));
        form.SearchMenuClick();
        QCOMPARE(list.currentItem()->text(0), QStringLiteral("C3"));
        QCOMPARE(list.SelectedLines(), std::vector<int>{2});
    }

    void EditedMachineStaysInTheSortedList()
    {
        TMainWindowFolder folder;
        TForm1& form = StartOnFour(folder);
        TMachineList& list = *form.Controls().LV;
        ClickHeader(list, 3);
        ClickRow(list, 0); // D4, the lowest border
        WhenEditorOpens([](TForm6& editor) {
            editor.Controls().NameEdit->setText(QStringLiteral("Z9"));
            editor.Controls().OkButton->click();
        });
        form.UpdateDataMenuClick();
        // The machine shown in row 0 was renamed; its border keeps it in row 0.
        QCOMPARE(FileNames(form, 0), QStringList({QStringLiteral("A1"), QStringLiteral("B2"),
                                                  QStringLiteral("C3"), QStringLiteral("Z9")}));
        QCOMPARE(ShownNames(list), QStringList({QStringLiteral("Z9"), QStringLiteral("B2"),
                                                QStringLiteral("A1"), QStringLiteral("C3")}));
        QCOMPARE(list.currentItem()->text(0), QStringLiteral("Z9"));
        QCOMPARE(list.header()->sortIndicatorSection(), 3);
    }

    void SortStaysOverFilesAndComesBackAfterTheReport()
    {
        TMainWindowFolder folder;
        TForm1& form = StartOnFour(folder);
        TMachineList& list = *form.Controls().LV;
        ClickHeader(list, 3);
        ClickHeader(list, 3); // highest border first
        form.PFile()->SelectFile(1);
        form.BrowserRefresh(0);
        QCOMPARE(ShownNames(list), QStringList({QStringLiteral("B2"), QStringLiteral("D4")}));
        // The simulation report's rows are its own order and its header is no sort key.
        list.ShowRows({{QStringLiteral("b"), QStringLiteral("1")},
                       {QStringLiteral("a"), QStringLiteral("2")}});
        QVERIFY(!list.header()->isSortIndicatorShown());
        QCOMPARE(ShownNames(list), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
        form.BrowserRefresh(0);
        QVERIFY(list.header()->isSortIndicatorShown());
        QCOMPARE(list.SortOrder(), Qt::DescendingOrder);
        QCOMPARE(ShownNames(list), QStringList({QStringLiteral("B2"), QStringLiteral("D4")}));
    }

    void SheetListSortsAndItsCommandsFollowTheMachine()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        TSheetBrowser& sheets = *form.Controls().Sheets;
        QTreeWidget& list = *sheets.List;
        const std::vector<Sheet> samples = folder.SampleSheets();
        QStringList fileOrder;
        for (const Sheet& sheet : samples)
            fileOrder << QString::fromStdString(sheet.Name);
        QCOMPARE(Shown(list), fileOrder);
        QCOMPARE(list.headerItem()->text(2), U("等価ﾎﾞｰﾀﾞｰ"));

        // The wage's first click puts the best first.
        ClickHeader(list, 1);
        std::vector<std::pair<double, QString>> byWage;
        WagesCheckingEqualBorders(sheets, samples, byWage);
        if (QTest::currentTestFailed())
            return;
        std::stable_sort(byWage.begin(), byWage.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList expected = NamesOf(byWage);
        QCOMPARE(Shown(list), expected);

        // A click on a row selects its machine, and the status line says its figures.
        list.setCurrentItem(list.topLevelItem(2));
        QCOMPARE(QString::fromStdString(sheets.Selected()->Name), expected[2]);
        QVERIFY(form.Controls().HintStatus->PanelText(0).contains(WageText(byWage[2].first)));
        const QString deleted = expected[2];
        CopyAndDeleteTheSelected(form, folder.Script(), deleted);
        expected.removeAt(2);
        QCOMPARE(Shown(list), expected);
        QCOMPARE(static_cast<int>(sheets.Files()[0].Machines.size()), fileOrder.size() - 1);

        // The second click reverses, the third gives the file's order back.
        ClickHeader(list, 1);
        byWage.erase(byWage.begin() + 2);
        std::stable_sort(byWage.begin(), byWage.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QCOMPARE(Shown(list), NamesOf(byWage));
        ClickHeader(list, 1);
        fileOrder.removeAll(deleted);
        QCOMPARE(Shown(list), fileOrder);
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
