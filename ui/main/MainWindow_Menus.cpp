// The main window's menus: one function per menu builds its items beside their shortcuts and
// help topics, and the enabling that runs when a menu drops down or a shortcut is pressed.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTreeWidget>

#include "ui/graphs/TCompareWindow.h"
#include "ui/graphs/TDailyResults.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/journal/TJournalWindow.h"
#include "ui/graphs/TRankWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

// The order of the calls is the order on the menu bar, as each one appends its menu. Sheets has to
// exist before this runs, because the file menu is handed to it while being built.
void TForm1::CreateMenus()
{
    CreateFileMenu();
    CreateEditMenu();
    CreateSearchMenu();
    CreateToolMenu();
    CreateOptionMenu();
    CreateHelpMenu();
    CreatePopupMenus();
}

// Ties the enabling to aboutToShow, so the items' states are worked out just before the menu
// appears and nobody has to keep them current in between. A null enabling leaves the items as they
// are. The help topic rides as data on the menu's own action, as it does on each item's.
QMenu* TForm1::AddTopMenu(const char* caption, int help, void (TForm1::*enabling)())
{
    QMenu* menu = menuBar()->addMenu(U(caption));
    menu->menuAction()->setData(help);
    if (enabling)
        connect(menu, &QMenu::aboutToShow, this, [this, enabling] { (this->*enabling)(); });
    return menu;
}

// Builds one action, owned by the window, whose triggered signal runs the handler, whether a click
// or the key set it off. A null menu or key leaves out that part. The enabling passed should be
// the one that sets this item's state: with null, the key goes by whatever state the action last
// had.
QAction* TForm1::AddMenuItem(QMenu* menu, const char* caption, const char* key, int help,
                             void (TForm1::*enabling)(), const std::function<void()>& handler)
{
    auto* action = new QAction(U(caption), this);
    action->setData(help);
    if (menu)
        menu->addAction(action);
    connect(action, &QAction::triggered, this, handler);
    if (key) {
        // The caption shows the key; the key itself is a window shortcut that runs the menu's
        // enabling first and the item only if it is then enabled, as opening the menu would.
        QKeySequence sequence(QString::fromLatin1(key));
        // The key is written after a tab, which menus draw as a column of its own, and is not set
        // on the action with setShortcut. Qt would then find two owners for the same key and
        // report it as ambiguous, and activated would not fire.
        action->setText(U(caption) + u'\t' + sequence.toString(QKeySequence::NativeText));
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action, enabling] {
            if (enabling)
                (this->*enabling)();
            // With nothing modified, Ctrl+S arrives here just after KisyuMenuClick has disabled
            // SaveMenu, and does nothing, even if the menu was never opened. Testing before the
            // enabling has run would go by an outdated state.
            if (action->isEnabled())
                action->trigger();
        });
    }
    return action;
}

// File, Edit and Search share one enabling, so opening any of them, or pressing a key of theirs,
// refreshes the items of all three.
void TForm1::CreateFileMenu()
{
    const auto on = &TForm1::KisyuMenuClick;
    FileMenu = AddTopMenu("ﾌｧｲﾙ(&F)", HelpTopic::FileMenu, on);
    OpenMenu = AddMenuItem(FileMenu, "開いて追加(&O)...", nullptr, HelpTopic::FileMenu, on,
                           [this] { OpenMenuClick(); });
    CreateMenu = AddMenuItem(FileMenu, "新規で追加(&N)...", nullptr, HelpTopic::FileMenu, on,
                             [this] { CreateMenuClick(); });
    SaveMenu = AddMenuItem(FileMenu, "上書き保存(&S)", "Ctrl+S", HelpTopic::FileMenu, on,
                           [this] { SaveMenuClick(); });
    AnotherMenu = AddMenuItem(FileMenu, "別名保存して追加(&A)...", nullptr, HelpTopic::FileMenu, on,
                              [this] { AnotherMenuClick(); });
    PocketMenu = AddMenuItem(FileMenu, "携帯用ページを書き出す(&P)…", nullptr, HelpTopic::Pocket,
                             on, [this] { PocketMenuClick(); });
    HTMLmenu = AddMenuItem(FileMenu, "一覧表をHTML保存", nullptr, HelpTopic::None, on,
                           [this] { HTMLmenuClick(); });
    HTMLmenu->setVisible(false);
    // A hidden item is never enabled, so its key is a window shortcut of its own.
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this), &QShortcut::activated,
            this, [this] { HTMLmenuClick(); });
    FileMenu->addSeparator();
    // One handler serves both directions: -1 moves the file up the list and 1 moves it down.
    MoveUpMenu = AddMenuItem(FileMenu, "上へ移動↑(&U)", "Ctrl+U", HelpTopic::MoveItems, on,
                             [this] { MoveUpMenuClick(-1); });
    MoveBelowMenu = AddMenuItem(FileMenu, "下へ移動↓(&B)", "Ctrl+B", HelpTopic::MoveItems, on,
                                [this] { MoveUpMenuClick(1); });
    FileMenu->addSeparator();
    DeleLibMenu = AddMenuItem(FileMenu, "ﾗｲﾌﾞﾗﾘから削除(&D)", nullptr, HelpTopic::RemoveAndExit, on,
                              [this] { DeleLibMenuClick(); });
    FileMenu->addSeparator();
    // The place of this call matters: whatever the browser appends to the menu now lands between
    // the removal item and the exit item.
    Sheets->AddMenu(FileMenu);
    FileMenu->addSeparator();
    // Ctrl+Q is the desktop's key for quitting; it closes the window as the item does, so the
    // save question still comes.
    Exit1 = AddMenuItem(FileMenu, "終了(&X)", "Ctrl+Q", HelpTopic::RemoveAndExit, on,
                        [this] { Exit1Click(); });
}

