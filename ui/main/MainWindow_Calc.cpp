// The calculators of the graphs-and-calculations menu: each one answers in a message box.
#include <functional>

#include "app/HallTerms.h"
#include "conditions/Calculators.h"
#include "platform/ConvertError.h"
#include "ui/widgets/TProgressBox.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// Runs a calculation that gives the text of its box; a calculation without a sound result
// shows its reason in the same box instead.
template <typename Calculation>
void ShowAnswer(TForm1& form, const QString& caption, Calculation calculation)
{
    QString text;
    MsgIcon icon = MsgIcon::None;
    try {
        text = Qs(calculation());
    } catch (const ECalculationError& error) {
        text = Qs(error.Message);
        icon = MsgIcon::Warning;
    }
    Ui().MessageBox(&form, text, caption, icon, MsgButtons::Ok);
}

// Like ShowAnswer, for the calculations that run the payout-multiplier estimate, which takes
// seconds for a machine of long streaks: off the UI thread, behind a progress box whose Cancel
// reaches the estimate, on copies of the current machine and set. The estimate reaches the
// current machine once it is made; a cancelled calculation changes nothing and shows no answer.
using EstimatingCalculation =
    std::function<bool(MachineRecord&, ConditionSet&, const std::atomic<bool>*,
                       const std::function<void(double)>&, std::string&)>;
using ConditionsLine = std::function<std::string(const ConditionSet&)>;
void ShowEstimatedAnswer(TForm1& form, const EstimatingCalculation& calculation,
                         const ConditionsLine& conditionsLine)
{
    TPFile& lib = *form.PFile();
    MachineRecord machine = lib.CurrentMachine();
    ConditionSet conditions = lib.Conditions();
    const QString caption = Qs(machine.Name);
    std::string answer;
    QString text;
    MsgIcon icon = MsgIcon::None;
    try {
        auto work = [&](TWorkControl& control) {
            calculation(
                machine, conditions, &control.Stop(),
                [&control](double share) { control.Progress(share); }, answer);
        };
        if (!TProgressBox::Run(&form, caption, U("割増率を計算しています..."), work))
            return;
        // The figures' own text stays as it is; the conditions follow it after a blank line.
        text = Qs(answer) + U("\n\n") + QString::fromStdString(conditionsLine(conditions));
    } catch (const ECalculationError& error) {
        text = Qs(error.Message);
        icon = MsgIcon::Warning;
    }
    MachineRecord estimated = lib.CurrentMachine();
    estimated.Bairitsu = machine.Bairitsu;
    lib.SetCurrentMachine(estimated);
    Ui().MessageBox(&form, text, caption, icon, MsgButtons::Ok);
}

// A classic border is cash bought at 4 yen a ball with every ball exchanged at once: no
// replay, no held balls, whatever share the player chose, and the line says so. UTF-8.
// `oneRate` false: the box lists several rates, each on its line.
std::string ClassicBorderConditions(const ConditionSet& conditions, bool oneRate,
                                    double chosenShare)
{
    const std::string exchange =
        oneRate ? ClassicHallText(conditions) : "交換は各行の率・" + LendingTerm(250);
    return "条件: " + TermsLine(exchange, ClassicRules(conditions), CashOnlyTerm(chosenShare));
}

} // namespace

bool TForm1::MachineGuard()
{
    const bool selected = Sheets->Active()
                              ? Sheets->Selected() != nullptr
                              : MachineSelected(FPFile->CurrentMachine(), LV->topLevelItemCount());
    if (selected)
        return true;
    Ui().MessageBox(this, Qs(NoMachineMessage()), AppTitle(), MsgIcon::None, MsgButtons::Ok);
    return false;
}

void TForm1::OneTimeMenuClick()
{
    if (Sheets->Active())
        return Sheets->BorderBox();
    if (!MachineGuard())
        return;
    auto calculation = [](MachineRecord& machine, ConditionSet& conditions,
                          const std::atomic<bool>* stop,
                          const std::function<void(double)>& progress, std::string& text) {
        return OneTimeBorderBoxText(machine, conditions, stop, progress, text);
    };
    auto terms = [this](const ConditionSet& conditions) {
        return ClassicBorderConditions(conditions, true, FHeldShare);
    };
    ShowEstimatedAnswer(*this, calculation, terms);
}

void TForm1::HamariMenuClick()
{
    if (Sheets->Active())
        return Sheets->HamariBox();
    if (!MachineGuard())
        return;
    TPFile& lib = *FPFile;
    QString answer = Ui().InputBox(this, U("ﾊﾏﾘ確率の計算"), U("ﾊﾏﾘ回数を入力して下さい。"),
                                   Qs(HamariStartText(lib.CurrentMachine().Ratio)));
    const int32_t n = HamariCount(answer.toStdString());
    ShowAnswer(*this, AppTitle(), [&lib, n] {
        return LosingStreakProbability(lib.CurrentMachine(), lib.CurrentFile(), n).Text;
    });
}

void TForm1::HakoMenuClick()
{
    if (!MachineGuard())
        return;
    TPFile& lib = *FPFile;
    ShowAnswer(*this, AppTitle(), [&lib] {
        return BoxLossText(lib.CurrentMachine(), lib.Conditions(), lib.CurrentFile());
    });
}

void TForm1::doubleborderClick()
{
    if (Sheets->Active())
        return Sheets->BorderBox();
    if (!MachineGuard())
        return;
    auto calculation = [](MachineRecord& machine, ConditionSet& conditions,
                          const std::atomic<bool>* stop,
                          const std::function<void(double)>& progress, std::string& text) {
        return StandardBorderText(machine, conditions, stop, progress, text);
    };
    auto terms = [this](const ConditionSet& conditions) {
        return ClassicBorderConditions(conditions, false, FHeldShare);
    };
    ShowEstimatedAnswer(*this, calculation, terms);
}
