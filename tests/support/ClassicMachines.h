#pragma once
// Machines the engine's and the theory's tests and benchmarks share.
#include "model/MachineRecord.h"

// The card-reader machine of the worked examples: 1/359, 2300 balls, a 50% streak entry and
// continuation with a limiter of 5.
inline MachineRecord CardReaderMachine()
{
    MachineRecord m = NewMachineDefaults();
    m.Name = "CR";
    return m;
}
