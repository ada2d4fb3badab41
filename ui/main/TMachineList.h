#pragma once
// TMachineList: the main window's machine list (LV), a report-style view of four columns over
// TMachineListModel, several rows selectable, sortable by any column (TMachineListSorter).
//
// A row is a place in the list as shown; the line of the file it shows is LineAt(row), and
// RowOf(line) finds a line's row. At the start, and whenever the list is in the name column's
// ascending order, row i shows line i. Sorting changes only the view, never the file.
//
// Besides its own calls it answers the item calls of a tree widget that the window's code
// and tests are written in (topLevelItemCount, topLevelItem(i)->text(c), isSelected,
// setSelected, headerItem, currentItem, itemAt, selectedItems). A TListItem stands for a row
// position, not a machine: it is owned by the list, stays valid as long as the list, and reads
// whatever the row shows now.
#include <QTreeView>
#include <map>
#include <memory>

#include <vector>

#include "ui/main/TMachineListModel.h"
#include "ui/main/TMachineListSorter.h"

class TMachineList;

class TListItem
{
public:
    QString text(int column) const;
    bool isSelected() const;
    void setSelected(bool selected);
    int Row() const { return FRow; } // -1 for the header

private:
    friend class TMachineList;
    TListItem(TMachineList* list, int row) : FList(list), FRow(row) {}
    TMachineList* FList;
    int FRow;
};

class TMachineList : public QTreeView
{
    Q_OBJECT
public:
    explicit TMachineList(QWidget* parent = nullptr);
    ~TMachineList() override;

    TMachineListModel& Rows() { return FModel; }
    const TMachineListModel& Rows() const { return FModel; }

    // Shows the lines of a library file (nullptr: none) in the order the user chose; see
    // TMachineListModel::ShowLines.
    void ShowLines(const TLineList* lines, int file);
    // Shows fixed rows in place of the machines (the simulation report), unsorted.
    void ShowRows(const QList<QStringList>& rows, Qt::ItemFlags flags = Qt::ItemIsEnabled);
    // Makes row `row` the only selected and the current row and scrolls to it; -1: none.
    void SetCurrentRow(int row);
    // The same for the row of line `line`; -1 (or no such line): none.
    void SetCurrentLine(int line) { SetCurrentRow(RowOf(line)); }

    // The line of the file that row `row` shows, and the row that shows line `line`; -1 when
    // there is none.
    int LineAt(int row) const;
    int RowOf(int line) const;
    // The selected rows, top to bottom as shown, and their lines in the same order.
    std::vector<int> SelectedRows() const;
    std::vector<int> SelectedLines() const;
    // The order shown: a column and its direction (the name column ascending is the file's).
    int SortColumn() const;
    Qt::SortOrder SortOrder() const;
    void SortBy(int column, Qt::SortOrder order);

    // The tree-widget style calls.
    int topLevelItemCount() const { return FModel.rowCount(); }
    TListItem* topLevelItem(int row) const; // nullptr outside the rows
    TListItem* headerItem() const;
    TListItem* currentItem() const;
    TListItem* itemAt(const QPoint& viewportPos) const;
    QRect visualItemRect(const TListItem* item) const;
    QList<TListItem*> selectedItems() const;
    void setHeaderLabels(const QStringList& labels) { FModel.SetHeaderLabels(labels); }
    void clear() { ShowRows({}); }

signals:
    void itemSelectionChanged();

protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void updateGeometries() override;

private:
    friend class TListItem;
    QModelIndex RowIndex(int row, int column = 0) const { return FSorter.index(row, column); }
    QString CellText(int row, int column) const;

    TMachineListModel FModel;
    TMachineListSorter FSorter{FModel};
    // The row SetCurrentRow put in sight stays there while the view's size settles (the window
    // coming up, a scroll bar appearing) until the user scrolls.
    bool FKeepCurrentInSight = false;
    mutable std::map<int, std::unique_ptr<TListItem>> FItems;
    mutable std::unique_ptr<TListItem> FHeaderItem;
};
