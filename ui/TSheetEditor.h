#pragma once
// TSheetEditor: the dialog that edits one machine sheet. Its constants are fields, its states
// one table (name, odds, outcome table, support, spins, after, ceiling spins and state), and
// its outcome tables one list of rows (table name, share, balls, to): consecutive rows of one
// name form one table, in the order the names first come. Every change is checked at once:
// a value that does not read, or breaks a rule of the sheet, marks its cell with the message
// (also listed under the tables), and the preview shows the theory of a sound sheet under the
// window's condition set. OK stores the sheet into the sheet file in memory; a sheet with a
// problem, or with the name of another machine of the file, keeps the dialog open with
// everything the user typed.
#include <QDialog>
#include <string>
#include <vector>

#include "sheets/Sheet.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTableWidgetItem;
class TSheetBrowser;

// A sound sheet to start from: one base state whose jackpots pay and return to it.
Sheet NewSheetTemplate();

class TSheetEditor : public QDialog
{
    Q_OBJECT
public:
    // `index`: the machine of file `file` being edited; -1 for a new machine.
    TSheetEditor(QWidget* parent, const Sheet& sheet, TSheetBrowser& browser, int file, int index);

    // State columns and row columns.
    enum StateColumn {
        SName,
        SOdds,
        STable,
        SSupport,
        SSpins,
        SAfter,
        SCeiling,
        SCeilingTo,
        SCount
    };
    enum RowColumn { RTable, RShare, RBalls, RTo, RCount };

    QLineEdit* NameEdit = nullptr;
    QLineEdit* HesoEdit = nullptr;
    QLineEdit* NetEdit = nullptr;
    QLineEdit* SecondsEdit = nullptr;
    QLineEdit* BaseEdit = nullptr;
    QTableWidget* States = nullptr;
    QTableWidget* Rows = nullptr;
    QListWidget* Problems = nullptr;
    QLabel* Preview = nullptr;

    // The sheet as the fields read now, and whether every field read.
    Sheet Current(bool* read = nullptr) const;
    // The message on a field or cell; empty when it has none.
    QString ProblemAt(QWidget* field) const;
    QString ProblemAt(QTableWidget* table, int row, int column) const;
    // Checks everything and repaints the marks and the preview; false when there is a problem.
    bool Check();

    void AddState();
    void RemoveState();
    void MoveState(int step);
    void AddRow();
    void RemoveRow();
    void MoveRow(int step);

    void accept() override;

private:
    void Fill(const Sheet& sheet);
    void AddStateRow(const SheetState& state);
    void AddOutcomeRow(const std::string& table, const SheetRow& row);
    void MarkField(QWidget* field, const QString& message);
    void MarkCell(QTableWidget* table, int row, int column, const QString& message);
    void ClearMarks();
    void UpdatePreview(const Sheet& sheet, bool sound);
    void Changed();

    TSheetBrowser& FBrowser;
    int FFile;
    int FIndex;
    bool FFilling = false;
    struct Mark {
        QWidget* Field = nullptr;
        QTableWidget* Table = nullptr;
        int Row = -1;
        int Column = -1;
        QString Message;
    };
    std::vector<Mark> FMarks;
};
