/*
 * Turns the few figures typed for a machine into a full sheet of states and tables, and computes
 * the headline figures from that sheet. BuildQuickSheet checks the typed fields first and builds
 * only when they hold; the built sheet is then validated and solved, and what is found there is
 * worded in terms of the screen's fields. QuickBuild carries the indexes of the rush states from
 * the builders to the checks and the figures, so states may only be appended once those indexes
 * are taken. ComputeQuickFigures needs a build that came out without problems and throws
 * otherwise.
 */
#include "app/QuickEntry.h"

#include <algorithm>
#include <cmath>

#include "app/HallTerms.h"
#include "conditions/HallRules.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

// The names the built sheet gives its states and tables: the maker's sheet's own words where the
// sheet model takes them, else plain keys.
struct QuickNames {
    // States and tables refer to each other by these texts (a row's goal, a state's After and
    // Table), so the state names must differ from one another, and so must the table names.
    std::string Normal, Rush, RushRest, Upper, UpperRest, Jitan, JitanRest, Yutime;
    std::string HesoTable, RushTable, UpperTable;
};

QuickNames NamesForSheets()
{
    // One test decides for the whole set, so the two sets are never mixed in a sheet.
    // FieldsOfState calls this again to recognise states by name and relies on getting the same
    // set as the builder.
    if (IsValidStateName("通常"))
        return {"通常",       "RUSH",     "RUSH残保留", "上位RUSH", "上位RUSH残保留",  "時短",
                "時短残保留", "遊タイム", "ヘソ",       "電チュー", "上位RUSH電チュー"};
    return {"normal",     "rush",   "rush_rest", "upper",  "upper_rest",  "jitan",
            "jitan_rest", "yutime", "heso",      "denchu", "upper_denchu"};
}

// The messages below spell these limits out as digits ("1〜100", "0〜100", "0〜1000"), so a changed
// limit needs its message changed too.
constexpr int32_t MaxRounds = 100;
constexpr int32_t MaxRemaining = 100;
constexpr double MaxCut = HallRulesLimits::MaxCut;

std::string Num(double value)
{
    // Fifteen significant digits hide the binary noise of a sum: 0.1 + 0.2 prints as 0.3, not as
    // 0.30000000000000004.
    return Format("%.15g", value);
}

// Collects the problems of a spec with the labels of the dialog.
class TQuickCheck
{
public:
    explicit TQuickCheck(QuickKind kind) : FKind(kind) {}

    void Add(QuickField field, const std::string& what)
    {
        // Row -1 with column None marks a problem of the field as a whole, not of one row of a
        // split.
        FProblems.push_back(
            {field, -1, QuickColumn::None, QuickFieldLabel(field, FKind) + ": " + what});
    }
    void AddRow(QuickField split, int row, QuickColumn column, const std::string& what)
    {
        // The text counts rows from 1 while the problem keeps the index from 0: row 0 is shown as
        // 1行目.
        std::string where = QuickFieldLabel(split, FKind) + " " + std::to_string(row + 1) + "行目";
        if (column != QuickColumn::None)
            where += "の" + QuickColumnLabel(column);
        FProblems.push_back({split, row, column, where + ": " + what});
    }
    void Odds(QuickField field, double odds)
    {
        // Written as a negated range so that a NaN, for which every comparison is false, is
        // refused too. Odds of exactly 1 are refused.
        if (!(odds > 1 && odds <= SheetLimits::MaxOdds))
            Add(field, "1 より大きく 100000 以下の数を入力してください");
    }
    void Spins(QuickField field, int32_t spins)
    {
        if (spins < 1 || spins > SheetLimits::MaxSpins)
            Add(field, "1〜100000 の回転数を入力してください");
    }
    void Rows(QuickField split, const std::vector<QuickRow>& rows, double cut, bool upperAllowed)
    {
        // An empty split gets this one message; without the return the sum check would add a
        // second one about 0 %.
        if (rows.empty()) {
            Add(split, "行がありません。1行以上入力してください");
            return;
        }
        double total = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            // A bad value does not stop the loop, so the player gets the problems of all rows at
            // once.
            const QuickRow& row = rows[i];
            const int r = static_cast<int>(i);
            if (!(row.Share > 0 && row.Share <= 100))
                AddRow(split, r, QuickColumn::Share,
                       "0 より大きく 100 以下の % を入力してください");
            total += row.Share;
            if (row.Rounds < 1 || row.Rounds > MaxRounds)
                AddRow(split, r, QuickColumn::Rounds, "1〜100 のラウンド数を入力してください");
            // The net balls are looked at only when the displayed balls are in range and there is
            // at least one round; otherwise those fields already have their own message. With 450
            // balls and 3 rounds, a cut of 150 leaves 0 and passes, while 151 leaves -3 and is
            // refused.
            if (row.DisplayBalls < 0 || row.DisplayBalls > SheetLimits::MaxBalls)
                AddRow(split, r, QuickColumn::DisplayBalls, "0〜100000 の玉数を入力してください");
            else if (row.Rounds >= 1 && QuickNetBalls(row, cut) < 0)
                AddRow(split, r, QuickColumn::DisplayBalls,
                       "削り (" + Num(cut) + "玉 × " + std::to_string(row.Rounds) +
                           "R) を引くと負になります");
            if (row.To == QuickGoal::Upper && !upperAllowed)
                AddRow(split, r, QuickColumn::To, "上位RUSH は LT の機種だけにあります");
        }
        // The tolerance absorbs the rounding of decimal shares added in binary. It does not
        // forgive a real gap: three rows of 33.33 add up to 99.99 and are refused.
        if (std::abs(total - 100) > 1e-9)
            Add(split, "割合の合計が 100 % ではありません (" + Num(total) + " %)");
    }

    // CheckBuiltSheet reads this to decide whether to go on, and BuildQuickSheet moves it into its
    // result, after which the check is not used again.
    std::vector<QuickProblem> FProblems;

