/*
 * Lets the user tick machines from the library's files and the spec sheets, then charts their wage
 * curves together for one held share. CompareEntries gathers the candidates, TCompareDialog shows
 * them as a two-level tree, and OpenCompareWindow runs the dialog, the calculation and the chart
 * in that order. Tree items carry only an index into the dialog's entry list, so that list must
 * keep its order while the dialog lives. Cancelling the dialog, a failed progress run or an empty
 * result ends the sequence before a chart window is created.
 */
#include "ui/graphs/TCompareWindow.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "app/HallTerms.h"
#include "model/MachineLine.h"
#include "platform/NumberText.h"
#include "app/TSheetLibrary.h"
#include "conditions/HallRules.h"
#include "library/TPFile.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/widgets/TProgressBox.h"

namespace
{

// The entry index a machine's item stands for.
constexpr int EntryRole = Qt::UserRole + 1;

QString Stem(const std::string& pathCp932)
{
    // Only the last suffix goes: "hall.2.txt" gives "hall.2".
    return QFileInfo(Qs(pathCp932)).completeBaseName();
}

// The hall and the share the curves are taken under, as the chart's title says them.
QString ConditionsText(TMainWindowFacade& form, const HallRules& rules, double heldShare)
{
    const ConditionSet& set = form.Library().Conditions();
    return U("条件ｾｯﾄ「%1」 %2  %3")
        .arg(Qs(form.Library().ConditionName()), QString::fromStdString(BothHallsText(set, rules)),
             QString::fromStdString(BothSharesTerm(heldShare, rules)));
}

} // namespace

