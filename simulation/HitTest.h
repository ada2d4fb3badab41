#pragma once
// The first-hit test of a spin, draw mod HitRange ≤ 1, without a division: the spin loop's one
// piece of arithmetic besides the generator, taken as a single multiplication and a compare.
//
// With M = floor((2^64 − 1) / d) + 1 and L = (M × draw) mod 2^64, draw mod d equals
// floor(L × d / 2^64) for every 32-bit draw and divisor d (Lemire, Kaser and Kurz, "Faster
// remainder by direct computation"). That is at most 1 exactly when L × d < 2^65, that is
// when L ≤ floor((2^65 − 1) / d). For d = 1, M is 0 and every draw hits.
#include <cstdint>

class THitTest
{
public:
    // range: HitRange, at least 1.
    explicit THitTest(uint32_t range)
        : FMagic(UINT64_MAX / range + 1),
          FLimit(range == 1 ? UINT64_MAX
                            : static_cast<uint64_t>(
                                  ((static_cast<unsigned __int128>(1) << 65) - 1) / range))
    {
    }
    bool Hits(uint32_t draw) const { return FMagic * draw <= FLimit; }

private:
    uint64_t FMagic;
    uint64_t FLimit;
};

// draw mod d for a divisor d fixed for a run (at least 1), by the same identity: the hit
// chain's draws against the machine's rates. With L = Low(draw), draw mod d < k exactly when
// L × d < k × 2^64, that is when L ≤ floor((k × 2^64 − 1) / d): one multiplication and a
// compare, and one L serves any number of such tests of one draw.
class TResidue
{
public:
    explicit TResidue(uint32_t divisor)
        : FDivisor(divisor < 1 ? 1 : divisor), FMagic(UINT64_MAX / FDivisor + 1)
    {
    }
    uint64_t Low(uint32_t draw) const { return FMagic * draw; }
    uint32_t Of(uint32_t draw) const
    {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(Low(draw)) * FDivisor) >> 64);
    }

    // The test draw mod d < k as a bound on Low(draw).
    struct Below {
        uint64_t Limit = 0;
        bool Possible = false; // false for k ≤ 0
        bool Holds(uint64_t low) const { return Possible && low <= Limit; }
    };
    Below BelowOf(int64_t k) const
    {
        Below b;
        b.Possible = k > 0;
        if (k >= int64_t(FDivisor))
            b.Limit = UINT64_MAX;
        else if (k > 0)
            b.Limit =
                static_cast<uint64_t>(((static_cast<unsigned __int128>(k) << 64) - 1) / FDivisor);
        return b;
    }

private:
    uint64_t FDivisor;
    uint64_t FMagic;
};
