#pragma once
// TMachineListModel: the rows of the main window's machine list. In its usual state it reads
// the lines of one library file and formats a row (name, "1/%0.1f" of Ratio, type name) only
// when a view asks for it, so a file of 100 000 machines costs no memory per row. ShowLines,
// called by every refresh, compares the lines with those shown before by identity (the library
// shares a line's text between the file and the undo snapshot until it changes) and tells the
// view only about the rows that changed, so an edit does not rebuild the list.
//
// The list is shared with the simulation report, which puts fixed rows of its own in place of
// the machines (ShowRows) until the next refresh.
#include <QAbstractTableModel>
#include <QStringList>
#include <string>
#include <vector>

class TLineList;

class TMachineListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Columns = 3;

    explicit TMachineListModel(QObject* parent = nullptr);

    // Shows `lines` (nullptr: no rows), the lines of library file `file`. The list must stay
    // alive and unmoved until the next ShowLines or ShowRows.
    void ShowLines(const TLineList* lines, int file);
    // Shows fixed rows (each up to three texts) with the given item flags.
    void ShowRows(const QList<QStringList>& rows, Qt::ItemFlags flags);
    void SetHeaderLabels(const QStringList& labels);
    QString HeaderLabel(int column) const;
    // The text of a cell as the view shows it; empty outside the rows.
    QString CellText(int row, int column) const;

    // The three texts of a machine line's row (UTF-8 name converted from CP932).
    static QStringList FormatRow(const std::string& line);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const QStringList& RowTexts(int row) const;
    // Tells the view of the rows that `shown` removes and inserts; false (nothing done) when
    // a reset serves better.
    bool MoveChangedRows(const std::vector<const std::string*>& shown);

    const TLineList* FLines = nullptr;
    int FFile = -1;
    bool FFixed = true;
    // Identity of each shown line: the address of its text in the library.
    std::vector<const std::string*> FShown;
    QList<QStringList> FRows; // the fixed rows
    Qt::ItemFlags FRowFlags = Qt::ItemIsEnabled;
    QStringList FHeader;
    // The last formatted row: a view asks for each cell and role of a row in turn.
    mutable int FCachedRow = -1;
    mutable QStringList FCachedTexts;
};