private:
    QuickKind FKind;
};

void CheckSpec(const QuickSpec& spec, TQuickCheck& check)
{
    if (!IsValidSheetName(spec.Name))
        check.Add(QuickField::Name, "1〜40文字で入力してください (制御文字は使えません)");
    check.Odds(QuickField::NormalOdds, spec.NormalOdds);
    if (spec.HesoPrize < 0 || spec.HesoPrize > SheetLimits::MaxHesoPrize)
        check.Add(QuickField::HesoPrize, "0〜15 の整数を入力してください");
    // Negated like the odds check, so a NaN is refused as well.
    if (!(std::abs(spec.SupportNet) <= SheetLimits::MaxSupportNet))
        check.Add(QuickField::SupportNet, "-10〜10 の数を入力してください");
    if (!(spec.Cut >= 0 && spec.Cut <= MaxCut))
        check.Add(QuickField::Cut, "0〜1000 の玉数を入力してください");
    check.Odds(QuickField::RushOdds, spec.Rush.Odds);
    const bool lt = spec.Kind == QuickKind::Lt;
    // A loop's spins are not looked at, because AddRushStates drops them; a value left over from
    // another kind does no harm. St and Mixed need a count, while Lt and Amadeji may leave it out,
    // which gives a rush that no spin count ends.
    if (spec.Kind != QuickKind::Loop) {
        if (spec.Rush.Spins)
            check.Spins(QuickField::RushSpins, *spec.Rush.Spins);
        else if (spec.Kind == QuickKind::St || spec.Kind == QuickKind::Mixed)
            check.Add(QuickField::RushSpins, "回転数を入力してください");
    }
    // Rows leading to the upper rush are allowed only for Lt, since AddRushStates adds that state
    // for no other kind and the goal would name a state that is not in the sheet.
    check.Rows(QuickField::HesoRows, spec.Heso, spec.Cut, lt);
    check.Rows(QuickField::RushRows, spec.Rush.Rows, spec.Cut, lt);
    if (lt) {
        if (!spec.Upper) {
            check.Add(QuickField::UpperOdds, "LT の機種には上位RUSHを入力してください");
        } else {
            check.Odds(QuickField::UpperOdds, spec.Upper->Odds);
            if (spec.Upper->Spins)
                check.Spins(QuickField::UpperSpins, *spec.Upper->Spins);
            check.Rows(QuickField::UpperRows, spec.Upper->Rows, spec.Cut, true);
        }
    }
    // A machine without 時短 is described by an empty value; a typed 0 is refused here.
    if (spec.Jitan)
        check.Spins(QuickField::Jitan, *spec.Jitan);
    if (spec.Remaining < 0 || spec.Remaining > MaxRemaining)
        check.Add(QuickField::Remaining, "0〜100 の回転数を入力してください");
    if (spec.Yutime) {
        check.Spins(QuickField::YutimeTrigger, spec.Yutime->Trigger);
        check.Spins(QuickField::YutimeSpins, spec.Yutime->Spins);
    }
}

