// The checks a session passes before the journal keeps it.
#include "journal/JournalSession.h"

#include <string_view>
#include <utility>

namespace
{

// Reads exactly `count` decimal digits starting at `from`. A sign, a space or the end of the text
// makes it fail, so the callers can rely on fixed column positions. On failure `value` keeps
// whatever was read so far and must not be used. The callers ask for at most four digits, so the
// int cannot overflow.
bool Digits(const std::string& text, size_t from, size_t count, int& value)
{
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Amounts a session can hold: far beyond any day at a hall, small enough that no sum of a
// lifetime's sessions leaves the exact range of a double.
constexpr int64_t MaxAmount = 1'000'000'000;
// A data counter shows at most this many spins since the last jackpot.
constexpr int64_t MaxCount = 100'000;

int DaysInMonth(int year, int month);

} // namespace

// Text a spreadsheet or a typed note brings in must be text.
bool IsUtf8Text(std::string_view text, bool nulAllowed)
{
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative in the range
    // tests below.
    const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        // The lead byte alone gives the character's length, with 0 marking a byte that cannot
        // start one: 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin overlong
        // forms, and 0xF5 upwards lies past U+10FFFF.
        const size_t length = lead == 0 && !nulAllowed ? 0
                              : lead < 0x80            ? 1
                              : lead < 0xC2            ? 0
                              : lead < 0xE0            ? 2
                              : lead < 0xF0            ? 3
                              : lead < 0xF5            ? 4
                                                       : 0;
        // Must come before the continuation bytes are read: it keeps i + k inside the text when a
        // character is cut off at the end.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
        // Four lead bytes allow only part of the continuation range. After E0 or F0 a low second
        // byte would be an overlong form, after ED a high one a surrogate, and after F4 a high one
        // a code point above U+10FFFF.
        const unsigned char second = length > 1 ? byte(i + 1) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
            return false;
        i += length;
    }
    return true;
}

namespace
{

// `month` indexes the table directly, so it must already be within 1 to 12. The century rule gives
// February 1900 28 days and February 2000 29.
int DaysInMonth(int year, int month)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace

// Both parts need two digits, so "9:30" gives -1 while "09:30" gives 570. "24:00" gives 1440,
// which lets a session end at midnight and still be later than its start; "24:01" is refused.
int ClockMinutes(const std::string& text)
{
    int hours = 0, minutes = 0;
    if (text.size() != 5 || text[2] != ':' || !Digits(text, 0, 2, hours) ||
        !Digits(text, 3, 2, minutes))
        return -1;
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0))
        return -1;
    return hours * 60 + minutes;
}

// The checks run from the shape to the day, and the month has to pass before DaysInMonth may be
// called with it. For 2023-02-29 the message names 28 as the last day.
std::string DateProblem(const std::string& text, const char* label)
{
    int year = 0, month = 0, day = 0;
    const std::string named = std::string(label) + "「" + text + "」";
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4, year) ||
        !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day))
        return named + "は YYYY-MM-DD の形の日付ではありません";
    if (year < 1900)
        return named + "の年は1900年以降にしてください";
    if (month < 1 || month > 12)
        return named + "の月 " + std::to_string(month) + " は1から12までにしてください";
    if (day < 1 || day > DaysInMonth(year, month))
        return named + "は暦にない日付です（" + std::to_string(year) + "年" +
               std::to_string(month) + "月は" + std::to_string(DaysInMonth(year, month)) +
               "日までです）";
    return {};
}

bool IsCalendarDate(const std::string& text)
{
    return DateProblem(text).empty();
}

// Each text ends in a NUL so that neighbouring fields cannot run together: "ab" with "c" and "a"
// with "bc" give different keys. Texts that passed SessionProblem contain no NUL themselves.
std::string SameDayKey(const JournalSession& s)
{
    std::string key;
    for (const std::string* text : {&s.Date, &s.Start, &s.End, &s.Hall, &s.Machine}) {
        key += *text;
        key += '\0';
    }
    // An amount that was not recorded becomes -1, which SessionProblem refuses as a real value, so
    // a day without a jackpot count differs from one with 0 jackpots.
    for (const int64_t value :
         {s.Cash, s.CashSpins, s.HeldSpins, s.Jackpots.value_or(-1), s.BallsOut, s.SavedBallsUsed,
          s.StartCount, s.EndCount, s.HeldBalls.value_or(-1)})
        key += std::to_string(value) + ',';
    return key;
}