void TForm1::CreateEditMenu()
{
    const auto on = &TForm1::KisyuMenuClick;
    Edit1 = AddTopMenu("編集(&E)", HelpTopic::EditMenu, on);
    Undo1 = AddMenuItem(Edit1, "元に戻す(&U)", "Ctrl+Z", HelpTopic::EditMenu, on,
                        [this] { Undo1Click(); });
    Edit1->addSeparator();
    UpdateDataMenu = AddMenuItem(Edit1, "ﾃﾞｰﾀ修正(&S)...", "F2", HelpTopic::EditMenu, on,
                                 [this] { UpdateDataMenuClick(); });
    AddDataMenu = AddMenuItem(Edit1, "ﾃﾞｰﾀ新規追加(&A)...", nullptr, HelpTopic::EditMenu, on,
                              [this] { AddDataMenuClick(); });
    CloneMenu = AddMenuItem(Edit1, "ｺﾋﾟｰを追加(&R)", nullptr, HelpTopic::EditMenu, on,
                            [this] { CloneMenuClick(); });
    Edit1->addSeparator();
    CutMenu = AddMenuItem(Edit1, "切り取り(&T)", "Ctrl+X", HelpTopic::ClipboardItems, on,
                          [this] { CutMenuClick(); });
    CopyMenu = AddMenuItem(Edit1, "ｺﾋﾟｰ(&C)", "Ctrl+C", HelpTopic::ClipboardItems, on,
                           [this] { CopyMenuClick(); });
    PasteMenu = AddMenuItem(Edit1, "貼り付け(&P)", "Ctrl+V", HelpTopic::ClipboardItems, on,
                            [this] { PasteMenuClick(); });
    DeleteDataMenu = AddMenuItem(Edit1, "削除(&D)", "Ctrl+Del", HelpTopic::ClipboardItems, on,
                                 [this] { DeleteDataMenuClick(); });
    // The item's hint comes up as its tool tip.
    DeleteDataMenu->setToolTip(
        U("ﾃﾞｰﾀをﾒﾓﾘ上から削除します。終了時にﾌｧｲﾙからも削除するか決められます。"));
    // QMenu does not show its items' tool tips by default; without this the hint on the delete
    // item would not appear in the menu.
    Edit1->setToolTipsVisible(true);
    SelectAll = AddMenuItem(Edit1, "すべて選択(&L)", nullptr, HelpTopic::ClipboardItems, on,
                            [this] { SelectAllClick(); });
}

// KisyuMenu is the menu itself and SearchMenu its first item. KisyuMenuClick sets the two find
// items by whether a file is selected, but does not itself touch KD1.
void TForm1::CreateSearchMenu()
{
    const auto on = &TForm1::KisyuMenuClick;
    KisyuMenu = AddTopMenu("検索(&S)", HelpTopic::SearchMenu, on);
    SearchMenu = AddMenuItem(KisyuMenu, "機種を検索(&F)", "Ctrl+F", HelpTopic::SearchMenu, on,
                             [this] { SearchMenuClick(); });
    FindNext = AddMenuItem(KisyuMenu, "次を検索(&S)", "F3", HelpTopic::SearchMenu, on,
                           [this] { FindNextClick(); });
    KisyuMenu->addSeparator();
    KD1 = AddMenuItem(KisyuMenu, "重複をﾁｪｯｸ(&D)", nullptr, HelpTopic::SearchMenu, on,
                      [this] { KD1Click(); });
}