SheetState SupportState(const std::string& name, double odds, const std::string& table,
                        std::optional<int32_t> spins, const std::string& after)
{
    SheetState state;
    state.Name = name;
    state.Odds = odds;
    state.Table = table;
    state.Support = true;
    state.Spins = spins;
    // Without a spin count the state cannot run out, so it has no state to go to afterwards and
    // `after` is dropped.
    if (spins)
        state.After = after;
    return state;
}

// Adds a support state with its 残保留 (when it ends by a spin count and there are held spins);
// answers the index of the held spins' state, or -1.
int AddWithRest(Sheet& sheet, const SheetState& state, const std::string& restName,
                int32_t remaining)
{
    SheetState head = state;
    // With no spin count there is no end at which held spins could be played, so the state goes in
    // alone. HitWithRest takes the -1 as "no rest".
    if (!state.Spins || remaining <= 0) {
        sheet.States.push_back(head);
        return -1;
    }
    // The rest is put between the state and its old After. With the Mixed defaults, the rush of 1
    // spin runs out into a rest of 4 spins, and only that rest runs out into the normal state. The
    // rest keeps the odds and the table, so a hit in it counts like a hit in the rush.
    head.After = restName;
    sheet.States.push_back(head);
    sheet.States.push_back(SupportState(restName, state.Odds, state.Table, remaining, state.After));
    return static_cast<int>(sheet.States.size()) - 1;
}

std::vector<SheetRow> TableRows(const std::vector<QuickRow>& rows, double cut,
                                const QuickNames& names, const std::string& normalGoal)
{
    std::vector<SheetRow> out;
    for (const QuickRow& row : rows) {
        // A row going to Normal takes the goal chosen by the caller, which is the 時短 state on
        // machines that have one.
        const std::string& to = row.To == QuickGoal::Rush    ? names.Rush
                                : row.To == QuickGoal::Upper ? names.Upper
                                                             : normalGoal;
        // The share stays in percent, as typed; code that reads the tables divides by 100.
        out.push_back({row.Share, QuickNetBalls(row, cut), to});
    }
    return out;
}

// From a fresh visit of each state, the chance of entering one of `targets` before the base
// state comes back; every state leads back to the base state, so the sweeps settle.
double ReachFromBaseJackpot(const Sheet& sheet, const SheetSolution& solution,
                            const std::vector<int>& targets)
{
    const size_t n = sheet.States.size();
    std::vector<double> reach(n, 0.0);
    std::vector<bool> target(n, false);
    // Negative entries stand for states the machine does not have, so a caller can pass an
    // optional index unchecked.
    for (int t : targets)
        if (t >= 0)
            target[static_cast<size_t>(t)] = true;
    // Worth of arriving at a state: 1 for a target, 0 for the base state (the chain is over) or an
    // unknown name, else the chance found so far for a visit there.
    auto next = [&](const std::string& name) {
        const int i = sheet.StateIndex(name);
        if (i < 0 || i == solution.Base)
            return 0.0;
        return target[static_cast<size_t>(i)] ? 1.0 : reach[static_cast<size_t>(i)];
    };
    auto fromVisit = [&](size_t i) {
        const SheetState& s = sheet.States[i];
        const double h = solution.HitProbability[i];
        double value = 0;
        for (const SheetRow& row :
             sheet.Tables[static_cast<size_t>(sheet.TableIndex(s.Table))].Rows)
            value += h * row.Share / 100 * next(row.To);
        // Adds the visits that end without a jackpot. They move on only when the state has a spin
        // count, and then to its After; a state without one gets its value from its jackpots
        // alone.
        if (h < 1 && static_cast<int>(i) != solution.Base) {
            const std::string& after = s.Spins ? s.After : std::string();
            if (!after.empty())
                value += (1 - h) * next(after);
        }
        return value;
    };
    // Starts from 0 everywhere and overwrites the values in place, so states later in a sweep
    // already use the new ones. It stops once no value moves by 1e-15 or more; the sweep limit
    // bounds the time when chains are very long, and the values reached by then are used.
    for (int sweep = 0; sweep < 100000; ++sweep) {
        double change = 0;
        for (size_t i = 0; i < n; ++i) {
            // Both can be skipped because `next` answers for the base state and for targets
            // without looking at `reach`.
            if (static_cast<int>(i) == solution.Base || target[i])
                continue;
            const double value = fromVisit(i);
            change = std::max(change, std::abs(value - reach[i]));
            reach[i] = value;
        }
        if (change < 1e-15)
            break;
    }
    // Only the jackpots of the base state count, not its ceiling.
    const SheetState& b = sheet.States[static_cast<size_t>(solution.Base)];
    // With the St defaults, half of the first hits go straight to the rush and half to the 時短,
    // whose jackpots all lead into the rush. The result is then 0.5 + 0.5 × h, with h the chance
    // of a hit during the 時短.
    double entry = 0;
    for (const SheetRow& row : sheet.Tables[static_cast<size_t>(sheet.TableIndex(b.Table))].Rows)
        entry += row.Share / 100 * next(row.To);
    return entry;
}