namespace
{

// The minutes a session may have lasted: its clock times are whole minutes, so up to one more.
int64_t PlayMinutes(const JournalSession& s)
{
    // Meaningful only when both times parse and End is after Start; the callers check that first.
    // 10:00 to 12:00 gives 121.
    return ClockMinutes(s.End) - ClockMinutes(s.Start) + 1;
}

std::string Times(const JournalSession& s)
{
    return s.Start + "〜" + s.End + "（" + std::to_string(PlayMinutes(s)) + "分まで）";
}

// More spins than the session's time holds. Named by the larger of the two counts: the one a
// typo most likely made.
std::string PaceProblem(const JournalSession& s, std::string* field)
{
    const int64_t spins = s.CashSpins + s.HeldSpins;
    // For 10:00 to 12:00 this is 30 × 121 = 3630 spins, and exactly 3630 still passes.
    const int64_t most = SessionLimits::SpinsPerMinute * PlayMinutes(s);
    if (spins <= most)
        return {};
    // On a tie the cash spins are named.
    const bool cash = s.CashSpins >= s.HeldSpins;
    if (field)
        *field = cash ? "cash_spins" : "held_spins";
    return std::string(cash ? "現金の回転数" : "持ち玉の回転数") + " " +
           std::to_string(cash ? s.CashSpins : s.HeldSpins) + " 回は多すぎます。現金と持ち玉で " +
           std::to_string(spins) + " 回転は、" + Times(s) + "に打てる " + std::to_string(most) +
           " 回転（1分 " + std::to_string(SessionLimits::SpinsPerMinute) +
           " 回転）を超えていて、どの台でも打てません";
}

} // namespace

std::string LimitProblem(const JournalSession& s, double lend, std::string* field)
{
    // Without a positive lending rate (the negated test also catches NaN) or a valid span of time
    // there is nothing to measure against, so no limit is reported. Bad times get their own
    // message from SessionProblem. `field` is not cleared here; that is left to the caller.
    if (!(lend > 0) || ClockMinutes(s.Start) < 0 || ClockMinutes(s.End) <= ClockMinutes(s.Start))
        return {};
    if (std::string pace = PaceProblem(s, field); !pace.empty())
        return pace;
    // Balls bought in the day: 10000 yen at 250 balls per 1000 yen is 2500, and replayed saved
    // balls are added one for one.
    const double bought =
        static_cast<double>(s.Cash) * lend / 1000 + static_cast<double>(s.SavedBallsUsed);
    const std::string boughtText =
        std::to_string(static_cast<int64_t>(bought)) + " 玉（現金投資 " + std::to_string(s.Cash) +
        " 円" +
        (s.SavedBallsUsed > 0 ? "と貯玉再プレイ " + std::to_string(s.SavedBallsUsed) + " 玉" : "") +
        "）";
    const auto perBall = static_cast<double>(SessionLimits::SpinsPerBall);
    // With the held balls counted, all spins are held against all balls fed. Without that count
    // the held spins have no known supply, so only the cash spins can be tested, against the
    // bought balls.
    if (s.HeldBalls) {
        const double fed = bought + static_cast<double>(*s.HeldBalls);
        if (static_cast<double>(s.CashSpins + s.HeldSpins) > fed * perBall) {
            // The cash spins are blamed only when the bought balls could not cover them by
            // themselves; otherwise the excess lies in the held spins.
            if (field)
                *field = static_cast<double>(s.CashSpins) > bought * perBall ? "cash_spins"
                                                                             : "held_spins";
            return "現金と持ち玉の回転数 " + std::to_string(s.CashSpins + s.HeldSpins) +
                   " 回は、買った " + boughtText + "と持ち玉で打った玉数 " +
                   std::to_string(*s.HeldBalls) +
                   " 玉より多く、どの台でも打てません（1玉で1回転まで）";
        }
    } else if (static_cast<double>(s.CashSpins) > bought * perBall) {
        if (field)
            *field = "cash_spins";
        return "現金の回転数 " + std::to_string(s.CashSpins) + " 回は、買った " + boughtText +
               "より多く、どの台でも打てません（1玉で1回転まで。持ち玉で打った回転は持ち玉の回転数"
               "へ）";
    }
    // No spin, no jackpot: only the balls bought can be exchanged.
    const bool spun = s.CashSpins + s.HeldSpins > 0;
    // 121 minutes at 1500 balls give 181500. With no spins this is 0, so a day that bought 2500
    // balls may exchange 2500 but not 2501.
    const double paid =
        spun ? static_cast<double>(SessionLimits::BallsOutPerMinute * PlayMinutes(s)) : 0;
    if (static_cast<double>(s.BallsOut) > bought + paid) {
        if (field)
            *field = "balls_out";
        return "交換した玉数 " + std::to_string(s.BallsOut) + " 玉は、買った " + boughtText +
               (spun ? "と、" + Times(s) + "に台が払い出せる " +
                           std::to_string(static_cast<int64_t>(paid)) + " 玉（1分 " +
                           std::to_string(SessionLimits::BallsOutPerMinute) + " 玉）"
                     : std::string("（回転数が0なので払い出しはありません）")) +
               "を超えています";
    }
    return {};
}

