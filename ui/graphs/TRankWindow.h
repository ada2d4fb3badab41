#pragma once
// The wage ranking: every machine of the library's classic files and of the listed sheet files
// in one table, best hourly wage first under the current condition set. The classic machines
// need the payout-multiplier estimate, which runs on all cores behind a progress box; a
// cancelled ranking shows nothing and changes nothing.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/Ranking.h"

class QLabel;
class QPushButton;
class QTableWidget;
class TMainWindowFacade;
class TPFile;
class TSheetLibrary;

// Ranks the machines of `lib` and `sheets` under the library's current set and its hall rules
// (app/Ranking.h), every wage at held share `heldShare`, behind a progress box. Empty when the
// user cancelled. The library is left as it was: its current machine, file and lines stay
// untouched.
std::optional<std::vector<RankRow>> RankMachines(QWidget* parent, TPFile& lib,
                                                 const TSheetLibrary& sheets, double heldShare = 0);

// The rates and lending the borders are taken at: classic machines at the set's rate and 4-yen
// lending, sheets under the hall's rules.
struct RankHall {
    double ClassicRate = 2.5;
    double SheetRate = 2.5;
    int SheetLend = 250;
};

// The ranking's controls. Its own handlers use them directly; tests read them through
// TRankWindow::Controls().
struct TRankWindowControls {
    QLabel* Heading = nullptr;
    QTableWidget* Table = nullptr;
    QPushButton* JumpButton =
        nullptr; // "機種へ移動": the selected row's machine in the main window
};

class TRankWindow : public QDialog, private TRankWindowControls
{
    Q_OBJECT
public:
    // `fontSize`: the main window's font size setting, which the table and its rows follow.
    TRankWindow(QWidget* parent, const std::vector<RankRow>& rows, const QString& heading,
                int fontSize = 10, const RankHall& hall = {});

    // The columns; a click on a header sorts by it.
    enum Column {
        NameColumn,
        FileColumn,
        KindColumn,
        RatioColumn,
        BorderColumn,
        WageColumn,
        EqualBorderColumn,
        ColumnCount
    };

    const TRankWindowControls& Controls() const { return *this; }

    // Called with the entry index (RankRow::Entry) of the row double-clicked, entered or
    // jumped to; the window then closes.
    void SetOnJump(std::function<void(size_t entry)> onJump) { FOnJump = std::move(onJump); }
    void JumpButtonClick();

private:
    void CreateTable(const std::vector<RankRow>& rows, const RankHall& hall);
    void FillRow(int r, const RankRow& row, const RankHall& hall);
    QWidget* CreateButtons();
    // Wide enough for every column at the font's size.
    void SizeToTable(int fontSize);

    std::function<void(size_t entry)> FOnJump;
};

// The menu command: ranks and, unless cancelled, shows the table.
void OpenRankWindow(TMainWindowFacade& form);
