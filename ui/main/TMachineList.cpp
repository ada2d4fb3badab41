#include "ui/main/TMachineList.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>

QString TListItem::text(int column) const
{
    return FRow < 0 ? FList->FModel.HeaderLabel(column) : FList->CellText(FRow, column);
}

bool TListItem::isSelected() const
{
    return FRow >= 0 && FList->selectionModel()->isRowSelected(FRow, QModelIndex());
}

void TListItem::setSelected(bool selected)
{
    if (FRow < 0 || FRow >= FList->topLevelItemCount())
        return;
    FList->selectionModel()->select(
        FList->RowIndex(FRow),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

TMachineList::TMachineList(QWidget* parent) : QTreeView(parent)
{
    setModel(&FSorter);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // Every row is one line of text: the view need not measure 100 000 rows to lay them out.
    setUniformRowHeights(true);
    // The file's own order, shown as the names' ascending order that it is.
    header()->setSortIndicator(TMachineListModel::NameColumn, Qt::AscendingOrder);
    setSortingEnabled(true);
    // The border next to the name, as wide as its figures: at the window's first size the
    // list is too narrow for every column, and the border is what a player compares. It stays
    // the last column of the model, so the saved widths of the first three keep their columns.
    header()->moveSection(TMachineListModel::BorderColumn, 1);
    // actionTriggered comes from the user's scrolling only, not from the program's.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { FKeepCurrentInSight = false; });
}

TMachineList::~TMachineList()
{
    // The models are members and go before the view's base: let the view drop them first.
    setModel(nullptr);
}

void TMachineList::ShowLines(const TLineList* lines, int file)
{
    FModel.ShowLines(lines, file);
    // Back from the report: the order the user chose before it.
    if (!isSortingEnabled()) {
        setColumnHidden(TMachineListModel::BorderColumn, false);
        setSortingEnabled(true);
    }
    resizeColumnToContents(TMachineListModel::BorderColumn);
    // A line whose text changed where an old one was may share its place in memory; repaint
    // what is in sight rather than trust that.
    viewport()->update();
}

void TMachineList::ShowRows(const QList<QStringList>& rows, Qt::ItemFlags flags)
{
    // The report's rows stand in their own order, and its header is not for sorting; the
    // header keeps the machines' order for their return. Its columns are the first three.
    setSortingEnabled(false);
    setColumnHidden(TMachineListModel::BorderColumn, true);
    FSorter.sort(-1);
    FModel.ShowRows(rows, flags);
}

QString TMachineList::CellText(int row, int column) const
{
    return FModel.CellText(LineAt(row), column);
}

int TMachineList::LineAt(int row) const
{
    if (row < 0 || row >= topLevelItemCount())
        return -1;
    return FSorter.mapToSource(RowIndex(row)).row();
}

int TMachineList::RowOf(int line) const
{
    if (line < 0 || line >= FModel.rowCount())
        return -1;
    return FSorter.mapFromSource(FModel.index(line, 0)).row();
}

std::vector<int> TMachineList::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> TMachineList::SelectedLines() const
{
    std::vector<int> lines;
    for (int row : SelectedRows())
        lines.push_back(LineAt(row));
    return lines;
}

int TMachineList::SortColumn() const
{
    return header()->sortIndicatorSection();
}

Qt::SortOrder TMachineList::SortOrder() const
{
    return header()->sortIndicatorOrder();
}

void TMachineList::SortBy(int column, Qt::SortOrder order)
{
    sortByColumn(column, order);
}

void TMachineList::SetCurrentRow(int row)
{
    if (row < 0 || row >= topLevelItemCount()) {
        FKeepCurrentInSight = false;
        selectionModel()->clear();
        return;
    }
    // Whatever keys are held: this is the program choosing the row, not a click.
    const QModelIndex index = RowIndex(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    FKeepCurrentInSight = true;
}

void TMachineList::updateGeometries()
{
    QTreeView::updateGeometries();
    // A horizontal scroll bar that appears after the scroll covers the bottom row.
    if (FKeepCurrentInSight && currentIndex().isValid())
        scrollTo(currentIndex());
}

TListItem* TMachineList::topLevelItem(int row) const
{
    if (row < 0 || row >= topLevelItemCount())
        return nullptr;
    std::unique_ptr<TListItem>& item = FItems[row];
    if (!item)
        item.reset(new TListItem(const_cast<TMachineList*>(this), row));
    return item.get();
}

TListItem* TMachineList::headerItem() const
{
    if (!FHeaderItem)
        FHeaderItem.reset(new TListItem(const_cast<TMachineList*>(this), -1));
    return FHeaderItem.get();
}

TListItem* TMachineList::currentItem() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? topLevelItem(index.row()) : nullptr;
}

TListItem* TMachineList::itemAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? topLevelItem(index.row()) : nullptr;
}

QRect TMachineList::visualItemRect(const TListItem* item) const
{
    if (item == nullptr || item->Row() < 0)
        return QRect();
    // The whole row, as a tree widget's item rectangle.
    QRect rect = visualRect(RowIndex(item->Row()));
    for (int column = 1; column < FModel.columnCount(); ++column)
        rect |= visualRect(RowIndex(item->Row(), column));
    return rect;
}

QList<TListItem*> TMachineList::selectedItems() const
{
    QList<TListItem*> items;
    for (int row : SelectedRows())
        items << topLevelItem(row);
    return items;
}

void TMachineList::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    emit itemSelectionChanged();
}
