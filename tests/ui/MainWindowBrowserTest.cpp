// The library browser: what the tree, the list and the status bar show, and what clicks and
// keys on them do.
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowSupport.h"
#include "support/ChangeConditions.h"
#include "ui/main/StatusPanels.h"

namespace
{

// Lists the nodes in the iterator's depth-first order, so each parent stands right before its
// children. Two spaces mark a node that has a parent, whatever its depth. The const_cast is there
// because QTreeWidgetItemIterator takes a non-const tree; the nodes are only read.
QStringList TreeCaptions(const QTreeWidget* tree)
{
    QStringList captions;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        captions << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
    return captions;
}

// The row must exist: topLevelItem gives null outside the list, and the texts are read from it
// unchecked. Tests therefore compare the row count first or use a row they know is there.
QStringList Row(const TMachineList* list, int row)
{
    TListItem* item = list->topLevelItem(row);
    return {item->text(0), item->text(1), item->text(2)};
}

// visualItemRect answers in viewport coordinates, so the click has to be sent to tree->viewport(),
// not to the tree itself. The node must be laid out in view, its parents expanded, or the
// rectangle is empty.
QPoint NodeCentre(const QTreeWidget* tree, QTreeWidgetItem* node)
{
    return tree->visualItemRect(node).center();
}

} // namespace

// Each test makes its own folder and window, so nothing carries over from one slot to the next and
// the order they run in does not matter. Only the scrolling test does without a window and drives
// a bare TMachineList.
class MainWindowBrowserTest : public QObject
{
    Q_OBJECT

