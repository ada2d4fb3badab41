/*
 * Edits a machine's sheet in a dialog: the constants in line edits, the states in one grid, and
 * the outcome rows of the payout tables flattened into a second grid. Fill writes the sheet into
 * the widgets once. After that a change in them runs Refresh, which reads a new Sheet back, adds
 * the issues of ValidateSheet, marks where they lie, renews the preview and sets the OK button.
 * FResult takes the new sheet only when no problem is left, so it holds the last valid one. Code
 * that changes several cells sets FFilling first, clears it afterwards and then calls Refresh, so
 * that a half-changed grid is not read.
 */
#include "ui/sheets/TSheetEditor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/HallTerms.h"
#include "platform/ConvertError.h"
#include "platform/NumberText.h"
#include "platform/TypedNumber.h"
#include "sheets/SheetTheory.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiText.h"

namespace
{

// The background of a cell with a problem. ShowProblems writes the same three values into the
// style sheet of a line edit, so both must change together.
const QColor ProblemColor(255, 210, 210);

// Fill and FillStateKeys put this text into the widgets, and the next Refresh reads it back, so it
// has to stay a form that ReadNumber and ReadOdds accept.
QString Number(double value)
{
    return QString::fromStdString(SheetNumberText(value));
}

// A typed number of the whole text (full-width forms, separators and blanks around it allowed).
bool ReadNumber(const QString& text, double& value)
{
    return TryReadTypedFloat(text.toStdString(), value);
}

// A typed whole number of the 32-bit range; false when the text cannot be read as one. An empty
// text has to be dealt with first where a blank means "not given", as with the day cap, the spins
// and the ceiling.
bool ReadWhole(const QString& text, int32_t& value)
{
    return TryReadTypedInt(text.toStdString(), value);
}

// An odds cell also takes the "1/319.7" a maker's sheet prints.
bool ReadOdds(const QString& text, double& value)
{
    return TryReadTypedOdds(text.toStdString(), value);
}

// A grid cell has no item until one is set, so a missing item reads as an empty text here instead
// of being dereferenced.
QString CellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Gives the cell's item and creates it when there is none. setItem hands the item to the table,
// which deletes it later, so callers only borrow the pointer. The row must exist already, since
// setItem does not add rows.
QTableWidgetItem* Cell(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

} // namespace

// The widgets must exist before Fill writes to them, and Refresh comes after both because Fill
// holds it back. FResult starts as the given sheet, so it has a value even when that sheet has
// problems and Refresh does not replace it.
TSheetEditor::TSheetEditor(const Sheet& sheet, const ConditionSet& set, const HallRules& rules,
                           QWidget* parent, int fontSize, double heldShare)
    : QDialog(parent), FSet(set), FRules(rules), FHeldShare(heldShare), FResult(sheet)
{
    setWindowTitle(U("機種表の編集"));
    // The font is set before the widgets are built, so that they take it over from the dialog as
    // its children. A size of 0 or less keeps the default font.
    if (fontSize > 0)
        setFont(QFont(WindowFontFamily, fontSize));
    BuildWidgets();
    Fill(sheet);
    ConnectSignals();
    SetUpEditing();
    Refresh();
    // Taken last, so that the snapshot holds the texts as Fill wrote them, before the user has
    // typed anything.
    FOpenedTexts = WidgetTexts();
}

// The edits are made without a parent; they get one when their form joins the layout of `content`.
// The members kept here are the ones that Fill, ReadSheet and Refresh work on later.
void TSheetEditor::BuildWidgets()
{
    NameEdit = new QLineEdit;
    HesoPrizeEdit = new QLineEdit;
    SupportNetEdit = new QLineEdit;
    SupportSecondsEdit = new QLineEdit;
    BaseEdit = new QLineEdit;
    DayCapEdit = new QLineEdit;
    // An empty edit is a valid entry and means no cap, which the placeholder shows; ReadSheet then
    // leaves DayCap unset.
    DayCapEdit->setPlaceholderText(U("なし"));
    auto* constants = new QFormLayout;
    constants->addRow(U("機種名"), NameEdit);
    constants->addRow(U("ヘソ賞球 (玉)"), HesoPrizeEdit);
    constants->addRow(U("電サポ中の増減 (玉/回転)"), SupportNetEdit);
    constants->addRow(U("電サポ中の1回転 (秒)"), SupportSecondsEdit);
    constants->addRow(U("通常状態"), BaseEdit);
    constants->addRow(U("1日の出玉の上限 (玉)"), DayCapEdit);

    ProblemList = new QListWidget;
    ProblemList->setMaximumHeight(90);
    PreviewLabel = new QLabel;
    PreviewLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* previewBox = new QGroupBox(U("理論値 (現在の条件)"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(PreviewLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    // OK goes through OkButtonClick and not straight to accept, because a cell may still be open
    // for editing and the sheet has to be checked once more with its text.
    connect(buttons, &QDialogButtonBox::accepted, this, &TSheetEditor::OkButtonClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addLayout(constants);
    layout->addWidget(BuildStatesBox());
    layout->addWidget(BuildRowsBox());
    layout->addWidget(ProblemList);
    layout->addWidget(previewBox);
    PlaceInScroll(content, buttons);
}

// The header labels go by position, so they must stand in the order of the St column numbers, and
// there must be one for each of the StColumns columns. A new column also needs its place in the
// filling and the reading code, and in StateColumnOf if the model reports issues on its key.
QGroupBox* TSheetEditor::BuildStatesBox()
{
    StatesTable = new QTableWidget(0, StColumns);
    StatesTable->setHorizontalHeaderLabels(
        {U("状態名"), U("確率 1/"), U("出玉テーブル"), U("電サポ"), U("回転数"), U("終了後"),
         U("天井"), U("天井後"), U("電サポ増減"), U("1回転 (秒)"), U("小当り 確率:玉"),
         U("移行 確率:先:から:r"), U("天井の計数"), U("天井1回"), U("見た目")});
    StatesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* addState = new QPushButton(U("状態を追加"));
    auto* removeState = new QPushButton(U("状態を削除"));
    connect(addState, &QPushButton::clicked, this, &TSheetEditor::AddStateButtonClick);
    connect(removeState, &QPushButton::clicked, this, &TSheetEditor::RemoveStateButtonClick);

    auto* stateButtons = new QHBoxLayout;
    stateButtons->addWidget(addState);
    stateButtons->addWidget(removeState);
    stateButtons->addStretch();
    auto* box = new QGroupBox(U("状態"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(StatesTable);
    layout->addLayout(stateButtons);
    return box;
}

// One grid holds the rows of every payout table; the first column says which table a row belongs
// to. The labels go by position here too and must follow the Rw column numbers. The up and down
// buttons share MoveRow, with -1 and 1 as the step.
QGroupBox* TSheetEditor::BuildRowsBox()
{
    RowsTable = new QTableWidget(0, RwColumns);
    RowsTable->setHorizontalHeaderLabels(
        {U("出玉テーブル"), U("振り分け (%)"), U("出玉 (玉)"), U("移行先")});
    RowsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* addRow = new QPushButton(U("行を追加"));
    auto* removeRow = new QPushButton(U("行を削除"));
    auto* rowUp = new QPushButton(U("上へ"));
    auto* rowDown = new QPushButton(U("下へ"));
    connect(addRow, &QPushButton::clicked, this, &TSheetEditor::AddRowButtonClick);
    connect(removeRow, &QPushButton::clicked, this, &TSheetEditor::RemoveRowButtonClick);
    connect(rowUp, &QPushButton::clicked, this, [this] { MoveRow(-1); });
    connect(rowDown, &QPushButton::clicked, this, [this] { MoveRow(1); });

    auto* rowButtons = new QHBoxLayout;
    for (QPushButton* button : {addRow, removeRow, rowUp, rowDown})
        rowButtons->addWidget(button);
    rowButtons->addStretch();
    auto* box = new QGroupBox(U("出玉テーブル"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(RowsTable);
    layout->addLayout(rowButtons);
    return box;
}

// textChanged and itemChanged also fire when the code itself sets a text, a check mark or a cell's
// background. That is why Fill and the row buttons work under FFilling, and why ShowProblems
// blocks the signals of the grids while it colours them.
void TSheetEditor::ConnectSignals()
{
    for (QLineEdit* edit :
         {NameEdit, HesoPrizeEdit, SupportNetEdit, SupportSecondsEdit, BaseEdit, DayCapEdit})
        connect(edit, &QLineEdit::textChanged, this, &TSheetEditor::Refresh);
    connect(StatesTable, &QTableWidget::itemChanged, this, &TSheetEditor::Refresh);
    connect(RowsTable, &QTableWidget::itemChanged, this, &TSheetEditor::Refresh);
}

// Writes the sheet into the widgets with Refresh held back; the caller has to call Refresh
// afterwards. Optional values that are not set become empty texts, which ReadSheet turns into
// unset values again.
void TSheetEditor::Fill(const Sheet& sheet)
{
    FFilling = true;
    NameEdit->setText(QString::fromStdString(sheet.Name));
    HesoPrizeEdit->setText(QString::number(sheet.HesoPrize));
    SupportNetEdit->setText(Number(sheet.SupportNet));
    SupportSecondsEdit->setText(Number(sheet.SupportSeconds));
    BaseEdit->setText(QString::fromStdString(sheet.Base));
    DayCapEdit->setText(sheet.DayCap ? QString::number(*sheet.DayCap) : QString());
    StatesTable->setRowCount(static_cast<int>(sheet.States.size()));
    for (int r = 0; r < static_cast<int>(sheet.States.size()); ++r) {
        const SheetState& state = sheet.States[static_cast<size_t>(r)];
        Cell(StatesTable, r, StName)->setText(QString::fromStdString(state.Name));
        Cell(StatesTable, r, StOdds)->setText(Number(state.Odds));
        Cell(StatesTable, r, StTable)->setText(QString::fromStdString(state.Table));
        QTableWidgetItem* support = Cell(StatesTable, r, StSupport);
        // The flags leave out Qt::ItemIsEditable, so the cell can only be ticked and no text can
        // be typed beside its box.
        support->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        support->setCheckState(state.Support ? Qt::Checked : Qt::Unchecked);
        Cell(StatesTable, r, StSpins)
            ->setText(state.Spins ? QString::number(*state.Spins) : QString());
        Cell(StatesTable, r, StAfter)->setText(QString::fromStdString(state.After));
        Cell(StatesTable, r, StCeiling)
            ->setText(state.Ceiling ? QString::number(state.Ceiling->Spins) : QString());
        Cell(StatesTable, r, StCeilingTo)
            ->setText(state.Ceiling ? QString::fromStdString(state.Ceiling->To) : QString());
        FillStateKeys(r, state);
    }
    // The rows of the tables are counted first because the grid must have its size before items
    // are set. Two tables with 3 and 2 outcomes give 5 grid rows, each with its table's name
    // repeated in the first column.
    int rows = 0;
    for (const SheetTable& table : sheet.Tables)
        rows += static_cast<int>(table.Rows.size());
    RowsTable->setRowCount(rows);
    int r = 0;
    for (const SheetTable& table : sheet.Tables)
        for (const SheetRow& row : table.Rows) {
            Cell(RowsTable, r, RwTable)->setText(QString::fromStdString(table.Name));
            Cell(RowsTable, r, RwShare)->setText(Number(row.Share));
            Cell(RowsTable, r, RwBalls)->setText(QString::number(row.Balls));
            Cell(RowsTable, r, RwTo)->setText(QString::fromStdString(row.To));
            ++r;
        }
    FFilling = false;
}

// Records a text that could not be read, with its place in front of the message. Either `cell` or
// `editor` is given; the cell decides when it is not null. The pointer is kept in the problem,
// since ShowProblems marks it and Refresh compares it to drop a second message on the same place.
void TSheetEditor::NotNumber(std::vector<Problem>& problems, QWidget* editor,
                             QTableWidgetItem* cell, const char* what) const
{
    const QString place =
        cell ? CellPlace(cell->tableWidget(), cell->row(), cell->column()) : EditPlace(editor);
    problems.push_back({editor, cell, place + U(": ") + U(what)});
}

// Reads every widget through to the end and collects the problems on the way, so that the list can
// show them together. The sheet returned is usable as a result only if `problems` stayed empty;
// otherwise some of its numbers were never properly read.
Sheet TSheetEditor::ReadSheet(std::vector<Problem>& problems) const
{
    Sheet sheet;
    sheet.Name = NameEdit->text().toStdString();
    if (!ReadWhole(HesoPrizeEdit->text(), sheet.HesoPrize))
        NotNumber(problems, HesoPrizeEdit, nullptr, "整数で入力してください");
    if (!ReadNumber(SupportNetEdit->text(), sheet.SupportNet))
        NotNumber(problems, SupportNetEdit, nullptr, "数で入力してください");
    if (!ReadNumber(SupportSecondsEdit->text(), sheet.SupportSeconds))
        NotNumber(problems, SupportSecondsEdit, nullptr, "数で入力してください");
    sheet.Base = BaseEdit->text().trimmed().toStdString();
    // The cap is optional: blank means none and is no problem, while any other text must be a
    // whole number.
    if (const QString cap = DayCapEdit->text().trimmed(); !cap.isEmpty()) {
        int32_t value = 0;
        if (ReadWhole(cap, value))
            sheet.DayCap = value;
        else
            NotNumber(problems, DayCapEdit, nullptr, "1日の出玉の上限は整数で入力してください");
    }
    for (int r = 0; r < StatesTable->rowCount(); ++r)
        sheet.States.push_back(ReadStateRow(r, problems));
    ReadRowsTable(sheet, problems);
    return sheet;
}

// Reads one grid row into one state. Refresh's marks rely on ReadSheet adding the states in grid
// order, so that a state's index in the sheet is also its row in the grid.
SheetState TSheetEditor::ReadStateRow(int r, std::vector<Problem>& problems) const
{
    SheetState state;
    state.Name = CellText(StatesTable, r, StName).trimmed().toStdString();
    if (!ReadOdds(CellText(StatesTable, r, StOdds), state.Odds))
        NotNumber(problems, nullptr, StatesTable->item(r, StOdds), "数で入力してください");
    state.Table = CellText(StatesTable, r, StTable).trimmed().toStdString();
    const QTableWidgetItem* support = StatesTable->item(r, StSupport);
    state.Support = support && support->checkState() == Qt::Checked;
    const QString spins = CellText(StatesTable, r, StSpins).trimmed();
    if (!spins.isEmpty()) {
        int32_t value = 0;
        if (ReadWhole(spins, value))
            state.Spins = value;
        else
            NotNumber(problems, nullptr, StatesTable->item(r, StSpins), "整数で入力してください");
    }
    state.After = CellText(StatesTable, r, StAfter).trimmed().toStdString();
    const QString ceiling = CellText(StatesTable, r, StCeiling).trimmed();
    // A ceiling exists only when its spin count is filled in. The state it leads to is read
    // together with it and is not looked at while the count is blank.
    if (!ceiling.isEmpty()) {
        int32_t value = 0;
        if (ReadWhole(ceiling, value))
            state.Ceiling = SheetCeiling::Of(
                value, CellText(StatesTable, r, StCeilingTo).trimmed().toStdString());
        else
            NotNumber(problems, nullptr, StatesTable->item(r, StCeiling), "整数で入力してください");
    }
    // Must come after the ceiling has been read, because the counted states and the once mark are
    // stored inside state.Ceiling.
    ReadStateKeys(r, state, problems);
    return state;
}

// Rebuilds the tables from the flat grid by the name in the first column. Tables come in the order
// in which their names first appear, and the rows of one table need not be neighbours: grid rows
// A, B, A give table A with two rows and table B with one.
void TSheetEditor::ReadRowsTable(Sheet& sheet, std::vector<Problem>& problems) const
{
    for (int r = 0; r < RowsTable->rowCount(); ++r) {
        const std::string name = CellText(RowsTable, r, RwTable).trimmed().toStdString();
        int table = sheet.TableIndex(name);
        if (table < 0) {
            sheet.Tables.push_back({name, {}});
            table = static_cast<int>(sheet.Tables.size()) - 1;
        }
        SheetRow row;
        if (!ReadNumber(CellText(RowsTable, r, RwShare), row.Share))
            NotNumber(problems, nullptr, RowsTable->item(r, RwShare), "数で入力してください");
        if (!ReadWhole(CellText(RowsTable, r, RwBalls), row.Balls))
            NotNumber(problems, nullptr, RowsTable->item(r, RwBalls), "整数で入力してください");
        row.To = CellText(RowsTable, r, RwTo).trimmed().toStdString();
        // The row is added even when one of its numbers could not be read. Otherwise the later
        // rows of its table would move up by one and no longer match the places that Refresh
        // counts out for them.
        sheet.Tables[static_cast<size_t>(table)].Rows.push_back(row);
    }
}

// The states table's column of a state's key in the file.
TSheetEditor::StateColumn TSheetEditor::StateColumnOf(const std::string& key)
{
    static const std::pair<const char*, StateColumn> exact[] = {
        {"odds", StOdds},
        {"table", StTable},
        {"support", StSupport},
        {"spins", StSpins},
        {"after", StAfter},
        {"ceiling", StCeiling},
        {"support_net", StSupportNet},
        {"seconds", StSeconds},
        {"ceiling.counts", StCounts},
        {"ceiling.once", StOnce},
        {"looks_like", StLooksLike},
    };
    // The comparison is by content, since `key` is a std::string. The exact names go first; the
    // list keys below are matched by their beginning only.
    for (const auto& [name, column] : exact)
        if (key == name)
            return column;
    // rfind with start position 0 succeeds only at the very beginning, so this takes "prizes" and
    // any longer key that starts with it. The same holds for "moves" below.
    if (key.rfind("prizes", 0) == 0)
        return StPrizes;
    if (key.rfind("moves", 0) == 0)
        return StMoves;
    // A key that matches nothing falls to the name column, so that the issue still marks the right
    // row.
    return StName;
}

// Where the widgets show a problem of the model: a constant's edit or a table cell.
void TSheetEditor::Place(const SheetIssue& issue, const std::vector<std::pair<int, int>>& rowPlaces,
                         std::vector<Problem>& problems) const
{
    Problem problem;
    problem.Message = ScreenMessage(issue);
    const SheetPlace& place = issue.Place;
    // Turns the key of an outcome row into its grid column; a key other than the three named falls
    // to the column of the table's name.
    auto rowColumn = [](const std::string& key) {
        return key == "share" ? RwShare : key == "balls" ? RwBalls : key == "to" ? RwTo : RwTable;
    };
    switch (place.Of) {
    // A key without an edit of its own leaves Editor null. The problem then appears in the list
    // only, with no widget marked.
    case SheetPlace::Kind::Machine:
        problem.Editor = place.Key == "heso_prize"        ? HesoPrizeEdit
                         : place.Key == "support_net"     ? SupportNetEdit
                         : place.Key == "support_seconds" ? SupportSecondsEdit
                         : place.Key == "base"            ? BaseEdit
                         : place.Key == "name"            ? NameEdit
                         : place.Key == "day_cap"         ? DayCapEdit
                                                          : nullptr;
        break;
    case SheetPlace::Kind::State:
        // The state's index serves as the grid row, because the states were read one per row from
        // the top.
        problem.Cell = StatesTable->item(place.State, StateColumnOf(place.Key));
        break;
    case SheetPlace::Kind::Table:
    case SheetPlace::Kind::Row:
        // Looks for the grid row that the issue's table and row were read from. An issue on a
        // whole table takes the first row with that table, while one on a single row must match
        // both numbers.
        for (size_t r = 0; r < rowPlaces.size(); ++r)
            if (rowPlaces[r].first == place.Table &&
                (place.Of == SheetPlace::Kind::Table || rowPlaces[r].second == place.Row)) {
                problem.Cell = RowsTable->item(
                    static_cast<int>(r),
                    place.Of == SheetPlace::Kind::Table ? RwTable : rowColumn(place.Key));
                // The message is made again with the grid's own place. With grid rows A, B, A the
                // second row of table A stands third on the screen, so its number within the table
                // would send the user to the wrong line.
                if (place.Of == SheetPlace::Kind::Row && problem.Cell)
                    problem.Message = ScreenMessage(
                        issue, CellPlace(RowsTable, problem.Cell->row(), problem.Cell->column()));
                break;
            }
        break;
    }
    // Exactly one problem is added per call, even when no widget was found for it. Refresh counts
    // on this when it takes problems.back() as the one just placed, and the entry keeps OK
    // disabled.
    problems.push_back(problem);
}

// The one way from the widgets to the problems, the preview and the OK button. It does nothing
// while FFilling is set, so whoever sets that flag must clear it before calling.
void TSheetEditor::Refresh()
{
    if (FFilling)
        return;
    std::vector<Problem> problems;
    const Sheet sheet = ReadSheet(problems);
    // Each row of the outcome grid as (table, row) of the sheet it reads into.
    std::vector<std::pair<int, int>> rowPlaces;
    {
        // Numbers the rows within each table the way ReadRowsTable stored them: A, B, A gives
        // (0,0), (1,0), (0,1). TableIndex finds each name here, because the sheet was just read
        // from the same cells with the same trimming; a change to the trimming has to be made in
        // both places.
        std::vector<int> counts(sheet.Tables.size(), 0);
        for (int r = 0; r < RowsTable->rowCount(); ++r) {
            const int table =
                sheet.TableIndex(CellText(RowsTable, r, RwTable).trimmed().toStdString());
            rowPlaces.emplace_back(table, counts[static_cast<size_t>(table)]++);
        }
    }
    const bool numbersRead = problems.empty();
    // The first `unread` entries are the texts that failed to read. The number is taken before
    // Place adds the model's issues, so that those are compared with the unreadable texts only and
    // not with each other.
    const size_t unread = problems.size();
    for (const SheetIssue& issue : ValidateSheet(sheet)) {
        Place(issue, rowPlaces, problems);
        // A text that is not a number is told once, not again as the value it read as.
        const Problem& placed = problems.back();
        // For example, "abc" in an odds cell is recorded by ReadSheet, and an issue of
        // ValidateSheet on the same cell is taken off again. The null checks keep problems without
        // a cell or an edit from counting as the same place.
        for (size_t i = 0; i < unread; ++i)
            if ((placed.Cell && placed.Cell == problems[i].Cell) ||
                (placed.Editor && placed.Editor == problems[i].Editor)) {
                problems.pop_back();
                break;
            }
    }
    ShowProblems(problems);
    ShowPreview(problems.empty() && numbersRead ? std::optional<Sheet>(sheet) : std::nullopt);
    OkButton->setEnabled(problems.empty());
    // With a problem left, FResult stays as it was and keeps the last sheet that passed.
    if (problems.empty())
        FResult = sheet;
}

// Wipes the marks from every cell and edit and then sets those of `problems`, so that a mark goes
// away once its cause is gone. The list gets each message; where two problems share a cell, its
// tooltip shows the later one.
void TSheetEditor::ShowProblems(const std::vector<Problem>& problems)
{
    // Clear the marks of the last look without raising another change.
    const bool statesBlocked = StatesTable->blockSignals(true);
    const bool rowsBlocked = RowsTable->blockSignals(true);
    for (QTableWidget* table : {StatesTable, RowsTable})
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem* item = table->item(r, c)) {
                    item->setBackground(QBrush());
                    item->setToolTip(QString());
                }
    // These edits need no blocking: a style sheet or a tooltip does not change the text, so
    // textChanged does not fire.
    for (QLineEdit* edit :
         {NameEdit, HesoPrizeEdit, SupportNetEdit, SupportSecondsEdit, BaseEdit, DayCapEdit}) {
        edit->setStyleSheet(QString());
        edit->setToolTip(QString());
    }
    ProblemList->clear();
    for (const Problem& problem : problems) {
        ProblemList->addItem(problem.Message);
        if (problem.Cell) {
            problem.Cell->setBackground(ProblemColor);
            problem.Cell->setToolTip(problem.Message);
        } else if (auto* edit = qobject_cast<QLineEdit*>(problem.Editor)) {
            edit->setStyleSheet(QStringLiteral("background: rgb(255, 210, 210);"));
            edit->setToolTip(problem.Message);
        }
    }
    // Puts back the state found at the start and not simply false, so that a caller's own blocking
    // would survive.
    StatesTable->blockSignals(statesBlocked);
    RowsTable->blockSignals(rowsBlocked);
    // Kept for Problems and OkButtonClick. The copy holds plain pointers to cells, which are
    // outdated once a row is removed, until the next Refresh replaces them.
    FProblems = problems;
}

// The borders at 等価 and at the hall's rate, as the list's F8 box words them (cash, replay
// with its fee, held), so that the entry can be checked against the maker's 等価 border.
QString TSheetEditor::PreviewBorders(const SheetTheory& theory) const
{
    const double ballsPerSpin = BallsPerSpin(theory);
    const FigureTable table = BorderTable(ballsPerSpin, FSet, FRules);
    // The table's rows are BorderList's, in its order: 等価 first, and the hall's flagged.
    const std::vector<BorderListRow> rates =
        BorderList(ballsPerSpin, FRules.Lend, ExchangeRate(FRules, FSet));
    // Keeps the headers and takes over only the rows wanted below, so that BorderTableText can lay
    // out the shorter table as usual.
    FigureTable shown{table.Headers, {}};
    // Both lists are walked by the same index, up to the shorter one. If the first row is also the
    // hall's rate it is shown once, since one test covers both cases.
    for (size_t i = 0; i < rates.size() && i < table.Rows.size(); ++i)
        if (i == 0 || rates[i].Hall)
            shown.Rows.push_back(table.Rows[i]);
    QString text;
    // Each line gets the word in front and a line break behind, and empty lines are dropped.
    // ShowPreview relies on that last break to start its next figure on a new line.
    for (const QString& line : QString::fromStdString(BorderTableText(shown)).split(u'\n'))
        if (!line.isEmpty())
            text += U("ボーダー ") + line + U("\n");
    return text;
}

// Shows the figures of a valid sheet, or a hint when there is none. A sheet can pass validation
// and still fail in the calculation; the label then shows the message of the ECalculationError,
// and OK stays enabled because it depends on the problems only.
void TSheetEditor::ShowPreview(const std::optional<Sheet>& sheet)
{
    if (!sheet) {
        PreviewLabel->setText(U("（誤りを直すと理論値が表示されます）"));
        return;
    }
    try {
        const SheetTheory theory =
            ComputeSheetTheory(*sheet, MakeSheetMoney(FSet, FRules, FSet.Sennen, FHeldShare));
        // The wage reads as the sheet list and the status bar write it (rounded, signed), with
        // the share they take once the player chose one.
        const QString share =
            FHeldShare > 0 || FRules.Replay
                ? QString::fromStdString(" (" + SheetShareTerm(FHeldShare, FRules) + ")")
                : QString();
        QString text = U("時給 %1%2   回転単価 %3円   1時間 %4回転\n")
                           .arg(WageText(theory.Wage.HourlyWage), share)
                           .arg(theory.Wage.NetPerSpin, 0, 'f', 2)
                           .arg(theory.Wage.SpinsPerHour, 0, 'f', 1);
        text += PreviewBorders(theory);
        text += U("平均連チャン数 (初当り1回から) %1   1サイクルの訪問:")
                    .arg(theory.MeanJackpotsPerBaseJackpot, 0, 'f', 3);
        // Visits is read by the index of the state, so it must have an entry for each state of the
        // sheet, in the same order.
        for (size_t i = 0; i < sheet->States.size(); ++i)
            text += U(" %1 %2")
                        .arg(QString::fromStdString(sheet->States[i].Name))
                        .arg(theory.Visits[i], 0, 'f', 3);
        text += StateFiguresText(*sheet, theory);
        // Appears only for a sheet whose theory has a ceiling. A ceiling without a break-even
        // point is written as "none" in place of a spin count.
        if (theory.Ceiling)
            text += U("\n遊タイム %1回転: 損益分岐 %2")
                        .arg(theory.Ceiling->Spins)
                        .arg(theory.Ceiling->BreakEven ? U("%1回転").arg(*theory.Ceiling->BreakEven)
                                                       : U("なし"));
        PreviewLabel->setText(text);
    } catch (const ECalculationError& e) {
        PreviewLabel->setText(Qs(e.Message));
    }
}

// The messages as the last Refresh left them; nothing is read again here.
QStringList TSheetEditor::Problems() const
{
    QStringList list;
    for (const Problem& problem : FProblems)
        list << problem.Message;
    return list;
}

// Appends at the end, so that the rows of the other states do not move.
void TSheetEditor::AddStateButtonClick()
{
    const int r = StatesTable->rowCount();
    FFilling = true;
    StatesTable->insertRow(r);
    // Each cell gets an item at once. Place and ReadStateKeys fetch items to mark, and a cell
    // without one could not be coloured.
    for (int c = 0; c < StColumns; ++c)
        Cell(StatesTable, r, c);
    QTableWidgetItem* support = StatesTable->item(r, StSupport);
    support->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    support->setCheckState(Qt::Unchecked);
    // An empty state supplies the blank texts for the remaining keys and gives the once cell its
    // tick box.
    FillStateKeys(r, SheetState{});
    FFilling = false;
    Refresh();
    FocusNewRow(StatesTable, r, StName);
}

// Does nothing without a current row. Removing a row does not raise itemChanged, so Refresh has to
// be called by hand, or the problems and the result would still contain the removed state.
void TSheetEditor::RemoveStateButtonClick()
{
    if (StatesTable->currentRow() < 0)
        return;
    StatesTable->removeRow(StatesTable->currentRow());
    Refresh();
}

// Inserts below the current row, or at the end when there is none: with row 2 current the new one
// becomes row 3.
void TSheetEditor::AddRowButtonClick()
{
    const int current = RowsTable->currentRow();
    const int r = current < 0 ? RowsTable->rowCount() : current + 1;
    FFilling = true;
    RowsTable->insertRow(r);
    for (int c = 0; c < RwColumns; ++c)
        Cell(RowsTable, r, c);
    // A new row joins the table of the row it follows.
    if (current >= 0)
        RowsTable->item(r, RwTable)->setText(CellText(RowsTable, current, RwTable));
    FFilling = false;
    Refresh();
    // Where the table's name was copied from the row above, the share is the first thing left to
    // type; without a row to copy from, the name is.
    FocusNewRow(RowsTable, r, current >= 0 ? RwShare : RwTable);
}

void TSheetEditor::RemoveRowButtonClick()
{
    if (RowsTable->currentRow() < 0)
        return;
    RowsTable->removeRow(RowsTable->currentRow());
    Refresh();
}

// Swaps the current row with its neighbour, and stops at both ends and when no row is current. The
// order counts beyond looks: ReadRowsTable takes the order of outcomes, and of the tables by first
// appearance, from the grid.
void TSheetEditor::MoveRow(int delta)
{
    const int from = RowsTable->currentRow();
    const int to = from + delta;
    if (from < 0 || to < 0 || to >= RowsTable->rowCount())
        return;
    FFilling = true;
    for (int c = 0; c < RwColumns; ++c) {
        // Both items are taken out before either is put back. setItem deletes the item it finds in
        // a cell, so setting one first would destroy the other.
        QTableWidgetItem* a = RowsTable->takeItem(from, c);
        QTableWidgetItem* b = RowsTable->takeItem(to, c);
        RowsTable->setItem(from, c, b);
        RowsTable->setItem(to, c, a);
    }
    FFilling = false;
    // The current cell follows the moved row, so that pressing the button again moves the same row
    // further.
    RowsTable->setCurrentCell(to, RowsTable->currentColumn());
    Refresh();
}

void TSheetEditor::OkButtonClick()
{
    // A cell still being edited is taken as typed.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    // Checked once more before closing, so that the decision rests on the text just taken over and
    // not on the state in which the button was enabled. With a problem left, the dialog stays open
    // and shows it.
    Refresh();
    if (!FProblems.empty())
        return;
    accept();
}

// The second edition's keys in a state's row. Lists are typed as the file reads them, one item
// after another with ", ": small prizes "odds:balls" ("6:10, 1/50:200"), moves
// "odds:state[:from[:r]]" (r: the move resets the counters), the ceiling's counted states by
// name.
namespace
{

QString PrizesText(const std::vector<SheetPrize>& prizes)
{
    QStringList items;
    for (const SheetPrize& prize : prizes)
        items << Number(prize.Odds) + QStringLiteral(":") + QString::number(prize.Balls);
    return items.join(QStringLiteral(", "));
}

// The parts after the state's name are written only when needed. The reset mark is the fourth part
// by position, so a move that resets with From 0 is still written with it, as in "50:A:0:r", while
// From 10 without a reset gives "50:A:10".
QString MovesText(const std::vector<SheetMove>& moves)
{
    QStringList items;
    for (const SheetMove& move : moves) {
        QString item = Number(move.Odds) + QStringLiteral(":") + QString::fromStdString(move.To);
        if (move.From != 0 || move.Resets)
            item += QStringLiteral(":") + QString::number(move.From);
        if (move.Resets)
            item += QStringLiteral(":r");
        items << item;
    }
    return items.join(QStringLiteral(", "));
}

// Splits at commas, trims each item and drops the empty ones, so "a, , b," gives a and b. A blank
// text gives no items, which the two readers below accept as an empty list.
QStringList Items(const QString& text)
{
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// Stops at the first item that is not exactly "odds:balls". The items before it stay in `prizes`,
// so on false the list is incomplete; ReadStateKeys then records a problem, which keeps the sheet
// out of FResult.
bool ReadPrizes(const QString& text, std::vector<SheetPrize>& prizes)
{
    for (const QString& item : Items(text)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        SheetPrize prize;
        if (parts.size() != 2 || !ReadOdds(parts[0], prize.Odds) ||
            !ReadWhole(parts[1], prize.Balls))
            return false;
        prizes.push_back(prize);
    }
    return true;
}

// Takes two to four parts per item. The third must be a whole number and the fourth exactly "r",
// so "50:A:r" is refused: a reset needs its From written out, as MovesText does. On false the
// moves read so far stay in the list.
bool ReadMoves(const QString& text, std::vector<SheetMove>& moves)
{
    for (const QString& item : Items(text)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        SheetMove move;
        if (parts.size() < 2 || parts.size() > 4 || !ReadOdds(parts[0], move.Odds))
            return false;
        move.To = parts[1].trimmed().toStdString();
        if (parts.size() >= 3 && !ReadWhole(parts[2], move.From))
            return false;
        if (parts.size() == 4) {
            if (parts[3].trimmed() != QStringLiteral("r"))
                return false;
            move.Resets = true;
        }
        moves.push_back(move);
    }
    return true;
}

} // namespace

// Writes the remaining columns of a state's row, for Fill and for a newly added state. Both call
// it under FFilling, since each text set here would otherwise start a Refresh.
void TSheetEditor::FillStateKeys(int row, const SheetState& state)
{
    Cell(StatesTable, row, StSupportNet)
        ->setText(state.SupportNet ? Number(*state.SupportNet) : QString());
    Cell(StatesTable, row, StSeconds)->setText(state.Seconds ? Number(*state.Seconds) : QString());
    Cell(StatesTable, row, StPrizes)->setText(PrizesText(state.Prizes));
    Cell(StatesTable, row, StMoves)->setText(MovesText(state.Moves));
    QStringList counts;
    if (state.Ceiling && state.Ceiling->Counts)
        for (const std::string& name : *state.Ceiling->Counts)
            counts << QString::fromStdString(name);
    Cell(StatesTable, row, StCounts)->setText(counts.join(QStringLiteral(", ")));
    QTableWidgetItem* once = Cell(StatesTable, row, StOnce);
    once->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    once->setCheckState(state.Ceiling && state.Ceiling->Once ? Qt::Checked : Qt::Unchecked);
    Cell(StatesTable, row, StLooksLike)->setText(QString::fromStdString(state.LooksLike));
}

// The counterpart of FillStateKeys. It expects the ceiling to be in `state` already, and records
// what it cannot read without stopping. The messages name the column themselves, so no place is
// put in front.
void TSheetEditor::ReadStateKeys(int row, SheetState& state, std::vector<Problem>& problems) const
{
    auto wrong = [&](int column, const char* message) {
        problems.push_back({nullptr, StatesTable->item(row, column), U(message)});
    };
    // A blank cell leaves the value unset, which is not the same as a typed 0.
    auto optionalNumber = [&](int column, std::optional<double>& out, const char* message) {
        const QString text = CellText(StatesTable, row, column).trimmed();
        double value = 0;
        if (text.isEmpty())
            return;
        if (ReadNumber(text, value))
            out = value;
        else
            wrong(column, message);
    };
    optionalNumber(StSupportNet, state.SupportNet, "電サポ中の増減は数で入力してください");
    optionalNumber(StSeconds, state.Seconds, "1回転の秒数は数で入力してください");
    if (!ReadPrizes(CellText(StatesTable, row, StPrizes), state.Prizes))
        wrong(StPrizes, "小当りは「確率:玉数」を「, 」で区切って入力してください");
    if (!ReadMoves(CellText(StatesTable, row, StMoves), state.Moves))
        wrong(StMoves, "移行は「確率:状態名」または「確率:状態名:回転数」（リセットは末尾に :r）"
                       "を「, 」で区切って入力してください");
    const QStringList counts = Items(CellText(StatesTable, row, StCounts));
    const QTableWidgetItem* once = StatesTable->item(row, StOnce);
    const bool onceChecked = once && once->checkState() == Qt::Checked;
    // Counts is created only when names were typed; a blank cell leaves it unset and not an empty
    // list.
    if (state.Ceiling) {
        if (!counts.isEmpty()) {
            state.Ceiling->Counts.emplace();
            for (const QString& name : counts)
                state.Ceiling->Counts->push_back(name.toStdString());
        }
        state.Ceiling->Once = onceChecked;
    } else if (!counts.isEmpty() || onceChecked) {
        // Without a ceiling there is nowhere to store these two, so they are reported and not
        // silently dropped. The mark goes to the counts cell if it has names, otherwise to the
        // tick box.
        wrong(counts.isEmpty() ? StOnce : StCounts, "天井の計数と天井1回は天井と一緒に指定します");
    }
    state.LooksLike = CellText(StatesTable, row, StLooksLike).trimmed().toStdString();
}

// Adds a line for each state except the base state. Each line starts with its own break, because
// the text is appended to the line of visits in ShowPreview. Figures that the theory leaves unset
// are left out instead of being shown as 0.
QString TSheetEditor::StateFiguresText(const Sheet& sheet, const SheetTheory& theory)
{
    QString text;
    if (theory.BallsPerFirstHit)
        text += U("\n初当り1回の期待出玉 %1玉").arg(*theory.BallsPerFirstHit, 0, 'f', 0);
    for (size_t i = 0; i < sheet.States.size(); ++i) {
        if (static_cast<int>(i) == sheet.StateIndex(sheet.Base))
            continue;
        // The figures are matched to the states by index. They are fractions and are shown as
        // percentages with one decimal, so 0.805 reads as 80.5%.
        const SheetStateFigures& figures = theory.States[i];
        // Per cycle and from entering the state: not the RUSH突入率 and 平均連チャン per 初当り.
        text += U("\n%1: 継続率 %2%  1サイクルの到達率 %3%")
                    .arg(QString::fromStdString(sheet.States[i].Name))
                    .arg(figures.HitProbability * 100, 0, 'f', 1)
                    .arg(figures.ReachProbability * 100, 0, 'f', 1);
        if (figures.MeanJackpotsFromEntry)
            text +=
                U("  入ってからの平均連チャン %1").arg(*figures.MeanJackpotsFromEntry, 0, 'f', 2);
        if (figures.EffectiveContinuation)
            text += U("  実質継続率 %1%").arg(*figures.EffectiveContinuation * 100, 0, 'f', 1);
        if (figures.HiddenShare)
            text += U("  潜伏 %1%").arg(*figures.HiddenShare * 100, 0, 'f', 1);
    }
    return text;
}
