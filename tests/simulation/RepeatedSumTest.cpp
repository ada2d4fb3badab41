// The repeated pair of additions taken at once gives the bits of the additions made one by one:
// sums that grow through many binades, that swing round a value or through 0, addends halfway
// between two units, vanishing addends, zero signs, tiny and endless values, and a random sweep.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "simulation/RepeatedSum.h"

namespace
{

double PairsOneByOne(double x, double a, double b, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) {
        x += a;
        x += b;
    }
    return x;
}

void ExpectSameBits(double x, double a, double b, uint64_t n)
{
    const double want = PairsOneByOne(x, a, b, n);
    const double got = RepeatedPairSum(x, a, b, n);
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << std::hexfloat << "x " << x << " a " << a << " b " << b << " n " << n << ": got " << got
        << ", want " << want;
}

struct PairCase {
    const char* Name;
    double X, A, B;
    uint64_t N;
};

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Two53 = 9007199254740992.0;

const PairCase pairCases[] = {
    {"SlotTimeOfALongChain", 1234.5678, 2300 * 0.078, 400, 3'000'000},
    {"SlotTimeOfTypeFour", 0.0, 1400 * 0.078, 99.9 * 6, 2'000'000},
    {"BallsGrowing", 123.45678901234, 2300, 0, 3'000'000},
    {"BallsSwingingRoundAValue", 5.3 - 250 / 21.5, 700, -700, 1'000'000},
    {"BallsThroughZero", 1e5 + 0.1, 700, -750, 100'000},
    {"FallingThroughPowersOfTwo", 1e6 + 0.3, -0.7, -1.3e-3, 700'000},
    {"RoundingJustBelowAPowerOfTwo", 0x1p52 + 3, -3.3, 0.1, 50},
    {"BallsFallingFromNegative", -3.3, -179.4, -45, 1'000'000},
    {"HalfUnitAddendsRoundByParity", 1099511627776.0, 0x1p-13, 0, 10'000},
    {"OddHalfUnitAddends", 1099511627776.0 + 0x1p-12, 3 * 0x1p-13, 0x1p-13, 10'000},
    {"IntegersPastTwoToThe53", Two53 - 100, 1, 1, 10'000},
    {"IntegersPastTwoToThe53Odd", Two53 - 100, 1, 2, 10'000},
    {"VanishingAddends", 1e20, 1, 1, 1'000'000},
    {"AddendsCancel", 1e20, 1e4, -1e4, 1'000'000},
    {"Subnormals", 5e-324, 5e-324, 0, 10'000},
    {"SubnormalsIntoNormals", 0, DBL_MIN / 7, DBL_MIN / 3, 10'000},
    {"NegativeZeros", -0.0, -0.0, -0.0, 100},
    {"MixedZeros", -0.0, 0.0, -0.0, 100},
    {"InfinitiesMeet", 1, Inf, -Inf, 100},
    {"Infinity", 1, Inf, 3, 100},
    {"OverflowToInfinity", DBL_MAX / 4, DBL_MAX / 16, DBL_MAX / 32, 100},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 1, 2, 100},
    {"ShortRun", 17.25, 0.1, 0.2, 5},
    {"NoPairs", 17.25, 0.1, 0.2, 0},
};

class PairSum : public ::testing::TestWithParam<PairCase>
{
};

TEST_P(PairSum, SameBitsAsOneByOne)
{
    const PairCase& c = GetParam();
    ExpectSameBits(c.X, c.A, c.B, c.N);
    // Every shorter run of the same start too, round the ends of its blocks.
    for (const uint64_t n : {c.N / 3, c.N / 2 + 1, c.N / 7 + 5})
        ExpectSameBits(c.X, c.A, c.B, n);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairSum, ::testing::ValuesIn(pairCases),
                         [](const ::testing::TestParamInfo<PairCase>& row) {
                             return row.param.Name;
                         });

// Values and addends of every sign and a wide spread of sizes, addends of few bits (whole ball
// counts) and of full ones (times).
TEST(PairSumSweep, RandomRunsHaveTheBitsOfOneByOne)
{
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> mantissa(-2, 2);
    std::uniform_int_distribution<int> exponent(-30, 60);
    std::uniform_int_distribution<uint64_t> pairs(0, 20'000);
    auto value = [&] {
        const double v = std::ldexp(mantissa(random), exponent(random));
        return random() % 3 == 0 ? std::trunc(v) : v;
    };
    for (int i = 0; i < 3000; ++i) {
        const double x = value();
        const double a = value();
        const double b = random() % 4 == 0 ? -a * 0.999 : value();
        ExpectSameBits(x, a, b, pairs(random));
        if (HasFailure())
            return;
    }
}

} // namespace