void TForm1::CreateToolMenu()
{
    const auto on = &TForm1::ToolMenuClick;
    ToolMenu = AddTopMenu("ｸﾞﾗﾌ・計算(&G)", HelpTopic::GraphSpins, on);
    // The number passed picks the graph: 1 and 2 here, 0 for the wage calculation on F7. While a
    // sheet is active, 0 opens the sheets' wage box and the others go to their graph.
    GraphMenu = AddMenuItem(ToolMenu, "回転数と時給のｸﾞﾗﾌ(&K)", "F5", HelpTopic::GraphSpins, on,
                            [this] { JikyuMenuClick(1); });
    Graph2Menu = AddMenuItem(ToolMenu, "ﾌﾟﾚｰ時間と時給のｸﾞﾗﾌ(&P)", "F6", HelpTopic::GraphPlayTime,
                             on, [this] { JikyuMenuClick(2); });
    Graph3Menu = AddMenuItem(ToolMenu, "ﾊﾏﾘ確率ｸﾞﾗﾌ(&G)", nullptr, HelpTopic::GraphHamari, on,
                             [this] { Graph3MenuClick(); });
    // Which of the two runs is decided when the item is chosen, not when the menu is built, as the
    // active sheet can change in between.
    DailyMenu =
        AddMenuItem(ToolMenu, "1日の収支のｸﾞﾗﾌ(&D)", nullptr, HelpTopic::Sheets, on, [this] {
            // A sheet's days come from the sheet simulation.
            if (Sheets->Active())
                Sheets->Graph(SheetGraph::DailyResults);
            else
                ShowDailyResults(*this);
        });
    // A checkable action flips its mark before it sends triggered, so the handler reads the new
    // state. It reads it through the member, which is set by the time the user can click.
    IntervalMenu = AddMenuItem(ToolMenu, "時給の95%区間を表示(&I)", nullptr, HelpTopic::Sheets,
                               nullptr, [this] { FWageIntervals = IntervalMenu->isChecked(); });
    IntervalMenu->setCheckable(true);
    ToolMenu->addSeparator();
    JikyuMenu = AddMenuItem(ToolMenu, "回転数から時給を計算(&J)", "F7", HelpTopic::GraphHamari, on,
                            [this] { JikyuMenuClick(0); });
    OneTimeMenu = AddMenuItem(ToolMenu, "1回交換ﾎﾞｰﾀﾞｰ回転数(&B)", "F8", HelpTopic::Calculators, on,
                              [this] { OneTimeMenuClick(); });
    HamariMenu = AddMenuItem(ToolMenu, "ﾊﾏﾘの計算(&H)", nullptr, HelpTopic::Calculators, on,
                             [this] { HamariMenuClick(); });
    HakoMenu = AddMenuItem(ToolMenu, "1箱呑まれる確率(&N)", nullptr, HelpTopic::Calculators, on,
                           [this] { HakoMenuClick(); });
    ToolMenu->addSeparator();
    doubleborder = AddMenuItem(ToolMenu, "標準一回交換ﾎﾞｰﾀﾞｰ(&M)", "Ctrl+F8",
                               HelpTopic::Calculators, on, [this] { doubleborderClick(); });
    // The action returned is not kept, here or for the two items below: ToolMenuClick does not
    // switch them, so they can be chosen without a current machine. The window still owns them as
    // their parent.
    AddMenuItem(ToolMenu, "時給ﾗﾝｷﾝｸﾞ(&W)...", nullptr, HelpTopic::Calculators, nullptr,
                [this] { OpenRankWindow(*this); });
    AddMenuItem(ToolMenu, "機種を比較(&C)...", nullptr, HelpTopic::Comparison, nullptr,
                [this] { OpenCompareWindow(*this); });
    ToolMenu->addSeparator();
    AddMenuItem(ToolMenu, "稼働記録(&R)...", "Ctrl+J", HelpTopic::Journal, nullptr,
                [this] { OpenJournalWindow(*this); });
}

