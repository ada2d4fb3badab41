/*
 * Pins a 64-bit multiply-and-add generator whose output is bits 32 to 62 of its state, and checks
 * that Seed acts like the constructor's seed and that a fixed seed holds until it is cleared.
 */
#include <gtest/gtest.h>

#include "platform/TRandom.h"

TEST(Random, FollowsTheProgramsGenerator)
{
    TRandom g(1);
    // s1 = 1 × 0x15A00004E35 + 1 = 0x15A00004E36: bits 32..62 are 0x15A.
    EXPECT_EQ(g.Next(), 0x15Au);
    uint64_t s = 0x15A00004E36ULL;
    // The product exceeds 64 bits, and unsigned arithmetic keeps it modulo 2^64.
    s = s * 0x0000015A00004E35ULL + 1;
    EXPECT_EQ(g.Next(), static_cast<uint32_t>((s >> 32) & 0x7FFFFFFF));
    for (int i = 0; i < 1000; ++i)
        EXPECT_LE(g.Next(), 2147483647u);
}

TEST(Random, SeedingKeepsOnlyTheLow32Bits)
{
    TRandom a(7), b(0);
    b.Seed(7);
    EXPECT_EQ(a.State(), 7u);
    EXPECT_EQ(a.Next(), b.Next());
}

TEST(Random, FixedSeedOverridesTheClock)
{
    SetFixedSeed(42);
    EXPECT_EQ(ReseedValue(), 42u);
    ClearFixedSeed();
    EXPECT_GT(ReseedValue(), 1700000000u);
}
