// The sheet editor's editing aids: choice lists for the cells that name a state or a table,
// renames carried to every reference, the keys (Enter edits a cell, Ctrl+Enter or OK commits,
// Tab leaves a table, Esc asks after a change), mnemonics, the fit to the screen, and messages
// that say where a problem is in the screen's own words.
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TQuickEntry.h"
#include "ui/sheets/TSheetEditor.h"
#include "ui/sheets/TSheetEditorChoice.h"

namespace
{

// The name a cell held before its last change, so a rename can be told from a new name.
constexpr int FormerName = Qt::UserRole + 1;

QString WithoutMnemonic(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(u'&');
}

QString CellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

// A cell editor still open commits as the dialog goes: nothing may look at the half-destroyed
// dialog then.
TSheetEditor::~TSheetEditor()
{
    FFilling = true;
    StatesTable->blockSignals(true);
    RowsTable->blockSignals(true);
}

void TSheetEditor::SetUpEditing()
{
    auto* states = new TSheetEditorChoice([this] { return StateNames(); }, this);
    auto* tables = new TSheetEditorChoice([this] { return TableNames(); }, this);
    for (int column : {int(StAfter), int(StCeilingTo)})
        StatesTable->setItemDelegateForColumn(column, states);
    StatesTable->setItemDelegateForColumn(StTable, tables);
    RowsTable->setItemDelegateForColumn(RwTo, states);
    RowsTable->setItemDelegateForColumn(RwTable, tables);
    auto* baseNames = new QStringListModel(this);
    auto* completer = new QCompleter(baseNames, this);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    BaseEdit->setCompleter(completer);

    for (QTableWidget* table : {StatesTable, RowsTable}) {
        // Tab goes on to the next control; the arrows move between the cells.
        table->setTabKeyNavigation(false);
        table->installEventFilter(this);
        // A cell's editor passes on the Esc that closed it: it must not close the dialog too.
        table->viewport()->installEventFilter(this);
        connect(table, &QTableWidget::itemChanged, this, &TSheetEditor::CarryRename);
    }
    connect(StatesTable, &QTableWidget::itemChanged, this,
            [this, baseNames] { baseNames->setStringList(StateNames()); });
    baseNames->setStringList(StateNames());
    KeepNames();

    // Enter in a field no longer presses OK: OK, or Ctrl+Enter, commits.
    OkButton->setAutoDefault(false);
    OkButton->setDefault(false);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &TSheetEditor::OkButtonClick);
    }
    AddMnemonics();
    FitToScreen();
}

void TSheetEditor::PlaceInScroll(QWidget* content, QDialogButtonBox* buttons)
{
    Scroll = new QScrollArea;
    Scroll->setWidget(content);
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    QuickEntryButton = new QPushButton(U("かんたん入力(&Q)..."));
    buttons->addButton(QuickEntryButton, QDialogButtonBox::ResetRole);
    connect(QuickEntryButton, &QPushButton::clicked, this, &TSheetEditor::QuickEntryButtonClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Scroll, 1);
    layout->addWidget(buttons);
}

void TSheetEditor::FitToScreen()
{
    // As large as the contents want, within the screen; beyond it the contents scroll and the
    // buttons stay in sight.
    const QSize screen = Ui().ScreenSize();
    const QSize wanted = Scroll->widget()->sizeHint();
    // The tables as wide as their columns, so that no column hides behind a scroll bar.
    int tables = 0;
    for (const QTableWidget* table : {StatesTable, RowsTable})
        tables = std::max(tables, table->horizontalHeader()->length() +
                                      table->verticalHeader()->width() + 80);
    const int width =
        std::max(wanted.width(), tables) + Scroll->verticalScrollBar()->sizeHint().width() + 30;
    const int height = wanted.height() + OkButton->sizeHint().height() + 50;
    resize(std::max(300, std::min({screen.width() - 40, std::max(width, 720)})),
           std::max(300, std::min({screen.height() - 80, std::max(height, 560)})));
}

