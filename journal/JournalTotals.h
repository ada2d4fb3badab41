#pragma once
// Totals of sessions: over a filter, and per month, hall or machine.
#include <cstdint>
#include <string>
#include <vector>

#include "journal/JournalFigures.h"
#include "journal/JournalSession.h"

enum class TotalsBy { None, Month, Hall, Machine };

struct JournalTotal {
    std::string Key; // "YYYY-MM", the hall or the machine; "" for the grand total
    int64_t Sessions = 0;
    int64_t Cash = 0;
    int64_t Spins = 0; // without support, bought and held
    // The spin rate over every session whose rate was measured: their spins over their money,
    // so a long day counts for more than a short one; 0 when none was measured.
    double SpinRate = 0;
    double Hours = 0;
    double Result = 0;
    // The work done of the sessions whose work is known (WorkSessions of them); its interval
    // adds the sessions' half-widths in quadrature, as independent measurements do.
    int64_t WorkSessions = 0;
    double WorkDone = 0;
    double WorkDoneLow = 0;
    double WorkDoneHigh = 0;
    double Luck = 0;          // result − work done over the sessions whose work is known
    double WorkPerHour = 0;   // over the hours of those sessions
    double ResultPerHour = 0; // over all hours
};

// One session with its figures, as lists and totals use them.
struct JournalEntry {
    JournalSession Session;
    SessionFigures Figures;
};

std::vector<JournalEntry> ComputeEntries(std::vector<JournalSession> sessions,
                                         TFigureCalculator& calculator);

// The grand total first, then one total per key in key order (none for TotalsBy::None).
std::vector<JournalTotal> Summarize(const std::vector<JournalEntry>& entries, TotalsBy by);
