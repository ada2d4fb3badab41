#pragma once
// The figures of a session, computed through the machine's own theory under the session's
// copy of its hall: a classic machine at its stored Bairitsu (no new estimate), a sheet by its
// exact theory. Neither depends on anything outside the session, so a session's work done never
// changes once it is stored.
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"
#include "conditions/HallRules.h"
#include "journal/JournalSession.h"

struct JournalHall {
    ConditionSet Set;
    HallRules Rules; // the defaults when the set had none
};

// The copy of a condition set a session keeps: the set's stored value (its thirteen fields),
// then, when the set has hall rules, a line break and their stored value.
std::string EncodeHallValues(const ConditionSet& set, const HallRules* rules = nullptr);
// False (with a Japanese message in `problem`) for a text that is not such a copy.
bool DecodeHallValues(const std::string& text, JournalHall& hall, std::string& problem);

// The player's hours of the set as clock times ("HH:MM"): slot i of the hall's day covers
// (i + 8):00 to (i + 9):00, and a session ends at 24:00 at the latest. Left as they are for a
// set whose hours are out of the day.
void PlayClock(const ConditionSet& set, std::string& opens, std::string& closes);

// The machine side of the theory, ready to value spins: NetPerSpin(s, m, r) in yen per spin at s
// spins per 1000 yen, held share m and share r of the bought balls that were replayed saved
// balls (the classic model knows no replay and ignores r). Throws ECalculationError when the
// machine has no result.
// The money rules a session is judged by: a classic machine keeps the classic model (the set's
// Rate, 250 balls per 1000 yen), a sheet uses the hall's rules.
//
// On a machine with a ceiling the spins are not all worth the same: sitting down at count c is
// worth h(c) = V(c) − NetPerSpin × N(c) beyond the average spin (V and N from the ceiling
// table: yen and spins to the cycle's end). h does not depend on the spin rate or the held
// share (the cost of a spin is in both terms), so it is one table per machine and hall.
struct JournalTheory {
    std::function<double(double s, double m, double replayed)> NetPerSpin;
    double Exchange = 0;           // yen per ball at exchange
    double Lend = 250;             // balls per 1000 yen
    std::vector<double> SeatValue; // h(c) for c = 0 .. ceiling − 1; empty: no ceiling (h = 0)
};

// Computes figures, keeping each distinct machine and hall it has read, so that a list of
// thousands of sessions of a few machines reads each machine once.
class TFigureCalculator
{
public:
    SessionFigures Compute(const JournalSession& session);
    // Checks that the session's machine and hall can be read and take the session (saved balls
    // only where the hall replays them, data counters below the ceiling); "" or the Japanese
    // reason. Also the limits no machine passes (LimitProblem) at the hall's lending. `field`
    // as SessionProblem gives it.
    std::string SpecProblem(const JournalSession& session, std::string* field = nullptr);

private:
    struct Prepared {
        MachineKind Kind = MachineKind::Classic;
        std::string Problem; // why the machine or hall cannot be read, or ""
        JournalHall Hall;
        JournalTheory Theory;
    };
    const Prepared& Prepare(const JournalSession& session);
    static void PrepareSheet(const JournalSession& session, Prepared& p);

    // By hall copy, then by machine copy; looked up without building a key per session.
    std::map<std::string, std::map<std::string, std::unique_ptr<Prepared>, std::less<>>,
             std::less<>>
        FPrepared;
};

// One call without a kept calculator, for a single session (a form's live figures).
SessionFigures ComputeFigures(const JournalSession& session);
