#pragma once
// The one-shot calculators of the graphs-and-calculations menu, without their dialogs: each
// returns the CP932 text the menu handler shows. The handlers first ask MachineSelected and
// show NoMachineMessage when it answers false; a calculation that has no sound result throws
// ECalculationError (platform/ConvertError.h), whose message the handler shows instead.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "platform/TRandom.h"

// The test of MachineGuard: a machine counts as selected unless its name is empty or the
// machine list holds no row.
bool MachineSelected(const MachineRecord& machine, int machineListRows);
// "機種を選択しないと計算出来ません。"
const std::string& NoMachineMessage();

// "計算できません。": the answer of the losing-streak and box calculations without a current file.
const std::string& CannotCalculateText();

// The one-time-exchange border for the machine's current Bairitsu: 1000 / (Dedama × Bairitsu ×
// Rate / Ratio) spins per 1000 yen. Throws ECalculationError when the payout per spin is 0 (a
// multiplier or rate of 0).
double BorderSpins(const MachineRecord& machine, const ConditionSet& conditions);

// Runs EstimateBairitsu, then gives the line "一回交換ﾎﾞｰﾀﾞｰ   %0.2f回／千円  @%0.3f\n" with the
// border in spins per 1000 yen and the rate. Throws ECalculationError as BorderSpins.
std::string OneTimeBorder(MachineRecord& machine, const ConditionSet& conditions,
                          TRandom& gen = ThreadRandom());

// The text of the one-time-exchange border box (F8): OneTimeBorder, an empty line and
// "[割増率  x.xx]" with the multiplier just estimated.
std::string OneTimeBorderBoxText(MachineRecord& machine, const ConditionSet& conditions,
                                 TRandom& gen = ThreadRandom());

// The standard border box (Ctrl+F8): OneTimeBorder at the rates 2.0, 2.3, 2.5, 3.0 and 4.0, each
// with its own estimate. conditions.Rate is put back afterwards, also when a line throws;
// machine.Bairitsu keeps the last estimate.
inline constexpr double StandardRates[] = {2.0, 2.3, 2.5, 3.0, 4.0};
std::string StandardBorderText(MachineRecord& machine, ConditionSet& conditions,
                               TRandom& gen = ThreadRandom());

// The two border boxes for a caller that runs them off the UI thread, with the same texts:
// `stop` (may be null) ends them early and `progress` (may be empty) hears the share done,
// 0..1, as for the stoppable EstimateBairitsu. False, with no text, when stopped.
bool OneTimeBorderBoxText(MachineRecord& machine, const ConditionSet& conditions,
                          const std::atomic<bool>* stop,
                          const std::function<void(double)>& progress, std::string& text);
bool StandardBorderText(MachineRecord& machine, ConditionSet& conditions,
                        const std::atomic<bool>* stop, const std::function<void(double)>& progress,
                        std::string& text);

// The probability that n spins in a row bring no first hit, ((Ratio − 1) / Ratio)^n, and its
// text "%.2f%" in percent. With no current file (currentFile below 0): −1 and
// CannotCalculateText. Throws ECalculationError when n is so far below 0 that the value is
// no longer a finite number.
struct LosingStreak {
    double Probability = -1;
    std::string Text;
};
LosingStreak LosingStreakProbability(const MachineRecord& machine, int currentFile, int32_t n);

// The box calculation: the spins that one box of Dedama balls lasts at the set's Sennen and the
// probability of playing it away without a first hit, "%i回転\n%0.2fです。". With no current
// file: CannotCalculateText. Throws ECalculationError when Sennen is not above 0.
std::string BoxLossText(const MachineRecord& machine, const ConditionSet& conditions,
                        int currentFile);

// The losing-streak input box: its starting text (Ratio in the shortest form of up to 15
// significant digits: 359 gives "359", 99.9 gives "99.9"), and the count read from the answer
// (the leading whole number of the answer as typed, UTF-8, full-width digits and separators
// allowed; 0 when there is none; "99.9" gives 99).
std::string HamariStartText(double ratio);
int32_t HamariCount(std::string_view answer);
