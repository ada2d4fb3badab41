#pragma once
// A session of play as the journal keeps it, and the figures that judge it.
//
// A session holds copies of what it was played under: the condition set's stored value and the
// machine's line (or sheet text), so that editing the set or the machine later changes no
// stored session. Amounts are whole yen and whole balls; rates, shares and the work done are
// always computed from them, never stored.
//
// The journal's texts are UTF-8 (its file, its CSV and the windows' texts); a classic machine
// line is converted to CP932 only where the classic theory reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class MachineKind { Classic = 0, Sheet = 1 };

struct JournalSession {
    int64_t Id = 0;         // 0 until stored
    std::string Date;       // "YYYY-MM-DD"
    std::string Start;      // "HH:MM"
    std::string End;        // "HH:MM", after Start; "24:00" is the hall's closing
    std::string Hall;       // the condition set's name
    std::string HallValues; // the set's stored value (and hall rules) when the session was kept
    std::string Machine;    // the machine's name
    MachineKind Kind = MachineKind::Classic;
    std::string MachineSpec; // classic: the machine line; sheet: the sheet's TOML text
    int64_t Cash = 0;        // yen put in as cash
    int64_t CashSpins = 0;   // spins without support paid with bought balls
    int64_t HeldSpins = 0;   // spins without support paid with held balls
    std::optional<int64_t> Jackpots;
    int64_t BallsOut = 0;       // balls exchanged at the end
    int64_t SavedBallsUsed = 0; // saved balls replayed
    std::string Note;
    // The data counter's spins since the last jackpot when sitting down and when leaving (0
    // when not known): on a machine with a ceiling they are what the seat was worth.
    int64_t StartCount = 0;
    int64_t EndCount = 0;
    // Balls fed during held play, when counted: the spin rate then counts every spin.
    std::optional<int64_t> HeldBalls;

    bool operator==(const JournalSession&) const = default;
};

// What is wrong with a session before it is stored: a Japanese message naming the field, or
// "" when it may be stored. The machine and the hall are checked by computing the figures.
// `field`, when given, gets the field the message names (the CSV field name, e.g. "cash_spins"),
// or "" when it names none.
std::string SessionProblem(const JournalSession& session, std::string* field = nullptr);

// What no machine can do, so that a typo (an extra 0) is refused before it reaches the totals,
// and no real day ever is. The clock times are whole minutes, so a session counts one minute
// more than its times say.
struct SessionLimits {
    // Spins without support: one every 2 seconds, unbroken (a machine spins 4 to 10 a minute).
    static constexpr int64_t SpinsPerMinute = 30;
    // Balls paid: every ball of the 100 a minute a machine may fire paying 15.
    static constexpr int64_t BallsOutPerMinute = 1500;
    // Spins per ball fed: every ball into the start pocket (a good machine takes 1 in 10).
    static constexpr int64_t SpinsPerBall = 1;
};

// The limits of SessionLimits at the hall's lending (balls per 1000 yen): the spins against the
// time and the balls fed, the balls out against what the spins and the time could pay. "" when
// within them.
std::string LimitProblem(const JournalSession& session, double lend, std::string* field = nullptr);

// The same day as far as a duplicate goes: everything but the id, the note and the copies of
// the hall and the machine, so an export whose notes were edited in a spreadsheet is still the
// same days.
std::string SameDayKey(const JournalSession& session);

// What is wrong with a date text, as a Japanese sentence naming it; "" for a calendar day in
// YYYY-MM-DD form.
std::string DateProblem(const std::string& text, const char* label = "日付");

// Well-formed UTF-8 (no stray or missing continuation byte, no overlong form, no surrogate),
// and without NUL unless `nulAllowed`.
bool IsUtf8Text(std::string_view text, bool nulAllowed = false);

// Minutes from 00:00 of an "HH:MM" text (00:00..24:00), or -1.
int ClockMinutes(const std::string& text);
bool IsCalendarDate(const std::string& text);

// The derived figures of one session.
struct SessionFigures {
    double Hours = 0;
    double Result = 0; // yen: balls out at the exchange rate − cash − saved balls used
    bool SpinRateMeasured = false; // false when no cash and no saved balls were played
    double SpinRate = 0;           // spins per 1000 yen of bought balls
    double SpinRateLow = 0;        // its 95 % interval
    double SpinRateHigh = 0;
    double RateThousands = 0; // the 1000 yen's worth of balls the rate is measured over
    double HeldShare = 0;     // held spins / all spins without support
    bool WorkKnown = false;   // false: WorkProblem says why
    double WorkDone = 0;      // 仕事量: NetPerSpin(s, m) × spins
    double WorkDoneLow = 0;   // at the ends of the spin rate's interval
    double WorkDoneHigh = 0;
    double Luck = 0; // 余剰: Result − WorkDone
    double WorkPerHour = 0;
    double ResultPerHour = 0;
    std::string WorkProblem; // UTF-8
    // A day stored before the limits no machine passes, and beyond them: shown as stored, with
    // this mark (LimitProblem's message); "" for any other day.
    std::string LimitProblem;
};
