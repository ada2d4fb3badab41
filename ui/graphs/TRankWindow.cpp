#include "ui/graphs/TRankWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/HallTerms.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "simulation/WorkerPool.h"
#include "ui/widgets/TProgressBox.h"
#include "app/TSheetLibrary.h"
#include "conditions/HallRules.h"
#include "library/TPFile.h"
#include "ui/main/HelpTopics.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiText.h"

namespace
{

// A cell sorted by its figure, not its text; a cell without one sorts below every figure.
class TFigureItem : public QTableWidgetItem
{
public:
    TFigureItem(const QString& text, std::optional<double> figure)
        : QTableWidgetItem(text), FFigure(figure)
    {
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        const auto* figure = dynamic_cast<const TFigureItem*>(&other);
        if (figure == nullptr)
            return QTableWidgetItem::operator<(other);
        if (!FFigure || !figure->FFigure)
            return !FFigure && figure->FFigure;
        return *FFigure < *figure->FFigure;
    }

private:
    std::optional<double> FFigure;
};

// Each cell knows its row's entry, so that a sorted table still jumps to the right machine.
constexpr int EntryRole = Qt::UserRole + 1;

QTableWidgetItem* Cell(const QString& text, bool number, std::optional<double> figure = {})
{
    auto* item = number ? new TFigureItem(text, figure) : new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QTableWidgetItem* SpinsCell(std::optional<double> spins)
{
    return Cell(spins ? QString::fromStdString(Format("%0.2f", *spins)) : QStringLiteral("-"), true,
                spins);
}

std::optional<double> Positive(double value)
{
    return std::isfinite(value) && value > 0 ? std::optional<double>(value) : std::nullopt;
}

} // namespace

std::optional<std::vector<RankRow>> RankMachines(QWidget* parent, TPFile& lib,
                                                 const TSheetLibrary& sheets, double heldShare)
{
    std::vector<RankEntry> entries;
    for (int file = 0; file < lib.FileCount(); ++file)
        AddLibraryMachines(lib, file, entries);
    for (const SheetFileEntry& entry : sheets.Files())
        AddSheetMachines(entry.Machines, Cp932ToUtf8(TPFile::FileStem(entry.Path)), entries);
    const ConditionSet& set = lib.Conditions();
    const RankConditions conditions{
        set,
        MakeSheetMoney(set, LoadHallRules(lib.Settings(), lib.ConditionName()), set.Sennen,
                       heldShare),
        set.Sennen, heldShare};
    std::optional<std::vector<RankRow>> rows;
    auto work = [&](TWorkControl& control) {
        const size_t total = entries.size();
        rows = RankEntries(std::move(entries), conditions, DefaultThreadCount(), &control.Stop(),
                           [&control, total](size_t done) {
                               control.Progress(static_cast<double>(done) /
                                                static_cast<double>(total));
                           });
    };
    if (!TProgressBox::Run(parent, U("時給ﾗﾝｷﾝｸﾞ"), U("割増率を計算しています..."), work) || !rows)
        return std::nullopt;
    SortByWage(*rows);
    return rows;
}

TRankWindow::TRankWindow(QWidget* parent, const std::vector<RankRow>& rows, const QString& heading,
                         int fontSize, const RankHall& hall)
    : QDialog(parent)
{
    setWindowTitle(U("時給ﾗﾝｷﾝｸﾞ"));
    // Set before the table is built: its row height is taken from the font.
    setFont(QFont(WindowFontFamily, fontSize));
    auto* layout = new QVBoxLayout(this);
    Heading = new QLabel(heading, this);
    layout->addWidget(Heading);
    CreateTable(rows, hall);
    layout->addWidget(Table);
    layout->addWidget(CreateButtons());
    SizeToTable(fontSize);
}

void TRankWindow::CreateTable(const std::vector<RankRow>& rows, const RankHall& hall)
{
    Table = new QTableWidget(static_cast<int>(rows.size()), ColumnCount, this);
    Table->setHorizontalHeaderLabels({U("機種名"), U("ﾌｧｲﾙ"), U("種類"), U("1/N"),
                                      U("ﾎﾞｰﾀﾞｰ(現金)"), U("時給"), U("等価ﾎﾞｰﾀﾞｰ")});
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        FillRow(r, rows[static_cast<size_t>(r)], hall);
    // Best wage first, as ranked; a click on a header sorts by its column.
    Table->horizontalHeader()->setSortIndicator(WageColumn, Qt::DescendingOrder);
    Table->setSortingEnabled(true);
    connect(Table, &QTableWidget::itemActivated, this, [this] { JumpButtonClick(); });
    Table->resizeColumnsToContents();
    Table->horizontalHeader()->setStretchLastSection(true);
}

void TRankWindow::FillRow(int r, const RankRow& row, const RankHall& hall)
{
    // The cash border at the row's own rate (a sheet's theory gives the replay border where
    // the hall replays), and the border at 等価, which is also the held one.
    const double rate = row.IsSheet ? hall.SheetRate : hall.ClassicRate;
    const int lend = row.IsSheet ? hall.SheetLend : 250;
    std::optional<double> cash = row.Border, equal;
    if (row.BallsPerSpin) {
        cash = Positive(1000 / (*row.BallsPerSpin * rate));
        equal = Positive(lend / *row.BallsPerSpin);
    }
    Table->setItem(r, NameColumn, Cell(QString::fromStdString(row.Name), false));
    Table->setItem(r, FileColumn, Cell(QString::fromStdString(row.File), false));
    Table->setItem(r, KindColumn, Cell(row.IsSheet ? U("スペック表") : U("従来機"), false));
    Table->setItem(
        r, RatioColumn,
        Cell(QString::fromStdString("1/" + FormatFloat("0.0", row.Ratio)), true, row.Ratio));
    Table->setItem(r, BorderColumn, SpinsCell(cash));
    // A machine without a wage shows why in its place.
    QTableWidgetItem* wage = row.Wage ? Cell(WageText(*row.Wage), true, row.Wage)
                                      : Cell(QString::fromStdString(row.Problem), true);
    if (!row.Wage)
        wage->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Table->setItem(r, WageColumn, wage);
    Table->setItem(r, EqualBorderColumn, SpinsCell(equal));
    for (int c = 0; c < ColumnCount; ++c)
        Table->item(r, c)->setData(EntryRole, static_cast<qulonglong>(row.Entry));
}

QWidget* TRankWindow::CreateButtons()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(U("閉じる(&C)"));
    JumpButton = buttons->addButton(U("機種へ移動(&J)"), QDialogButtonBox::ActionRole);
    connect(JumpButton, &QPushButton::clicked, this, &TRankWindow::JumpButtonClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

void TRankWindow::SizeToTable(int fontSize)
{
    // Wide enough for every column at the font's size, so the wage is never cut off; the rows
    // scroll.
    const QMargins margins = layout()->contentsMargins();
    const int tableWidth = Table->verticalHeader()->sizeHint().width() +
                           Table->horizontalHeader()->length() + 2 * Table->frameWidth() +
                           Table->verticalScrollBar()->sizeHint().width();
    resize(std::max(720, tableWidth + margins.left() + margins.right()),
           std::max(420, 420 * fontSize / 10));
}

void TRankWindow::JumpButtonClick()
{
    const QTableWidgetItem* item = Table->currentItem();
    if (item == nullptr || !FOnJump)
        return;
    const auto entry = static_cast<size_t>(item->data(EntryRole).toULongLong());
    accept();
    FOnJump(entry);
}

void OpenRankWindow(TMainWindowFacade& form)
{
    TPFile& lib = form.Library();
    const std::optional<std::vector<RankRow>> rows =
        RankMachines(form.Window(), lib, form.SheetLibrary(), form.HeldShare());
    if (!rows)
        return;
    const ConditionSet& set = lib.Conditions();
    const HallRules rules = LoadHallRules(lib.Settings(), lib.ConditionName());
    // The conditions as players say them, for each kind of machine, with the share of held
    // balls every wage is taken at (the border column is cash play's, as its heading says);
    // the sheets buy the rest of their balls as the hall sells them, replayed where it replays.
    const std::string share = HeldShareTerm(form.HeldShare());
    const QString heading =
        Qs(lib.ConditionName()) +
        QString::fromStdString(
            Format(":  千円あたり %0.1f回転", set.Sennen) + "\n従来機: " +
            TermsLine(ClassicHallText(set), ClassicRules(set), share) + "\nスペック表: " +
            TermsLine(HallText(set, rules), rules, SheetShareTerm(form.HeldShare(), rules)));
    const RankHall hall{set.Rate, ExchangeRate(rules, set), rules.Lend};
    TRankWindow window(form.Window(), *rows, heading, form.FontSize(), hall);
    // Where each entry's machine is: the classic files' lines, then the sheet files'
    // machines, in the order the ranking read them.
    struct Place {
        bool Sheet;
        int File, Machine;
    };
    std::vector<Place> places;
    for (int f = 0; f < lib.FileCount(); ++f)
        for (int i = 0; i < lib.Lines(f).Count(); ++i)
            places.push_back({false, f, i});
    const std::vector<SheetFileEntry>& sheetFiles = form.SheetLibrary().Files();
    for (size_t f = 0; f < sheetFiles.size(); ++f)
        for (size_t m = 0; m < sheetFiles[f].Machines.size(); ++m)
            places.push_back({true, static_cast<int>(f), static_cast<int>(m)});
    window.SetOnJump([&form, places](size_t entry) {
        if (entry >= places.size())
            return;
        form.ShowMachine(places[entry].Sheet, places[entry].File, places[entry].Machine);
    });
    SetHelpTopic(&window, HelpTopic::Calculators); // the topic of its menu item
    window.exec();
}