void TSheetEditor::AddMnemonics()
{
    auto* form =
        qobject_cast<QFormLayout*>(NameEdit->parentWidget()->layout()->itemAt(0)->layout());
    const std::pair<QWidget*, char> fields[] = {{NameEdit, 'N'},       {HesoPrizeEdit, 'H'},
                                                {SupportNetEdit, 'Z'}, {SupportSecondsEdit, 'B'},
                                                {BaseEdit, 'K'},       {DayCapEdit, 'J'}};
    if (form)
        for (const auto& [field, key] : fields)
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(field))) {
                label->setText(label->text() + U("(&") + QLatin1Char(key) + U(")"));
                label->setBuddy(field);
            }
    const std::pair<const char*, const char*> buttons[] = {{"状態を追加", "状態を追加(&A)"},
                                                           {"状態を削除", "状態を削除(&D)"},
                                                           {"行を追加", "行を追加(&R)"},
                                                           {"行を削除", "行を削除(&E)"},
                                                           {"上へ", "上へ(&U)"},
                                                           {"下へ", "下へ(&W)"}};
    for (QPushButton* button : findChildren<QPushButton*>())
        for (const auto& [plain, marked] : buttons)
            if (button->text() == U(plain))
                button->setText(U(marked));
    OkButton->setText(U("&OK"));
    if (auto* box = qobject_cast<QDialogButtonBox*>(OkButton->parentWidget()))
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
            cancel->setText(U("キャンセル(&C)"));
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        if (box->isAncestorOf(StatesTable))
            box->setTitle(box->title() + U("(&S)"));
        else if (box->isAncestorOf(RowsTable))
            box->setTitle(box->title() + U("(&T)"));
    }
}

QStringList TSheetEditor::StateNames() const
{
    QStringList names;
    for (int r = 0; r < StatesTable->rowCount(); ++r)
        if (const QString name = CellText(StatesTable, r, StName);
            !name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

QStringList TSheetEditor::TableNames() const
{
    QStringList names;
    for (int r = 0; r < RowsTable->rowCount(); ++r)
        if (const QString name = CellText(RowsTable, r, RwTable);
            !name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

void TSheetEditor::KeepNames()
{
    const bool statesBlocked = StatesTable->blockSignals(true);
    const bool rowsBlocked = RowsTable->blockSignals(true);
    for (int r = 0; r < StatesTable->rowCount(); ++r)
        if (QTableWidgetItem* item = StatesTable->item(r, StName))
            item->setData(FormerName, item->text().trimmed());
    for (int r = 0; r < RowsTable->rowCount(); ++r)
        if (QTableWidgetItem* item = RowsTable->item(r, RwTable))
            item->setData(FormerName, item->text().trimmed());
    StatesTable->blockSignals(statesBlocked);
    RowsTable->blockSignals(rowsBlocked);
}

// A state or table renamed in its name cell takes every reference to the old name along, so
// a rename never leaves the sheet pointing at a name it no longer has. A table's name is held
// by each of its rows: the references follow once no row holds the old name.
void TSheetEditor::CarryRename(QTableWidgetItem* item)
{
    if (FCarrying || FFilling || item == nullptr)
        return;
    const bool state = item->tableWidget() == StatesTable && item->column() == StName;
    const bool table = item->tableWidget() == RowsTable && item->column() == RwTable;
    if (!state && !table)
        return;
    const QString former = item->data(FormerName).toString();
    const QString now = item->text().trimmed();
    if (former.isEmpty() || former == now ||
        (state ? StateNames() : TableNames()).contains(former)) {
        KeepNames();
        return;
    }
    FCarrying = true;
    FFilling = true;
    auto follow = [&](QTableWidget* grid, int column) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (QTableWidgetItem* ref = grid->item(r, column);
                ref && ref->text().trimmed() == former)
                ref->setText(now);
    };
    if (state) {
        follow(StatesTable, StAfter);
        follow(StatesTable, StCeilingTo);
        follow(RowsTable, RwTo);
        if (BaseEdit->text().trimmed() == former)
            BaseEdit->setText(now);
    } else {
        follow(StatesTable, StTable);
    }
    FFilling = false;
    FCarrying = false;
    KeepNames();
    Refresh();
}

QStringList TSheetEditor::WidgetTexts() const
{
    QStringList texts;
    for (const QLineEdit* edit :
         {NameEdit, HesoPrizeEdit, SupportNetEdit, SupportSecondsEdit, BaseEdit})
        texts << edit->text();
    for (const QTableWidget* table : {StatesTable, RowsTable}) {
        texts << QString::number(table->rowCount());
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem* item = table->item(r, c))
                    texts << item->text() + QString::number(int(item->checkState()));
    }
    return texts;
}

QString TSheetEditor::CellPlace(const QTableWidget* table, int row, int column) const
{
    if (table == nullptr)
        return QString();
    const QTableWidgetItem* header = table->horizontalHeaderItem(column);
    const QString field = header ? header->text() : QString();
    const bool states = table == StatesTable;
    const QString name = CellText(table, row, states ? int(StName) : int(RwTable));
    QString place = U("%1 %2行目").arg(states ? U("状態") : U("出玉テーブル")).arg(row + 1);
    if (!name.isEmpty())
        place += U(" (%1)").arg(name);
    return place + U(" の") + field;
}

QString TSheetEditor::EditPlace(const QWidget* edit) const
{
    auto* form =
        qobject_cast<QFormLayout*>(NameEdit->parentWidget()->layout()->itemAt(0)->layout());
    if (form && edit)
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(edit))))
            return WithoutMnemonic(label->text());
    return U("機種");
}

