#include "ui/graphs/TRankWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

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

QTableWidgetItem* Cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

std::optional<std::vector<TRankRow>> RankMachines(QWidget* parent, TPFile& lib,
                                                  const TSheetLibrary& sheets)
{
    std::vector<TRankEntry> entries;
    for (int file = 0; file < lib.FileCount; ++file)
        AddLibraryMachines(lib, file, entries);
    for (const TSheetFileEntry& entry : sheets.Files())
        AddSheetMachines(entry.Machines, Cp932ToUtf8(TPFile::FileStem(entry.Path)), entries);
    const ConditionSet& set = lib.CurrentConditions;
    const TRankConditions conditions{
        set, MakeSheetMoney(set, LoadHallRules(lib.Settings(), lib.CondName), set.Sennen, 0),
        set.Sennen, 0};
    std::optional<std::vector<TRankRow>> rows;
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

TRankWindow::TRankWindow(QWidget* parent, const std::vector<TRankRow>& rows, const QString& heading,
                         int fontSize)
    : QDialog(parent)
{
    setWindowTitle(U("時給ﾗﾝｷﾝｸﾞ"));
    // Set before the table is built: its row height is taken from the font.
    setFont(QFont(WindowFontFamily, fontSize));
    auto* layout = new QVBoxLayout(this);
    Heading = new QLabel(heading, this);
    layout->addWidget(Heading);

    Table = new QTableWidget(static_cast<int>(rows.size()), 6, this);
    Table->setHorizontalHeaderLabels(
        {U("機種名"), U("ﾌｧｲﾙ"), U("種類"), U("1/N"), U("ﾎﾞｰﾀﾞｰ"), U("時給")});
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TRankRow& row = rows[static_cast<size_t>(r)];
        Table->setItem(r, 0, Cell(QString::fromStdString(row.Name), false));
        Table->setItem(r, 1, Cell(QString::fromStdString(row.File), false));
        Table->setItem(r, 2, Cell(row.IsSheet ? U("スペック表") : U("従来機"), false));
        Table->setItem(r, 3,
                       Cell(QString::fromStdString("1/" + FormatFloat("0.0", row.Ratio)), true));
        Table->setItem(r, 4,
                       Cell(row.Border ? QString::fromStdString(Format("%0.2f", *row.Border))
                                       : QStringLiteral("-"),
                            true));
        // A machine without a wage shows why in its place.
        Table->setItem(r, 5,
                       row.Wage ? Cell(WageText(*row.Wage), true)
                                : Cell(QString::fromStdString(row.Problem), false));
    }
    Table->resizeColumnsToContents();
    Table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(U("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Wide enough for every column at the font's size, so the wage is never cut off; the rows
    // scroll.
    const QMargins margins = layout->contentsMargins();
    const int tableWidth = Table->verticalHeader()->sizeHint().width() +
                           Table->horizontalHeader()->length() + 2 * Table->frameWidth() +
                           Table->verticalScrollBar()->sizeHint().width();
    resize(std::max(720, tableWidth + margins.left() + margins.right()),
           std::max(420, 420 * fontSize / 10));
}

void OpenRankWindow(TMainWindowFacade& form)
{
    TPFile& lib = form.Library();
    const std::optional<std::vector<TRankRow>> rows =
        RankMachines(form.Window(), lib, form.SheetLibrary());
    if (!rows)
        return;
    const ConditionSet& set = lib.CurrentConditions;
    const QString heading =
        Qs(lib.CondName) + QString::fromStdString(Format(":  交換率 %0.3f円  千円あたり %0.1f回転",
                                                         set.Rate, set.Sennen));
    TRankWindow window(form.Window(), *rows, heading, form.FontSize());
    SetHelpTopic(&window, HelpTopic::Calculators); // the topic of its menu item
    window.exec();
}
