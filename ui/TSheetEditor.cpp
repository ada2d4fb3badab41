/*
 * Edits a machine's sheet in a dialog and shows its figures while it is being typed. Fill puts the
 * sheet into the fields and the two tables, and Current reads them back into a new Sheet, so the
 * widgets themselves hold the edited state. An edit runs through Changed to Check, which collects
 * the marks, paints them, lists them and refreshes the preview. FFilling has to be set while code
 * writes to the widgets, because those writes send the same signals as typing. Accepting runs
 * Check once more and hands the sheet to the browser, and the dialog closes only when the browser
 * has stored it.
 */
#include "ui/TSheetEditor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "platform/NumberText.h"
#include "ui/TSheetBrowser.h"
#include "ui/TSheetFigures.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"
#include "ui/Unit1.h"

namespace
{

// The tint of a cell with a problem. The line edits get the same tint from a style sheet, where
// 255, 200, 200 is written #ffc8c8, so the two have to be changed together.
const QColor ProblemColor(255, 200, 200);

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QString Number(double value)
{
    return Text(SheetNumberText(value));
}

// A number typed into a field: the C form ("319.7"), spaces around it allowed.
bool ReadDouble(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    // Qt also reads "inf" and "nan" as numbers, which is why a successful conversion is not
    // enough. The value is overwritten even when the result is false.
    return ok && std::isfinite(value);
}

// Accepts whole numbers only: "100.5" and an empty text both fail. On failure the caller's value
// stays as it was.
bool ReadInt(const QString& text, int32_t& value)
{
    bool ok = false;
    // Parsed in 64 bits so that the range can be tested before narrowing: 2147483648 reads here
    // but is refused below instead of wrapping to a negative number.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

QTableWidgetItem* NewItem(const QString& text)
{
    return new QTableWidgetItem(text);
}

// A cell that has no item reads as an empty text, so callers need no null check.
QString CellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// The smallest sheet whose parts refer to each other: the state "normal" draws from the table
// "heso", and that table's single row, with a share of 100 % and 1500 balls, leads back to
// "normal". Renaming one of them means changing the references too.
Sheet NewSheetTemplate()
{
    Sheet sheet;
    sheet.Name = "新しい機種";
    SheetState normal;
    normal.Name = "normal";
    normal.Odds = 319.7;
    normal.Table = "heso";
    sheet.States.push_back(normal);
    sheet.Tables.push_back({"heso", {{100, 1500, "normal"}}});
    return sheet;
}

// Builds the widgets, connects them, then fills them. FFile and FIndex are kept untouched until
// accept passes them back to the browser as the place to store the sheet.
TSheetEditor::TSheetEditor(QWidget* parent, const Sheet& sheet, TSheetBrowser& browser, int file,
                           int index)
    : QDialog(parent), FBrowser(browser), FFile(file), FIndex(index)
{
    SetHelpTopic(this, HelpTopic::Sheets);
    auto* layout = new QVBoxLayout(this);

    auto* constants = new QGroupBox(U("機種"), this);
    auto* form = new QFormLayout(constants);
    NameEdit = new QLineEdit(constants);
    HesoEdit = new QLineEdit(constants);
    NetEdit = new QLineEdit(constants);
    SecondsEdit = new QLineEdit(constants);
    BaseEdit = new QLineEdit(constants);
    form->addRow(U("機種名"), NameEdit);
    form->addRow(U("ﾍｿ賞球（個）"), HesoEdit);
    form->addRow(U("電ｻﾎﾟ中の増減（個/回転）"), NetEdit);
    form->addRow(U("電ｻﾎﾟ中の秒数（秒/回転）"), SecondsEdit);
    form->addRow(U("通常状態の名前"), BaseEdit);

    auto* top = new QHBoxLayout;
    top->addWidget(constants, 1);
    auto* previewBox = new QGroupBox(U("ﾌﾟﾚﾋﾞｭｰ（現在の条件ｾｯﾄ）"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    Preview = new QLabel(previewBox);
    Preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Preview->setMinimumWidth(260);
    previewLayout->addWidget(Preview);
    top->addWidget(previewBox, 1);
    layout->addLayout(top);

    // Makes the row of four buttons under a table. The handlers are copied into the connections,
    // so they outlive this local lambda. Both move buttons share one handler and differ in the
    // step, -1 for up and 1 for down.
    auto buttons = [this](QWidget* owner, const std::function<void()>& add,
                          const std::function<void()>& remove,
                          const std::function<void(int)>& move) {
        auto* row = new QHBoxLayout;
        const std::pair<const char*, std::function<void()>> items[] = {
            {"追加", add}, {"削除", remove}, {"上へ↑", [move] { move(-1); }}, {"下へ↓", [move] {
                                                                                   move(1);
                                                                               }}};
        for (const auto& [caption, handler] : items) {
            auto* button = new QPushButton(U(caption), owner);
            // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a
            // field could then add or remove a row instead of pressing OK.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, handler);
            row->addWidget(button);
        }
        row->addStretch(1);
        return row;
    };

    auto* statesBox = new QGroupBox(U("状態"), this);
    auto* statesLayout = new QVBoxLayout(statesBox);
    States = new QTableWidget(0, SCount, statesBox);
    // Labels are assigned by position, so their order has to follow the column constants used when
    // the cells are written and read.
    States->setHorizontalHeaderLabels({U("名前"), U("確率 1/N"), U("出玉ﾃｰﾌﾞﾙ"), U("電ｻﾎﾟ"),
                                       U("回転数"), U("終了後"), U("遊ﾀｲﾑ C回"), U("遊ﾀｲﾑ先")});
    States->verticalHeader()->setVisible(false);
    States->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    States->setMinimumHeight(6 * (fontMetrics().height() + 8));
    statesLayout->addWidget(States);
    statesLayout->addLayout(buttons(
        statesBox, [this] { AddState(); }, [this] { RemoveState(); },
        [this](int step) { MoveState(step); }));

    auto* rowsBox = new QGroupBox(U("出玉ﾃｰﾌﾞﾙ（同じ表名の行がひとつの表）"), this);
    auto* rowsLayout = new QVBoxLayout(rowsBox);
    Rows = new QTableWidget(0, RCount, rowsBox);
    Rows->setHorizontalHeaderLabels({U("表名"), U("振分け %"), U("出玉（個）"), U("移行先")});
    Rows->verticalHeader()->setVisible(false);
    Rows->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    Rows->setMinimumHeight(6 * (fontMetrics().height() + 8));
    rowsLayout->addWidget(Rows);
    rowsLayout->addLayout(buttons(
        rowsBox, [this] { AddRow(); }, [this] { RemoveRow(); },
        [this](int step) { MoveRow(step); }));

    auto* tables = new QSplitter(Qt::Vertical, this);
    tables->addWidget(statesBox);
    tables->addWidget(rowsBox);
    layout->addWidget(tables, 1);

    Problems = new QListWidget(this);
    Problems->setMaximumHeight(72);
    layout->addWidget(Problems);
    // A message leads to its place.
    connect(Problems, &QListWidget::currentRowChanged, this, [this](int i) {
        // Row i of the list belongs to FMarks[i], as Check fills the list in the order of the
        // marks. Clearing the list can report row -1, which is ignored here.
        if (i < 0 || i >= static_cast<int>(FMarks.size()))
            return;
        const Mark& mark = FMarks[static_cast<size_t>(i)];
        if (mark.Field) {
            mark.Field->setFocus();
        } else if (mark.Table) {
            mark.Table->setCurrentCell(mark.Row, mark.Column);
            mark.Table->setFocus();
        }
    });

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    box->button(QDialogButtonBox::Cancel)->setText(U("ｷｬﾝｾﾙ"));
    connect(box, &QDialogButtonBox::accepted, this, &TSheetEditor::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TSheetEditor::reject);
    layout->addWidget(box);

    // Connected before Fill runs, so Fill has to hold FFilling to keep half-filled tables from
    // being checked.
    for (QLineEdit* edit : {NameEdit, HesoEdit, NetEdit, SecondsEdit, BaseEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(States, &QTableWidget::itemChanged, this, [this] { Changed(); });
    connect(Rows, &QTableWidget::itemChanged, this, [this] { Changed(); });

    Fill(sheet);
    resize(880, 760);
    for (int c = 0; c < SCount; ++c)
        States->setColumnWidth(c, c == SName ? 110 : 90);
    // The signals sent during Fill were ignored, so the first marks and the first preview come
    // from this call.
    Check();
}

// Appends the sheet's states and outcome rows to the tables without emptying them first, so it
// expects both to be empty. The rows of all the sheet's tables go into one list, each carrying the
// name of its table, and Current groups them again by that name.
void TSheetEditor::Fill(const Sheet& sheet)
{
    FFilling = true;
    NameEdit->setText(Text(sheet.Name));
    HesoEdit->setText(QString::number(sheet.HesoPrize));
    NetEdit->setText(Number(sheet.SupportNet));
    SecondsEdit->setText(Number(sheet.SupportSeconds));
    BaseEdit->setText(Text(sheet.Base));
    for (const SheetState& state : sheet.States)
        AddStateRow(state);
    for (const SheetTable& table : sheet.Tables)
        for (const SheetRow& row : table.Rows)
            AddOutcomeRow(table.Name, row);
    FFilling = false;
}

void TSheetEditor::AddStateRow(const SheetState& state)
{
    // The former value is restored at the end instead of false: inside Fill the flag has to stay
    // set after this row, while AddState calls with it clear.
    const bool filling = FFilling;
    FFilling = true;
    const int r = States->rowCount();
    States->insertRow(r);
    States->setItem(r, SName, NewItem(Text(state.Name)));
    // Odds that are not positive are shown as a blank cell, which Check then reports as a number
    // still to be typed.
    States->setItem(r, SOdds, NewItem(state.Odds > 0 ? Number(state.Odds) : QString()));
    States->setItem(r, STable, NewItem(Text(state.Table)));
    auto* support = NewItem(QString());
    // Without the editable flag the cell takes a tick but no text. Current looks at the check
    // state alone.
    support->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    support->setCheckState(state.Support ? Qt::Checked : Qt::Unchecked);
    States->setItem(r, SSupport, support);
    // A blank stands for no limit on the spins, and a stored 0 is shown as "0", so the two stay
    // distinct when read back.
    States->setItem(r, SSpins, NewItem(state.Spins ? QString::number(*state.Spins) : QString()));
    States->setItem(r, SAfter, NewItem(Text(state.After)));
    States->setItem(r, SCeiling,
                    NewItem(state.Ceiling ? QString::number(state.Ceiling->Spins) : QString()));
    States->setItem(r, SCeilingTo, NewItem(state.Ceiling ? Text(state.Ceiling->To) : QString()));
    FFilling = filling;
}

void TSheetEditor::AddOutcomeRow(const std::string& table, const SheetRow& row)
{
    // Saved and restored for the same reason as in AddStateRow, since Fill and AddRow both come
    // through here.
    const bool filling = FFilling;
    FFilling = true;
    const int r = Rows->rowCount();
    Rows->insertRow(r);
    Rows->setItem(r, RTable, NewItem(Text(table)));
    Rows->setItem(r, RShare, NewItem(row.Share > 0 ? Number(row.Share) : QString()));
    Rows->setItem(r, RBalls, NewItem(QString::number(row.Balls)));
    Rows->setItem(r, RTo, NewItem(Text(row.To)));
    FFilling = filling;
}

// ---- reading the fields

namespace
{

struct TReader {
    std::vector<std::tuple<QWidget*, QTableWidget*, int, int, QString>> Problems;
    void Field(QWidget* field, const char* message)
    {
        Problems.emplace_back(field, nullptr, -1, -1, U(message));
    }
    void Cell(QTableWidget* table, int row, int column, const char* message)
    {
        Problems.emplace_back(nullptr, table, row, column, U(message));
    }
};

} // namespace

// Builds a sheet from what the widgets hold now, whether or not it is sound. When read is given,
// it receives false if a number could not be read; accept passes nothing because Check has just
// succeeded.
Sheet TSheetEditor::Current(bool* read) const
{
    // Cells that do not read are left at values the sheet's own checks refuse quietly; their
    // own message is the one shown.
    Sheet sheet;
    bool all = true;
    auto number = [&all](const QString& text, double& out) {
        if (!ReadDouble(text, out)) {
            all = false;
            // Needed because a failed read can still leave something in the number, such as an
            // infinity from "inf".
            out = 0;
        }
    };
    sheet.Name = NameEdit->text().toStdString();
    if (!ReadInt(HesoEdit->text(), sheet.HesoPrize))
        all = false;
    number(NetEdit->text(), sheet.SupportNet);
    number(SecondsEdit->text(), sheet.SupportSeconds);
    sheet.Base = BaseEdit->text().trimmed().toStdString();
    // One state is pushed per table row, in order, so a state's index in the sheet is also its row
    // on the screen. Check relies on this when it places an issue.
    for (int r = 0; r < States->rowCount(); ++r) {
        SheetState state;
        state.Name = CellText(States, r, SName).trimmed().toStdString();
        number(CellText(States, r, SOdds), state.Odds);
        state.Table = CellText(States, r, STable).trimmed().toStdString();
        state.Support =
            States->item(r, SSupport) && States->item(r, SSupport)->checkState() == Qt::Checked;
        const QString spins = CellText(States, r, SSpins).trimmed();
        if (!spins.isEmpty()) {
            int32_t value = 0;
            if (!ReadInt(spins, value))
                all = false;
            // Set even when the text did not read: leaving it empty would turn a typing error into
            // a state without a limit.
            state.Spins = value;
        }
        state.After = CellText(States, r, SAfter).trimmed().toStdString();
        const QString ceiling = CellText(States, r, SCeiling).trimmed();
        const QString to = CellText(States, r, SCeilingTo).trimmed();
        // One filled cell of the pair is enough to create the ceiling, so a half-typed one is not
        // dropped silently. With a destination but no spins, the empty text fails to read and the
        // sheet counts as unread.
        if (!ceiling.isEmpty() || !to.isEmpty()) {
            SheetCeiling c;
            if (!ReadInt(ceiling, c.Spins))
                all = false;
            c.To = to.toStdString();
            state.Ceiling = c;
        }
        sheet.States.push_back(state);
    }
    for (int r = 0; r < Rows->rowCount(); ++r) {
        const std::string name = CellText(Rows, r, RTable).trimmed().toStdString();
        SheetRow row;
        number(CellText(Rows, r, RShare), row.Share);
        if (!ReadInt(CellText(Rows, r, RBalls), row.Balls)) {
            all = false;
            row.Balls = 0;
        }
        row.To = CellText(Rows, r, RTo).trimmed().toStdString();
        // Rows with the same name join one table even when they are apart in the list, and tables
        // are numbered by first appearance. Rows named a, b, a give table 0 with two rows and
        // table 1 with one.
        int t = sheet.TableIndex(name);
        if (t < 0) {
            sheet.Tables.push_back({name, {}});
            t = static_cast<int>(sheet.Tables.size()) - 1;
        }
        sheet.Tables[static_cast<size_t>(t)].Rows.push_back(row);
    }
    if (read)
        *read = all;
    return sheet;
}

// ---- marks

void TSheetEditor::MarkField(QWidget* field, const QString& message)
{
    for (const Mark& mark : FMarks)
        if (mark.Field == field)
            return; // the first message of a place is the one that matters
    FMarks.push_back({field, nullptr, -1, -1, message});
}

// Like MarkField, keeps the first message of a place. Check marks unreadable input before the
// sheet's own rules, so "type a number" wins over a rule that failed because of the substitute
// value.
void TSheetEditor::MarkCell(QTableWidget* table, int row, int column, const QString& message)
{
    for (const Mark& mark : FMarks)
        if (mark.Table == table && mark.Row == row && mark.Column == column)
            return;
    FMarks.push_back({nullptr, table, row, column, message});
}

void TSheetEditor::ClearMarks()
{
    FMarks.clear();
}

QString TSheetEditor::ProblemAt(QWidget* field) const
{
    for (const Mark& mark : FMarks)
        if (mark.Field == field)
            return mark.Message;
    return {};
}

QString TSheetEditor::ProblemAt(QTableWidget* table, int row, int column) const
{
    for (const Mark& mark : FMarks)
        if (mark.Table == table && mark.Row == row && mark.Column == column)
            return mark.Message;
    return {};
}

// Rebuilds the marks from nothing, paints them, refills the message list and updates the preview.
// Returns true when there is neither a mark nor an issue. Each failed read in Current has a
// matching mark here, so a false result leaves at least one entry in FMarks, which accept depends
// on.
bool TSheetEditor::Check()
{
    ClearMarks();
    // What does not read at all.
    int32_t whole = 0;
    double value = 0;
    if (!ReadInt(HesoEdit->text(), whole))
        MarkField(HesoEdit, U("ﾍｿ賞球は整数で入力して下さい"));
    if (!ReadDouble(NetEdit->text(), value))
        MarkField(NetEdit, U("数で入力して下さい（例: -0.2）"));
    if (!ReadDouble(SecondsEdit->text(), value))
        MarkField(SecondsEdit, U("数で入力して下さい（例: 4.0）"));
    for (int r = 0; r < States->rowCount(); ++r) {
        if (!ReadDouble(CellText(States, r, SOdds), value))
            MarkCell(States, r, SOdds, U("確率の分母を数で入力して下さい（例: 319.7）"));
        // A blank is valid here, so it is tested before the number is read. The odds above have no
        // such exception, and a blank there is marked.
        const QString spins = CellText(States, r, SSpins).trimmed();
        if (!spins.isEmpty() && !ReadInt(spins, whole))
            MarkCell(States, r, SSpins, U("回転数は整数で入力して下さい（空欄: 次の大当りまで）"));
        // The two ceiling cells are filled together or left blank together. The mark goes to the
        // cell that is missing or unreadable: 800 spins without a destination marks the
        // destination cell.
        const QString ceiling = CellText(States, r, SCeiling).trimmed();
        const QString to = CellText(States, r, SCeilingTo).trimmed();
        if (!ceiling.isEmpty() && !ReadInt(ceiling, whole))
            MarkCell(States, r, SCeiling, U("遊ﾀｲﾑの回転数は整数で入力して下さい"));
        else if (ceiling.isEmpty() && !to.isEmpty())
            MarkCell(States, r, SCeiling, U("遊ﾀｲﾑの回転数を入力して下さい"));
        else if (!ceiling.isEmpty() && to.isEmpty())
            MarkCell(States, r, SCeilingTo, U("遊ﾀｲﾑで入る状態を入力して下さい"));
    }
    for (int r = 0; r < Rows->rowCount(); ++r) {
        if (!ReadDouble(CellText(Rows, r, RShare), value))
            MarkCell(Rows, r, RShare, U("振分けを % の数で入力して下さい"));
        if (!ReadInt(CellText(Rows, r, RBalls), whole))
            MarkCell(Rows, r, RBalls, U("出玉は整数で入力して下さい"));
    }

    // The sheet's own rules, each at its place.
    bool read = false;
    const Sheet sheet = Current(&read);
    const std::vector<SheetIssue> issues = ValidateSheet(sheet);
    // Rows of the list by table and row of the sheet.
    std::vector<std::vector<int>> rowOf(sheet.Tables.size());
    // Repeats the grouping done by Current, with the same trimmed names, to find the way back from
    // the sheet to the screen. For rows named a, b, a this gives {0, 2} and {1}, so row 1 of table
    // 0 is found in list row 2.
    for (int r = 0; r < Rows->rowCount(); ++r) {
        const int t = sheet.TableIndex(CellText(Rows, r, RTable).trimmed().toStdString());
        if (t >= 0)
            rowOf[static_cast<size_t>(t)].push_back(r);
    }
    for (const SheetIssue& issue : issues) {
        const QString message = Text(issue.Message);
        const std::string& key = issue.Place.Key;
        switch (issue.Place.Of) {
        case SheetPlace::Kind::Machine: {
            // A key that has no field of its own falls back to the states table as a whole. Such a
            // mark appears in the message list and can be focused from there, but no cell is
            // tinted.
            QWidget* field = States;
            if (key == "name")
                field = NameEdit;
            else if (key == "heso_prize")
                field = HesoEdit;
            else if (key == "support_net")
                field = NetEdit;
            else if (key == "support_seconds")
                field = SecondsEdit;
            else if (key == "base")
                field = BaseEdit;
            MarkField(field, message);
            break;
        }
        case SheetPlace::Kind::State: {
            // The name column serves for issues with a key not listed below.
            int column = SName;
            if (key == "odds")
                column = SOdds;
            else if (key == "table")
                column = STable;
            else if (key == "support")
                column = SSupport;
            else if (key == "spins")
                column = SSpins;
            else if (key == "after")
                column = SAfter;
            else if (key == "ceiling")
                column = issue.Message.find("状態") != std::string::npos ? SCeilingTo : SCeiling;
            MarkCell(States, issue.Place.State, column, message);
            break;
        }
        case SheetPlace::Kind::Table: {
            const auto& rows = rowOf[static_cast<size_t>(issue.Place.Table)];
            // A table's problem is its name or its shares: every row of it carries the mark.
            const int column = message.contains("share") ? RShare : RTable;
            for (int r : rows)
                MarkCell(Rows, r, column, message);
            if (rows.empty())
                MarkField(Rows, message);
            break;
        }
        case SheetPlace::Kind::Row: {
            const auto& rows = rowOf[static_cast<size_t>(issue.Place.Table)];
            // Place.Row counts within its own table, so it has to be translated to a row of the
            // combined list. When that row is not found, the mark goes to the list as a whole.
            const int r = issue.Place.Row < static_cast<int>(rows.size())
                              ? rows[static_cast<size_t>(issue.Place.Row)]
                              : -1;
            const int column = key == "share" ? RShare : key == "balls" ? RBalls : RTo;
            if (r >= 0)
                MarkCell(Rows, r, column, message);
            else
                MarkField(Rows, message);
            break;
        }
        }
    }

    // Paint the marks.
    const bool filling = FFilling;
    // Setting an item's background or tooltip sends itemChanged just as typing does. Without the
    // flag, painting would call Check again from inside Check.
    FFilling = true;
    for (QLineEdit* edit : {NameEdit, HesoEdit, NetEdit, SecondsEdit, BaseEdit}) {
        const QString problem = ProblemAt(edit);
        // An empty style sheet and an empty tooltip remove what an earlier check left, so places
        // that are now in order have to be visited too.
        edit->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("background: #ffc8c8;"));
        edit->setToolTip(problem);
    }
    for (QTableWidget* table : {States, Rows}) {
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                QTableWidgetItem* item = table->item(r, c);
                if (item == nullptr)
                    continue;
                const QString problem = ProblemAt(table, r, c);
                item->setBackground(problem.isEmpty() ? QBrush() : QBrush(ProblemColor));
                item->setToolTip(problem);
            }
        }
    }
    Problems->clear();
    // Keeps the order of FMarks, since a click on the list looks the mark up by its row number.
    // Rows are counted from 1 in the text, and marks on a field or a whole table get no place in
    // front.
    for (const Mark& mark : FMarks) {
        QString place;
        if (mark.Table == States)
            place = U("状態 %1行目: ").arg(mark.Row + 1);
        else if (mark.Table == Rows)
            place = U("出玉ﾃｰﾌﾞﾙ %1行目: ").arg(mark.Row + 1);
        Problems->addItem(place + mark.Message);
    }
    Problems->setVisible(!FMarks.empty());
    FFilling = filling;

    const bool sound = FMarks.empty() && read && issues.empty();
    UpdatePreview(sheet, sound);
    return sound;
}

// Shows one of three things: a hint while the sheet has problems, the reason when the figures come
// back without a theory, or the figures themselves. The theory is therefore not computed from
// substitute values of unread cells.
void TSheetEditor::UpdatePreview(const Sheet& sheet, bool sound)
{
    if (!sound) {
        Preview->setText(U("（問題を直すと、ここに時給とﾎﾞｰﾀﾞｰが出ます）"));
        return;
    }
    // The money conditions are asked from the browser at each update, so the preview follows the
    // set current there at that moment.
    const TSheetFigures figures = ComputeSheetFigures(sheet, FBrowser.Money());
    if (!figures.Theory) {
        Preview->setText(Text(figures.Problem));
        return;
    }
    const SheetTheory& t = *figures.Theory;
    // An absent border is shown as a word, so it cannot be mistaken for a border of 0 spins.
    auto border = [](const std::optional<double>& v) {
        return v ? Text(Format("%0.1f回", *v)) : U("なし");
    };
    QStringList lines;
    lines << U("時給: %1").arg(Text(Format("%+.0f円", t.Wage.HourlyWage)));
    lines << U("回転単価: %1").arg(Text(Format("%+0.2f円", t.Wage.NetPerSpin)));
    lines << U("ﾎﾞｰﾀﾞｰ(%1円): 現金 %2 / 持ち玉 %3")
                 .arg(Text(Format("%0.3f", t.Borders[0].Rate)), border(t.Borders[0].Cash),
                      border(t.Borders[0].Held));
    // The entry is held as a fraction and shown in percent: 0.5 becomes 50.0%.
    lines << U("RUSH突入: %1")
                 .arg(figures.Entry ? Text(Format("%0.1f%%", *figures.Entry * 100)) : U("なし"));
    lines << U("平均連ﾁｬﾝ: %1").arg(Text(Format("%0.2f回", t.MeanJackpotsPerBaseJackpot)));
    // Balls per jackpot: 5400 balls over 3 jackpots give 1800. The tiny lower bound keeps the
    // divisor from being zero without altering ordinary values.
    lines << U("1回の大当りで: %1個")
                 .arg(Text(Format("%0.0f", t.BallsOut / std::max(t.Cycle.Jackpots, 1e-300))));
    if (t.Ceiling)
        lines << U("遊ﾀｲﾑ狙い: %1")
                     .arg(t.Ceiling->BreakEven ? U("%1回転から").arg(*t.Ceiling->BreakEven)
                                               : U("どこからでも負け"));
    Preview->setText(lines.join('\n'));
}

// The common target of the edit signals. Changes made by code under FFilling stop here, and
// whoever made them calls Check when the whole change is done.
void TSheetEditor::Changed()
{
    if (!FFilling)
        Check();
}

// ---- adding, removing and moving rows

void TSheetEditor::AddState()
{
    // Starts from values that fit what is already typed: the table of the first outcome row, or
    // none when there are no rows, and the base state as the one that follows. With two states
    // present the name becomes "state3".
    SheetState state;
    state.Name = "state" + std::to_string(States->rowCount() + 1);
    state.Table = Rows->rowCount() > 0 ? CellText(Rows, 0, RTable).toStdString() : "";
    state.Support = true;
    state.Spins = 100;
    state.After = BaseEdit->text().trimmed().toStdString();
    AddStateRow(state);
    States->setCurrentCell(States->rowCount() - 1, SName);
    Check();
}

void TSheetEditor::RemoveState()
{
    const int r = States->currentRow();
    if (r < 0)
        return;
    States->removeRow(r);
    // Taking out a row edits no remaining cell, so the check is asked for directly. Other states
    // may still name the one removed.
    Check();
}

// Swaps the current row with its neighbour and keeps it current, so repeated clicks carry the same
// row along. Does nothing without a current row or at the ends of the table. The caller has to run
// Check afterwards.
static void MoveTableRow(QTableWidget* table, int step)
{
    const int r = table->currentRow();
    const int to = r + step;
    if (r < 0 || to < 0 || to >= table->rowCount())
        return;
    // Between the first take and the last set, the rows have empty cells. An itemChanged sent then
    // would have Check read and mark that half-swapped state.
    const QSignalBlocker quiet(table);
    for (int c = 0; c < table->columnCount(); ++c) {
        // takeItem hands the item over without deleting it. Both are taken before either is set,
        // because setItem deletes an item still in its cell. Moving whole items keeps the tick and
        // flags of the support column.
        QTableWidgetItem* a = table->takeItem(r, c);
        QTableWidgetItem* b = table->takeItem(to, c);
        table->setItem(r, c, b);
        table->setItem(to, c, a);
    }
    table->setCurrentCell(to, table->currentColumn());
}

void TSheetEditor::MoveState(int step)
{
    MoveTableRow(States, step);
    Check();
}

void TSheetEditor::AddRow()
{
    // A new row goes below the current one, in its table, so a table's rows stay together.
    const int current = Rows->currentRow();
    SheetRow row;
    // A share of 0 is shown as a blank, so the new row is marked until its share is typed.
    row.Share = 0;
    row.Balls = 1500;
    row.To = BaseEdit->text().trimmed().toStdString();
    const std::string table =
        current >= 0 ? CellText(Rows, current, RTable).toStdString() : std::string("table");
    AddOutcomeRow(table, row);
    // AddOutcomeRow appends at the bottom, and the loop swaps the row upwards from there. With 5
    // rows and row 1 current, it starts at 5, changes places with rows 4, 3 and 2, and ends at 2;
    // the others keep their order.
    const int last = Rows->rowCount() - 1;
    if (current >= 0)
        for (int r = last; r > current + 1; --r) {
            // MoveTableRow works on the current row, so the new row has to be made current before
            // each step.
            Rows->setCurrentCell(r, RShare);
            MoveTableRow(Rows, -1);
        }
    // Leaves the cursor on the blank share, the value to be typed next.
    Rows->setCurrentCell(current >= 0 ? current + 1 : last, RShare);
    Check();
}

void TSheetEditor::RemoveRow()
{
    const int r = Rows->currentRow();
    if (r < 0)
        return;
    Rows->removeRow(r);
    // The remaining rows send no edit signal, and the shares of the table that lost the row have
    // to be judged anew.
    Check();
}

void TSheetEditor::MoveRow(int step)
{
    // Moving a row can also change the sheet: when the first row of one table passes that of
    // another, Current numbers the two tables the other way round.
    MoveTableRow(Rows, step);
    Check();
}

// Closes the dialog only after a passed check and a successful store. In both other cases it stays
// open with the input intact and leads to the place to correct.
void TSheetEditor::accept()
{
    if (!Check()) {
        Ui().MessageBox(this, U("赤い欄を直して下さい。\n") + FMarks.front().Message, AppTitle(),
                        MsgIcon::Warning, MsgButtons::Ok);
        // Row 0 is the message just shown, and selecting it moves the focus to its field or cell
        // through the list's handler.
        Problems->setCurrentRow(0);
        return;
    }
    std::string problem;
    if (!FBrowser.StoreMachine(FFile, FIndex, Current(), &problem)) {
        // The browser's refusal is put on the name field and painted by hand, because Check would
        // clear this mark: it knows nothing of the browser's reason. The next edit runs Check and
        // removes it.
        MarkField(NameEdit, Text(problem));
        NameEdit->setStyleSheet(QStringLiteral("background: #ffc8c8;"));
        NameEdit->setToolTip(Text(problem));
        Ui().MessageBox(this, Text(problem), AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
        NameEdit->setFocus();
        return;
    }
    QDialog::accept();
}
