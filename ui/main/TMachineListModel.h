#pragma once
// TMachineListModel: the rows of the main window's machine list. In its usual state it reads
// the lines of one library file and formats a row (name, "1/%0.1f" of Ratio, type name, the
// border at 等価) only when a view asks for it, so a file of 100 000 machines costs no text per
// row. ShowLines, called by every refresh, compares the lines with those shown before by identity
// (the library shares a line's text between the file and the undo snapshot until it changes) and
// tells the view only about the rows that changed, so an edit does not rebuild the list.
//
// The list is shared with the simulation report, which puts fixed rows of its own in place of
// the machines (ShowRows) until the next refresh.
//
// Row i of this model is line i of the file, always: the view sorts through a proxy
// (TMachineListSorter), which asks SortKey for the order of a column.
#include <QAbstractTableModel>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TLineList;

class TMachineListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Columns = 4;
    enum Column { NameColumn, RatioColumn, TypeColumn, BorderColumn };
    // Rows first..last, each pair.
    using RowRanges = std::vector<std::pair<int, int>>;

    explicit TMachineListModel(QObject* parent = nullptr);

    // Shows `lines` (nullptr: no rows), the lines of library file `file`. The list must stay
    // alive and unmoved until the next ShowLines or ShowRows.
    void ShowLines(const TLineList* lines, int file);
    // Shows fixed rows (each up to four texts) with the given item flags.
    void ShowRows(const QList<QStringList>& rows, Qt::ItemFlags flags);
    void SetHeaderLabels(const QStringList& labels);
    QString HeaderLabel(int column) const;
    // The text of a cell as the view shows it; empty outside the rows.
    QString CellText(int row, int column) const;

    // True while the rows are a file's lines (not the report's).
    bool ShowsLines() const { return !FFixed; }

    // The four texts of a machine line's row (UTF-8 name converted from CP932).
    static QStringList FormatRow(const std::string& line);
    // A classic machine's border at 等価 from its line (4-yen lending, cash, the payout
    // multiplier the line holds); empty when the line gives no payback.
    static std::optional<double> EqualBorder(std::string_view line);
    // What row `row` sorts by in `column`: its place in the file for the name (the file is in
    // the names' order), the odds, the type, the border (no border after every border).
    double SortKey(int row, int column) const;
    // Keeps the keys of `column` beside the rows from now on (-1: none), so that a sort by it
    // compares numbers instead of reading lines: the sorter's choice.
    void KeepSortKeys(int column);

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
    void RemoveRows(const RowRanges& removals);
    void InsertRows(const std::vector<const std::string*>& shown, const RowRanges& insertions);
    static double LineSortKey(const std::string& line, int column);
    void ComputeSortKeys();

    const TLineList* FLines = nullptr;
    int FFile = -1;
    bool FFixed = true;
    // Identity of each shown line: the address of its text in the library.
    std::vector<const std::string*> FShown;
    // The sort keys of column FKeyColumn, one per shown line, kept in step with FShown.
    int FKeyColumn = -1;
    std::vector<double> FSortKeys;
    QList<QStringList> FRows; // the fixed rows
    Qt::ItemFlags FRowFlags = Qt::ItemIsEnabled;
    QStringList FHeader;
    // The last formatted row: a view asks for each cell and role of a row in turn.
    mutable int FCachedRow = -1;
    mutable QStringList FCachedTexts;
};
