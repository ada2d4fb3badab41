/*
 * Edits a list of outcome rows as live widgets, with Rows as the only record of them. Filling,
 * adding and removing change Rows first, then Relayout puts the widgets in the grid cells their
 * index gives, and then Changed goes out, so a listener may call Read or ShowNet at once. Typed
 * values are not cached: both parse the field texts at every call.
 */
#include "ui/sheets/TQuickEntrySplit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/TypedNumber.h"
#include "ui/platform/UiText.h"

namespace
{

// The values are the grid columns, and the constructor places the headers by the same numbers, so
// the header texts must keep this order.
enum Column { ColShare, ColRounds, ColBalls, ColTo, ColNet, ColRemove };

QString Number(double value)
{
    // Fifteen significant digits show a typed decimal without binary noise: 33.3 stays 33.3
    // instead of 33.299999999999997, and 50.0 becomes 50.
    return QString::number(value, 'g', 15);
}

QLineEdit* NumberEdit(int chars)
{
    auto* edit = new QLineEdit;
    // The font is not final before the field is placed, so the digit count waits in a property for
    // FitWidth.
    edit->setProperty("chars", chars);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A number field as wide as its digits in the font it shows once placed.
void FitWidth(QLineEdit* edit)
{
    const int chars = edit->property("chars").toInt();
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 1) + 14);
}

} // namespace

TQuickEntrySplit::TQuickEntrySplit(const QString& title, const QString& addCaption, QWidget* parent)
    : QGroupBox(title, parent)
{
    FGrid = new QGridLayout(this);
    const char* headers[] = {"割合 (%)", "ラウンド", "表記出玉", "行き先", "実出玉", ""};
    for (int c = 0; c <= ColRemove; ++c)
        FGrid->addWidget(new QLabel(U(headers[c])), 0, c);
    AddButton = new QPushButton(addCaption);
    connect(AddButton, &QPushButton::clicked, this, &TQuickEntrySplit::AddRowButtonClick);
    FGrid->setColumnStretch(ColRemove + 1, 1);
    Relayout();
}

TQuickEntrySplit::Row TQuickEntrySplit::MakeRow(const QuickRow& value)
{
    Row row;
    row.Share = NumberEdit(5);
    row.Rounds = NumberEdit(3);
    row.Balls = NumberEdit(6);
    row.To = new QComboBox;
    row.To->addItem(U("通常"), int(QuickGoal::Normal));
    row.To->addItem(U("RUSH"), int(QuickGoal::Rush));
    // A row already leading to this goal needs the item even when it is not offered; findData
    // below would otherwise give -1 and leave nothing chosen.
    if (FUpperOffered || value.To == QuickGoal::Upper)
        row.To->addItem(U("上位RUSH"), int(QuickGoal::Upper));
    row.To->setCurrentIndex(row.To->findData(int(value.To)));
    row.Net = new QLabel;
    row.Remove = new QPushButton(U("×"));
    row.Remove->setToolTip(U("この行を削除"));
    row.Share->setText(Number(value.Share));
    row.Rounds->setText(QString::number(value.Rounds));
    row.Balls->setText(QString::number(value.DisplayBalls));
    // Connected after the texts are set, so building a row stays silent and the caller emits
    // Changed once.
    for (QLineEdit* edit : {row.Share, row.Rounds, row.Balls})
        connect(edit, &QLineEdit::textChanged, this, &TQuickEntrySplit::Changed);
    connect(row.To, &QComboBox::currentIndexChanged, this, &TQuickEntrySplit::Changed);
    // Indexes shift when rows go, so the handler finds its row by the button.
    connect(row.Remove, &QPushButton::clicked, this, [this, remove = row.Remove] {
        for (size_t i = 0; i < Rows.size(); ++i)
            if (Rows[i].Remove == remove)
                RemoveRow(static_cast<int>(i));
    });
    return row;
}

// Adding a widget the grid already holds moves it, so one pass serves new rows and rows that shift
// up after a removal. The headers have grid row 0, which puts Rows[0] in grid row 1.
void TQuickEntrySplit::Relayout()
{
    for (size_t i = 0; i < Rows.size(); ++i) {
        const Row& row = Rows[i];
        const int r = static_cast<int>(i) + 1;
        FGrid->addWidget(row.Share, r, ColShare);
        FGrid->addWidget(row.Rounds, r, ColRounds);
        FGrid->addWidget(row.Balls, r, ColBalls);
        FGrid->addWidget(row.To, r, ColTo);
        FGrid->addWidget(row.Net, r, ColNet);
        FGrid->addWidget(row.Remove, r, ColRemove);
        for (QLineEdit* edit : {row.Share, row.Rounds, row.Balls})
            FitWidth(edit);
        row.Remove->setFixedWidth(row.Remove->fontMetrics().horizontalAdvance(U("××")) + 14);
        row.Remove->setEnabled(Rows.size() > 1);
    }
    FGrid->addWidget(AddButton, static_cast<int>(Rows.size()) + 1, 0, 1, 2);
}

