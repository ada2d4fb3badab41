#pragma once
// The conditions a figure is taken under, said as players say them, and the border list both
// front ends show. UTF-8.
//
// The exchange is said against the lending: "等価" when a ball fetches what it cost, else the
// yen a ball fetches with the balls that make 100 yen ("3.57円 (28玉)"). The lending is said
// by the yen a ball costs ("4円貸し"), saved-ball replay (貯玉再プレイ) with its fee.
//
// The borders come from one figure of a machine, the balls its play pays back per spin b
// (payouts, and a sheet's support spins, over the spins without support). At lending L balls
// per 1000 yen and exchange r yen per ball, spins per 1000 yen s break even where what a spin
// pays back is worth what it costs:
//   cash (buying balls at 1000 / L yen)        s = 1000 / (b r)
//   replay (saved balls at r × (1 + fee))      s = L (1 + fee) / b   whatever the rate
//   held (won balls, worth r each)             s = L / b             whatever the rate
// so the held border is the cash border at 等価.
#include <optional>
#include <string>
#include <vector>

#include "app/FigureTable.h"
#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"
#include "model/MachineRecord.h"
#include "sheets/SheetTheory.h"

// "等価" or "3.57円 (28玉)"; "2.50円 (40玉)", "3.00円 (33.3玉)". `lend`: balls per 1000 yen.
std::string ExchangeTerm(double yenPerBall, int lend);
// "4円貸し", "1円貸し", "2.50円貸し (400玉/千円)" for a lending players have no name for.
std::string LendingTerm(int lend);
// "貯玉再プレイ 手数料10%" ("手数料なし"; "、1日2500玉まで" with a cap), or "貯玉再プレイなし".
std::string ReplayTerm(const HallRules& rules);
// "手数料10%" or "手数料なし".
std::string ReplayFeeTerm(const HallRules& rules);
// The hall in one line as the sheet machines take it: "交換 3.57円 (28玉)・4円貸し・貯玉再プレイ
// 手数料10%" (no word of replay where the hall has none).
std::string HallText(const ConditionSet& set, const HallRules& rules);
// The same for a classic machine, which knows only the set's rate and 4-yen lending:
// "交換 2.50円 (40玉)・4円貸し".
std::string ClassicHallText(const ConditionSet& set);
// HallText, and where the classic machines take another rate, theirs beside it:
// "交換 3.57円 (28玉)・4円貸し（従来機は 2.50円 (40玉)）".
std::string BothHallsText(const ConditionSet& set, const HallRules& rules);
// "持ち玉比率 0.62", and for 0 "持ち玉比率 0 (現金のみ)".
std::string HeldShareTerm(double heldShare);
// A sheet figure's held share, with how the balls not held are paid for where the hall
// replays saved balls (a sheet buys them as replay, priced at the exchange plus the fee):
// HeldShareTerm without replay, else "持ち玉比率 0 (貯玉再プレイ 手数料10%)" and
// "持ち玉比率 0.50 (残りは貯玉再プレイ 手数料10%)".
std::string SheetShareTerm(double heldShare, const HallRules& rules);
// The same, short, beside a wage: "現金のみ" or "貯玉再プレイ 手数料10%" at share 0, else
// SheetShareTerm.
std::string SheetShareBrief(double heldShare, const HallRules& rules);
// One share for a line that covers both kinds, said as the sheets take it with the classic
// machines' cash beside it where they differ: "持ち玉比率 0 (貯玉再プレイ 手数料10%。従来機は
// 現金のみ)", "持ち玉比率 0.50 (残りは貯玉再プレイ 手数料10%。従来機は現金)"; HeldShareTerm
// without replay.
std::string BothSharesTerm(double heldShare, const HallRules& rules);
// For a figure that is cash play's whatever share the player chose (a classic machine's
// one-time-exchange border): HeldShareTerm(0), and with a chosen share that it does not take
// it: "持ち玉比率 0 (現金のみ。この数値に持ち玉比率 0.50 の形はありません)".
std::string CashOnlyTerm(double chosenShare);
// The border at held share m: what a spin costs is linear in m, so it lies between the border
// of bought balls (cash, or replay where the hall replays) and the held border. Empty when
// either is.
std::optional<double> BorderAtShare(const std::optional<double>& bought,
                                    const std::optional<double>& held, double share);
// The terms a figure is taken under in one line, as every window that shows figures says them:
// the hall as `hall` says it (HallText, ClassicHallText, BothHallsText), "貯玉再プレイなし" where
// the hall has no replay (HallText names a replay it has), and the held share `share`
// (HeldShareTerm, or what the figure takes instead): "交換 2.50円 (40玉)・4円貸し・
// 貯玉再プレイなし・持ち玉比率 0 (現金のみ)".
std::string TermsLine(const std::string& hall, const HallRules& rules, const std::string& share);

struct BorderListRow {
    double Rate = 0;
    std::string Exchange; // ExchangeTerm
    bool Hall = false;    // the hall's own rate
    std::optional<double> Cash;
    std::optional<double> Held;
};

// The rates players compare: 等価, and 25, 28, 30, 33 and 40 balls to 100 yen where they lie
// below 等価, each once, with the hall's own rate among them (added in its place when it is
// none of them), highest rate first.
std::vector<BorderListRow> BorderList(double ballsPerSpin, int lend, double hallRate);
// The cash border at 等価 (the first row of BorderList), which is also the held border at any
// rate; empty when b gives no payback.
std::optional<double> EqualBorder(double ballsPerSpin, int lend);
// The cash border at an exchange rate: balls bought at the lending's price, whatever replay
// the hall has.
std::optional<double> CashBorder(double ballsPerSpin, double yenPerBall);
// b of a sheet's theory, and of a classic machine at its current payout multiplier.
double BallsPerSpin(const SheetTheory& theory);
double BallsPerSpin(const MachineRecord& machine);

// The replay border of the hall; empty without replay or without a payback.
std::optional<double> ReplayBorder(double ballsPerSpin, int lend, const HallRules& rules);

// The list as a table: 交換, 現金, 持ち玉, the hall's row marked; with replay a column of the
// replay border (the same at every rate), labelled with its fee; with a held share above 0 a
// last column of the border at that share ("持ち玉比率 0.50", BorderAtShare of the bought
// balls' border and the held one). A classic machine's table takes ClassicRules(set).
FigureTable BorderTable(double ballsPerSpin, const ConditionSet& set, const HallRules& rules,
                        double heldShare = 0);
// The rules a classic machine is figured under: the set's rate, 4-yen lending, no replay.
HallRules ClassicRules(const ConditionSet& set);
// The table as lines for a message box: "等価:  現金 18.3回 / 持ち玉 18.3回".
std::string BorderTableText(const FigureTable& table);
