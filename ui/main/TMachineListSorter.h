#pragma once
// TMachineListSorter: the order in which the machine list shows a file's lines. It sits between
// TMachineListModel (row i = line i of the file) and the view, so a row of the view carries its
// line with it: the view's selection, current row and edits follow the machine, not the place,
// and the file itself keeps its order. A header click sorts by that column, a second click on it
// reverses; the name column ascending is the file's own order. The report's fixed rows are never
// sorted.
#include <QSortFilterProxyModel>

class TMachineListModel;

class TMachineListSorter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TMachineListSorter(TMachineListModel& rows, QObject* parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TMachineListModel& FRows;
};