double HitWithRest(const SheetSolution& solution, int state, int rest)
{
    const double h = solution.HitProbability[static_cast<size_t>(state)];
    if (rest < 0)
        return h;
    // The rest is played only after the state itself missed, hence the factor 1 - h. With chances
    // of 0.5 and 0.2 this gives 0.5 + 0.5 × 0.2 = 0.6.
    return h + (1 - h) * solution.HitProbability[static_cast<size_t>(rest)];
}

} // namespace

std::string QuickFieldLabel(QuickField field, QuickKind kind)
{
    // These texts name the inputs and also open every problem message (TQuickCheck) and go into
    // reworded sheet messages (AddSheetIssue). Only the two rush labels depend on the kind.
    switch (field) {
    case QuickField::Name:
        return "機種名";
    case QuickField::NormalOdds:
        return "大当り確率 (通常時)";
    case QuickField::HesoPrize:
        return "ヘソ賞球";
    case QuickField::SupportNet:
        return "電サポ中の増減";
    case QuickField::Cut:
        return "削り (1Rあたり)";
    case QuickField::RushOdds:
        return kind == QuickKind::Mixed ? "RUSH中の確率 (1種+2種)" : "RUSH中の確率";
    case QuickField::RushSpins:
        return kind == QuickKind::Mixed ? "RUSHの時短回数" : "ST回数";
    case QuickField::UpperOdds:
        return "上位RUSH中の確率";
    case QuickField::UpperSpins:
        return "上位RUSHのST回数";
    case QuickField::Jitan:
        return "通常大当り後の時短";
    case QuickField::Remaining:
        return "残保留";
    case QuickField::YutimeTrigger:
        return "遊タイム発動";
    case QuickField::YutimeSpins:
        return "遊タイムの回転数";
    case QuickField::HesoRows:
        return "ヘソの振り分け";
    case QuickField::RushRows:
        return "RUSH中の振り分け";
    case QuickField::UpperRows:
        return "上位RUSH中の振り分け";
    case QuickField::Sheet:
        break;
    }
    // Used for problems that belong to no single input.
    return "スペック";
}

std::string QuickColumnLabel(QuickColumn column)
{
    switch (column) {
    case QuickColumn::Share:
        return "割合";
    case QuickColumn::Rounds:
        return "ラウンド";
    case QuickColumn::DisplayBalls:
        return "表記出玉";
    case QuickColumn::To:
        return "行き先";
    case QuickColumn::None:
        break;
    }
    return {};
}

std::string QuickGoalLabel(QuickGoal goal)
{
    switch (goal) {
    case QuickGoal::Rush:
        return "RUSH";
    case QuickGoal::Upper:
        return "上位RUSH";
    case QuickGoal::Normal:
        break;
    }
    return "通常";
}

