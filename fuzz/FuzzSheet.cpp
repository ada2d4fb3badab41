// The sheet reader under arbitrary bytes (FuzzSheet.dict holds every key of both editions): it
// must never crash, every machine it accepts must be sound, have a theory and a short day of
// simulation, and what it accepts must write and read back as the same machines.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ConvertError.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetSimulation.h"
#include "sheets/SheetTheory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SheetFileContents contents = ParseSheetText(text);
    for (const Sheet& sheet : contents.Machines) {
        if (!ValidateSheet(sheet).empty())
            std::abort();
        try {
            // A ceiling table of up to 100000 counts is part of the theory.
            ComputeSheetTheory(sheet, SheetMoney{});
        } catch (const ECalculationError&) {
            // Inputs without a result say so; they must not crash.
        }
        SheetSimulationInputs inputs;
        inputs.Machine = sheet;
        inputs.Days = 1;
        try {
            SimulateSheetPass(inputs, 25, 1, false);
        } catch (const ECalculationError&) {
        }
    }
    const SheetFileContents back = ParseSheetText(WriteSheetText(contents.Machines));
    if (!back.Problems.empty() || back.Machines != contents.Machines)
        std::abort();
    return 0;
}
