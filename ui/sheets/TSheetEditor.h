#pragma once
// The sheet editor: one machine sheet's constants, its states and its outcome tables, with
// every problem shown at its cell as the user types and a live preview of the exact theory
// (it costs microseconds). OK is offered only for a sound sheet; the caller takes Result().
#include <QDialog>
#include <optional>

#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"
#include "sheets/Sheet.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QDialogButtonBox;
class QTableWidget;
class QTableWidgetItem;

class TSheetEditor : public QDialog
{
    Q_OBJECT

public:
    // The state table's columns and the outcome rows' columns.
    enum StateColumn {
        StName,
        StOdds,
        StTable,
        StSupport,
        StSpins,
        StAfter,
        StCeiling,
        StCeilingTo,
        StSupportNet, // the second edition's keys of a state from here on
        StSeconds,
        StPrizes,
        StMoves,
        StCounts,
        StOnce,
        StLooksLike,
        StColumns
    };
    enum RowColumn { RwTable, RwShare, RwBalls, RwTo, RwColumns };

    // fontSize: the window font's size in points (the settings' font size); 0 keeps the
    // parent's font. heldShare: the held share the preview's wage is taken at, as the list's.
    TSheetEditor(const Sheet& sheet, const ConditionSet& set, const HallRules& rules,
                 QWidget* parent = nullptr, int fontSize = 0, double heldShare = 0);
    ~TSheetEditor() override;

    // The sheet as the user left it at OK.
    const Sheet& Result() const { return FResult; }
    // The problems of the sheet as it stands, one text per problem.
    QStringList Problems() const;

    QLineEdit* NameEdit = nullptr;
    QLineEdit* HesoPrizeEdit = nullptr;
    QLineEdit* SupportNetEdit = nullptr;
    QLineEdit* SupportSecondsEdit = nullptr;
    QLineEdit* BaseEdit = nullptr;
    QLineEdit* DayCapEdit = nullptr;
    QTableWidget* StatesTable = nullptr;
    QTableWidget* RowsTable = nullptr;
    QListWidget* ProblemList = nullptr;
    QLabel* PreviewLabel = nullptr;
    QPushButton* OkButton = nullptr;

    void AddStateButtonClick();
    void RemoveStateButtonClick();
    void AddRowButtonClick();
    void RemoveRowButtonClick();
    void MoveRow(int delta);
    void OkButtonClick();
    // Esc and キャンセル: after a change, asks before the changes are dropped.
    void reject() override;
    // Replaces what the dialog holds by a sheet built by the quick entry (TQuickEntry).
    void QuickEntryButtonClick();
    QPushButton* QuickEntryButton = nullptr;
    QScrollArea* Scroll = nullptr;

protected:
    // Enter on a table's cell edits it (or ticks 電サポ) instead of pressing OK.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Problem {
        QWidget* Editor = nullptr;        // a constant's edit, or
        QTableWidgetItem* Cell = nullptr; // a cell
        QString Message;
    };

    void BuildWidgets();
    QGroupBox* BuildStatesBox(); // the states table and its buttons
    QGroupBox* BuildRowsBox();   // the outcome tables' rows and their buttons
    void ConnectSignals();
    void Fill(const Sheet& sheet);
    void Refresh();
    // The sheet the widgets hold, with the problems of texts that are not numbers.
    Sheet ReadSheet(std::vector<Problem>& problems) const;
    SheetState ReadStateRow(int row, std::vector<Problem>& problems) const;
    void ReadRowsTable(Sheet& sheet, std::vector<Problem>& problems) const;
    // A field or cell that holds no number, named as the screen labels it.
    void NotNumber(std::vector<Problem>& problems, QWidget* editor, QTableWidgetItem* cell,
                   const char* what) const;
    static StateColumn StateColumnOf(const std::string& key);
    void Place(const SheetIssue& issue, const std::vector<std::pair<int, int>>& rowPlaces,
               std::vector<Problem>& problems) const;
    void ShowProblems(const std::vector<Problem>& problems);
    void ShowPreview(const std::optional<Sheet>& sheet);
    QString PreviewBorders(const struct SheetTheory& theory) const;
    // The second edition's keys of a state's row: its cells from a state, and back.
    void FillStateKeys(int row, const SheetState& state);
    void ReadStateKeys(int row, SheetState& state, std::vector<Problem>& problems) const;
    // The preview's lines of the figures players check against a maker's sheet.
    static QString StateFiguresText(const Sheet& sheet, const struct SheetTheory& theory);

    // Editing aids (TSheetEditor_Editing.cpp): the choice lists of the cells that name a state
    // or a table, renames carried to every reference, keys (Enter, Ctrl+Enter, Tab, Esc),
    // mnemonics, the fit to the screen, and messages that name the row and the field as the
    // screen labels them.
    void SetUpEditing();
    void PlaceInScroll(QWidget* content, QDialogButtonBox* buttons);
    void FitToScreen();
    void AddMnemonics();
    QStringList StateNames() const;
    QStringList TableNames() const;
    void KeepNames();
    void CarryRename(QTableWidgetItem* item);
    QStringList WidgetTexts() const;
    // "状態 2行目 (st) の確率 1/" for a cell, the form's label for a constant's edit.
    QString CellPlace(const QTableWidget* table, int row, int column) const;
    QString EditPlace(const QWidget* edit) const;
    // `where` in place of the place the issue names (a grid row for a table's row).
    QString ScreenMessage(const SheetIssue& issue, const QString& where = QString()) const;
    std::vector<std::pair<const char*, QString>> KeyLabels() const;
    QString IssuePlace(const SheetPlace& place,
                       const std::vector<std::pair<const char*, QString>>& keys) const;
    void FocusNewRow(QTableWidget* table, int row, int column);

    ConditionSet FSet;
    HallRules FRules;
    double FHeldShare = 0;
    Sheet FResult;
    bool FFilling = false;
    std::vector<Problem> FProblems;
    QStringList FOpenedTexts; // what the widgets held at the start: Esc asks only after a change
    bool FCarrying = false;
};
