/*
 * Puts a hall's exchange, lending, replay and held share into Japanese phrases, and works out the
 * borders at which play breaks even. The longer phrases are built from the shorter ones, so a term
 * reworded here changes in the lines that use it. The borders start from the balls paid back per
 * spin: BorderList sets them out by exchange rate, BorderTable adds the replay and mixed-share
 * columns as text, and BorderTableText turns that table into lines. A border without a finite
 * positive value travels as an empty optional and is shown as なし.
 */
#include "app/HallTerms.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"

namespace
{

// Rates closer than this are the same rate (100 / 28 written as 3.571, say).
constexpr double SameRate = 5e-4;

bool Same(double a, double b)
{
    return std::abs(a - b) < SameRate;
}

// 250 balls per 1000 yen make 4 yen a ball. A lending of 0 or less gives 0 instead of a division
// by zero.
double EqualRate(int lend)
{
    return lend > 0 ? 1000.0 / lend : 0;
}

std::string Spins(const std::optional<double>& border)
{
    return border ? FormatFloat("0.0", *border) : "なし";
}

// The borders divide by the payback per spin, so a payback of zero arrives here as infinity; that,
// NaN and values of 0 or less become an empty border.
std::optional<double> Finite(double value)
{
    return std::isfinite(value) && value > 0 ? std::optional<double>(value) : std::nullopt;
}

// What a bought ball costs where the hall replays: the cap, said with the hall, leaves the
// figure's price as it is.
std::string ReplayPrice(const HallRules& rules)
{
    return "貯玉再プレイ " + ReplayFeeTerm(rules);
}

} // namespace

std::string ExchangeTerm(double yenPerBall, int lend)
{
    if (lend > 0 && Same(yenPerBall, EqualRate(lend)))
        return "等価";
    // Written as a negation so that NaN is caught along with 0 and negatives, before the division
    // below.
    if (!(yenPerBall > 0))
        return FormatFloat("0.00", yenPerBall) + "円";
    // 3.571 yen gives 28.003 balls, within 0.05 of 28, so "28"; 3 yen gives 33.33, so "33.3".
    const double balls = 100 / yenPerBall;
    const double whole = std::round(balls);
    const std::string count =
        std::abs(balls - whole) < 0.05 ? FormatFloat("0", whole) : FormatFloat("0.0", balls);
    return FormatFloat("0.00", yenPerBall) + "円 (" + count + "玉)";
}

std::string LendingTerm(int lend)
{
    if (lend == 250)
        return "4円貸し";
    if (lend == 500)
        return "2円貸し";
    if (lend == 1000)
        return "1円貸し";
    return FormatFloat("0.00", EqualRate(lend)) + "円貸し (" + std::to_string(lend) + "玉/千円)";
}

std::string ReplayFeeTerm(const HallRules& rules)
{
    return rules.ReplayFee > 0 ? "手数料" + Format("%g", rules.ReplayFee) + "%" : "手数料なし";
}

std::string ReplayTerm(const HallRules& rules)
{
    if (!rules.Replay)
        return "貯玉再プレイなし";
    std::string text = "貯玉再プレイ " + ReplayFeeTerm(rules);
    if (rules.ReplayCap > 0)
        text += "、1日" + std::to_string(rules.ReplayCap) + "玉まで";
    return text;
}

std::string HallText(const ConditionSet& set, const HallRules& rules)
{
    std::string text = "交換 " + ExchangeTerm(ExchangeRate(rules, set), rules.Lend) + "・" +
                       LendingTerm(rules.Lend);
    if (rules.Replay)
        text += "・" + ReplayTerm(rules);
    return text;
}

std::string ClassicHallText(const ConditionSet& set)
{
    return HallText(set, ClassicRules(set));
}

std::string BothHallsText(const ConditionSet& set, const HallRules& rules)
{
    std::string text = HallText(set, rules);
    // ClassicRules fixes the set's rate and 250 balls, so the classic terms are added when either
    // the rate or the lending differs from those.
    if (!Same(ExchangeRate(rules, set), set.Rate) || rules.Lend != 250)
        text += "（従来機は " + ExchangeTerm(set.Rate, 250) + "）";
    return text;
}

HallRules ClassicRules(const ConditionSet& set)
{
    HallRules rules;
    rules.Lend = 250;
    rules.Exchange = set.Rate;
    return rules;
}

double BallsPerSpin(const SheetTheory& theory)
{
    return theory.BallsOut / theory.Cycle.Spins;
}

double BallsPerSpin(const MachineRecord& machine)
{
    return machine.Dedama * machine.Bairitsu / machine.Ratio;
}

std::string HeldShareTerm(double heldShare)
{
    if (heldShare == 0)
        return "持ち玉比率 0 (現金のみ)";
    return "持ち玉比率 " + FormatFloat("0.00", heldShare);
}

std::string SheetShareTerm(double heldShare, const HallRules& rules)
{
    if (!rules.Replay)
        return HeldShareTerm(heldShare);
    if (heldShare == 0)
        return "持ち玉比率 0 (" + ReplayPrice(rules) + ")";
    return HeldShareTerm(heldShare) + " (残りは" + ReplayPrice(rules) + ")";
}

std::string SheetShareBrief(double heldShare, const HallRules& rules)
{
    if (heldShare != 0)
        return SheetShareTerm(heldShare, rules);
    return rules.Replay ? ReplayPrice(rules) : "現金のみ";
}

