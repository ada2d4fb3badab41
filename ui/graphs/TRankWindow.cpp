#include "ui/graphs/TRankWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "platform/ConvertError.h"
#include "platform/NumberText.h"
#include "simulation/WorkerPool.h"
#include "ui/widgets/TProgressBox.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiText.h"

namespace
{

// One machine to rank: a classic machine to estimate, or a sheet whose exact theory is cheap.
struct TRankJob {
    MachineRecord Machine;
    const Sheet* SheetMachine = nullptr;
    QString File;
};

void RankClassic(MachineRecord& machine, const ConditionSet& conditions,
                 const std::atomic<bool>* stop, TRankRow& row)
{
    try {
        // One estimate serves the border and the wage; a stopped estimate's row is dropped
        // with the whole ranking.
        if (!EstimateBairitsu(machine, stop, {}))
            return;
        row.Border = BorderSpins(machine, conditions);
        row.Wage = TheoreticalWage(machine, conditions, false, conditions.Sennen, 0);
    } catch (const ETsrError& e) {
        row.Problem = Qs(e.Message);
    }
}

void RankSheet(const Sheet& sheet, const SheetMoney& money, TRankRow& row)
{
    try {
        const SheetTheory theory = ComputeSheetTheory(sheet, money);
        row.Border = theory.Borders[0].Cash;
        row.Wage = theory.Wage.HourlyWage;
    } catch (const ETsrError& e) {
        row.Problem = Qs(e.Message);
    }
}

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
                                                  const TSheetBrowser& sheets)
{
    std::vector<TRankJob> jobs;
    std::vector<TRankRow> rows;
    // The machines are read through the library's own line parser, which fills the current
    // machine; it is put back afterwards, so the window's selection and edits stay as they were.
    const MachineRecord current = lib.CurrentMachine;
    for (int file = 0; file < lib.FileCount; ++file) {
        const QString stem = Qs(TPFile::FileStem(lib.FilePaths[static_cast<size_t>(file)]));
        const TLineList& lines = lib.FileLines[static_cast<size_t>(file)];
        for (int i = 0; i < lines.Count(); ++i) {
            lib.ParseMachineLine(lines[i]);
            jobs.push_back({lib.CurrentMachine, nullptr, stem});
        }
    }
    lib.CurrentMachine = current;
    for (const TSheetFileEntry& entry : sheets.Files()) {
        const QString stem = Qs(TPFile::FileStem(entry.Path));
        for (const Sheet& sheet : entry.Machines)
            jobs.push_back({MachineRecord{}, &sheet, stem});
    }
    rows.resize(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        TRankRow& row = rows[i];
        row.File = jobs[i].File;
        if (const Sheet* sheet = jobs[i].SheetMachine) {
            row.Name = QString::fromStdString(sheet->Name);
            row.IsSheet = true;
            row.Ratio = sheet->States[static_cast<size_t>(sheet->StateIndex(sheet->Base))].Odds;
        } else {
            row.Name = Qs(jobs[i].Machine.Name);
            row.Ratio = jobs[i].Machine.Ratio;
        }
    }

    const ConditionSet conditions = lib.CurrentConditions;
    const SheetMoney money = sheets.Money();
    auto work = [&](TWorkControl& control) {
        std::atomic<size_t> done{0};
        ParallelFor(
            jobs.size(), DefaultThreadCount(),
            [&](size_t i) {
                if (jobs[i].SheetMachine != nullptr)
                    RankSheet(*jobs[i].SheetMachine, money, rows[i]);
                else
                    RankClassic(jobs[i].Machine, conditions, &control.Stop(), rows[i]);
                control.Progress(static_cast<double>(++done) / static_cast<double>(jobs.size()));
            },
            &control.Stop());
    };
    if (!TProgressBox::Run(parent, U("時給ﾗﾝｷﾝｸﾞ"), U("割増率を計算しています..."), work))
        return std::nullopt;

    std::stable_sort(rows.begin(), rows.end(), [](const TRankRow& a, const TRankRow& b) {
        if (a.Wage && b.Wage)
            return *a.Wage > *b.Wage;
        return a.Wage.has_value() && !b.Wage.has_value();
    });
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
        Table->setItem(r, 0, Cell(row.Name, false));
        Table->setItem(r, 1, Cell(row.File, false));
        Table->setItem(r, 2, Cell(row.IsSheet ? U("スペック表") : U("従来機"), false));
        Table->setItem(r, 3,
                       Cell(QString::fromStdString("1/" + FormatFloat("0.0", row.Ratio)), true));
        Table->setItem(r, 4,
                       Cell(row.Border ? QString::fromStdString(Format("%0.2f", *row.Border))
                                       : QStringLiteral("-"),
                            true));
        // A machine without a wage shows why in its place.
        Table->setItem(r, 5, row.Wage ? Cell(WageText(*row.Wage), true) : Cell(row.Problem, false));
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

void OpenRankWindow(TForm1& form)
{
    TPFile& lib = *form.PFile;
    const std::optional<std::vector<TRankRow>> rows = RankMachines(&form, lib, *form.Sheets);
    if (!rows)
        return;
    const ConditionSet& set = lib.CurrentConditions;
    const QString heading =
        Qs(lib.CondName) + QString::fromStdString(Format(":  交換率 %0.3f円  千円あたり %0.1f回転",
                                                         set.Rate, set.Sennen));
    TRankWindow window(&form, *rows, heading, form.FontSize);
    SetHelpTopic(&window, HelpTopic::Calculators); // the topic of its menu item
    window.exec();
}
