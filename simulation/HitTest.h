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
