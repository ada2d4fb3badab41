#pragma once
// The program's generator: a 64-bit linear congruential generator, s = s × 0x15A00004E35 + 1
// (mod 2^64); a draw is bits 32..62 of the new state, 0..2147483647. Seeding sets s to the
// seed with the high 32 bits 0. Its low bits are weak, which is why draws take high bits; the
// program reduces draws with modulo, as it always has, and the results depend on that.
#include <cstdint>

class TRandom
{
public:
    explicit TRandom(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed) { FState = seed; }
    static constexpr uint64_t Multiplier = 0x0000015A00004E35ULL;
    // The draw a state gives (walks that step the state themselves use the same bits).
    static constexpr uint32_t DrawOf(uint64_t state)
    {
        return static_cast<uint32_t>((state >> 32) & 0x7FFFFFFFu);
    }
    uint32_t Next()
    {
        FState = FState * Multiplier + 1;
        return DrawOf(FState);
    }
    uint64_t State() const { return FState; }
    // Puts back a state State() gave (a kept estimate leaves the generator where it left it).
    void SetState(uint64_t state) { FState = state; }

private:
    uint64_t FState;
};

// The calling thread's generator (one state per thread).
TRandom& ThreadRandom();

// The seed every reseed uses: the calendar time in whole seconds, unless a fixed seed was set
// (the CLI's --seed, tests).
uint32_t ReseedValue();
void SetFixedSeed(uint32_t seed);
void ClearFixedSeed();
