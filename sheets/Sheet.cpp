/*
 * Checks a sheet, a machine described as states and payout tables that refer to one another by
 * name, and lists what is wrong with it. The checks run from the machine's own fields to the
 * states and then the tables, each adding to one TIssueList, so a single pass reports many faults
 * together. Names are resolved by linear search, with -1 for an unknown one. Checks that follow
 * the links through the whole sheet wait until the earlier ones have found nothing, because they
 * rely on resolved names and valid odds. The sheet itself is never changed.
 */
#include "sheets/Sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

// The first match wins when a name occurs twice. CheckState relies on this to find duplicates, so
// a change to the search order would change which state is reported.
int Sheet::StateIndex(const std::string& name) const
{
    for (size_t i = 0; i < States.size(); ++i)
        if (States[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

// Returns the first match as StateIndex does, and CheckTables finds repeated table names the same
// way.
int Sheet::TableIndex(const std::string& name) const
{
    for (size_t i = 0; i < Tables.size(); ++i)
        if (Tables[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

size_t Utf8Length(const std::string& text)
{
    // Counts the bytes that are not continuation bytes (10xxxxxx), which is one per character: "あ"
    // has three bytes and counts 1. The name limits are therefore in code points, not bytes.
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

namespace
{

bool HasControlCharacters(const std::string& name)
{
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return true;
    // C1 controls (U+0080..U+009F) are C2 80..C2 9F in UTF-8.
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) == 0xC2 &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return true;
    return false;
}

} // namespace

bool IsValidSheetName(const std::string& name)
{
    const size_t length = Utf8Length(name);
    if (length < 1 || length > SheetLimits::MaxNameChars)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    // C1 controls (U+0080..U+009F) are C2 80..C2 9F in UTF-8.
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) == 0xC2 &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return false;
    return true;
}

bool IsValidStateName(const std::string& name)
{
    const size_t length = Utf8Length(name);
    return length >= 1 && length <= SheetLimits::MaxStateNameChars && !HasControlCharacters(name);
}

int ShownState(const Sheet& sheet, int state)
{
    // A chain without a loop visits each state at most once, so it ends within States.size()
    // rounds; the extra round lets an unknown name, turned into -1 by StateIndex, be caught by the
    // range test. A chain still running after that goes in a circle. The result is -1 for a bad
    // index, an unknown name or a circle, and a state with no LooksLike shows itself.
    for (size_t steps = 0; steps <= sheet.States.size(); ++steps) {
        if (state < 0 || static_cast<size_t>(state) >= sheet.States.size())
            return -1;
        const std::string& next = sheet.States[static_cast<size_t>(state)].LooksLike;
        if (next.empty())
            return state;
        state = sheet.StateIndex(next);
    }
    return -1;
}

std::string SheetNumberText(double value)
{
    // to_chars without a precision writes the shortest text that reads back as the same double,
    // and it does not depend on the locale.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return "0.0";
    std::string text(buffer, end);
    // These hold neither '.' nor 'e', so without this exit they would get ".0" appended.
    if (text == "inf" || text == "-inf" || text == "nan" || text == "-nan")
        return text;
    // Keeps the text recognisable as a decimal number: 5 becomes "5.0", while 0.5 and 1e+20 stay
    // as they are.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

namespace
{

// Collects issues in the order they are found. A place holds its kind, the state index, the table
// index, the row or item index and the key, with -1 for an index that does not apply. Rows and
// items share the fourth field, so the kind is needed to tell which one it means.
class TIssueList
{
public:
    std::vector<SheetIssue> Items;

    void Machine(const std::string& key, std::string message)
    {
        Add({SheetPlace::Kind::Machine, -1, -1, -1, key}, std::move(message));
    }
    void State(int state, const std::string& key, std::string message)
    {
        Add({SheetPlace::Kind::State, state, -1, -1, key}, std::move(message));
    }
    void Table(int table, const std::string& key, std::string message)
    {
        Add({SheetPlace::Kind::Table, -1, table, -1, key}, std::move(message));
    }
    void Row(int table, int row, const std::string& key, std::string message)
    {
        Add({SheetPlace::Kind::Row, -1, table, row, key}, std::move(message));
    }
    // A prize or a move of a state.
    void Item(int state, int item, const std::string& key, std::string message)
    {
        Add({SheetPlace::Kind::State, state, -1, item, key}, std::move(message));
    }

private:
    void Add(SheetPlace place, std::string message)
    {
        Items.push_back({std::move(place), std::move(message)});
    }
};

std::string Quoted(const std::string& name)
{
    return "'" + name + "'";
}

bool InRange(double value, double low, double high)
{
    // Both ends are allowed. NaN and the infinities are out of range, so callers that test
    // !InRange report them too.
    return std::isfinite(value) && value >= low && value <= high;
}

// The states from which the base state cannot be reached at all. Every transition of a sound
// sheet has a positive probability (odds are finite, shares positive, spin limits finite), so
// a state leads back with probability 1 exactly when no state it can reach is one of these.
std::vector<int> StatesWithoutReturn(const Sheet& sheet)
{
    // Collects the direct successors of each state, then works backwards from the base state. The
    // base must exist, since its index is used unchecked below; ValidateSheetRules calls this only
    // when no issue has been found.
    const size_t n = sheet.States.size();
    const int base = sheet.StateIndex(sheet.Base);
    std::vector<std::vector<int>> next(n);
    for (size_t s = 0; s < n; ++s) {
        const SheetState& state = sheet.States[s];
        const int table = sheet.TableIndex(state.Table);
        if (table >= 0)
            for (const SheetRow& row : sheet.Tables[static_cast<size_t>(table)].Rows)
                next[s].push_back(sheet.StateIndex(row.To));
        // After is the way out when the spins run out, so it counts only for a state that has a
        // spin limit.
        if (state.Spins)
            next[s].push_back(sheet.StateIndex(state.After));
        if (state.Ceiling)
            next[s].push_back(sheet.StateIndex(state.Ceiling->To));
        for (const SheetMove& move : state.Moves)
            next[s].push_back(sheet.StateIndex(move.To));
    }
    std::vector<bool> returns(n, false);
    returns[static_cast<size_t>(base)] = true;
    // A state returns when one of its successors does, and the passes repeat until one marks
    // nothing new. With base A and the links B to A, C to B and D to D, the passes mark B and C,
    // and D is left over. Each pass that leads to another marks at least one state, so the loop
    // ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t s = 0; s < n; ++s) {
            if (returns[s])
                continue;
            for (int t : next[s])
                if (t >= 0 && returns[static_cast<size_t>(t)]) {
                    returns[s] = true;
                    changed = true;
                    break;
                }
        }
    }
    std::vector<int> closed;
    for (size_t s = 0; s < n; ++s)
        if (!returns[s])
            closed.push_back(static_cast<int>(s));
    return closed;
}

bool ValidOdds(double odds)
{
    // Odds are the denominator of a probability, so 319.7 stands for 1/319.7. Exactly 1 is
    // refused, as it would make the outcome certain, and so is NaN.
    return std::isfinite(odds) && odds > 1 && odds <= SheetLimits::MaxOdds;
}

void CheckMachine(const Sheet& sheet, TIssueList& issues)
{
    if (!IsValidSheetName(sheet.Name))
        issues.Machine("name", "機種名は1〜40文字で、制御文字を含められません");
    if (sheet.HesoPrize < 0 || sheet.HesoPrize > SheetLimits::MaxHesoPrize)
        issues.Machine("heso_prize", "heso_prize は 0〜15 の整数です");
    if (!InRange(sheet.SupportNet, -SheetLimits::MaxSupportNet, SheetLimits::MaxSupportNet))
        issues.Machine("support_net", "support_net は -10〜10 です");
    if (!InRange(sheet.SupportSeconds, SheetLimits::MinSupportSeconds,
                 SheetLimits::MaxSupportSeconds))
        issues.Machine("support_seconds", "support_seconds は 0.5〜60 です");
    // An absent cap is valid; only a given one is checked.
    if (sheet.DayCap && (*sheet.DayCap < 1 || *sheet.DayCap > SheetLimits::MaxDayCap))
        issues.Machine("day_cap", "day_cap は 1〜10000000 の整数です");
    if (sheet.States.empty())
        issues.Machine("", "状態がありません");
    else if (sheet.States.size() > SheetLimits::MaxStates)
        issues.Machine("", "状態は64個までです");
    // A sheet with no states has already been reported as such, so its base is not reported as
    // missing as well.
    if (!sheet.States.empty() && sheet.StateIndex(sheet.Base) < 0)
        issues.Machine("base", "基本状態 " + Quoted(sheet.Base) + " がありません");
}

void CheckStateRef(const Sheet& sheet, int state, const std::string& key, const std::string& target,
                   TIssueList& issues)
{
    if (sheet.StateIndex(target) < 0)
        issues.State(state, key, "状態 " + Quoted(target) + " がありません");
}

void CheckCeiling(const Sheet& sheet, int s, const SheetCeiling& ceiling, TIssueList& issues)
{
    if (ceiling.Spins < 1 || ceiling.Spins > SheetLimits::MaxSpins)
        issues.State(s, "ceiling", "ceiling の spins は 1〜100000 の整数です");
    CheckStateRef(sheet, s, "ceiling", ceiling.To, issues);
    // The remaining rules concern only a ceiling with a counts list; without one, the ceiling may
    // lead back to its own state.
    if (!ceiling.Counts)
        return;
    const std::string& holder = sheet.States[static_cast<size_t>(s)].Name;
    for (const std::string& name : *ceiling.Counts)
        if (sheet.StateIndex(name) < 0)
            issues.State(s, "ceiling.counts",
                         "ceiling の counts の状態 " + Quoted(name) + " がありません");
    // An empty counts list fails here too, since the holder is not in it.
    if (std::find(ceiling.Counts->begin(), ceiling.Counts->end(), holder) == ceiling.Counts->end())
        issues.State(s, "ceiling.counts",
                     "ceiling の counts にはこの状態 " + Quoted(holder) + " を含めます");
    // Without once, a counter already past the ceiling would fire again at every entry.
    if (ceiling.To == holder && !ceiling.Once)
        issues.State(
            s, "ceiling",
            "counts のある ceiling の to には、once = true でなければ自分の状態を指定できません");
}

void CheckOutcomes(const Sheet& sheet, int s, TIssueList& issues)
{
    const SheetState& state = sheet.States[static_cast<size_t>(s)];
    // Adds up the probabilities of everything one spin can bring: the state's own hit, its prizes
    // and its moves. They exclude one another, so the sum may not pass 1. Odds of 2, 3 and 5 give
    // 0.5 + 0.333 + 0.2 = 1.033 and are refused.
    double total = ValidOdds(state.Odds) ? 1.0 / state.Odds : 0;
    // Turns false at the first invalid odds. Those are left out of the total and have their own
    // message, so a total that lacks them is not judged.
    bool sound = ValidOdds(state.Odds);
    if (state.Prizes.size() > SheetLimits::MaxPrizes)
        issues.State(s, "prizes", "prizes は8個までです");
    if (state.Moves.size() > SheetLimits::MaxMoves)
        issues.State(s, "moves", "moves は8個までです");
    for (size_t i = 0; i < state.Prizes.size(); ++i) {
        const SheetPrize& prize = state.Prizes[i];
        const int r = static_cast<int>(i);
        if (!ValidOdds(prize.Odds)) {
            issues.Item(s, r, "prizes.odds", "prizes の odds は 1 より大きく 100000 以下です");
            sound = false;
        } else
            total += 1.0 / prize.Odds;
        if (prize.Balls < 0 || prize.Balls > SheetLimits::MaxPrizeBalls)
            issues.Item(s, r, "prizes.balls", "prizes の balls は 0〜10000 の整数です");
    }
    for (size_t i = 0; i < state.Moves.size(); ++i) {
        const SheetMove& move = state.Moves[i];
        const int r = static_cast<int>(i);
        if (!ValidOdds(move.Odds)) {
            issues.Item(s, r, "moves.odds", "moves の odds は 1 より大きく 100000 以下です");
            sound = false;
        } else
            total += 1.0 / move.Odds;
        if (sheet.StateIndex(move.To) < 0)
            issues.Item(s, r, "moves.to", "moves の状態 " + Quoted(move.To) + " がありません");
        if (move.From < 0 || move.From > SheetLimits::MaxSpins)
            issues.Item(s, r, "moves.from", "moves の from は 0〜100000 の整数です");
    }
    // The margin absorbs rounding in the sum, so odds of 2, 3 and 6, which make exactly 1, are
    // accepted.
    if (sound && total > 1.0 + 1e-12)
        issues.State(s, "odds",
                     "大当り・小当り・移行の確率の合計が 1 を超えています（" +
                         SheetNumberText(total) + "）");
}

void CheckState(const Sheet& sheet, int s, TIssueList& issues)
{
    const SheetState& state = sheet.States[static_cast<size_t>(s)];
    const bool isBase = state.Name == sheet.Base;
    // The duplicate test runs only for a well-formed name. StateIndex gives the first holder of
    // the name, so the later states with it are reported and the first one is not.
    if (!IsValidStateName(state.Name))
        issues.State(s, "",
                     "状態名 " + Quoted(state.Name) + " は1〜20文字で、制御文字を含められません");
    else if (sheet.StateIndex(state.Name) != s)
        issues.State(s, "", "状態名 " + Quoted(state.Name) + " が重複しています");
    if (!ValidOdds(state.Odds))
        issues.State(s, "odds", "odds は 1 より大きく 100000 以下です");
    if (sheet.TableIndex(state.Table) < 0)
        issues.State(s, "table", "出玉テーブル " + Quoted(state.Table) + " がありません");
    if (isBase && state.Support)
        issues.State(s, "support", "基本状態には support を指定できません");
    // Spins and After belong together: a limited state needs a state to go to, and After without a
    // limit would have no effect. After is checked even when the spin count is wrong, so both
    // faults show up at once.
    if (state.Spins) {
        if (isBase)
            issues.State(s, "spins",
                         "基本状態には spins を指定できません（遊タイムは ceiling で指定します）");
        else if (*state.Spins < 1 || *state.Spins > SheetLimits::MaxSpins)
            issues.State(s, "spins", "spins は 1〜100000 の整数です");
        if (state.After.empty())
            issues.State(s, "spins", "spins を指定した状態には after が必要です");
        else
            CheckStateRef(sheet, s, "after", state.After, issues);
    } else if (!state.After.empty()) {
        issues.State(s, "after", "after は spins と一緒に指定します");
    }
    // Ceiling, SupportNet and Seconds are optional, and an absent one raises no issue.
    if (state.Ceiling)
        CheckCeiling(sheet, s, *state.Ceiling, issues);
    if (state.SupportNet) {
        if (!state.Support)
            issues.State(s, "support_net", "support_net は support のある状態にだけ指定できます");
        else if (!InRange(*state.SupportNet, -SheetLimits::MaxStateSupportNet,
                          SheetLimits::MaxStateSupportNet))
            issues.State(s, "support_net", "状態の support_net は -30〜30 です");
    }
    if (state.Seconds &&
        !InRange(*state.Seconds, SheetLimits::MinSupportSeconds, SheetLimits::MaxSupportSeconds))
        issues.State(s, "seconds", "seconds は 0.5〜60 です");
    CheckOutcomes(sheet, s, issues);
    if (!state.LooksLike.empty()) {
        if (sheet.StateIndex(state.LooksLike) < 0)
            CheckStateRef(sheet, s, "looks_like", state.LooksLike, issues);
        else if (ShownState(sheet, s) < 0)
            issues.State(s, "looks_like", "looks_like が輪になっています");
    }
}

void CheckStates(const Sheet& sheet, TIssueList& issues)
{
    size_t counted = 0, once = 0;
    for (size_t i = 0; i < sheet.States.size(); ++i) {
        CheckState(sheet, static_cast<int>(i), issues);
        const std::optional<SheetCeiling>& ceiling = sheet.States[i].Ceiling;
        // The counter rises only for a ceiling with counts, because the tests before it cut the
        // expression short. Comparing with == 2 gives one message, at the second such state,
        // rather than one for each further state.
        if (ceiling && ceiling->Counts && ++counted == 2)
            issues.State(static_cast<int>(i), "ceiling.counts",
                         "counts のある ceiling は1つの機種に1つまでです");
        // The same pattern: only the first state past the limit is reported.
        if (ceiling && ceiling->Once && ++once == SheetLimits::MaxOnceCeilings + 1)
            issues.State(static_cast<int>(i), "ceiling.once",
                         "once = true の ceiling は1つの機種に4つまでです");
    }
}

void CheckTables(const Sheet& sheet, TIssueList& issues)
{
    for (size_t i = 0; i < sheet.Tables.size(); ++i) {
        const SheetTable& table = sheet.Tables[i];
        const int t = static_cast<int>(i);
        if (!IsValidStateName(table.Name))
            issues.Table(t, "",
                         "出玉テーブル名 " + Quoted(table.Name) +
                             " は1〜20文字で、制御文字を含められません");
        else if (sheet.TableIndex(table.Name) != t)
            issues.Table(t, "", "出玉テーブル名 " + Quoted(table.Name) + " が重複しています");
        // An empty table skips the sum check, which would otherwise add a second message about a
        // total of 0.
        if (table.Rows.empty()) {
            issues.Table(t, "", "出玉テーブル " + Quoted(table.Name) + " に行がありません");
            continue;
        }
        double total = 0;
        bool sharesSound = true;
        for (size_t j = 0; j < table.Rows.size(); ++j) {
            const SheetRow& row = table.Rows[j];
            const int r = static_cast<int>(j);
            // Written as a negated condition so that NaN is caught along with zero, negative and
            // infinite shares.
            if (!(std::isfinite(row.Share) && row.Share > 0)) {
                issues.Row(t, r, "share", "share は 0 より大きい数です");
                sharesSound = false;
            }
            total += row.Share;
            if (row.Balls < 0 || row.Balls > SheetLimits::MaxBalls)
                issues.Row(t, r, "balls", "balls は 0〜100000 の整数です");
            if (sheet.StateIndex(row.To) < 0)
                issues.Row(t, r, "to", "状態 " + Quoted(row.To) + " がありません");
        }
        // Shares are percentages and have to add up to 100 within the tolerance; 60, 30 and 10
        // pass. A table with an invalid share is not judged by its total, as that share is already
        // reported.
        if (sharesSound && std::fabs(total - 100.0) > SheetLimits::ShareTolerance)
            issues.Table(t, "",
                         "出玉テーブル " + Quoted(table.Name) +
                             " の share の合計が 100 ではありません（" + SheetNumberText(total) +
                             "）");
    }
}

} // namespace

std::vector<SheetIssue> ValidateSheet(const Sheet& sheet)
{
    // The cycle check sees only a sheet that passed every rule, so its issues never appear
    // together with rule issues.
    std::vector<SheetIssue> issues = ValidateSheetRules(sheet);
    return issues.empty() ? SheetCycleIssues(sheet, false) : issues;
}

std::vector<SheetIssue> ValidateSheetRules(const Sheet& sheet)
{
    TIssueList issues;
    CheckMachine(sheet, issues);
    CheckStates(sheet, issues);
    CheckTables(sheet, issues);
    // The return to the base state is only asked of a sheet whose names all resolve.
    if (issues.Items.empty())
        for (int s : StatesWithoutReturn(sheet))
            issues.State(s, "",
                         "状態 " + Quoted(sheet.States[static_cast<size_t>(s)].Name) +
                             " から通常状態に戻れません");
    // The move is spelled out because Items is a member of a local object, which a plain return
    // would copy.
    return std::move(issues.Items);
}
