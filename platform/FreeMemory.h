#pragma once
// Gives the C library's free heap memory back to the system.
//
// Reading a large library file frees as much as it keeps (the file's bytes, the pieces, the
// keys' work buffers); the C library holds on to that memory, so without this the window would
// keep the load's peak for as long as it runs. Costs a few milliseconds; call it after a load,
// not in loops.
void ReleaseFreeMemory();