std::string BothSharesTerm(double heldShare, const HallRules& rules)
{
    // Without replay both kinds buy with cash, so one term covers them.
    if (!rules.Replay)
        return HeldShareTerm(heldShare);
    // With replay, both forms of the sheet term end in an ASCII ")", a single byte, so cutting one
    // byte leaves the UTF-8 characters whole.
    const std::string sheet = SheetShareTerm(heldShare, rules);
    // The sheet term ends in its parenthesis; the classic machines' cash goes inside it.
    return sheet.substr(0, sheet.size() - 1) +
           (heldShare == 0 ? "。従来機は現金のみ)" : "。従来機は現金)");
}

std::string CashOnlyTerm(double chosenShare)
{
    if (chosenShare == 0)
        return HeldShareTerm(0);
    return "持ち玉比率 0 (現金のみ。この数値に" + HeldShareTerm(chosenShare) + " の形はありません)";
}

std::optional<double> BorderAtShare(const std::optional<double>& bought,
                                    const std::optional<double>& held, double share)
{
    if (!bought || !held)
        return std::nullopt;
    // Share 0 gives the bought border and 1 the held one; 20 and 18 at share 0.5 give 19.
    return Finite((1 - share) * *bought + share * *held);
}

std::string TermsLine(const std::string& hall, const HallRules& rules, const std::string& share)
{
    return hall + (rules.Replay ? "" : "・" + ReplayTerm(rules)) + "・" + share;
}

std::vector<BorderListRow> BorderList(double ballsPerSpin, int lend, double hallRate)
{
    std::vector<double> rates = {EqualRate(lend)};
    for (int balls : {25, 28, 30, 33, 40}) {
        const double rate = 100.0 / balls;
        // At a lending of 250 the equal rate is 4, so 25 balls (4 yen) is left out as the same
        // rate and 28 to 40 stay; at 500 it is 2 and none of the five lies below it.
        if (rate < EqualRate(lend) - SameRate)
            rates.push_back(rate);
    }
    // The hall's rate is added only when no listed rate matches it, so it is not repeated; the
    // sort below then brings it to its place.
    if (std::none_of(rates.begin(), rates.end(), [&](double r) { return Same(r, hallRate); }))
        rates.push_back(hallRate);
    std::sort(rates.begin(), rates.end(), std::greater<>());
    std::vector<BorderListRow> rows;
    for (double rate : rates) {
        BorderListRow row;
        row.Rate = rate;
        row.Exchange = ExchangeTerm(rate, lend);
        row.Hall = Same(rate, hallRate);
        row.Cash = CashBorder(ballsPerSpin, rate);
        // The exchange rate plays no part here: 250 balls at 15 per spin give 16.7 in each row.
        row.Held = Finite(lend / ballsPerSpin);
        rows.push_back(row);
    }
    return rows;
}

std::optional<double> EqualBorder(double ballsPerSpin, int lend)
{
    return CashBorder(ballsPerSpin, EqualRate(lend));
}

std::optional<double> CashBorder(double ballsPerSpin, double yenPerBall)
{
    // With 15 balls per spin, 4 yen gives 1000 / 60 = 16.7 and 2.5 yen gives 1000 / 37.5 = 26.7.
    return Finite(1000 / (ballsPerSpin * yenPerBall));
}

std::optional<double> ReplayBorder(double ballsPerSpin, int lend, const HallRules& rules)
{
    if (!rules.Replay)
        return std::nullopt;
    // The fee is a percentage: at 10, 250 balls count as 275, and 275 / 15 gives 18.3 spins.
    return Finite(lend * (1 + rules.ReplayFee / 100) / ballsPerSpin);
}

FigureTable BorderTable(double ballsPerSpin, const ConditionSet& set, const HallRules& rules,
                        double heldShare)
{
    const int lend = rules.Lend;
    FigureTable table;
    // Headers and cells are filled in the same order under the same two conditions; a change to
    // one side alone would put columns under the wrong header.
    table.Headers = {"交換", "現金"};
    if (rules.Replay)
        table.Headers.push_back("貯玉再プレイ (" + ReplayFeeTerm(rules) + ")");
    table.Headers.push_back("持ち玉");
    const bool mixed = heldShare > 0;
    if (mixed)
        table.Headers.push_back(HeldShareTerm(heldShare));
    const std::optional<double> replay = ReplayBorder(ballsPerSpin, lend, rules);
    for (const BorderListRow& row : BorderList(ballsPerSpin, lend, ExchangeRate(rules, set))) {
        std::vector<std::string> cells = {row.Exchange + (row.Hall ? " ← このホール" : ""),
                                          Spins(row.Cash)};
        if (rules.Replay)
            cells.push_back(Spins(replay));
        cells.push_back(Spins(row.Held));
        // The balls not held are bought as the hall sells them: replayed where it replays.
        if (mixed)
            cells.push_back(
                Spins(BorderAtShare(rules.Replay ? replay : row.Cash, row.Held, heldShare)));
        table.Rows.push_back(std::move(cells));
    }
    return table;
}

std::string BorderTableText(const FigureTable& table)
{
    std::string text;
    for (const std::vector<std::string>& row : table.Rows) {
        text += row[0] + ":";
        // Headers label the cells by index, so the loop stops at the shorter of the two; column 0
        // is the row's own label.
        for (size_t c = 1; c < row.size() && c < table.Headers.size(); ++c)
            text += (c == 1 ? "  " : " / ") + table.Headers[c] + " " + row[c] +
                    (row[c] == "なし" ? "" : "回");
        text += "\n";
    }
    return text;
}
