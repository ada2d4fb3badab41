#include "ui/main/TMachineList.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

QString TListItem::text(int column) const
{
    return FRow < 0 ? FList->FModel.HeaderLabel(column) : FList->FModel.CellText(FRow, column);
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
    setModel(&FModel);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // Every row is one line of text: the view need not measure 100 000 rows to lay them out.
    setUniformRowHeights(true);
    // actionTriggered comes from the user's scrolling only, not from the program's.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { FKeepCurrentInSight = false; });
}

TMachineList::~TMachineList()
{
    // The model is a member and goes before the view's base: let the view drop it first.
    setModel(nullptr);
}

void TMachineList::ShowLines(const TLineList* lines, int file)
{
    FModel.ShowLines(lines, file);
    // A line whose text changed where an old one was may share its place in memory; repaint
    // what is in sight rather than trust that.
    viewport()->update();
}

void TMachineList::ShowRows(const QList<QStringList>& rows, Qt::ItemFlags flags)
{
    FModel.ShowRows(rows, flags);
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
        rect |= visualRect(FModel.index(item->Row(), column));
    return rect;
}

QList<TListItem*> TMachineList::selectedItems() const
{
    QList<TListItem*> items;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        items << topLevelItem(index.row());
    return items;
}

void TMachineList::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    emit itemSelectionChanged();
}
