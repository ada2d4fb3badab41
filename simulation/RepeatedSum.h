#pragma once
// The value of a double after the same two additions repeated n times, `x += a; x += b;` in
// that order, to the bit, in far fewer than 2n additions for a large n.
//
// A hit chain adds the same two times to the slot time and the same two ball counts to the
// balls at every probability-change jackpot, over up to billions of jackpots. Made one by one,
// those additions are a chain of dependent floating-point operations, slower than the draws the
// jackpots need; the chain's loop counts its jackpots instead and takes the sums from here.
//
// Why it is exact: while x, the addends and every partial sum are whole multiples of one power
// of two g and stay within 2^53 g of 0, every addition is exact and the pair adds a + b to x as
// integers in units of g. Where an addend has finer bits than x's own unit u (the spacing of
// doubles at x), an addition rounds; but while x and every partial sum stay within one binade
// (the doubles between two powers of two, all multiples of u), x + a rounds to x + a' with a'
// the multiple of u nearest to a (unless a lies exactly halfway between two, whose rounding
// depends on x: those few pairs are added one by one). So a run of pairs within a binade adds
// a' + b' each, again as integers. Near the edge of a binade, or where neither holds, the pairs
// are added one by one.
#include <cstdint>

double RepeatedPairSumLong(double x, double a, double b, uint64_t n);

inline double RepeatedPairSum(double x, double a, double b, uint64_t n)
{
    // A short run (a hit chain of an ordinary machine) costs less added as written.
    constexpr uint64_t DirectPairs = 24;
    if (n > DirectPairs)
        return RepeatedPairSumLong(x, a, b, n);
    for (uint64_t i = 0; i < n; ++i) {
        x += a;
        x += b;
    }
    return x;
}
