// The journal's CSV import under arbitrary bytes: it must never crash, every row it accepts
// must be a session the journal would store, with figures that are numbers, and the accepted
// rows must export and read back as the same sessions.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "journal/JournalCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TFigureCalculator calculator;
    const CsvImport read = ReadJournalCsv(text, calculator);
    for (const JournalSession& s : read.Sessions) {
        if (!SessionProblem(s).empty())
            std::abort();
        const SessionFigures f = calculator.Compute(s);
        if (!std::isfinite(f.Result) || (f.WorkKnown && !std::isfinite(f.WorkDone)))
            std::abort();
    }
    std::ostringstream out;
    WriteJournalCsv(out, ComputeEntries(read.Sessions, calculator));
    const CsvImport back = ReadJournalCsv(out.str(), calculator);
    if (!back.Errors.empty() || back.Sessions != read.Sessions)
        std::abort();
    return 0;
}
