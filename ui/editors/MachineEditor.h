#pragma once
// TForm6, the machine-spec editor: a modal dialog of three pages that edits the data
// library's CurrentMachine in place and on OK hands it to StoreMachine, as a new machine of
// the current file (EditMode 0) or in place of the selected one (EditMode 1). Its
// "確変・時短突入率" page carries a calculation aid that works the entry rate out of a
// distribution of jackpot outcomes (the computation is in library/MachineEditAid.h).
//
// The opener (the main window's edit and new-machine commands) takes the undo snapshot before
// creating the dialog; cancelling runs OnCancel, the main window's Undo.
#include <QDialog>
#include <array>
#include <functional>

#include "ui/widgets/TUpDown.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TPFile;

namespace HelpTopic
{
inline constexpr int MachineBasic = 67;     // the dialog, page "基本" and the buttons
inline constexpr int MachineEntryRate = 68; // page "確変・時短突入率" and the aid
inline constexpr int MachineKakuhen = 69;   // page "確変時"
} // namespace HelpTopic

// The controls and the working state of TForm6, which its own handlers use directly; tests
// read them through Controls().
struct TForm6Controls {
    // 0 store as a new machine of the current file, 1 replace the selected machine.
    int EditMode = 0;
    // Run by "ｷｬﾝｾﾙ" (and Esc) before the dialog closes: the main window's Undo.
    std::function<void()> OnCancel;
    // Controls (the pages in order "基本", "確変・時短突入率", "確変時").
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* RatioEdit = nullptr;
    QLineEdit* DedamaEdit = nullptr;
    QLineEdit* SidouEdit = nullptr;
    TUpDown* ud6 = nullptr;
    QComboBox* TypeCombo = nullptr;
    QLineEdit* TotunyuEdit = nullptr;
    QPushButton* Button3 = nullptr; // "<<計算補助"
    QLineEdit* KakuhenEdit = nullptr;
    QLineEdit* UwanoseEdit = nullptr;
    TUpDown* ud1 = nullptr;
    QLineEdit* ZougenEdit = nullptr;
    TUpDown* ud2 = nullptr;
    QLineEdit* KeizokuEdit = nullptr;
    QComboBox* KeizokuCombo = nullptr;
    QLineEdit* LimitEdit = nullptr;
    QCheckBox* LimitChk = nullptr;
    QLineEdit* OmakeEdit = nullptr;
    QPushButton* OkButton = nullptr; // the default button
    QPushButton* Button2 = nullptr;  // "ｷｬﾝｾﾙ"
    // The calculation aid: rows 1..6 at indices 0..5.
    QWidget* Panel1 = nullptr;
    std::array<QCheckBox*, 6> cb{};  // cb1..cb6
    std::array<TUpDown*, 6> udf{};   // ud1f..ud6f, the shares
    std::array<QLineEdit*, 6> fwr{}; // fw1r..fw6r, the share displays
    std::array<QLineEdit*, 6> fwc{}; // fw1c..fw6c, the spin counts
    std::array<TUpDown*, 6> udc{};   // ud2c..ud5c at indices 1..4; none for rows 1 and 6
    QPushButton* Button6 = nullptr;  // "再計算"
    int ShareTotal = 0;
};

class TForm6 : public QDialog, private TForm6Controls
{
    Q_OBJECT
public:
    // Fills the fields from file.CurrentMachine() at the given font size.
    TForm6(TPFile& file, int fontSize, QWidget* parent = nullptr);
    const TForm6Controls& Controls() const { return *this; }
    // 0 store as a new machine of the current file, 1 replace the selected machine.
    void SetEditMode(int mode) { EditMode = mode; }
    // Run by "ｷｬﾝｾﾙ" (and Esc) before the dialog closes: the main window's Undo.
    void SetOnCancel(std::function<void()> onCancel) { OnCancel = std::move(onCancel); }

    // Fills the fields from CurrentMachine; the order matters, as the linked fields copy.
    void FormCreate();
    void DedamaEditChange();
    void TotunyuEditChange();
    void KeizokuComboChange();
    void LimitChkClick();
    bool NameEditKeyDown(int key); // true when the key was taken
    void Button3Click();
    void cb1Click(int row); // row 1..6
    void ud1fMouseUp();
    void Button6Click();
    void OkButtonClick();
    void Button2Click();
    void UpdateShares();
    // The share displays and ShareTotal from the spinners, touching nothing else.
    void ShowShareTotals();
    void ComputeEntryRate();

    // Whether row (1..6) shows the normal face colour rather than the shadow colour.
    bool RowLit(int row) const;
    // The help topic for F1 with `focused` holding the focus.
    int HelpTopicFor(QWidget* focused) const;

    void reject() override; // Esc and the window's close act as "ｷｬﾝｾﾙ"

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateBasicPage();
    QWidget* CreateEntryRatePage();
    QWidget* CreateKakuhenPage();
    QWidget* CreateAidPanel(QWidget* parent);
    void LightRow(int index, bool lit);
    // Reads the fields into CurrentMachine and stores it; messages for what cannot be stored,
    // false then, with FBadField the control to correct (a conversion error leaves it too).
    bool StoreFields();
    QWidget* FieldControl(int field) const; // the control of a machine line's field
    void FocusField(QWidget* field);        // shows its page and puts the focus on it
    void SetTabOrder();

    TPFile& FFile;
    bool FCancelled = false;
    QWidget* FBadField = nullptr;
};