QuickSpec QuickDefaults(QuickKind kind)
{
    // The values common to the kinds are set first, and each case below overrides only what
    // differs; a value not touched there, such as Loop's 時短 of 100 spins, comes from this block.
    QuickSpec spec;
    spec.Kind = kind;
    spec.Name = "新しい機種";
    spec.NormalOdds = 319.7;
    spec.SupportNet = -0.2;
    spec.Rush.Odds = 99.4;
    // A row reads share in percent, rounds, displayed balls, goal: the first one is 50 %, 3
    // rounds, 450 balls, into the rush.
    spec.Heso = {{50, 3, 450, QuickGoal::Rush}, {50, 3, 450, QuickGoal::Normal}};
    spec.Rush.Rows = {{100, 10, 1500, QuickGoal::Rush}};
    spec.Jitan = 100;
    switch (kind) {
    case QuickKind::St:
        spec.Rush.Spins = 130;
        break;
    case QuickKind::Loop:
        spec.Rush.Rows = {{65, 10, 1500, QuickGoal::Rush}, {35, 10, 1500, QuickGoal::Normal}};
        break;
    case QuickKind::Mixed:
        spec.Rush.Odds = 7.0;
        spec.Rush.Spins = 1;
        spec.Remaining = 4;
        spec.Jitan = 1;
        // No first hit leads straight into the rush here. It is entered from the 時短 of 1 spin and
        // its 4 held spins, which run at the rush's odds and draw from the rush's table.
        spec.Heso = {{100, 3, 300, QuickGoal::Normal}};
        spec.Rush.Rows = {{80, 10, 1500, QuickGoal::Rush}, {20, 3, 300, QuickGoal::Rush}};
        break;
    case QuickKind::Lt:
        spec.Rush.Spins = 130;
        // The 10 % row is the only way into the upper rush in these defaults; without it
        // CheckBuiltSheet would refuse the sheet.
        spec.Rush.Rows = {{90, 10, 1500, QuickGoal::Rush}, {10, 10, 1500, QuickGoal::Upper}};
        spec.Upper = QuickRush{99.4, 160, {{100, 10, 3000, QuickGoal::Upper}}};
        break;
    case QuickKind::Amadeji:
        spec.NormalOdds = 99.9;
        spec.Rush.Odds = 39.9;
        spec.Rush.Spins = 50;
        spec.Jitan = 50;
        spec.Heso = {{30, 10, 500, QuickGoal::Rush}, {70, 10, 500, QuickGoal::Normal}};
        spec.Rush.Rows = {{100, 10, 500, QuickGoal::Rush}};
        break;
    }
    return spec;
}

int32_t QuickNetBalls(const QuickRow& row, double cut)
{
    // Displayed balls less the cut of each round, to the nearest whole ball with halves away from
    // zero. 1500 balls over 10 rounds at a cut of 10 give 1400; 450 over 3 rounds at 0.5 give
    // 448.5, so 449. The range checks of TQuickCheck::Rows compare this rounded value.
    return static_cast<int32_t>(std::lround(row.DisplayBalls - row.Rounds * cut));
}

