#pragma once
#include <cstdint>
#include <string>

// The calendar time in whole seconds since 1970.
int64_t CalendarSeconds();
// A millisecond tick that only goes forward (for durations).
uint32_t TickCountMs();
// Today's date in the short form the program shows, "YYYY/MM/DD".
std::string ShortDateText();