// Returns the first problem found, and the order matters: the times are valid and in order, and
// the amounts bounded, before PaceProblem multiplies and adds them. `field` is filled only by that
// last check; the earlier messages leave it empty. Limits that depend on the hall's lending are
// not tested here but in LimitProblem.
std::string SessionProblem(const JournalSession& s, std::string* field)
{
    if (field)
        field->clear();
    if (std::string problem = DateProblem(s.Date); !problem.empty())
        return problem;
    const int start = ClockMinutes(s.Start);
    if (start < 0)
        return "開始時刻「" + s.Start + "」は HH:MM の形の時刻ではありません";
    const int end = ClockMinutes(s.End);
    if (end < 0)
        return "終了時刻「" + s.End + "」は HH:MM の形の時刻ではありません";
    if (end <= start)
        return "終了時刻は開始時刻より後にしてください";
    if (s.Hall.empty())
        return "ホール（条件セット）の名前がありません";
    if (s.Machine.empty())
        return "機種名がありません";
    if (s.MachineSpec.empty())
        return "機種の諸元がありません";
    struct Amount {
        const char* Label;
        int64_t Value;
    };
    // Optional amounts that were not recorded count as 0 here and so pass the range test.
    const Amount amounts[] = {{"現金投資", s.Cash},
                              {"現金の回転数", s.CashSpins},
                              {"持ち玉の回転数", s.HeldSpins},
                              {"交換した玉数", s.BallsOut},
                              {"貯玉再プレイの玉数", s.SavedBallsUsed},
                              {"大当り回数", s.Jackpots.value_or(0)},
                              {"持ち玉で打った玉数", s.HeldBalls.value_or(0)}};
    for (const Amount& a : amounts)
        if (a.Value < 0 || a.Value > MaxAmount)
            return std::string(a.Label) + "は0から1000000000までの整数にしてください";
    const Amount counts[] = {{"座った時のデータカウンタ", s.StartCount},
                             {"やめた時のデータカウンタ", s.EndCount}};
    for (const Amount& c : counts)
        if (c.Value < 0 || c.Value > MaxCount)
            return std::string(c.Label) + "は0から100000までの整数にしてください";
    const std::pair<const char*, const std::string*> texts[] = {
        {"メモ", &s.Note}, {"ホール名", &s.Hall}, {"機種名", &s.Machine}};
    for (const auto& [label, text] : texts)
        if (!IsUtf8Text(*text))
            return std::string(label) + "に文字として読めないバイト（NULや壊れたUTF-8）があります";
    // A count that was not taken is acceptable, but a stated 0 contradicts spins played with held
    // balls.
    if (s.HeldBalls && *s.HeldBalls == 0 && s.HeldSpins > 0)
        return "持ち玉の回転数があるのに持ち玉で打った玉数が0です";
    // Cash spins need bought balls, from cash or from replay. MeasureSpinRate relies on this: when
    // nothing was bought and no held balls were counted, it treats every spin as held play.
    if (s.CashSpins > 0 && s.Cash == 0 && s.SavedBallsUsed == 0)
        return "現金投資も貯玉再プレイもないのに現金の回転数があります";
    return PaceProblem(s, field);
}