void TQuickEntrySplit::SetRows(const std::vector<QuickRow>& rows)
{
    // Destroyed at once, unlike in RemoveRow, so SetRows must not run from a signal of one of
    // these widgets.
    for (const Row& row : Rows)
        for (QWidget* w : std::initializer_list<QWidget*>{row.Share, row.Rounds, row.Balls, row.To,
                                                          row.Net, row.Remove})
            delete w;
    Rows.clear();
    for (const QuickRow& value : rows)
        Rows.push_back(MakeRow(value));
    Relayout();
    emit Changed();
}

void TQuickEntrySplit::AddRowButtonClick()
{
    // A new row takes the rest of the 100 % and the rounds of the row above it.
    QuickRow value;
    std::vector<Unread> unread;
    const std::vector<QuickRow> rows = Read(unread);
    double total = 0;
    for (const QuickRow& row : rows)
        total += row.Share;
    // Shares of 50 and 30 leave 20; shares that already reach 100 or more leave 0.
    value.Share = std::max(0.0, 100 - total);
    value.Rounds = rows.empty() ? 10 : rows.back().Rounds;
    Rows.push_back(MakeRow(value));
    Relayout();
    emit Changed();
    Rows.back().Share->setFocus(Qt::OtherFocusReason);
    Rows.back().Share->selectAll();
}

void TQuickEntrySplit::RemoveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(Rows.size()) || Rows.size() < 2)
        return;
    const Row gone = Rows[static_cast<size_t>(row)];
    Rows.erase(Rows.begin() + row);
    // The click that led here may still be running inside gone.Remove, so the widgets die only
    // once control is back in the event loop.
    for (QWidget* w : std::initializer_list<QWidget*>{gone.Share, gone.Rounds, gone.Balls, gone.To,
                                                      gone.Net, gone.Remove})
        w->deleteLater();
    Relayout();
    emit Changed();
    // Focus goes to the row that moved up, or to the new last one: of three rows, removing index 2
    // focuses index 1.
    const Row& next = Rows[static_cast<size_t>(std::min(row, static_cast<int>(Rows.size()) - 1))];
    next.Share->setFocus(Qt::OtherFocusReason);
}

std::vector<QuickRow> TQuickEntrySplit::Read(std::vector<Unread>& unread) const
{
    std::vector<QuickRow> rows;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const Row& row = Rows[i];
        const int r = static_cast<int>(i);
        QuickRow value;
        if (!TryReadTypedFloat(row.Share->text().toStdString(), value.Share))
            unread.push_back({row.Share, r, QuickColumn::Share});
        if (!TryReadTypedInt(row.Rounds->text().toStdString(), value.Rounds))
            unread.push_back({row.Rounds, r, QuickColumn::Rounds});
        if (!TryReadTypedInt(row.Balls->text().toStdString(), value.DisplayBalls))
            unread.push_back({row.Balls, r, QuickColumn::DisplayBalls});
        value.To = static_cast<QuickGoal>(row.To->currentData().toInt());
        rows.push_back(value);
    }
    return rows;
}

void TQuickEntrySplit::SetUpperOffered(bool offered)
{
    FUpperOffered = offered;
    for (const Row& row : Rows) {
        // A row standing on the goal keeps the item when the offer ends; a later call takes it
        // away once the row leads elsewhere.
        const int upper = row.To->findData(int(QuickGoal::Upper));
        if (offered && upper < 0)
            row.To->addItem(U("上位RUSH"), int(QuickGoal::Upper));
        else if (!offered && upper >= 0 && row.To->currentIndex() != upper)
            row.To->removeItem(upper);
    }
}

void TQuickEntrySplit::ShowNet(double cut)
{
    for (const Row& row : Rows) {
        int32_t rounds = 0;
        int32_t balls = 0;
        if (TryReadTypedInt(row.Rounds->text().toStdString(), rounds) &&
            TryReadTypedInt(row.Balls->text().toStdString(), balls))
            row.Net->setText(
                U("%1玉").arg(QuickNetBalls({0, rounds, balls, QuickGoal::Normal}, cut)));
        else
            row.Net->setText(U("-"));
    }
}

QWidget* TQuickEntrySplit::Field(int row, QuickColumn column) const
{
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        return nullptr;
    const Row& r = Rows[static_cast<size_t>(row)];
    switch (column) {
    case QuickColumn::Share:
        return r.Share;
    case QuickColumn::Rounds:
        return r.Rounds;
    case QuickColumn::DisplayBalls:
        return r.Balls;
    case QuickColumn::To:
        return r.To;
    case QuickColumn::None:
        break;
    }
    // A problem without a column points at the row's first field.
    return r.Share;
}

std::vector<QWidget*> TQuickEntrySplit::TabChain() const
{
    std::vector<QWidget*> chain;
    for (const Row& row : Rows)
        chain.insert(chain.end(), {row.Share, row.Rounds, row.Balls, row.To, row.Remove});
    chain.push_back(AddButton);
    return chain;
}
