// The checks a session passes before the journal keeps it.
#include "journal/JournalSession.h"

namespace
{

// Validates the texts and amounts of a session and reports the first problem found. Dates and
// times are checked by fixed positions, with this helper reading each run of digits and refusing
// one that runs past the end of the text. SessionProblem builds on the two parsers and then tests
// names, amounts and how the fields fit together, so its order decides which message the user
// sees.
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

} // namespace

int ClockMinutes(const std::string& text)
{
    int hours = 0, minutes = 0;
    // The length is tested first so that text[2] exists. "09:30" gives 9 * 60 + 30 = 570, while
    // "9:30" is refused.
    if (text.size() != 5 || text[2] != ':' || !Digits(text, 0, 2, hours) ||
        !Digits(text, 3, 2, minutes))
        return -1;
    // Hour 24 is allowed only as "24:00", which gives 1440.
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0))
        return -1;
    return hours * 60 + minutes;
}

bool IsCalendarDate(const std::string& text)
{
    int year = 0, month = 0, day = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4, year) ||
        !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day))
        return false;
    // The month must be known to lie in 1 to 12 before it indexes the table below.
    if (year < 1900 || month < 1 || month > 12 || day < 1)
        return false;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000-02-29 passes, 1900-02-29 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string SessionProblem(const JournalSession& s)
{
    if (!IsCalendarDate(s.Date))
        return "日付「" + s.Date + "」は YYYY-MM-DD の形の日付ではありません";
    const int start = ClockMinutes(s.Start);
    if (start < 0)
        return "開始時刻「" + s.Start + "」は HH:MM の形の時刻ではありません";
    const int end = ClockMinutes(s.End);
    if (end < 0)
        return "終了時刻「" + s.End + "」は HH:MM の形の時刻ではありません";
    // Equal times are refused too, so a stored session has a positive length and cannot run past
    // midnight.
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
    // An unknown jackpot count is checked as 0 and therefore passes.
    const Amount amounts[] = {{"現金投資", s.Cash},
                              {"現金の回転数", s.CashSpins},
                              {"持ち玉の回転数", s.HeldSpins},
                              {"交換した玉数", s.BallsOut},
                              {"貯玉再プレイの玉数", s.SavedBallsUsed},
                              {"大当り回数", s.Jackpots.value_or(0)}};
    for (const Amount& a : amounts)
        if (a.Value < 0 || a.Value > MaxAmount)
            return std::string(a.Label) + "は0から1000000000までの整数にしてください";
    // Cash spins are paid with bought balls, so they need a purchase to be measured against. The
    // reverse, money spent without a spin, is accepted.
    if (s.CashSpins > 0 && s.Cash == 0 && s.SavedBallsUsed == 0)
        return "現金投資も貯玉再プレイもないのに現金の回転数があります";
    return {};
}
