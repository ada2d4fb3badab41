/*
 * Reads the wall clock for calendar seconds and the local date, and the steady clock for ticks,
 * which setting the system time does not disturb.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

#include "platform/NumberText.h"

int64_t CalendarSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

uint32_t TickCountMs()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The count keeps its low 32 bits and wraps after about 49.7 days, so take a duration as the
    // unsigned difference of two ticks.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string ShortDateText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Format("%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