namespace
{

// The base state: the normal odds, the 遊タイム's ceiling when there is one.
SheetState NormalState(const QuickSpec& spec, const QuickNames& names)
{
    SheetState normal;
    normal.Name = names.Normal;
    normal.Odds = spec.NormalOdds;
    normal.Table = names.HesoTable;
    // AddJitanStates counts on a ceiling being present here whenever the spec has a 遊タイム.
    if (spec.Yutime) {
        // Once between two jackpots: a 遊タイム that ends without one gives no second.
        normal.Ceiling = SheetCeiling::Of(spec.Yutime->Trigger, names.Yutime);
        normal.Ceiling->Once = true;
    }
    return normal;
}

// The rush and, on an LT machine, the upper rush, each with its rest.
void AddRushStates(const QuickSpec& spec, const QuickNames& names, Sheet& sheet, QuickBuild& build)
{
    const std::optional<int32_t> rushSpins =
        spec.Kind == QuickKind::Loop ? std::nullopt : spec.Rush.Spins;
    // Taken before the state is appended, so it is the index the state is about to get; its rest,
    // if any, follows directly after it.
    build.Rush = static_cast<int>(sheet.States.size());
    build.RushRemaining = AddWithRest(
        sheet, SupportState(names.Rush, spec.Rush.Odds, names.RushTable, rushSpins, names.Normal),
        names.RushRest, spec.Remaining);
    // An index of 0 or more in build.Upper is what AddTables, CheckBuiltSheet and the figures take
    // as the sign that the upper rush exists.
    if (spec.Kind == QuickKind::Lt && spec.Upper) {
        build.Upper = static_cast<int>(sheet.States.size());
        build.UpperRemaining =
            AddWithRest(sheet,
                        SupportState(names.Upper, spec.Upper->Odds, names.UpperTable,
                                     spec.Upper->Spins, names.Normal),
                        names.UpperRest, spec.Remaining);
    }
}

// The 時短 after a normal hit and the 遊タイム's spins. The support states after a normal hit
// use the odds the 電チュー gives: on a 1種2種 machine both kinds of jackpot, elsewhere the
// normal odds.
void AddJitanStates(const QuickSpec& spec, const QuickNames& names, Sheet& sheet)
{
    const bool mixed = spec.Kind == QuickKind::Mixed;
    const double supportOdds = mixed ? spec.Rush.Odds : spec.NormalOdds;
    if (spec.Jitan && *spec.Jitan > 0) {
        const SheetState state =
            SupportState(names.Jitan, supportOdds, names.RushTable, spec.Jitan, names.Normal);
        // Held spins after the 時短 are modelled for Mixed only; for the other kinds the 0 makes the
        // 時短 run out straight into the normal state.
        const int rest = AddWithRest(sheet, state, names.JitanRest, mixed ? spec.Remaining : 0);
        // The 時短 spins after a jackpot count towards the 遊タイム, as normal spins do.
        if (spec.Yutime && spec.Yutime->CountsJitan) {
            std::vector<std::string> counts = {names.Normal, names.Jitan};
            // The rest may be named only when it was really added, or the ceiling would count a
            // state the sheet does not have.
            if (rest >= 0)
                counts.push_back(names.JitanRest);
            sheet.States.front().Ceiling->Counts = counts;
        }
    }
    // Added without a rest, on Mixed machines too: when its spins run out the machine is back in
    // the normal state.
    if (spec.Yutime)
        sheet.States.push_back(SupportState(names.Yutime, supportOdds, names.RushTable,
                                            spec.Yutime->Spins, names.Normal));
}

void AddTables(const QuickSpec& spec, const QuickNames& names, const QuickBuild& build,
               Sheet& sheet)
{
    const bool jitan = spec.Jitan && *spec.Jitan > 0;
    // Applies to every split, not just the ヘソ one. With the Loop defaults, the 35 % of rush
    // jackpots that end the rush lead to 100 spins of 時短 and only from there to the normal state.
    const std::string& normalGoal = jitan ? names.Jitan : names.Normal;
    sheet.Tables.push_back({names.HesoTable, TableRows(spec.Heso, spec.Cut, names, normalGoal)});
    sheet.Tables.push_back(
        {names.RushTable, TableRows(spec.Rush.Rows, spec.Cut, names, normalGoal)});
    // The table goes in only with the state that uses it; spec.Upper is set whenever build.Upper
    // was given an index.
    if (build.Upper >= 0)
        sheet.Tables.push_back(
            {names.UpperTable, TableRows(spec.Upper->Rows, spec.Cut, names, normalGoal)});
}

// The screen's fields behind a built state: its odds, and its spins where it has them.
struct QuickStateFields {
    std::string Name; // as the screen says it
    QuickField Odds = QuickField::Sheet;
    std::optional<QuickField> Spins;
    QuickField Rows = QuickField::Sheet; // the split its jackpots go by
};

QuickStateFields FieldsOfState(const QuickSpec& spec, const QuickBuild& build,
                               const std::string& name, int state)
{
    const QuickNames names = NamesForSheets();
    // 時短 and 遊タイム are told by name because QuickBuild is given no index for them. They name no
    // field for spins or rows, so their problems go to the whole spec unless the issue is about
    // the ceiling.
    if (name == names.Jitan || name == names.JitanRest)
        return {"時短", QuickField::Jitan, std::nullopt};
    if (name == names.Yutime)
        return {"遊タイム", QuickField::YutimeSpins, std::nullopt};
    // The caller passes only indexes of existing states, so a rest that was not added, marked by
    // -1, never matches here.
    if (state == build.Rush || state == build.RushRemaining)
        return {"RUSH", QuickField::RushOdds,
                spec.Kind != QuickKind::Loop && spec.Rush.Spins
                    ? std::optional<QuickField>(QuickField::RushSpins)
                    : std::nullopt,
                QuickField::RushRows};
    if (state == build.Upper || state == build.UpperRemaining)
        return {"上位RUSH", QuickField::UpperOdds,
                spec.Upper && spec.Upper->Spins ? std::optional<QuickField>(QuickField::UpperSpins)
                                                : std::nullopt,
                QuickField::UpperRows};
    return {"通常", QuickField::NormalOdds, std::nullopt, QuickField::HesoRows};
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    // Changes the first match only, and leaves the text alone when there is none, so a message
    // worded differently still reaches the player as it is.
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
}

// A problem of the built sheet in the screen's words: a state's streak or cycle too long is
// the odds and spins of the rush the player typed, not the file's keys of a state it never saw.
void AddSheetIssue(const QuickSpec& spec, const QuickBuild& build, const Sheet& sheet,
                   const SheetIssue& issue, TQuickCheck& check)
{
    const int state = issue.Place.State;
    // An issue that points at no state of this sheet cannot be tied to a typed field, so it keeps
    // its own words and is put on the spec as a whole.
    if (issue.Place.Of != SheetPlace::Kind::State || state < 0 ||
        state >= static_cast<int>(sheet.States.size())) {
        check.Add(QuickField::Sheet, issue.Message);
        return;
    }
    const std::string& name = sheet.States[static_cast<size_t>(state)].Name;
    QuickStateFields fields = FieldsOfState(spec, build, name, state);
    // The cycle's bounds are the state's odds and spins (key odds; a state without spins, a
    // loop, ends only by its split) or the ceiling's count; the rest (no way back, say) is
    // where its jackpots go.
    QuickField field = fields.Rows;
    if (issue.Place.Key == "odds" && fields.Spins)
        field = fields.Odds;
    else if (issue.Place.Key == "ceiling")
        field = QuickField::YutimeTrigger;
    std::string text = issue.Message;
    // These phrases have to match the wording of ValidateSheet's messages letter for letter; a
    // change there must be followed here, or the player sees the sheet's terms again.
    Replace(text, "状態 '" + name + "' ", fields.Name);
    Replace(text, "odds と spins を",
            (fields.Spins ? QuickFieldLabel(fields.Odds, spec.Kind) + "と" +
                                QuickFieldLabel(*fields.Spins, spec.Kind)
                          : QuickFieldLabel(fields.Rows, spec.Kind)) +
                "を");
    Replace(text, "天井の spins を",
            QuickFieldLabel(QuickField::YutimeTrigger, spec.Kind) + "の回転数を");
    check.Add(field, text);
}

// The built sheet's own problems, then whether its rushes can be reached at all.
void CheckBuiltSheet(const QuickSpec& spec, const Sheet& sheet, const QuickBuild& build,
                     TQuickCheck& check)
{
    // Issues are gathered in full before the return below, so that they are shown together.
    for (const SheetIssue& issue : ValidateSheet(sheet))
        AddSheetIssue(spec, build, sheet, issue, check);
    // Only a sheet without issues goes on to be solved; the reach tests below would otherwise run
    // on a sheet already known to be wrong.
    if (!check.FProblems.empty())
        return;
    try {
        const SheetSolution solution = SolveSheet(sheet);
        // Zero visits mean that no path of rows leads to the rush, as when every ヘソ row goes to
        // Normal and there is no 時短. On a Mixed machine with a 時短 the same ヘソ split passes,
        // because the 時短 can hit into the rush.
        if (!(solution.Visits[static_cast<size_t>(build.Rush)] > 0))
            check.Add(QuickField::HesoRows, "RUSH に入る行がありません");
        if (build.Upper >= 0 && !(solution.Visits[static_cast<size_t>(build.Upper)] > 0))
            check.Add(QuickField::RushRows, "上位RUSH に入る行がありません");
    } catch (const ECalculationError& e) {
        check.Add(QuickField::Sheet, Cp932ToUtf8(e.Message));
    }
}

} // namespace

