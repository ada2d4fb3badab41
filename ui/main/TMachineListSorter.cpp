#include "ui/main/TMachineListSorter.h"

#include "ui/main/TMachineListModel.h"

TMachineListSorter::TMachineListSorter(TMachineListModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), FRows(rows)
{
    setSourceModel(&rows);
    // An edit moves its machine to where the order puts it.
    setDynamicSortFilter(true);
}

void TMachineListSorter::sort(int column, Qt::SortOrder order)
{
    // The file's order needs no sorting: a file of 100 000 lines shows at once.
    if (!FRows.ShowsLines() ||
        (column == TMachineListModel::NameColumn && order == Qt::AscendingOrder))
        column = -1;
    FRows.KeepSortKeys(column);
    QSortFilterProxyModel::sort(column, order);
}

bool TMachineListSorter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int column = left.column();
    const double a = FRows.SortKey(left.row(), column);
    const double b = FRows.SortKey(right.row(), column);
    // Equal keys keep the file's order, whichever way the column is sorted.
    if (a != b)
        return a < b;
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}
