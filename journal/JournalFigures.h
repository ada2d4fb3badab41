#pragma once
// The figures of a session, computed through the machine's own theory under the session's
// copy of its hall. A classic machine is valued at its stored Bairitsu (no new estimate), so a
// session's work done never changes once it is stored.
#include <functional>
#include <memory>
#include <string>
#include <map>

#include "conditions/ConditionSet.h"
#include "journal/JournalSession.h"

// The hall's money rules beside its condition set. Without rules of its own a hall lends 250
// balls per 1000 yen, exchanges at the set's Rate and replays no saved balls.
struct JournalHallRules {
    double Lend = 250;     // balls lent per 1000 yen
    double Exchange = 0;   // yen per ball at exchange; 0: the set's Rate
    bool Replay = false;   // saved balls may be replayed
    int64_t ReplayCap = 0; // balls a day, 0 = none
    double ReplayFee = 0;  // percent
};

struct JournalHall {
    ConditionSet Set;
    JournalHallRules Rules;
    double ExchangeRate() const { return Rules.Exchange > 0 ? Rules.Exchange : Set.Rate; }
};

// The copy of a condition set a session keeps: the set's stored value (its thirteen fields),
// then, when the set has hall rules, a line break and their stored value.
std::string EncodeHallValues(const ConditionSet& set, const JournalHallRules* rules = nullptr);
// False (with a Japanese message in `problem`) for a text that is not such a copy.
bool DecodeHallValues(const std::string& text, JournalHall& hall, std::string& problem);

// The machine side of the theory, ready to value spins: NetPerSpin(s, m) in yen per spin at s
// spins per 1000 yen and held share m. Throws ECalculationError when the machine has no result.
struct JournalTheory {
    std::function<double(double s, double m)> NetPerSpin;
};

// Computes figures, keeping each distinct machine and hall it has read, so that a list of
// thousands of sessions of a few machines reads each machine once.
class TFigureCalculator
{
public:
    SessionFigures Compute(const JournalSession& session);
    // Checks that the session's machine and hall can be read; "" or the Japanese reason.
    std::string SpecProblem(const JournalSession& session);

private:
    struct TPrepared {
        MachineKind Kind = MachineKind::Classic;
        std::string Problem; // why the spec cannot be used, or ""
        JournalHall Hall;
        JournalTheory Theory;
    };
    const TPrepared& Prepare(const JournalSession& session);

    // By hall copy, then by machine copy; looked up without building a key per session.
    std::map<std::string, std::map<std::string, std::unique_ptr<TPrepared>, std::less<>>,
             std::less<>>
        FPrepared;
};

// One call without a kept calculator, for a single session (a form's live figures).
SessionFigures ComputeFigures(const JournalSession& session);