TCompareDialog::TCompareDialog(std::vector<CompareEntry> entries, double heldShare, QWidget* parent)
    : QDialog(parent), FEntries(std::move(entries))
{
    setWindowTitle(U("機種を比較"));
    Machines = new QTreeWidget;
    Machines->setHeaderHidden(true);
    Machines->setMinimumSize(360, 320);
    QTreeWidgetItem* group = nullptr;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const CompareEntry& entry = FEntries[i];
        // Only the group made last is compared, so entries of one group must be adjacent in the
        // list; a name that came back later would get a second heading.
        if (!group || group->text(0) != entry.Group) {
            group = new QTreeWidgetItem(Machines, {entry.Group});
            // Without the selectable and checkable flags a heading can be folded but never ticked,
            // so only machines carry a check state.
            group->setFlags(Qt::ItemIsEnabled);
        }
        auto* item = new QTreeWidgetItem(group, {QString::fromStdString(entry.Machine.Name())});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, entry.Checked ? Qt::Checked : Qt::Unchecked);
        // Links the item back to its entry. Positions in the tree restart at 0 under every heading
        // and so can't serve as the index.
        item->setData(0, EntryRole, static_cast<int>(i));
        if (entry.Checked)
            group->setExpanded(true);
    }
    HeldShareEdit = new QDoubleSpinBox;
    HeldShareEdit->setRange(0, 1);
    HeldShareEdit->setSingleStep(0.05);
    HeldShareEdit->setDecimals(2);
    // The spin box clamps to its range and rounds to its decimals, so both are set first. A share
    // of 0.333 becomes 0.33, and that is what HeldShare() returns even if the user leaves it
    // alone.
    HeldShareEdit->setValue(heldShare);
    auto* shareLabel = new QLabel(U("持ち玉比率(&M)"));
    shareLabel->setBuddy(HeldShareEdit);
    auto* machinesLabel = new QLabel(U("比べる機種(&K)（ﾁｪｯｸした機種を1つのｸﾞﾗﾌに重ねます）"));
    machinesLabel->setBuddy(Machines);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setText(U("ｸﾞﾗﾌ(&G)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(U("ｷｬﾝｾﾙ"));
    // Goes through OkButtonClick instead of straight to accept(), so that an empty choice can keep
    // the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TCompareDialog::OkButtonClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* share = new QHBoxLayout;
    share->addWidget(shareLabel);
    share->addWidget(HeldShareEdit);
    share->addStretch(1);
    // The widgets above were created without a parent; adding them to the dialog's layout makes
    // them its children, which it deletes with itself.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(machinesLabel);
    layout->addWidget(Machines, 1);
    layout->addLayout(share);
    layout->addWidget(buttons);
    SetHelpTopic(this, HelpTopic::Comparison);
}

// Walks headings and their children in tree order, which is the order of the entries, and returns
// copies that outlive the dialog. Machines under a folded heading count too.
std::vector<ComparedMachine> TCompareDialog::Chosen() const
{
    std::vector<ComparedMachine> chosen;
    for (int g = 0; g < Machines->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = Machines->topLevelItem(g);
        for (int m = 0; m < group->childCount(); ++m)
            if (group->child(m)->checkState(0) == Qt::Checked)
                chosen.push_back(
                    FEntries[static_cast<size_t>(group->child(m)->data(0, EntryRole).toInt())]
                        .Machine);
    }
    return chosen;
}

double TCompareDialog::HeldShare() const
{
    return HeldShareEdit->value();
}

void TCompareDialog::OkButtonClick()
{
    if (Chosen().empty()) {
        Ui().MessageBox(this, U("比べる機種にﾁｪｯｸを付けて下さい。"), windowTitle(), MsgIcon::None,
                        MsgButtons::Ok);
        return;
    }
    accept();
}

// Lists the library's files first, then the sheet files, each file's machines in one unbroken run
// as the dialog's grouping needs. At most one entry starts ticked: the current machine of
// whichever of the two views is shown.
std::vector<CompareEntry> CompareEntries(TMainWindowFacade& form)
{
    std::vector<CompareEntry> entries;
    const TPFile& lib = form.Library();
    const bool onSheets = form.SheetsShown();
    for (int f = 0; f < lib.FileCount(); ++f) {
        const TLineList& lines = lib.Lines(f);
        for (int i = 0; i < lines.Count(); ++i) {
            MachineRecord machine;
            std::string reason;
            if (!ReadMachineLine(lines[i], machine, reason))
                continue;
            CompareEntry entry;
            entry.Group = Stem(lib.Path(f));
            entry.Machine.Classic = machine;
            entry.Checked = !onSheets && f == lib.CurrentFile() && i == lib.CurrentRecord();
            entries.push_back(std::move(entry));
        }
    }
    const std::vector<SheetFileEntry>& files = form.SheetLibrary().Files();
    for (size_t f = 0; f < files.size(); ++f)
        for (size_t m = 0; m < files[f].Machines.size(); ++m) {
            CompareEntry entry;
            // The prefix also keeps the first sheet file apart from the last library file when
            // both have the same stem; otherwise their machines would share a heading.
            entry.Group = U("ｽﾍﾟｯｸ表: %1").arg(Stem(files[f].Path));
            entry.Machine.SheetMachine = files[f].Machines[m];
            entry.Checked = onSheets && static_cast<int>(f) == form.SheetLibrary().CurrentFile() &&
                            static_cast<int>(m) == form.SheetLibrary().CurrentMachine();
            entries.push_back(std::move(entry));
        }
    return entries;
}

void OpenCompareWindow(TMainWindowFacade& form)
{
    // The chosen share to start with; the player may take another for this chart.
    TCompareDialog dialog(CompareEntries(form), form.HeldShare(), form.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<ComparedMachine> machines = dialog.Chosen();
    const double heldShare = dialog.HeldShare();
    // A copy, so both passes of the calculation and the table use the same conditions.
    const ConditionSet set = form.Library().Conditions();
    const HallRules rules =
        LoadHallRules(form.Library().Settings(), form.Library().ConditionName());
    // The span around the set's spins, widened to the borders a first look finds.
    std::optional<WageComparison> comparison;
    if (!TProgressBox::Run(form.Window(), U("機種を比較"), U("時給を計算しています..."),
                           [&](TWorkControl& control) {
                               // First pass: both ends of the span are set.Sennen, since only each
                               // curve's border is wanted here.
                               comparison =
                                   CompareWages(machines, set, rules, heldShare, set.Sennen,
                                                set.Sennen, 1, &control.Stop());
                               // Leaves comparison empty, which the check after Run turns into a
                               // return without a chart.
                               if (!comparison)
                                   return;
                               std::vector<double> borders;
                               // A curve without a border adds nothing, so the list may be shorter
                               // than the number of machines, or empty.
                               for (const WageCurve& curve : comparison->Curves)
                                   if (curve.Border)
                                       borders.push_back(*curve.Border);
                               const auto [low, high] = ComparisonSpan(set.Sennen, borders);
                               // Replaces the first result with the curves over the full span. If
                               // this pass yields nothing, comparison is empty again and the first
                               // pass's result is not charted in its place.
                               comparison = CompareWages(machines, set, rules, heldShare, low, high,
                                                         80, &control.Stop());
                           }) ||
        !comparison)
        return;
    auto* window = new TSheetChartWindow(
        NewComparisonChart(*comparison, ConditionsText(form, rules, heldShare)), U("機種の比較"),
        form.Window());
    window->SetTable(ComparisonTable(*comparison, machines, set.Sennen),
                     QStringLiteral("comparison.csv"));
    SetHelpTopic(window, HelpTopic::Comparison);
    ShowChartWindow(window);
}
