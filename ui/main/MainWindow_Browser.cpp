// The library browser: the tree of library files, condition set and graphs, the machine list
// of the current file, the status bar, and what clicks and keys on them do.
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>

#include "app/HallTerms.h"
#include "platform/NumberText.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TMachineList.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/TRecovery.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

const char* const TypeNames[5] = {"ﾉｰﾏﾙ一般電役", "保留連荘機", "権利物", "CR機", "現金時短機"};

namespace
{

// The tree's image list.
enum TreeImage { ImageLibrary, ImageConditions, ImageGraph, ImageFile };

const QIcon& TreeIcon(int image)
{
    static const QIcon icons[] = {
        QIcon(QStringLiteral(":/icons/tree-library.png")),
        QIcon(QStringLiteral(":/icons/tree-conditions.png")),
        QIcon(QStringLiteral(":/icons/tree-graph.png")),
        QIcon(QStringLiteral(":/icons/tree-file.png")),
    };
    return icons[image];
}

// A node shows the same picture selected or not (the view would tint it otherwise).
void SetNodeIcon(QTreeWidgetItem* node, int image)
{
    QIcon icon;
    QPixmap picture = TreeIcon(image).pixmap(16, 16);
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(picture, QIcon::Selected);
    node->setIcon(0, icon);
}

QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, int image)
{
    auto* node = new QTreeWidgetItem(parent, QStringList(caption));
    SetNodeIcon(node, image);
    return node;
}

QTreeWidgetItem* AddTopNode(QTreeWidget* tree, const QString& caption, int image)
{
    auto* node = new QTreeWidgetItem(tree, QStringList(caption));
    SetNodeIcon(node, image);
    return node;
}

} // namespace

int TForm1::TreeIndex(QTreeWidgetItem* item) const
{
    if (item == nullptr)
        return -1;
    int index = 0;
    for (QTreeWidgetItemIterator it(TV); *it; ++it, ++index)
        if (*it == item)
            return index;
    return -1;
}

int TForm1::SelectedRowCount() const
{
    return static_cast<int>(LV->selectionModel()->selectedRows().size());
}

