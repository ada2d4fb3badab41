#pragma once
// Machines side by side: a dialog lists every machine of the library, the classic files and
// the sheet files, to tick the ones to compare and the held share to take them at; their wage
// curves then share one chart window of its own, with their borders marked and a table of the
// borders and wages beside it.
#include <QDialog>
#include <QString>
#include <vector>

#include "app/WageComparison.h"

class QDoubleSpinBox;
class QPushButton;
class QTreeWidget;
class TMainWindowFacade;

namespace HelpTopic
{
inline constexpr int Comparison = 330; // the comparison chart
} // namespace HelpTopic

struct CompareEntry {
    QString Group; // the file the machine is in
    ComparedMachine Machine;
    bool Checked = false;
};

// The dialog's controls. Its own handlers use them directly; tests read them through
// TCompareDialog::Controls().
struct TCompareDialogControls {
    QTreeWidget* Machines = nullptr; // a branch per file, a check box per machine
    QDoubleSpinBox* HeldShareEdit = nullptr;
    QPushButton* OkButton = nullptr;
};

class TCompareDialog : public QDialog, private TCompareDialogControls
{
    Q_OBJECT

public:
    TCompareDialog(std::vector<CompareEntry> entries, double heldShare, QWidget* parent = nullptr);

    const TCompareDialogControls& Controls() const { return *this; }

    // The ticked machines, in the list's order.
    std::vector<ComparedMachine> Chosen() const;
    double HeldShare() const;
    // Refuses an empty choice with a message, keeping the dialog and its ticks.
    void OkButtonClick();

private:
    std::vector<CompareEntry> FEntries;
};

// Every machine of the main window's library, the current one ticked.
std::vector<CompareEntry> CompareEntries(TMainWindowFacade& form);

// The menu item: the dialog, then the chart.
void OpenCompareWindow(TMainWindowFacade& form);
