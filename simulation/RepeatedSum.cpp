#include "simulation/RepeatedSum.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace
{

constexpr double Two52 = 4503599627370496.0; // 2^52
constexpr double Two53 = 9007199254740992.0; // 2^53
constexpr int64_t Two52Int = int64_t(1) << 52;
constexpr int64_t Two53Int = int64_t(1) << 53;

double Pair(double x, double a, double b)
{
    x += a;
    x += b;
    return x;
}

// The exponent of the lowest set bit of v (finite, not 0).
int LowBitExponent(double v)
{
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e); // |v| = f × 2^e, f in [0.5, 1)
    const auto mantissa = static_cast<uint64_t>(std::ldexp(f, 53));
    return e - 53 + std::countr_zero(mantissa);
}

// How many pairs keep P_j = x + j·d + a and Q_j = x + (j + 1)·d, j = 0 .. m − 1, within
// [lo, hi]: at most n, 0 when the first pair already leaves. Both are straight lines in j, so
// their ends decide.
uint64_t PairsWithin(int64_t x, int64_t a, int64_t d, int64_t lo, int64_t hi, uint64_t n)
{
    if (x + a < lo || x + a > hi || x + d < lo || x + d > hi)
        return 0;
    if (d == 0)
        return n;
    uint64_t m = 0;
    if (d > 0)
        m = std::min(uint64_t((hi - x - a) / d) + 1, uint64_t((hi - x) / d));
    else
        m = std::min(uint64_t((x + a - lo) / -d) + 1, uint64_t((x - lo) / -d));
    return std::min(m, n);
}

// Pairs added without any rounding: x, a and b on the grid of the largest power of two that
// divides all three, every partial sum within 2^53 steps of the grid from 0. Answers the pairs
// taken (0 where that does not hold) and moves x past them.
uint64_t ExactPairs(double& x, double a, double b, uint64_t n)
{
    int grid = INT_MAX;
    for (const double v : {x, a, b})
        if (v != 0)
            grid = std::min(grid, LowBitExponent(v));
    const double sx = std::ldexp(x, -grid);
    const double sa = std::ldexp(a, -grid);
    const double sb = std::ldexp(b, -grid);
    const double bound = Two53 - 1;
    if (!(std::fabs(sx) <= bound && std::fabs(sa) <= bound && std::fabs(sb) <= bound))
        return 0;
    const auto ix = static_cast<int64_t>(sx);
    const auto ia = static_cast<int64_t>(sa);
    const int64_t d = ia + static_cast<int64_t>(sb);
    const int64_t limit = Two53Int - 1;
    const uint64_t m = PairsWithin(ix, ia, d, -limit, limit, n);
    if (m > 0)
        x = std::ldexp(static_cast<double>(ix + static_cast<int64_t>(m) * d), grid);
    return m;
}

// Pairs whose additions round, within x's binade: there x + a is x plus a rounded to the
// binade's unit, unless a lies halfway between two units. Answers the pairs taken (0 where the
// first pair leaves the binade or an addend is a halfway case) and moves x past them.
uint64_t RoundedPairs(double& x, double a, double b, uint64_t n)
{
    if (!std::isnormal(x))
        return 0;
    const int unit = std::ilogb(x) - 52;
    const double sign = x < 0 ? -1.0 : 1.0; // worked on |x|: rounding to nearest is symmetric
    const double sa = sign * std::ldexp(a, -unit);
    const double sb = sign * std::ldexp(b, -unit);
    if (!(std::fabs(sa) < Two52 && std::fabs(sb) < Two52))
        return 0;
    const double ra = std::nearbyint(sa);
    const double rb = std::nearbyint(sb);
    if (std::fabs(sa - ra) == 0.5 || std::fabs(sb - rb) == 0.5)
        return 0;
    const auto ix = static_cast<int64_t>(std::ldexp(std::fabs(x), -unit));
    const auto ia = static_cast<int64_t>(ra);
    const int64_t d = ia + static_cast<int64_t>(rb);
    // Rounded sums between these lie, before rounding, at least half a unit inside the binade.
    const uint64_t m = PairsWithin(ix, ia, d, Two52Int + 1, Two53Int - 2, n);
    if (m > 0)
        x = sign * std::ldexp(static_cast<double>(ix + static_cast<int64_t>(m) * d), unit);
    return m;
}

} // namespace

double RepeatedPairSumLong(double x, double a, double b, uint64_t n)
{
    while (n > 0) {
        uint64_t m = 0;
        if (std::isfinite(x) && std::isfinite(a) && std::isfinite(b)) {
            if (x == 0 && a == 0 && b == 0)
                return Pair(x, a, b); // a zero sign settles in one pair
            m = ExactPairs(x, a, b, n);
            if (m == 0)
                m = RoundedPairs(x, a, b, n);
        }
        if (m == 0) {
            // One pair as written. A value the pair leaves as it is stays so: an infinity or
            // not-a-number does after one or two pairs.
            const double next = Pair(x, a, b);
            if (std::bit_cast<uint64_t>(next) == std::bit_cast<uint64_t>(x))
                return x;
            x = next;
            m = 1;
        }
        n -= m;
    }
    return x;
}
