// The sheet browser's list: a sheet file's machines with their figures under the window's
// hall, sortable by any column, and the status line. A row carries the index of its machine
// in the file, so the selection and every command follow the machine whatever the order shown;
// the file keeps its own order.
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <optional>
#include <vector>

#include "app/HallTerms.h"
#include "app/SheetFigures.h"
#include "platform/NumberText.h"
#include "ui/main/MainWindow.h"
#include "ui/main/StatusPanels.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TSheetBrowser.h"

namespace
{

constexpr int MachineRole = Qt::UserRole;  // column 0: the machine's index in its file
constexpr int SortRole = Qt::UserRole + 1; // a figure's value, for sorting

enum SheetColumn {
    NameColumn,
    WageColumn,
    BorderColumn,
    OddsColumn,
    EntryColumn,
    ChainColumn,
    CeilingColumn,
    ContinuationColumn,
    PayoutColumn,
    SheetColumns
};

// A row of the list. A figure sorts by its value, a row without it after every row with it;
// names sort by their text. Rows alike keep the file's order in either direction.
class TSheetRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    int Machine() const { return data(NameColumn, MachineRole).toInt(); }

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const QTreeWidget* list = treeWidget();
        const int column = list != nullptr ? list->sortColumn() : NameColumn;
        const bool ascending =
            list == nullptr || list->header()->sortIndicatorOrder() == Qt::AscendingOrder;
        const QVariant a = data(column, SortRole);
        const QVariant b = other.data(column, SortRole);
        if (a.isValid() != b.isValid())
            return a.isValid() == ascending;
        if (a.isValid() && a.toDouble() != b.toDouble())
            return a.toDouble() < b.toDouble();
        if (column == NameColumn) {
            const int order = text(column).localeAwareCompare(other.text(column));
            if (order != 0)
                return order < 0;
        }
        const int otherMachine = other.data(NameColumn, MachineRole).toInt();
        return ascending ? Machine() < otherMachine : Machine() > otherMachine;
    }
};

QString Spins(const std::optional<double>& border)
{
    return border ? QString::fromStdString(Format("%0.1f回", *border)) : U("なし");
}

// A cell: its text, and its value when it has one.
struct SheetCell {
    QString Text;
    std::optional<double> Value;
};

SheetCell Figure(const std::optional<double>& value, const char* format, double scale = 1)
{
    if (!value)
        return {U("-"), std::nullopt};
    return {QString::fromStdString(Format(format, *value * scale)), *value};
}

// The cells of a machine's row under `money`, in column order.
std::vector<SheetCell> RowCells(const Sheet& sheet, const SheetMoney& money, int lend)
{
    const SheetFigures figures = ComputeSheetFigures(sheet, money);
    const SheetState& state = sheet.States[static_cast<size_t>(sheet.StateIndex(sheet.Base))];
    std::vector<SheetCell> cells(SheetColumns);
    cells[NameColumn] = {QString::fromStdString(sheet.Name), std::nullopt};
    cells[OddsColumn] = {QString::fromStdString(Format("1/%0.1f", state.Odds)), state.Odds};
    cells[CeilingColumn] =
        state.Ceiling ? SheetCell{QString::fromStdString(Format("%i回", state.Ceiling->Spins)),
                                  static_cast<double>(state.Ceiling->Spins)}
                      : SheetCell{U("-"), std::nullopt};
    cells[ContinuationColumn] = Figure(figures.Continuation, "%0.1f%%", 100);
    if (!figures.Theory) {
        cells[WageColumn] = {QString::fromStdString(figures.Problem), std::nullopt};
        for (int c : {BorderColumn, EntryColumn, ChainColumn, PayoutColumn})
            cells[static_cast<size_t>(c)] = {U("-"), std::nullopt};
        return cells;
    }
    const SheetTheory& theory = *figures.Theory;
    cells[WageColumn] = {WageText(theory.Wage.HourlyWage), theory.Wage.HourlyWage};
    const std::optional<double> border = EqualBorder(BallsPerSpin(theory), lend);
    cells[BorderColumn] = {Spins(border), border};
    cells[EntryColumn] = Figure(figures.Entry, "%0.1f%%", 100);
    cells[ChainColumn] = Figure(theory.MeanJackpotsPerBaseJackpot, "%0.2f回");
    cells[PayoutColumn] = Figure(theory.BallsPerFirstHit, "%0.0f玉");
    return cells;
}

} // namespace

void TSheetBrowser::SetUpList()
{
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The wage and the border come next to the name: at the window's first size the list is
    // too narrow for every column, and they are what a player looks for.
    List->setHeaderLabels({U("機種名"), U("時給"), U("等価ﾎﾞｰﾀﾞｰ"), U("大当り確率"), U("突入"),
                           U("平均連ﾁｬﾝ"), U("遊ﾀｲﾑ"), U("継続率"), U("初当り出玉")});
    List->header()->setStretchLastSection(false);
    // The figures take the room they need, their headers' included.
    List->setColumnWidth(NameColumn, 180);
    for (int c = WageColumn; c < ContinuationColumn; ++c)
        List->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The file's order at first; a click sorts by a column, the next reverses, the third
    // gives the file's order back. The best wage comes first.
    List->header()->setSortIndicatorClearable(true);
    List->header()->setSortIndicator(-1, Qt::AscendingOrder);
    List->headerItem()->setData(WageColumn, Qt::InitialSortOrderRole, Qt::DescendingOrder);
    List->setSortingEnabled(true);
    connect(List->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column) {
        if (column < 0)
            FillList();
    });
    connect(List, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr)
            SelectRow(static_cast<TSheetRow*>(item)->Machine());
    });
}