QuickBuild BuildQuickSheet(const QuickSpec& spec)
{
    QuickBuild build;
    TQuickCheck check(spec.Kind);
    CheckSpec(spec, check);
    // The builders expect checked input, so nothing is built from a spec that failed; the indexes
    // in the result are then not set either.
    if (!check.FProblems.empty()) {
        build.Problems = std::move(check.FProblems);
        return build;
    }
    const QuickNames names = NamesForSheets();
    Sheet sheet;
    sheet.Name = spec.Name;
    sheet.HesoPrize = spec.HesoPrize;
    sheet.SupportNet = spec.SupportNet;
    sheet.Base = names.Normal;
    // The base state has to come first: AddJitanStates reaches its ceiling as the front of the
    // states.
    sheet.States.push_back(NormalState(spec, names));
    // The rush states come before the tables, because AddTables looks at build.Upper to decide
    // whether a third table is needed.
    AddRushStates(spec, names, sheet, build);
    AddJitanStates(spec, names, sheet);
    AddTables(spec, names, build, sheet);

    CheckBuiltSheet(spec, sheet, build, check);
    build.Problems = std::move(check.FProblems);
    // After a late failure the indexes in `build` are already filled in, so callers must go by the
    // presence of Sheet and not by them.
    if (build.Problems.empty())
        build.Sheet = std::move(sheet);
    return build;
}

