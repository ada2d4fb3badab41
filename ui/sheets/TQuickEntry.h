#pragma once
// The quick entry dialog (かんたん入力): a machine typed in as its maker's sheet prints it,
// with the figures that sheet prints beside the fields (継続率, RUSH 突入率, 平均連チャン,
// 期待出玉, borders), recomputed at every key, so a number typed wrong shows as a figure that
// differs from the maker's. OK is offered once the entry is sound; the caller takes Result(), an
// ordinary sheet the full editor opens. The building and the figures are app/QuickEntry's.
#include <QDialog>
#include <optional>
#include <vector>

#include "app/QuickEntry.h"
#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class TQuickEntrySplit;

namespace HelpTopic
{
inline constexpr int QuickEntry = 292;
} // namespace HelpTopic

class TQuickEntry : public QDialog
{
    Q_OBJECT
public:
    TQuickEntry(const ConditionSet& set, const HallRules& rules, int fontSize,
                QWidget* parent = nullptr);

    const Sheet& Result() const { return FResult; }
    // The entry as the fields hold it (a field without a number reads as 0).
    QuickSpec Spec() const;
    void SetSpec(const QuickSpec& spec);
    QStringList Problems() const;

    QScrollArea* Scroll = nullptr;
    QLineEdit* NameEdit = nullptr;
    QComboBox* KindCombo = nullptr;
    QLineEdit* NormalOddsEdit = nullptr;
    QLineEdit* HesoPrizeEdit = nullptr;
    QLineEdit* RushOddsEdit = nullptr;
    QLineEdit* RushSpinsEdit = nullptr;
    QLineEdit* RemainingEdit = nullptr;
    QLineEdit* SupportNetEdit = nullptr;
    QGroupBox* UpperBox = nullptr;
    QLineEdit* UpperOddsEdit = nullptr;
    QLineEdit* UpperSpinsEdit = nullptr;
    QLineEdit* JitanEdit = nullptr;
    QCheckBox* YutimeCheck = nullptr;
    QLineEdit* YutimeTriggerEdit = nullptr;
    QLineEdit* YutimeSpinsEdit = nullptr;
    QCheckBox* YutimeCountsCheck = nullptr;
    QLineEdit* CutEdit = nullptr;
    TQuickEntrySplit* HesoSplit = nullptr;
    TQuickEntrySplit* RushSplit = nullptr;
    TQuickEntrySplit* UpperSplit = nullptr;
    // The figures, one label each, in the order a maker's sheet lists them.
    QLabel* ContinuationLabel = nullptr;
    QLabel* UpperContinuationLabel = nullptr;
    QLabel* EntryLabel = nullptr;
    QLabel* ChainLabel = nullptr;
    QLabel* BallsLabel = nullptr;
    QLabel* EqualBorderLabel = nullptr;
    QLabel* SetBorderLabel = nullptr;
    QListWidget* ProblemList = nullptr;
    QPushButton* OkButton = nullptr;

    void OkButtonClick();
    void reject() override;

private:
    struct Mark {
        QWidget* Field = nullptr;
        QString Message;
    };

    void BuildWidgets();
    QWidget* BuildFields();
    QGroupBox* BuildRushBoxes();
    QGroupBox* BuildJitanBox();
    QWidget* BuildFigures();
    void ConnectSignals();
    void KindChanged();
    void ShowKind();
    void YutimeChanged();
    void Refresh();
    QuickSpec ReadSpec(std::vector<Mark>& unread) const;
    QWidget* FieldOf(const QuickProblem& problem) const;
    void ShowProblems(const std::vector<Mark>& marks);
    void ShowFigures(const std::optional<QuickFigures>& figures, const QString& why);
    void FixTabOrder();
    void FitToScreen();
    QuickKind Kind() const;

    ConditionSet FSet;
    HallRules FRules;
    Sheet FResult;
    QuickSpec FStart;      // the entry the dialog opened with: Esc asks only after a change
    bool FTouched = false; // a figure was typed: a kind chosen now keeps the fields
    bool FFilling = false;
    std::vector<Mark> FMarks;
    QLabel* FRushSpinsLabel = nullptr;
    QLabel* FRushOddsLabel = nullptr;
    QWidget* FSide = nullptr;
    QBoxLayout* FBody = nullptr;
};