QTreeWidgetItem* TSheetBrowser::RowOf(int machine) const
{
    for (int row = 0; row < List->topLevelItemCount(); ++row)
        if (static_cast<TSheetRow*>(List->topLevelItem(row))->Machine() == machine)
            return List->topLevelItem(row);
    return nullptr;
}

int TSheetBrowser::MachineAt(int row) const
{
    QTreeWidgetItem* item = List->topLevelItem(row);
    return item != nullptr ? static_cast<TSheetRow*>(item)->Machine() : -1;
}

void TSheetBrowser::FillList()
{
    QSignalBlocker quiet(List);
    // Sorted once, after the rows are in, not at each row.
    List->setSortingEnabled(false);
    List->clear();
    if (FLib.HasFile(FLib.CurrentFile())) {
        const SheetMoney money = Money();
        const int lend = Rules().Lend;
        const std::vector<Sheet>& machines = FLib.File(FLib.CurrentFile()).Machines;
        for (size_t i = 0; i < machines.size(); ++i) {
            auto* item = new TSheetRow(List);
            item->setData(NameColumn, MachineRole, static_cast<int>(i));
            const std::vector<SheetCell> cells = RowCells(machines[i], money, lend);
            for (int c = 0; c < SheetColumns; ++c) {
                const SheetCell& cell = cells[static_cast<size_t>(c)];
                item->setText(c, cell.Text);
                if (cell.Value)
                    item->setData(c, SortRole, *cell.Value);
                if (c != NameColumn)
                    item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    }
    List->setSortingEnabled(true);
    FLib.SelectMachine(FLib.CurrentMachine());
    if (QTreeWidgetItem* row = RowOf(FLib.CurrentMachine())) {
        List->setCurrentItem(row);
        row->setSelected(true);
    }
    Refresh();
}

void TSheetBrowser::RefreshFigures()
{
    if (FActive)
        FillList();
}

void TSheetBrowser::SelectRow(int machine)
{
    FLib.SelectMachine(machine);
    Refresh();
}

void TSheetBrowser::Refresh()
{
    if (!FActive)
        return;
    QString text;
    if (const Sheet* sheet = Selected()) {
        const SheetFigures figures = ComputeSheetFigures(*sheet, Money());
        const HallRules rules = Rules();
        // The share and the kind of border are said: the wage is at the chosen share with the
        // rest bought as the hall sells it (replayed where it replays), and with replay the
        // border is the replay border.
        const double share = figures.Theory ? figures.Theory->Money.Moti : 0;
        const QString shareText = QString::fromStdString(SheetShareBrief(share, rules));
        if (figures.Theory)
            text = U("時給 %1 (%2)  ﾎﾞｰﾀﾞｰ %3 (%4)  等価 %5")
                       .arg(WageText(figures.Theory->Wage.HourlyWage), shareText,
                            Spins(figures.Theory->Borders[0].Cash),
                            rules.Replay ? U("貯玉再プレイ") : U("現金"),
                            Spins(EqualBorder(BallsPerSpin(*figures.Theory), rules.Lend)));
        else
            text = QString::fromStdString(figures.Problem);
    } else {
        size_t machines = 0;
        for (const SheetFileEntry& file : FLib.Files())
            machines += file.Machines.size();
        const size_t shown =
            FLib.HasFile(FLib.CurrentFile()) ? FLib.File(FLib.CurrentFile()).Machines.size() : 0;
        text = QString::fromStdString(Format("Sheet %zu/%zu", shown, machines));
    }
    F.Controls().HintStatus->SetPanelText(0, text);
}

bool TSheetBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && ListKey(key->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TSheetBrowser::TreeKey(int key)
{
    QTreeWidgetItem* node = F.Controls().TV->currentItem();
    if (key != Qt::Key_Right || node == nullptr || node->parent() != RootNode() || !FActive ||
        List->topLevelItemCount() == 0)
        return false;
    List->setFocus();
    return true;
}

bool TSheetBrowser::ListKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditMachine();
        return true;
    case Qt::Key_Delete:
        DeleteMachine();
        return true;
    case Qt::Key_Left:
        F.Controls().TV->setFocus();
        return true;
    default:
        return false;
    }
}

void TSheetBrowser::ShowMachine(int file, int machine)
{
    QTreeWidgetItem* node = FileNode(file);
    if (node == nullptr)
        return;
    F.Controls().TV->setCurrentItem(node); // shows the file's list
    QTreeWidgetItem* row = RowOf(machine);
    if (row == nullptr)
        return;
    List->setCurrentItem(row);
    row->setSelected(true);
    List->scrollToItem(row);
}