QuickFigures ComputeQuickFigures(const QuickBuild& build, const SheetMoney& money)
{
    // The indexes in `build` are used without a check below, which is sound only for a build that
    // has its sheet.
    if (!build.Sheet)
        throw ECalculationError(Sj("スペックに誤りがあるので計算できません。"));
    const Sheet& sheet = *build.Sheet;
    const SheetSolution solution = SolveSheet(sheet);
    const SheetTable& rushTable = sheet.Tables[static_cast<size_t>(
        sheet.TableIndex(sheet.States[static_cast<size_t>(build.Rush)].Table))];
    QuickFigures figures;

    // The split rows of a rush, read back from its table: a row continues when it leads into
    // the rush or the upper rush.
    auto continuing = [&sheet, &build](const SheetTable& table, bool upperOnly) {
        double share = 0;
        for (const SheetRow& row : table.Rows) {
            const int to = sheet.StateIndex(row.To);
            // For the upper rush only rows that stay in it count: a fall back to the ordinary rush
            // is not a continuation there, although it is one seen from the ordinary rush.
            if (to == build.Upper || (!upperOnly && to == build.Rush))
                share += row.Share;
        }
        return share / 100;
    };
    // The chance to hit before the rush runs out, held spins included, times the share of jackpots
    // that stay. With the Loop defaults that share is 0.65; with the Lt defaults it is 0.9 + 0.1 =
    // 1, as moving up counts too.
    figures.Continuation =
        HitWithRest(solution, build.Rush, build.RushRemaining) * continuing(rushTable, false);
    if (build.Upper >= 0) {
        const SheetTable& upperTable = sheet.Tables[static_cast<size_t>(
            sheet.TableIndex(sheet.States[static_cast<size_t>(build.Upper)].Table))];
        figures.UpperContinuation =
            HitWithRest(solution, build.Upper, build.UpperRemaining) * continuing(upperTable, true);
    }
    // Entering either rush counts, once per first hit. Without an upper rush its negative index is
    // skipped by the callee.
    figures.RushEntry = ReachFromBaseJackpot(sheet, solution, {build.Rush, build.Upper});
    figures.MeanChain = solution.MeanJackpotsPerBaseJackpot;

    const SheetState& base = sheet.States[static_cast<size_t>(solution.Base)];
    for (const SheetRow& row :
         sheet.Tables[static_cast<size_t>(sheet.TableIndex(base.Table))].Rows) {
        const int to = sheet.StateIndex(row.To);
        // The chain is over on return to the base state, so nothing more is added there; its own
        // FromState entry would bring in the balls of the next chain.
        const double after =
            to == solution.Base ? 0.0 : solution.FromState[static_cast<size_t>(to)].Balls;
        // Weighted mean over the ways a first hit can go. With the St defaults and no cut it is
        // 0.5 × (450 + balls after entering the rush) + 0.5 × (450 + balls after entering the 時短).
        figures.BallsPerFirstHit += row.Share / 100 * (row.Balls + after);
    }

    // Equal exchange whatever the hall does: 250 balls for 1000 yen are 4 yen a ball, the same as
    // the rate they are exchanged at. Only Sennen is taken over from the caller's money.
    SheetMoney equal;
    equal.Lend = 250;
    equal.Rate = 4.0;
    equal.Sennen = money.Sennen;
    figures.EqualBorder = ComputeSheetTheory(sheet, equal).Borders[0].Cash;
    // Bought balls at the lending's price, also where the hall has replay (whose border the
    // sheet theory's m = 0 border is there).
    figures.SetBorder = CashBorder(BallsPerSpin(ComputeSheetTheory(sheet, money)), money.Rate);
    return figures;
}
