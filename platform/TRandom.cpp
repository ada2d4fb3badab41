#include "platform/TRandom.h"

#include <atomic>

#include "platform/Clock.h"

namespace
{
// The fixed seed is set once before any work starts (CLI options, test set-up).
std::atomic<bool> hasFixedSeed{false};
std::atomic<uint32_t> fixedSeed{0};
} // namespace

TRandom& ThreadRandom()
{
    thread_local TRandom generator;
    return generator;
}

uint32_t ReseedValue()
{
    if (hasFixedSeed.load(std::memory_order_relaxed))
        return fixedSeed.load(std::memory_order_relaxed);
    return static_cast<uint32_t>(CalendarSeconds());
}

void SetFixedSeed(uint32_t seed)
{
    fixedSeed.store(seed, std::memory_order_relaxed);
    hasFixedSeed.store(true, std::memory_order_relaxed);
}

void ClearFixedSeed()
{
    hasFixedSeed.store(false, std::memory_order_relaxed);
}