// No enabling is given, so F4 goes straight to the item, whatever is selected in the tree or the
// list.
void TForm1::CreateOptionMenu()
{
    Option1 = AddTopMenu("ｵﾌﾟｼｮﾝ(&O)", HelpTopic::Conditions, nullptr);
    CondMenu = AddMenuItem(Option1, "条件ｾｯﾄの編集(&C)...", "F4", HelpTopic::Conditions, nullptr,
                           [this] { CondMenuClick(); });
    Option1->addSeparator();
    K1 = AddMenuItem(Option1, "設定(&S)...", nullptr, HelpTopic::Options, nullptr,
                     [this] { K1Click(); });
    AddMenuItem(Option1, "持ち玉比率(&M)...", nullptr, HelpTopic::Options, nullptr,
                [this] { HeldShareMenuClick(); });
}

void TForm1::CreateHelpMenu()
{
    HelpMenu = AddTopMenu("ﾍﾙﾌﾟ(&H)", HelpTopic::HelpMenu, nullptr);
    ContentsMenu = AddMenuItem(HelpMenu, "目次(&C)", nullptr, HelpTopic::HelpMenu, nullptr,
                               [this] { ContentsMenuClick(); });
    HelpMenu->addSeparator();
    VersionMenu = AddMenuItem(HelpMenu, "ﾊﾞｰｼﾞｮﾝ情報(&A)", nullptr, HelpTopic::HelpMenu, nullptr,
                              [this] { VersionMenuClick(); });
}

// These are second actions on the same handlers as the menu bar's, so their states can be set
// apart from those. kPop holds what acts on machine data, fcPop what acts on a library file, with
// adding, pasting and selecting all. They carry no keys, since a second shortcut on the same key
// in this window would make it ambiguous.
void TForm1::CreatePopupMenus()
{
    // Opened by the browser only; their items check nothing, the browser enables them.
    kPop = new QMenu(this);
    UpdateDataMenu1 = AddMenuItem(kPop, "ﾃﾞｰﾀ修正...", nullptr, HelpTopic::EditMenu, nullptr,
                                  [this] { UpdateDataMenuClick(); });
    CloneMenu2 = AddMenuItem(kPop, "ｺﾋﾟｰを追加", nullptr, HelpTopic::EditMenu, nullptr,
                             [this] { CloneMenuClick(); });
    kPop->addSeparator();
    CutMenu1 = AddMenuItem(kPop, "切り取り", nullptr, HelpTopic::ClipboardItems, nullptr,
                           [this] { CutMenuClick(); });
    CopyMenu1 = AddMenuItem(kPop, "ｺﾋﾟｰ", nullptr, HelpTopic::ClipboardItems, nullptr,
                            [this] { CopyMenuClick(); });
    DeleteDataMenu1 = AddMenuItem(kPop, "削除", nullptr, HelpTopic::ClipboardItems, nullptr,
                                  [this] { DeleteDataMenuClick(); });

    fcPop = new QMenu(this);
    AnotherMenu2 = AddMenuItem(fcPop, "別名保存して追加...", nullptr, HelpTopic::FileMenu, nullptr,
                               [this] { AnotherMenuClick(); });
    fcPop->addSeparator();
    KU1 = AddMenuItem(fcPop, "上へ移動↑", nullptr, HelpTopic::MoveItems, nullptr,
                      [this] { MoveUpMenuClick(-1); });
    KB1 = AddMenuItem(fcPop, "下へ移動↓", nullptr, HelpTopic::MoveItems, nullptr,
                      [this] { MoveUpMenuClick(1); });
    fcPop->addSeparator();
    DelLibMenu2 = AddMenuItem(fcPop, "ﾗｲﾌﾞﾗﾘから削除", nullptr, HelpTopic::RemoveAndExit, nullptr,
                              [this] { DeleLibMenuClick(); });
    fcPop->addSeparator();
    AddDataMenu2 = AddMenuItem(fcPop, "ﾃﾞｰﾀ新規追加...", nullptr, HelpTopic::EditMenu, nullptr,
                               [this] { AddDataMenuClick(); });
    PasteMenu2 = AddMenuItem(fcPop, "貼り付け", nullptr, HelpTopic::ClipboardItems, nullptr,
                             [this] { PasteMenuClick(); });
    SelectAll1 = AddMenuItem(fcPop, "すべて選択", nullptr, HelpTopic::ClipboardItems, nullptr,
                             [this] { SelectAllClick(); });
}