int TForm1::FirstSelectedRow() const
{
    const std::vector<int> rows = LV->SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

int TForm1::FirstSelectedLine() const
{
    return LV->LineAt(FirstSelectedRow());
}

bool TForm1::MachineAvailable() const
{
    return FPFile->CurrentFile() != -1 && !FPFile->CurrentMachine().Name.empty() &&
           LV->topLevelItemCount() > 0;
}

void TForm1::BrowserRefresh(int rebuildTree)
{
    TPFile& lib = *FPFile;
    if (rebuildTree == 1) {
        const int file = lib.CurrentFile();
        TV->clear();
        QTreeWidgetItem* library = AddTopNode(
            TV, U("ﾃﾞｰﾀﾗｲﾌﾞﾗﾘ [") + QString::fromStdString(FLibraryNumber) + u']', ImageLibrary);
        AddTopNode(TV, U("条件ｾｯﾄ [") + Qs(lib.ConditionName()) + u']', ImageConditions);
        QTreeWidgetItem* graphs = AddTopNode(TV, U("ｸﾞﾗﾌ"), ImageGraph);
        for (int i = 0; i < lib.FileCount(); ++i)
            AddNode(library, Qs(TPFile::FileStem(lib.Path(i))), ImageFile);
        AddNode(graphs, U("回転数と時給"), ImageGraph);
        AddNode(graphs, U("ﾌﾟﾚｰ時間と時給"), ImageGraph);
        Sheets->AddTreeNodes();
        TV->expandAll();
        // The current file's node, or the library's when there is no current file; the sheets'
        // node when they are to stay in view.
        QTreeWidgetItem* selected =
            file >= 0 && file < lib.FileCount() ? library->child(file) : library;
        if (FKeepSheetsInView && Sheets->Active())
            selected = Sheets->CurrentFile() >= 0 ? Sheets->FileNode(Sheets->CurrentFile())
                                                  : Sheets->RootNode();
        TV->setCurrentItem(selected);
    }

    const int file = lib.CurrentFile();
    const int record = lib.CurrentRecord();
    LV->setHeaderLabels({U("機種名"), U("初当り確率"), U("種類"), U("等価ﾎﾞｰﾀﾞｰ")});
    int lines = 0;
    int total = 0;
    for (int i = 0; i < lib.FileCount(); ++i)
        total += lib.Lines(i).Count();
    if (lib.FileCount() > 0 && file >= 0 && file < lib.FileCount()) {
        lines = lib.Lines(file).Count();
        // The list formats its rows as they come into sight; only what changed moves.
        LV->ShowLines(&lib.Lines(file), file);
        LV->SetCurrentLine(record >= 0 && record < lines ? record : -1);
        // An index that names no line leaves the last line current, with no row selected.
        if (!lib.SelectMachine(file, record) && lines > 0)
            lib.SelectMachine(file, lines - 1);
    } else {
        LV->ShowLines(nullptr, -1);
    }
    HintStatus->SetPanelText(0, QString::fromStdString(Format("Data %i/%i", lines, total)));
    Sheets->Refresh();
    if (FRecovery != nullptr)
        FRecovery->Changed();
}

void TForm1::ConditionSetChanged()
{
    // The tree names the set. While the sheets are shown they stay in view, on the same
    // machine: their figures are what the new set changed.
    StatusRefresh();
    FKeepSheetsInView = true;
    BrowserRefresh(1);
    FKeepSheetsInView = false;
}

void TForm1::StatusRefresh()
{
    // The hall as players say it: the sheets' exchange, lending and replay, the classic
    // machines' rate beside it where they take another, and the held share the player chose,
    // which every theory figure of the window takes.
    const ConditionSet& c = FPFile->Conditions();
    const HallRules rules = Sheets->Rules();
    std::string text =
        Format("%0.1f回転、", c.Sennen) +
        TermsLine(BothHallsText(c, rules), rules, BothSharesTerm(FHeldShare, rules)) +
        Format("、1日%ih、ｻｰﾋﾞｽ%ih、", static_cast<int>(FPFile->PlayHours()),
               FPFile->ServiceHours());
    HintStatus->SetPanelText(1, QString::fromStdString(text) + Qs(FPFile->RuleName()));
    Sheets->RefreshFigures();
}

void TForm1::TVMouseDown(Qt::MouseButton button, const QPoint& pos)
{
    QTreeWidgetItem* node = TV->itemAt(pos);
    if (node == nullptr) {
        TV->clearSelection();
        TV->setCurrentItem(nullptr);
        return;
    }
    TV->setCurrentItem(node);
    QTreeWidgetItem* parent = node->parent();
    if (parent != nullptr && parent == TV->topLevelItem(2)) {
        OpenGraphNode(parent->indexOfChild(node) + 1);
    } else if (parent != nullptr && parent == TV->topLevelItem(0)) {
        TPFile& lib = *FPFile;
        lib.SelectFile(parent->indexOfChild(node));
        const bool hasLines = lib.CurrentRecord() >= 0;
        SelectAll1->setEnabled(hasLines);
        BrowserRefresh(0);
        if (button == Qt::RightButton) {
            PasteMenu2->setEnabled(Ui().ClipboardHasText());
            EnableMoveItems(KU1, KB1);
            fcPop->popup(TV->viewport()->mapToGlobal(pos + QPoint(5, 3)));
        }
    } else if (node == TV->topLevelItem(1)) {
        CondMenuClick();
    } else if (button == Qt::RightButton) {
        Sheets->NodePopup(node, TV->viewport()->mapToGlobal(pos + QPoint(5, 3)));
    }
}

bool TForm1::TVKeyDown(int key)
{
    int step;
    switch (key) {
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Right:
        step = 0;
        break;
    default:
        return false;
    }
    TPFile& lib = *FPFile;
    const int a = TreeIndex(TV->currentItem());
    if (key == Qt::Key_Right && a >= 1 && a <= lib.FileCount() && lib.CurrentFile() >= 0 &&
        lib.Lines(lib.CurrentFile()).Count() > 0) {
        LV->setFocus();
        return true;
    }
    const int target = a + step;
    if (a < 0 || target < 1 || target > lib.FileCount())
        return false;
    lib.SelectFile(target - 1);
    BrowserRefresh(0);
    // The tree itself moves its selection onto the node.
    return false;
}

void TForm1::HintStatusMouseDown(Qt::MouseButton button, int x)
{
    const int w = HintStatus->PanelWidth(0);
    const int s = FFontSize;
    // The spins figure at the start of the conditions panel.
    if (!(w + 7 < x && x < w + 6 * s))
        return;
    const double sennen = FPFile->Conditions().Sennen;
    if (button == Qt::LeftButton)
        FPFile->SetSennen(std::min(sennen + 1, 100.0));
    else
        FPFile->SetSennen(std::max(sennen - 1, 1.0));
    StatusRefresh();
}

void TForm1::LVMouseDown(Qt::MouseButton button, const QPoint& pos)
{
    const QPoint global = LV->viewport()->mapToGlobal(pos);
    if (SelectedRowCount() > 0) {
        FPFile->SelectMachine(FPFile->CurrentFile(), FirstSelectedLine());
        if (button == Qt::RightButton)
            kPop->popup(global);
        return;
    }
    QTreeWidgetItem* node = TV->currentItem();
    bool fileNode =
        node != nullptr && node->parent() == TV->topLevelItem(0) && node->parent() != nullptr;
    if (button == Qt::RightButton && fileNode) {
        PasteMenu2->setEnabled(Ui().ClipboardHasText());
        EnableMoveItems(KU1, KB1);
        fcPop->popup(global);
    }
}

bool TForm1::LVKeyDown(int key)
{
    if (SelectedRowCount() == 0)
        return false;
    const int rows = LV->topLevelItemCount();
    int a = FirstSelectedRow();
    switch (key) {
    case Qt::Key_PageUp:
        a = 0;
        break;
    case Qt::Key_PageDown:
        a = rows - 1;
        break;
    case Qt::Key_Up:
        a -= 1;
        break;
    case Qt::Key_Down:
        a += 1;
        break;
    case Qt::Key_Left:
        TV->setFocus();
        return true;
    default:
        return false;
    }
    if (a >= 0 && a <= rows - 1) {
        LV->SetCurrentRow(a);
        FPFile->SelectMachine(FPFile->CurrentFile(), LV->LineAt(a));
    }
    // The list moved here; it must not move again by its own handling of the key.
    return true;
}

void TForm1::LVDblClick()
{
    if (TV->currentItem() == nullptr || SelectedRowCount() == 0)
        return;
    FPFile->SelectMachine(FPFile->CurrentFile(), FirstSelectedLine());
    UpdateDataMenuClick();
}

void TForm1::ShowMachine(bool sheet, int file, int machine)
{
    if (sheet)
        Sheets->ShowMachine(file, machine);
    else if (FPFile->SelectMachine(file, machine))
        BrowserRefresh(1);
}

const Sheet* TForm1::SelectedSheet() const
{
    return Sheets->Active() ? Sheets->Selected() : nullptr;
}

const TSheetLibrary& TForm1::SheetLibrary() const
{
    return Sheets->Library();
}

bool TForm1::SheetsShown() const
{
    return Sheets->Active();
}