namespace
{

QString HeaderText(const QTableWidget* table, int column)
{
    const QTableWidgetItem* item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

} // namespace

// The file's keys and the labels the screen gives them.
std::vector<std::pair<const char*, QString>> TSheetEditor::KeyLabels() const
{
    return {
        {"heso_prize", EditPlace(HesoPrizeEdit)},
        {"support_net", EditPlace(SupportNetEdit)},
        {"support_seconds", EditPlace(SupportSecondsEdit)},
        {"base", EditPlace(BaseEdit)},
        {"name", EditPlace(NameEdit)},
        {"odds", HeaderText(StatesTable, StOdds)},
        {"table", HeaderText(StatesTable, StTable)},
        {"support", HeaderText(StatesTable, StSupport)},
        {"spins", HeaderText(StatesTable, StSpins)},
        {"after", HeaderText(StatesTable, StAfter)},
        {"ceiling", HeaderText(StatesTable, StCeiling)},
        {"share", HeaderText(RowsTable, RwShare)},
        {"balls", HeaderText(RowsTable, RwBalls)},
        {"to", HeaderText(RowsTable, RwTo)},
    };
}

// The model's message in the screen's words: where it is (the row, with its name, and the
// column as headed, or the form's label), and the file's keys replaced by those labels.
QString TSheetEditor::ScreenMessage(const SheetIssue& issue, const QString& at) const
{
    const SheetPlace& place = issue.Place;
    const std::vector<std::pair<const char*, QString>> keys = KeyLabels();
    QString message = QString::fromStdString(issue.Message);
    // "odds は …" at the odds cell reads "… の確率 1/: …", not twice the same field.
    const QString own = QString::fromStdString(place.Key) + U(" は ");
    if (!place.Key.empty() && message.startsWith(own))
        message = message.mid(own.size());
    // Names in quotes are the user's own and stay as they are.
    QStringList parts = message.split(u'\'');
    for (qsizetype i = 0; i < parts.size(); i += 2)
        for (const auto& [key, label] : keys)
            parts[i].replace(
                QRegularExpression(
                    QStringLiteral("(?<![A-Za-z_])%1(?![A-Za-z_])").arg(QLatin1String(key))),
                label);
    message = parts.join(u'\'');

    if (!at.isEmpty())
        return at + U(": ") + message;
    // A table's own message names the table already.
    if (place.Of == SheetPlace::Kind::Table && message.startsWith(U("出玉テーブル")))
        return message;
    return IssuePlace(place, keys) + U(": ") + message;
}

// Where an issue is, as the screen names it: the form's label, the state's cell, or the
// outcome table's row and column.
QString TSheetEditor::IssuePlace(const SheetPlace& place,
                                 const std::vector<std::pair<const char*, QString>>& keys) const
{
    switch (place.Of) {
    case SheetPlace::Kind::Machine:
        if (place.Key.empty())
            return U("機種");
        for (const auto& [key, label] : keys)
            if (place.Key == key)
                return label;
        return QString::fromStdString(place.Key);
    case SheetPlace::Kind::State: {
        const int column = place.Key == "odds"      ? StOdds
                           : place.Key == "table"   ? StTable
                           : place.Key == "support" ? StSupport
                           : place.Key == "spins"   ? StSpins
                           : place.Key == "after"   ? StAfter
                           : place.Key == "ceiling" ? StCeiling
                                                    : StName;
        return CellPlace(StatesTable, place.State, column);
    }
    case SheetPlace::Kind::Table:
    case SheetPlace::Kind::Row:
        break;
    }
    const QString table = place.Table >= 0 && place.Table < static_cast<int>(TableNames().size())
                              ? TableNames()[place.Table]
                              : QString();
    QString where = U("出玉テーブル '%1'").arg(table);
    if (place.Of == SheetPlace::Kind::Row) {
        where += U(" の%1行目").arg(place.Row + 1);
        if (!place.Key.empty())
            where += U(" の") + (place.Key == "share"   ? HeaderText(RowsTable, RwShare)
                                 : place.Key == "balls" ? HeaderText(RowsTable, RwBalls)
                                 : place.Key == "to"    ? HeaderText(RowsTable, RwTo)
                                                        : QString::fromStdString(place.Key));
    }
    return where;
}

void TSheetEditor::FocusNewRow(QTableWidget* table, int row, int column)
{
    // The keys typed next go into the new row, never into the row the focus was on before.
    table->setFocus(Qt::OtherFocusReason);
    table->setCurrentCell(row, column);
    table->scrollToItem(table->item(row, column));
}

bool TSheetEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == StatesTable->viewport() || watched == RowsTable->viewport()))
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    auto* table = qobject_cast<QTableWidget*>(watched);
    if (table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only a key pressed on the table itself: one a cell's editor passes on is its own.
        if (enter && !(key->modifiers() & Qt::ControlModifier) &&
            QApplication::focusWidget() == table) {
            QTableWidgetItem* item = table->currentItem();
            // Every item may be checkable; only the ones showing a tick box are ticked.
            if (item && item->data(Qt::CheckStateRole).isValid())
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked
                                                                      : Qt::Checked);
            else if (item)
                table->editItem(item);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSheetEditor::keyPressEvent(QKeyEvent* event)
{
    // Enter presses no button: OK and Ctrl+Enter commit, Enter edits.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSheetEditor::reject()
{
    if (WidgetTexts() != FOpenedTexts) {
        const MsgResult answer =
            Ui().MessageBox(this, U("変更を破棄して閉じますか？"), windowTitle(), MsgIcon::Question,
                            MsgButtons::YesNo);
        if (answer != MsgResult::Yes)
            return;
    }
    QDialog::reject();
}

void TSheetEditor::QuickEntryButtonClick()
{
    TQuickEntry quick(FSet, FRules, font().pointSize(), this);
    if (quick.exec() != QDialog::Accepted)
        return;
    Fill(quick.Result());
    KeepNames();
    Refresh();
}