    // Three files: "one" with three machines, "empty" with none, "many" with twenty.
    TForm1& Library(TMainWindowFolder& folder)
    {
        // The files, their list and the setting are all written before Start, since the window
        // picks them up as it starts. The file indexes used by the tests follow the ListFiles
        // order: 0 is "one", 1 is "empty", 2 is "many".
        folder.WriteFile(QStringLiteral("one.txt"),
                         {"Alpha,359.0,2300,6,1.94,3,0.5,1,2300,0,1,0.5,5,0",
                          "Beta,99.94,800,3,2.488,0,0.500,1,800,0,1,0.500,9999,50",
                          "Gamma,219.5,2200,6,1.836,4,0.5,1,2200,0,1,0.4,9999,0"});
        folder.WriteFile(QStringLiteral("empty.txt"), {});
        std::vector<std::string> many;
        // The names run from M10 to M29. With two digits throughout, name order equals number
        // order, and a row is the number less 10: M25 is row 15.
        for (int i = 0; i < 20; ++i)
            many.push_back(MachineLine("M" + std::to_string(10 + i)));
        folder.WriteFile(QStringLiteral("many.txt"), many);
        folder.ListFiles(
            {QStringLiteral("one.txt"), QStringLiteral("empty.txt"), QStringLiteral("many.txt")});
        folder.WriteSetting("size", "LKName", "Beta");
        return folder.Start();
    }

private slots:
    // Without files the tree still holds its library, condition-set and graph nodes, with the
    // library node current. The second status panel spells out the default conditions, which begin
    // with 25.0 spins.
    void NoFilesShowsTheFixedNodesAndAnEmptyList()
    {
        TMainWindowFolder folder;
        TForm1& form = folder.Start();
        QCOMPARE(TreeCaptions(form.Controls().TV),
                 QStringList({U("ﾃﾞｰﾀﾗｲﾌﾞﾗﾘ [0]"), U("条件ｾｯﾄ [標準]"), U("ｸﾞﾗﾌ"),
                              U("  回転数と時給"), U("  ﾌﾟﾚｰ時間と時給")}));
        QCOMPARE(form.Controls().TV->currentItem(), form.Controls().TV->topLevelItem(0));
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 0);
        QCOMPARE(form.Controls().LV->headerItem()->text(0), U("機種名"));
        QCOMPARE(form.Controls().HintStatus->PanelText(0), QStringLiteral("Data 0/0"));
        QCOMPARE(
            form.Controls().HintStatus->PanelText(1),
            U("25.0回転、交換 2.50円 (40玉)・4円貸し・貯玉再プレイなし・持ち玉比率 0 (現金のみ)、"
              "1日8h、ｻｰﾋﾞｽ0h、LN制"));
    }

    void TreeListsTheFilesAndTheListShowsTheCurrentFile()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        // Only the library node and its files are compared; the fixed nodes after them are cut off
        // by mid. The files keep their listed order, not an alphabetical one, and the [0] in the
        // caption is no file count: it stays 0 with three files.
        QCOMPARE(TreeCaptions(form.Controls().TV).mid(0, 4),
                 QStringList({U("ﾃﾞｰﾀﾗｲﾌﾞﾗﾘ [0]"), QStringLiteral("  one"),
                              QStringLiteral("  empty"), QStringLiteral("  many")}));
        QCOMPARE(form.Controls().TV->currentItem()->text(0), QStringLiteral("one"));
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 3);
        QCOMPARE(Row(form.Controls().LV, 0),
                 QStringList({QStringLiteral("Alpha"), QStringLiteral("1/359.0"), U("CR機")}));
        // The odds are shown with one decimal, so the file's 99.94 becomes 1/99.9.
        QCOMPARE(
            Row(form.Controls().LV, 1),
            QStringList({QStringLiteral("Beta"), QStringLiteral("1/99.9"), U("ﾉｰﾏﾙ一般電役")}));
        QCOMPARE(
            Row(form.Controls().LV, 2),
            QStringList({QStringLiteral("Gamma"), QStringLiteral("1/219.5"), U("現金時短機")}));
        // Exactly one row is selected at the start, and it is the remembered machine's: row,
        // selection and current record all agree on 1.
        QCOMPARE(form.SelectedRowCount(), 1);
        QVERIFY(form.Controls().LV->topLevelItem(1)->isSelected());
        QCOMPARE(form.PFile()->CurrentRecord(), 1);
        // The first figure counts the current file's machines, the second those of all files: 3 +
        // 0 + 20 = 23.
        QCOMPARE(form.Controls().HintStatus->PanelText(0), QStringLiteral("Data 3/23"));
    }

    // A remembered line beyond the file leaves its last machine current with no row selected;
    // the list's captions come back after a report replaced them.
    void RefreshKeepsTheLastMachineWhenTheLineIsGone()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        // Stands in for a report, which puts its own captions over the list's. The second one must
        // read 初当り確率 again after the refresh.
        form.Controls().LV->setHeaderLabels(
            {QStringLiteral("Beta"), U("計算結果"), QStringLiteral("")});
        // The current file removed: the file after it takes its place with its line number,
        // here past that file's end.
        TPFile& lib = *form.PFile();
        QVERIFY(lib.SelectMachine(2, 7));
        lib.SwapFiles(-1);
        lib.SwapFiles(-1);
        lib.RemoveFile();
        // Removing a file does not bring the line number back into range; BrowserRefresh does
        // that, taking 7 down to 2, the last of three. Code that reads the current machine between
        // the two steps meets a line that does not exist.
        QCOMPARE(lib.CurrentRecord(), 7);
        form.BrowserRefresh(0);
        QCOMPARE(form.PFile()->CurrentRecord(), 2);
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("Gamma"));
        QVERIFY(form.Controls().LV->selectedItems().isEmpty());
        QCOMPARE(form.Controls().LV->headerItem()->text(1), U("初当り確率"));
    }

    // An edit moves only the rows it changed: the list is not rebuilt, so the rows around
    // stay where they are on the screen.
    void EditsMoveOnlyTheirRows()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        QTest::mouseClick(
            form.Controls().TV->viewport(), Qt::LeftButton, {},
            NodeCentre(form.Controls().TV, form.Controls().TV->topLevelItem(0)->child(2)));
        // The spies are made after the click on "many", so the rows that click filled in are not
        // among the recorded signals.
        QAbstractItemModel* rows = form.Controls().LV->model();
        QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        // rowsRemoved and rowsInserted carry the parent, the first and the last row, so arguments
        // 1 and 2 are the span. The spans are joined in the order the signals came, which makes
        // the order of the row changes part of the check.
        auto spans = [](const QSignalSpy& spy) {
            QStringList list;
            for (const QList<QVariant>& signal : spy)
                list << QStringLiteral("%1-%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
            return list.join(u' ');
        };

        form.PFile()->SelectMachine(2, 5);
        form.BrowserRefresh(0);
        // Adds a second, separate row to the selection: row 5 is M15 and row 9 is M19, with rows
        // between them that must not move.
        form.Controls().LV->topLevelItem(9)->setSelected(true);
        form.DeleteDataMenuClick(); // M15 and M19
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 18);
        // The lower row goes first. Were row 5 removed first, M19 would slip up to row 8 and the
        // index 9 would hit M20.
        QCOMPARE(spans(removed), QStringLiteral("9-9 5-5"));
        QCOMPARE(Row(form.Controls().LV, 5).at(0), QStringLiteral("M16"));
        // With M15 and M19 gone, rows 0 to 4 are M10 to M14, rows 5 to 7 are M16 to M18, and M20
        // follows at row 8.
        QCOMPARE(Row(form.Controls().LV, 8).at(0), QStringLiteral("M20"));

        form.Undo1Click();
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 20);
        // Undo inserts from the top down, the reverse of the removal: once row 5 is back, 9 is
        // again the right place for M19.
        QCOMPARE(spans(inserted), QStringLiteral("5-5 9-9"));
        QCOMPARE(Row(form.Controls().LV, 9).at(0), QStringLiteral("M19"));

        // The name M155 sorts after M15 and before M16, so the pasted machine belongs at row 6 and
        // not at the end.
        folder.Script().Clipboard = QString::fromStdString(MachineLine("M155") + "\r\n");
        form.PasteMenuClick();
        // The spies are never cleared, so this text holds the undo's two spans as well as the
        // paste's 6-6. In the same way the removed spans below must still be the two of the
        // delete.
        QCOMPARE(spans(inserted), QStringLiteral("5-5 9-9 6-6"));
        QCOMPARE(Row(form.Controls().LV, 6).at(0), QStringLiteral("M155"));
        QVERIFY(form.Controls().LV->topLevelItem(6)->isSelected());
        QCOMPARE(form.SelectedRowCount(), 1);
        QCOMPARE(spans(removed), QStringLiteral("9-9 5-5"));
        // A model reset would mean the list was rebuilt, which loses the scroll position even when
        // the rows end up right.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(form.Controls().HintStatus->PanelText(0), QStringLiteral("Data 21/24"));
    }

    void ClickingAFileNodeShowsItsMachines()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        QTreeWidgetItem* library = form.Controls().TV->topLevelItem(0);
        QTest::mouseClick(form.Controls().TV->viewport(), Qt::LeftButton, {},
                          NodeCentre(form.Controls().TV, library->child(1)));
        QCOMPARE(form.PFile()->CurrentFile(), 1);
        // An empty file has no current machine, which the record number -1 says. Select All is off
        // as well, there being no row to take.
        QCOMPARE(form.PFile()->CurrentRecord(), -1);
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 0);
        QVERIFY(!form.Controls().SelectAll1->isEnabled());
        QCOMPARE(form.Controls().HintStatus->PanelText(0), QStringLiteral("Data 0/23"));

        QTest::mouseClick(form.Controls().TV->viewport(), Qt::LeftButton, {},
                          NodeCentre(form.Controls().TV, library->child(2)));
        QCOMPARE(form.PFile()->CurrentFile(), 2);
        // Going to a file by a click starts at its first machine. A left click changes the file
        // without opening the pop-up.
        QCOMPARE(form.PFile()->CurrentRecord(), 0);
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("M10"));
        QVERIFY(form.Controls().SelectAll1->isEnabled());
        QVERIFY(!form.Controls().fcPop->isVisible());
    }

    // The right button also opens the file's pop-up, its paste and move items enabled by the
    // clipboard and the file's place.
    void RightClickOnAFileOpensItsMenu()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        QTreeWidgetItem* library = form.Controls().TV->topLevelItem(0);
        // One letter is enough to enable paste here, though it is no machine line: the item does
        // not depend on the text being a valid machine.
        folder.Script().Clipboard = QStringLiteral("x");
        QTest::mouseClick(form.Controls().TV->viewport(), Qt::RightButton, {},
                          NodeCentre(form.Controls().TV, library->child(2)));
        // The click returns while the menu is still open, so its items can be read at once. KU1 is
        // enabled when a file comes before the clicked one and KB1 when one follows; the last of
        // three files has only the former.
        QVERIFY(form.Controls().fcPop->isVisible());
        QVERIFY(form.Controls().PasteMenu2->isEnabled());
        QVERIFY(form.Controls().KU1->isEnabled());
        QVERIFY(!form.Controls().KB1->isEnabled());
        form.Controls().fcPop->hide();

        // The items are set anew at each right click: with the clipboard empty paste goes off, and
        // on the first file KU1 and KB1 change places.
        folder.Script().Clipboard.clear();
        QTest::mouseClick(form.Controls().TV->viewport(), Qt::RightButton, {},
                          NodeCentre(form.Controls().TV, library->child(0)));
        QVERIFY(!form.Controls().PasteMenu2->isEnabled());
        QVERIFY(!form.Controls().KU1->isEnabled());
        QVERIFY(form.Controls().KB1->isEnabled());
        form.Controls().fcPop->hide();
    }

    void ClickBelowTheNodesSelectsNothing()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        // The point lies just above the bottom edge of the viewport and must stay below the last
        // node, so a much lower window or a longer tree would make this click hit a node.
        QTest::mouseClick(form.Controls().TV->viewport(), Qt::LeftButton, {},
                          QPoint(10, form.Controls().TV->viewport()->height() - 5));
        QCOMPARE(form.Controls().TV->currentItem(), nullptr);
        // Losing the tree's current node does not change the current file: the library stays on
        // file 0.
        QCOMPARE(form.PFile()->CurrentFile(), 0);
        // The list's double click needs a tree node.
        form.PFile()->SelectMachine(0, 2);
        form.LVDblClick();
        QCOMPARE(form.PFile()->CurrentRecord(), 2);
    }

    // Up and down keep the list in step with the file node the selection moves to.
    void ArrowKeysOnTheTree()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        QTreeWidget* tv = form.Controls().TV;
        QTreeWidgetItem* library = tv->topLevelItem(0);
        tv->setFocus();

        // The tree and the library are put out of step here, the node above the files against file
        // 2, so that file 0 below can only come from the key.
        tv->setCurrentItem(library);
        form.PFile()->SelectFile(2);
        QTest::keyClick(tv, Qt::Key_Down);
        QCOMPARE(form.PFile()->CurrentFile(), 0);
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 3);
        QCOMPARE(tv->currentItem(), library->child(0));

        // The library node is no file, so moving up to it leaves the current file and its three
        // rows as they were.
        QTest::keyClick(tv, Qt::Key_Up);
        QCOMPARE(tv->currentItem(), library);
        QCOMPARE(form.PFile()->CurrentFile(), 0);
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 3);

        // Up from the condition-set node lands on the last file.
        tv->setCurrentItem(tv->topLevelItem(1));
        QTest::keyClick(tv, Qt::Key_Up);
        QCOMPARE(form.PFile()->CurrentFile(), 2);
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 20);
        QCOMPARE(tv->currentItem(), library->child(2));

        // Right on a file with machines goes to the list; the selection stays.
        QTest::keyClick(tv, Qt::Key_Right);
        QCOMPARE(form.focusWidget(), form.Controls().LV);
        QCOMPARE(tv->currentItem(), library->child(2));
        QCOMPARE(form.PFile()->CurrentFile(), 2);

        // Right on the empty file makes it current and stays in the tree.
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, NodeCentre(tv, library->child(1)));
        // The earlier Right moved the focus to the list, so it is given back to the tree before
        // the key is sent.
        tv->setFocus();
        QTest::keyClick(tv, Qt::Key_Right);
        QCOMPARE(form.PFile()->CurrentFile(), 1);
        // With no row to go to, the focus does not move to the list.
        QCOMPARE(form.focusWidget(), tv);
    }

    void KeysInTheList()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        QTest::mouseClick(
            form.Controls().TV->viewport(), Qt::LeftButton, {},
            NodeCentre(form.Controls().TV, form.Controls().TV->topLevelItem(0)->child(2)));
        TMachineList* lv = form.Controls().LV;
        lv->setFocus();
        QTest::keyClick(lv, Qt::Key_PageDown);
        // The row selected in the list and the record current in the library are two separate
        // states; each key must move both. Row 19 is M29.
        QCOMPARE(form.FirstSelectedRow(), 19);
        QCOMPARE(form.PFile()->CurrentRecord(), 19);
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("M29"));
        // Down on the last row stays there, without wrapping round or leaving the list without a
        // selection. Up on row 0 below does the same at the other end.
        QTest::keyClick(lv, Qt::Key_Down);
        QCOMPARE(form.FirstSelectedRow(), 19);
        QTest::keyClick(lv, Qt::Key_Up);
        QCOMPARE(form.PFile()->CurrentRecord(), 18);
        QCOMPARE(form.FirstSelectedRow(), 18);
        QCOMPARE(form.SelectedRowCount(), 1);
        QTest::keyClick(lv, Qt::Key_PageUp);
        QCOMPARE(form.PFile()->CurrentRecord(), 0);
        QTest::keyClick(lv, Qt::Key_Up);
        QCOMPARE(form.PFile()->CurrentRecord(), 0);
        // Left is the way back to the tree, the counterpart of Right on a file node.
        QTest::keyClick(lv, Qt::Key_Left);
        QCOMPARE(form.focusWidget(), form.Controls().TV);

        // Keys the list handles itself (End, Home) still make the row they select the
        // current machine, so F2 edits the machine the user sees selected.
        lv->setFocus();
        QTest::keyClick(lv, Qt::Key_End);
        QCOMPARE(form.FirstSelectedRow(), 19);
        QCOMPARE(form.PFile()->CurrentRecord(), 19);
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("M29"));
        QTest::keyClick(lv, Qt::Key_Home);
        QCOMPARE(form.PFile()->CurrentRecord(), 0);
        // Typing the start of a name selects that machine.
        QTest::keyClicks(lv, QStringLiteral("M25"));
        // Every name in this file begins with M, so the three keys have to add up to one search
        // text to reach M25.
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("M25"));
        QCOMPARE(form.FirstSelectedRow(), 15);
    }

    // The list scrolls to the current row before the window has its final size; a horizontal
    // scroll bar that comes later must not cover that row, unless the user has scrolled since.
    void CurrentRowStaysInSightWhenTheListShrinks()
    {
        TMachineList list;
        QList<QStringList> rows;
        for (int i = 0; i < 200; ++i)
            rows << QStringList{QStringLiteral("M%1").arg(i), QStringLiteral("1/99.9"),
                                QStringLiteral("7")};
        list.ShowRows(rows);
        // Three columns of 60 come to 180 pixels, which fits into the width of 300, so no
        // horizontal scroll bar shows at first. The height of 200 is far too small for 200 rows,
        // so the last row needs scrolling.
        for (int column = 0; column < 3; ++column)
            list.setColumnWidth(column, 60);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // A row counts as in sight only when it is whole: one partly covered at the bottom edge
        // fails, which is just what a new scroll bar would cause.
        auto inSight = [&list](int row) {
            QCoreApplication::processEvents(); // the view lays itself out when idle
            const QRect rect = list.visualItemRect(list.topLevelItem(row));
            return rect.top() >= 0 && rect.bottom() < list.viewport()->height();
        };
        list.SetCurrentRow(199);
        QVERIFY(inSight(199));
        QVERIFY(!list.horizontalScrollBar()->isVisible());
        // One column of 900 pixels is wider than the list, so the bar appears and takes its height
        // from the viewport. The last row stays visible only if the list scrolls again.
        list.setColumnWidth(0, 900);
        QTRY_VERIFY(list.horizontalScrollBar()->isVisible());
        QVERIFY(inSight(199));

        // Once the user has scrolled, the list stays where the user put it.
        list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        // The columns fit again, so the bar goes and the viewport grows. The scroll before went
        // through triggerAction, which emits actionTriggered as a user's move of the bar does; a
        // plain setValue would not. Had the list returned to row 199, row 0 would be out of sight.
        list.setColumnWidth(0, 60);
        QTRY_VERIFY(!list.horizontalScrollBar()->isVisible());
        QVERIFY(inSight(0));
    }

    void ClicksInTheList()
    {
        TMainWindowFolder folder;
        TForm1& form = Library(folder);
        TMachineList* lv = form.Controls().LV;
        // The window starts on row 1, so clicks on rows 2 and 0 each have to change the current
        // machine to pass.
        QPoint third = lv->visualItemRect(lv->topLevelItem(2)).center();
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(form.PFile()->CurrentRecord(), 2);
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("Gamma"));
        QVERIFY(!form.Controls().kPop->isVisible());

        QPoint first = lv->visualItemRect(lv->topLevelItem(0)).center();
        // The right button first makes the clicked row's machine current, then opens the machine
        // menu, so the menu's commands refer to the row under the mouse.
        QTest::mouseClick(lv->viewport(), Qt::RightButton, {}, first);
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("Alpha"));
        QVERIFY(form.Controls().kPop->isVisible());
        form.Controls().kPop->hide();

        // Below the rows nothing is selected; the right button offers the file's menu.
        folder.Script().Clipboard = QStringLiteral("x");
        // Three rows leave the bottom of the viewport empty, so this point hits no item. The menu
        // is then fcPop, the same one the tree's file nodes open.
        QTest::mouseClick(lv->viewport(), Qt::RightButton, {},
                          QPoint(20, lv->viewport()->height() - 5));
        QCOMPARE(form.SelectedRowCount(), 0);
        QVERIFY(form.Controls().fcPop->isVisible());
        QVERIFY(form.Controls().PasteMenu2->isEnabled());
        form.Controls().fcPop->hide();
    }

    // The spins figure at the start of the conditions panel moves by one, within 1..100.
    void StatusBarSpinsFigure_data()
    {
        // "sennen" is the figure before the first click, "after" the one it gives, and "again" the
        // one after a second click at the same point.
        QTest::addColumn<double>("sennen");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("again");
        // The step is a whole 1 and the limit cuts it: 99.5 + 1 = 100.5 becomes 100.0, and the
        // second click stays there. Likewise 1.5 - 1 = 0.5 becomes 1.0 in the case of the right
        // button.
        QTest::newRow("left up to the cap") << 99.5 << int(Qt::LeftButton) << 170 << 100.0 << 100.0;
        // 158 is the first pixel that counts and 209, used below, the last; 157 and 210 are just
        // outside and change nothing. The left button raises the figure, the right and the middle
        // one lower it.
        QTest::newRow("left in the middle") << 25.0 << int(Qt::LeftButton) << 158 << 26.0 << 27.0;
        QTest::newRow("right down to 1") << 1.5 << int(Qt::RightButton) << 170 << 1.0 << 1.0;
        QTest::newRow("middle button lowers")
            << 30.0 << int(Qt::MiddleButton) << 209 << 29.0 << 28.0;
        QTest::newRow("left of the figure") << 25.0 << int(Qt::LeftButton) << 157 << 25.0 << 25.0;
        QTest::newRow("right of the figure") << 25.0 << int(Qt::LeftButton) << 210 << 25.0 << 25.0;
    }
    void StatusBarSpinsFigure()
    {
        QFETCH(double, sennen);
        QFETCH(int, button);
        QFETCH(int, x);
        QFETCH(double, after);
        QFETCH(double, again);
        TMainWindowFolder folder;
        // The pixel bounds hold for this font size alone. A change of the default font, its size
        // or the text before the figure shifts them, and the x values in the table have to follow.
        TForm1& form = folder.Start(); // font size 10: the figure spans 157 < x < 210
        ChangeConditions(*form.PFile(), [&](ConditionSet& changed) { changed.Sennen = sennen; });
        const QPoint at(x, form.Controls().HintStatus->height() / 2);
        QTest::mouseClick(form.Controls().HintStatus, Qt::MouseButton(button), {}, at);
        QCOMPARE(form.PFile()->Conditions().Sennen, after);
        QTest::mouseClick(form.Controls().HintStatus, Qt::MouseButton(button), {}, at);
        QCOMPARE(form.PFile()->Conditions().Sennen, again);
        // The panel must show the same figure as the conditions, with one decimal: after 25.0 and
        // two left clicks it starts with 27.0回転、.
        QVERIFY(form.Controls().HintStatus->PanelText(1).startsWith(QString::number(again, 'f', 1) +
                                                                    U("回転、")));
    }

    void FontSizeReachesTreeListAndStatusBar()
    {
        TMainWindowFolder folder;
        // The setting is written before the start, so this covers the size read from the file;
        // ApplyFontSize below covers a change while the window is open.
        folder.WriteSetting("size", "FontSize", "14");
        TForm1& form = folder.Start();
        for (QWidget* w :
             {static_cast<QWidget*>(form.Controls().TV), static_cast<QWidget*>(form.Controls().LV),
              static_cast<QWidget*>(form.Controls().HintStatus)}) {
            QCOMPARE(w->font().pointSize(), 14);
            QCOMPARE(w->font().family(), QStringLiteral("IPAPGothic"));
        }
        form.ApplyFontSize(9);
        QCOMPARE(form.Controls().LV->font().pointSize(), 9);
        QCOMPARE(form.FontSize(), 9);
    }
};

// QTEST_MAIN supplies a QApplication, which the widgets need. The moc file is included at the end
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowBrowserTest)
#include "MainWindowBrowserTest.moc"
