// The calculators' texts. The printf-style parts are formatted apart from the Japanese words so
// that no CP932 byte is ever read as part of a format.
#include "conditions/Calculators.h"

#include <cmath>

#include "conditions/Theory.h"
#include "model/Money.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "platform/TypedNumber.h"

namespace
{

// Takes the message in UTF-8 and throws it in CP932, the encoding the menu handlers show.
[[noreturn]] void Refuse(const char* utf8Message)
{
    throw ECalculationError(Sj(utf8Message));
}

// The chance that one spin brings no first hit: a Ratio of 100 gives 99 / 100 = 0.99. Ratio isn't
// checked here; both callers test the power they raise this to for being finite.
double NoHitChance(const MachineRecord& machine)
{
    return (machine.Ratio - 1) / machine.Ratio;
}

// Puts the set's rate back however the standard border listing ends.
class TRateKeeper
{
public:
    // Holds a reference, so the condition set must outlive the keeper, and copies the rate as it
    // stands now: construct it before the first change.
    explicit TRateKeeper(ConditionSet& conditions) : FConditions(conditions), FRate(conditions.Rate)
    {
    }
    ~TRateKeeper() { FConditions.Rate = FRate; }
    TRateKeeper(const TRateKeeper&) = delete;
    TRateKeeper& operator=(const TRateKeeper&) = delete;

private:
    ConditionSet& FConditions;
    double FRate;
};

// The border's line for the machine's current Bairitsu.
std::string BorderLine(const MachineRecord& machine, const ConditionSet& conditions)
{
    const double border = BorderSpins(machine, conditions);
    return Sj("一回交換ﾎﾞｰﾀﾞｰ   ") + Format("%0.2f", border) + Sj("回／千円") +
           Format("  @%0.3f\n", conditions.Rate);
}

std::string BorderBoxText(const std::string& line, const MachineRecord& machine)
{
    return line + "\n" + Sj("[割増率  ") + FormatFloat("0.00", machine.Bairitsu) + "]";
}

} // namespace

bool MachineSelected(const MachineRecord& machine, int machineListRows)
{
    return !machine.Name.empty() && machineListRows > 0;
}

const std::string& NoMachineMessage()
{
    return Sj("機種を選択しないと計算出来ません。");
}

const std::string& CannotCalculateText()
{
    return Sj("計算できません。");
}

double BorderSpins(const MachineRecord& machine, const ConditionSet& conditions)
{
    // Payout per spin: 2000 balls × 1 × 2.5 yen / 400 gives 12.5 yen, so the border is 1000 / 12.5
    // = 80 spins.
    const double value = machine.Dedama * machine.Bairitsu * conditions.Rate / machine.Ratio;
    const double border = 1000 / value;
    // A value of 0 makes the division infinite instead of trapping, so the result is tested, which
    // also catches NaN.
    if (!std::isfinite(border))
        Refuse("割増率または交換率が0のため、ボーダーを計算できません。");
    return border;
}

std::string OneTimeBorder(MachineRecord& machine, const ConditionSet& conditions, TRandom& gen)
{
    // Must come first: it sets the Bairitsu that BorderLine reads.
    EstimateBairitsu(machine, gen);
    return BorderLine(machine, conditions);
}

std::string OneTimeBorderBoxText(MachineRecord& machine, const ConditionSet& conditions,
                                 TRandom& gen)
{
    // The estimate is finished before BorderBoxText reads the multiplier, so border and multiplier
    // belong to the same run.
    return BorderBoxText(OneTimeBorder(machine, conditions, gen), machine);
}

bool OneTimeBorderBoxText(MachineRecord& machine, const ConditionSet& conditions,
                          const std::atomic<bool>* stop,
                          const std::function<void(double)>& progress, std::string& text)
{
    // When stopped, the caller's text is left untouched.
    if (!EstimateBairitsu(machine, stop, progress))
        return false;
    text = BorderBoxText(BorderLine(machine, conditions), machine);
    return true;
}

std::string StandardBorderText(MachineRecord& machine, ConditionSet& conditions, TRandom& gen)
{
    TRateKeeper keeper(conditions);
    std::string text;
    for (double rate : StandardRates) {
        conditions.Rate = rate;
        text += OneTimeBorder(machine, conditions, gen);
    }
    return text;
}

bool StandardBorderText(MachineRecord& machine, ConditionSet& conditions,
                        const std::atomic<bool>* stop, const std::function<void(double)>& progress,
                        std::string& text)
{
    TRateKeeper keeper(conditions);
    // Collected apart from `text`, so a stop or a throw midway leaves the caller's string as it
    // was.
    std::string lines;
    constexpr double Count = std::size(StandardRates);
    for (size_t i = 0; i < std::size(StandardRates); ++i) {
        conditions.Rate = StandardRates[i];
        // Stays empty when the caller gave no progress, so that an empty function is never called
        // through the wrapper.
        std::function<void(double)> part;
        if (progress)
            part = [&progress, i](double share) {
                // Maps one rate's share onto the whole run: halfway through the third rate (i = 2)
                // gives (2 + 0.5) / 5 = 0.5.
                progress((static_cast<double>(i) + share) / Count);
            };
        if (!EstimateBairitsu(machine, stop, part))
            return false;
        lines += BorderLine(machine, conditions);
    }
    text = std::move(lines);
    return true;
}

LosingStreak LosingStreakProbability(const MachineRecord& machine, int currentFile, int32_t n)
{
    if (currentFile < 0)
        return {-1, CannotCalculateText()};
    // A Ratio of 100 and n = 100 give 0.99^100, about 0.366, shown as "36.60%"; n = 0 gives 1.
    const double p = std::pow(NoHitChance(machine), static_cast<double>(n));
    if (!std::isfinite(p))
        Refuse("この回数ではﾊﾏﾘ確率を計算できません。");
    return {p, Format("%.2f%%", p * 100)};
}

std::string BoxLossText(const MachineRecord& machine, const ConditionSet& conditions,
                        int currentFile)
{
    if (currentFile < 0)
        return CannotCalculateText();
    // Written as a negated comparison so that NaN is refused too.
    if (!(conditions.Sennen > 0) || !std::isfinite(conditions.Sennen))
        Refuse(TheoryMessage::SpinsNotPositive);
    // The divisor is the balls one spin costs: at 10 balls a spin, a box of 2000 lasts 200 spins.
    const double spins = machine.Dedama / (Money::BallsPer1000Yen / conditions.Sennen);
    // Uses the fractional spin count, while the text shows it cut to a whole number: 200.7 spins
    // are shown as 200.
    const double p = std::pow(NoHitChance(machine), spins);
    if (!std::isfinite(p))
        Refuse("この機種では1箱呑まれる確率を計算できません。");
    return Format("%i", TruncToInt(spins)) + Sj("回転") + "\n" + Format("%0.2f", p * 100) +
           Sj("です。");
}

std::string HamariStartText(double ratio)
{
    // Fifteen digits hide the binary rounding that 17 would show, such as 99.900000000000006 for
    // 99.9.
    return Format("%.15g", ratio);
}

int32_t HamariCount(std::string_view answer)
{
    return TypedLeadingInt(answer);
}
