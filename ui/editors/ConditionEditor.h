#pragma once
// TForm3, the condition-set editor: a modeless window, created once at start and shown and
// hidden, that edits the data library's current condition set and switches, adds and deletes the
// condition sets of the settings file. Its basic page holds the exchange rate, the spins per
// 1000 yen, the rule boxes and the hour strip (PlayImage); its lucky-number page the symbol
// shares and the lucky-number rules. The edits live in the controls and in the strip's
// working state until StoreEditor puts them in place of the current set and saves it.
#include <QDialog>
#include <optional>
#include <string>

#include "conditions/HallRules.h"
#include "conditions/HourStrip.h"
#include "ui/widgets/TUpDown.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TMainWindowFacade;
class THourStripView;

namespace HelpTopic
{
inline constexpr int ConditionsLuckyNumber = 71;
}

// The controls and the working state of TForm3, which its own handlers use directly; tests
// read them through Controls().
struct TForm3Controls {
    TMainWindowFacade* Owner;
    // Always visible.
    QStackedWidget* Pages = nullptr;
    QComboBox* condCombo = nullptr; // item data: the set's name in CP932
    QPushButton* AddCond = nullptr;
    QPushButton* DelCond = nullptr;
    QPushButton* HallButton = nullptr; // opens the hall-rules page
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Basic page.
    QWidget* BasicPage = nullptr;
    QComboBox* RateCombo = nullptr;
    QLineEdit* SennenEdit = nullptr;
    TUpDown* UpDown1 = nullptr;
    QComboBox* NRuleCombo = nullptr;
    QComboBox* SRuleCombo = nullptr;
    THourStripView* PlayImage = nullptr;
    QLabel* EGLabel = nullptr;
    QLabel* PLLabel = nullptr;
    QPushButton* Button1 = nullptr;
    // Lucky-number page.
    QWidget* LnPage = nullptr;
    QLineEdit* fw1_ = nullptr;
    QLineEdit* fw2_ = nullptr;
    QLineEdit* fw3_ = nullptr;
    QLineEdit* fw4_ = nullptr;
    TUpDown* ud1_ = nullptr;
    TUpDown* ud2_ = nullptr;
    TUpDown* ud3_ = nullptr;
    TUpDown* ud4_ = nullptr;
    QGroupBox* kSyurui = nullptr;
    QButtonGroup* kSyuruiItems = nullptr;
    QGroupBox* hTiming = nullptr;
    QButtonGroup* hTimingItems = nullptr;
    QCheckBox* cMotidama = nullptr;
    QPushButton* Button2 = nullptr;
    // Hall-rules page (ConditionEditor_Hall.cpp).
    QWidget* HallPage = nullptr;
    QSpinBox* LendEdit = nullptr;
    QCheckBox* ExchangeChk = nullptr;
    QLineEdit* ExchangeEdit = nullptr;
    QComboBox* ExchangeUnitCombo = nullptr; // yen per ball, balls per 100 yen
    QCheckBox* ReplayChk = nullptr;
    QSpinBox* ReplayCapEdit = nullptr;
    QLineEdit* ReplayFeeEdit = nullptr;
    QLineEdit* CutEdit = nullptr; // the hall's 削り, balls per round
    QPushButton* HallBackButton = nullptr;
    // The working state: the spins behind the spin button and the strip's copies.
    double WorkSennen = 25.0;
    THourStrip Strip;
};

class TForm3 : public QDialog, private TForm3Controls
{
    Q_OBJECT
public:
    explicit TForm3(TMainWindowFacade* owner);
    const TForm3Controls& Controls() const { return *this; }

    // Fills condCombo with the names of all sets, sorted, and selects the current one.
    void FillConditionNames();
    // The name of the set selected in condCombo (CP932); the current set's name when none is
    // selected.
    std::string SelectedName() const;

    void LoadEditor();
    // The typed rate and spins into `set`; false (nothing changed) when one is out of range.
    bool ValidateBasics(ConditionSet& set);
    // False when the values were refused (with a message); nothing is stored then.
    bool StoreEditor(const std::string& name);
    void UpdateShareTexts();
    void DrawStrip();
    void DrawPlayRow();

    // Handlers.
    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    void condComboChange();
    void AddCondClick();
    void DelCondClick();
    void Button1Click();
    void Button2Click();
    void ud1_MouseUp();
    void UpDown1Click(bool up);
    void SennenEditChange();
    void NRuleComboChange();
    void SRuleComboChange();
    void HallButtonClick();
    void HallControlsChange();

    // Escape and the window manager's close run Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateBasicPage();
    // The basic page's group of the rule boxes, the hour strip and its texts.
    QGroupBox* CreateRulesGroup(QWidget* page);
    QWidget* CreateLnPage();
    void ShowBasicPage();
    // After OK, Cancel, a completed add or delete: the current set reloaded, the main window
    // refreshed, the window hidden.
    void CloseWithCurrentSet();
    // Asks for a new set's name until one a settings key can hold is given; false on cancel.
    bool AskNewName(std::string& name);
    void ShowMessage(const QString& text);

    QWidget* CreateHallPage();
    // Fills the hall page with the rules stored for the set.
    void LoadHallPage(const std::string& setName);
    // The page's rules, or false with the field at fault and the reason.
    bool ReadHallPage(HallRules& rules, QWidget*& badField, QString& problem) const;
    // ReadHallPage that, on a bad value, shows the page, says why and puts the focus there.
    bool CheckHallPage(HallRules& rules);
    bool StoreHallRules(const std::string& name, const HallRules& rules);
    HallRules FHallLoaded; // as LoadHallPage read them
    std::string FHallLoadedFor;
    std::optional<std::string> FHallReportedFor; // the set whose unreadable rules were told
    bool FLnPageSeen = false;
};