// Answers whether a popup came up. The tree offers the node to the sheets first and goes on to the
// library's files only if they decline; the list passes a made-up right press to its own mouse
// handler. Any other widget gets false.
bool TForm1::KeyboardPopup(QWidget* view)
{
    // Opened beside the selected node or row, through the same steps as a right click there.
    if (view == TV) {
        QTreeWidgetItem* node = TV->currentItem();
        // The rectangle is in viewport coordinates, hence the mapping to the screen below. A node
        // at (0, 0), 100 wide and 20 high, has its centre at (49, 9), so the menu is placed at
        // (54, 12).
        const QPoint at = node ? TV->visualItemRect(node).center() + QPoint(5, 3) : QPoint();
        if (node != nullptr && Sheets->NodePopup(node, TV->viewport()->mapToGlobal(at)))
            return true;
        // Only direct children of the first top-level node go further. No current node, a
        // top-level node, a deeper one or one in another branch ends here, without a press being
        // passed on.
        if (node == nullptr || node->parent() == nullptr || node->parent() != TV->topLevelItem(0))
            return false;
        TVMouseDown(Qt::RightButton, TV->visualItemRect(node).center());
        // The mouse handler gives no answer, so the menu's visibility is read instead. That works
        // only while the handler opens the menu without waiting for it to close: after a blocking
        // exec() the menu would be hidden again and this would say false.
        return fcPop->isVisible();
    }
    if (view == LV) {
        TListItem* row = LV->selectedItems().isEmpty() ? nullptr : LV->selectedItems().first();
        // With no row selected the press still goes out, at a point near the top left corner of
        // the list.
        const QPoint at = row ? LV->visualItemRect(row).center() : QPoint(5, 3);
        LVMouseDown(Qt::RightButton, at);
        // The handler chooses between the two menus, so either one showing counts.
        return kPop->isVisible() || fcPop->isVisible();
    }
    return false;
}

// Sets the items of the File, Edit and Search menus from the current selection, undo, clipboard
// and unsaved changes. It runs each time one of these menus opens and before each key given this
// enabling, so it should stay quick and change nothing but item states. All the actions it names
// must have been created first.
void TForm1::KisyuMenuClick()
{
    EnableMoveItems(MoveUpMenu, MoveBelowMenu);
    bool fileSelected = FPFile->CurrentFile() != -1;
    bool machine = MachineAvailable();
    AnotherMenu->setEnabled(fileSelected);
    DeleLibMenu->setEnabled(fileSelected);
    AddDataMenu->setEnabled(fileSelected);
    SearchMenu->setEnabled(fileSelected);
    FindNext->setEnabled(fileSelected);
    Undo1->setEnabled(FPFile->UndoAvailable());
    for (QAction* a : {CutMenu, CopyMenu, DeleteDataMenu, SelectAll, UpdateDataMenu, CloneMenu})
        a->setEnabled(machine);
    // Pasting needs both a file to receive the data and text to paste. The clipboard is asked
    // afresh each time because other programs can change it.
    PasteMenu->setEnabled(fileSelected && Ui().ClipboardHasText());
    // Unsaved changes on either side are enough: an untouched library with a modified sheet still
    // leaves the item enabled.
    SaveMenu->setEnabled(FPFile->Modified() || Sheets->Modified());
    // Comes last, so that whatever states the sheets set stand over the ones chosen above.
    Sheets->EnableMenus();
}

// The calculation items need a current machine with a name and at least one row in the list;
// either one missing disables all eight. The sheets have the last word here too.
void TForm1::ToolMenuClick()
{
    bool machine = !FPFile->CurrentMachine().Name.empty() && LV->topLevelItemCount() > 0;
    for (QAction* a : {JikyuMenu, GraphMenu, Graph2Menu, OneTimeMenu, HakoMenu, HamariMenu,
                       Graph3Menu, DailyMenu})
        a->setEnabled(machine);
    Sheets->EnableToolMenu();
}

// The caller passes the pair of actions, so the same rule can serve more than one menu. With three
// files, the first can only move down, the second both ways and the third only up; a single file
// can do neither.
void TForm1::EnableMoveItems(QAction* up, QAction* down)
{
    QTreeWidgetItem* selected = TV->currentItem();
    // A top-level node has no parent, so it fails here and both moves are disabled, whatever
    // CurrentFile() says.
    bool fileNode = selected && selected->parent() && selected->parent() == TV->topLevelItem(0);
    up->setEnabled(fileNode && FPFile->CurrentFile() != 0);
    down->setEnabled(fileNode && FPFile->CurrentFile() != FPFile->FileCount() - 1);
}
