#include "conditions/Theory.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "tests/support/ClassicMachines.h"

namespace
{

// A machine whose every entry is certain and whose draws decide nothing unless a row says so.
MachineRecord CertainEntryMachine()
{
    MachineRecord m = CardReaderMachine();
    m.Totunyu = 1;
    m.KeizokuMode = 0;
    m.Keizoku = 0;
    m.Limit = NoLimiter;
    return m;
}

class FixedSeed : public ::testing::Test
{
protected:
    void SetUp() override { SetFixedSeed(20240601); }
    void TearDown() override { ClearFixedSeed(); }
};

double Estimate(MachineRecord m)
{
    EstimateBairitsu(m);
    return m.Bairitsu;
}

std::string MessageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ECalculationError& e) {
        return e.Message;
    }
    return "(no error)";
}

} // namespace

// Machines whose payout per first hit does not depend on the draws.
struct CertainCase {
    const char* Label;
    std::function<void(MachineRecord&)> Change;
    double Bairitsu;
};
void PrintTo(const CertainCase& c, std::ostream* os)
{
    *os << c.Label;
}

class CertainEstimate : public ::testing::TestWithParam<CertainCase>
{
protected:
    void SetUp() override { SetFixedSeed(7); }
    void TearDown() override { ClearFixedSeed(); }
};

TEST_P(CertainEstimate, GivesTheExactMultiplier)
{
    MachineRecord m = CertainEntryMachine();
    GetParam().Change(m);
    EXPECT_NEAR(Estimate(m), GetParam().Bairitsu, 1e-9) << GetParam().Label;
}

INSTANTIATE_TEST_SUITE_P(
    Theory, CertainEstimate,
    ::testing::Values(
        CertainCase{"no entry pays Dedama only", [](MachineRecord& m) { m.Totunyu = 0; }, 1},
        CertainCase{"one streak jackpot then the normal one", [](MachineRecord&) {}, 2},
        CertainCase{"limiter 1 cuts before the closing jackpot",
                    [](MachineRecord& m) { m.Limit = 1; }, 1},
        CertainCase{"limiter 0 counts as 1", [](MachineRecord& m) { m.Limit = 0; }, 1},
        CertainCase{"negative limiter counts as 1", [](MachineRecord& m) { m.Limit = -4; }, 1},
        CertainCase{"Uwanose 0 still pays one streak jackpot",
                    [](MachineRecord& m) {
                        m.Uwanose = 0;
                        m.Kakuhen = 1000;
                        m.Zougen = 150;
                    },
                    1.5},
        CertainCase{"limiter cuts an add-on of 3 after 2",
                    [](MachineRecord& m) {
                        m.Uwanose = 3;
                        m.Limit = 2;
                        m.Dedama = 2000;
                        m.Kakuhen = 3000;
                    },
                    3},
        CertainCase{"Zougen is taken from every streak jackpot",
                    [](MachineRecord& m) { m.Zougen = -138; }, 1.94},
        CertainCase{"continuation draws of rate 0 never extend (every time)",
                    [](MachineRecord& m) {
                        m.Uwanose = 2;
                        m.KeizokuMode = 1;
                    },
                    3},
        CertainCase{"continuation draws of rate 0 never extend (right ends)",
                    [](MachineRecord& m) {
                        m.Uwanose = 2;
                        m.KeizokuMode = 2;
                    },
                    3},
        // Ratio 2 with 200 bonus spins: a new first hit is certain, so only the limiter,
        // carried on across the hits, ends the trial.
        CertainCase{"certain bonus hits run until the limiter",
                    [](MachineRecord& m) {
                        m.Ratio = 2;
                        m.Omake = 200;
                        m.Limit = 3;
                    },
                    3},
        CertainCase{"certain bonus hits, limiter after a closing jackpot",
                    [](MachineRecord& m) {
                        m.Ratio = 2;
                        m.Omake = 200;
                        m.Limit = 4;
                    },
                    4},
        CertainCase{"no bonus spins after a hit that did not enter",
                    [](MachineRecord& m) {
                        m.Totunyu = 0;
                        m.Ratio = 2;
                        m.Omake = 200;
                    },
                    1},
        CertainCase{"the largest add-on of the editor", [](MachineRecord& m) { m.Uwanose = 20; },
                    21},
        CertainCase{"an add-on beyond the editor's range", [](MachineRecord& m) { m.Uwanose = 25; },
                    26},
        // 200000 × 400001 balls pass the range of 32 bits many times over.
        CertainCase{"the ball total is 64-bit",
                    [](MachineRecord& m) {
                        m.Dedama = 1;
                        m.Uwanose = 20;
                        m.Kakuhen = 10000;
                        m.Zougen = 10000;
                    },
                    400001}));

// Machines with draws, against the expected value worked out by hand. A seeded run is fixed,
// so the tolerance (several standard errors) only has to admit this one run.
struct DrawnCase {
    const char* Label;
    std::function<void(MachineRecord&)> Change;
    double Expected;
    double Tolerance;
};
void PrintTo(const DrawnCase& c, std::ostream* os)
{
    *os << c.Label;
}

class DrawnEstimate : public FixedSeed, public ::testing::WithParamInterface<DrawnCase>
{
};

TEST_P(DrawnEstimate, IsNearTheExpectedValue)
{
    MachineRecord m = CardReaderMachine();
    GetParam().Change(m);
    EXPECT_NEAR(Estimate(m), GetParam().Expected, GetParam().Tolerance) << GetParam().Label;
}

INSTANTIATE_TEST_SUITE_P(
    Theory, DrawnEstimate,
    ::testing::Values(
        // Half the hits pay 1; an entry pays min(J, 5) streak jackpots for a geometric J and
        // the closing one when J ≤ 4: 0.5 + 0.5 × 2.875.
        DrawnCase{"the card-reader machine", [](MachineRecord&) {}, 1.9375, 0.012},
        // Every time: from add-on 2 the streak ends only after two failed draws in a row (6
        // streak jackpots on average); when the right ends: a new right of 2 half the time (4).
        DrawnCase{"add-on 2, every time",
                  [](MachineRecord& m) {
                      m.Totunyu = 1;
                      m.Uwanose = 2;
                      m.Limit = NoLimiter;
                  },
                  7, 0.08},
        DrawnCase{"add-on 2, when the right ends",
                  [](MachineRecord& m) {
                      m.Totunyu = 1;
                      m.Uwanose = 2;
                      m.KeizokuMode = 2;
                      m.Limit = NoLimiter;
                  },
                  5, 0.06},
        // Ratio 2, one bonus spin: 50% for another round of 2.
        DrawnCase{"bonus spins with a 50% new hit",
                  [](MachineRecord& m) {
                      m.Ratio = 2;
                      m.Omake = 1;
                      m.Totunyu = 1;
                      m.KeizokuMode = 0;
                      m.Limit = NoLimiter;
                  },
                  4, 0.04}));

TEST_F(FixedSeed, OneSeedGivesOneEstimate)
{
    MachineRecord a = CardReaderMachine();
    MachineRecord b = CardReaderMachine();
    EstimateBairitsu(a);
    EstimateBairitsu(b);
    EXPECT_EQ(a.Bairitsu, b.Bairitsu);

    // Whatever state the generator was left in, the estimate reseeds it.
    TRandom other(99);
    other.Next();
    EstimateBairitsu(b, other);
    EXPECT_EQ(a.Bairitsu, b.Bairitsu);

    SetFixedSeed(20240602);
    EstimateBairitsu(b);
    EXPECT_NE(a.Bairitsu, b.Bairitsu);
}

// A repeated estimate takes the kept one: the same bits and the same generator state after it
// as the estimate made anew, and no second run of trials (progress is heard once).
TEST_F(FixedSeed, RepeatedEstimateIsKept)
{
    MachineRecord m = CardReaderMachine();
    int reports = 0;
    auto count = [&reports](double) { ++reports; };
    TRandom first;
    ASSERT_TRUE(EstimateBairitsu(m, nullptr, count, first));
    EXPECT_EQ(reports, 100);
    const double bairitsu = m.Bairitsu;

    TRandom again(7);
    m.Bairitsu = 0;
    ASSERT_TRUE(EstimateBairitsu(m, nullptr, count, again));
    EXPECT_EQ(reports, 100);
    EXPECT_EQ(m.Bairitsu, bairitsu);
    EXPECT_EQ(again.State(), first.State());

    ClearEstimateCache();
    TRandom fresh;
    EstimateBairitsu(m, fresh);
    EXPECT_EQ(m.Bairitsu, bairitsu);
    EXPECT_EQ(fresh.State(), first.State());

    // Anything the estimate depends on makes it anew: another machine, another seed.
    MachineRecord other = CardReaderMachine();
    other.Keizoku = 0.7;
    EstimateBairitsu(other, nullptr, count);
    EXPECT_EQ(reports, 200);
    SetFixedSeed(3);
    EstimateBairitsu(m, nullptr, count);
    EXPECT_EQ(reports, 300);
    EXPECT_NE(m.Bairitsu, bairitsu);
}

// A stopped estimate changes nothing, keeps nothing, and its progress rises to where it
// stopped; an estimate that runs to its end reports 1.
TEST_F(FixedSeed, EstimateStopsOnRequest)
{
    MachineRecord m = CardReaderMachine();
    m.Bairitsu = 1.5;
    std::atomic<bool> stop{false};
    std::vector<double> seen;
    const bool done = EstimateBairitsu(m, &stop, [&](double share) {
        seen.push_back(share);
        if (seen.size() == 10)
            stop = true;
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(m.Bairitsu, 1.5);
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_DOUBLE_EQ(seen.back(), 0.1);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    seen.clear();
    stop = false;
    EXPECT_TRUE(EstimateBairitsu(m, &stop, [&](double share) { seen.push_back(share); }));
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_NE(m.Bairitsu, 1.5);
}

TEST(Theory, SeededEstimateIsPinned)
{
    // 1.932985: 1.7 standard errors below the expected 1.9375 of the card-reader machine. Pinned
    // so that any change to the draws or their order shows.
    SetFixedSeed(1);
    MachineRecord m = CardReaderMachine();
    EstimateBairitsu(m);
    ClearFixedSeed();
    EXPECT_EQ(m.Bairitsu, 1.9329850000000004);
}

// The trials as the steps read, one draw at a time, for comparison with the estimate.
double StepByStepBairitsu(const MachineRecord& m, uint32_t seed, uint64_t* stateAfter = nullptr)
{
    const EstimateRates rates = MakeEstimateRates(m);
    TRandom g(seed);
    int64_t total = 0;
    for (int trial = 0; trial < BairitsuTrials; ++trial) {
        int32_t left = rates.Limit;
        bool again = true;
        while (again && left > 0) {
            again = false;
            if (static_cast<int32_t>(g.Next() % 1000) >= rates.EntryPm) {
                total += m.Dedama;
                break;
            }
            int32_t addOn = m.Uwanose;
            bool cut = false;
            do {
                total += m.Kakuhen + m.Zougen;
                addOn -= 1;
                left -= 1;
                if (left == 0) {
                    cut = true;
                    break;
                }
                if (m.KeizokuMode == 1 && static_cast<int32_t>(g.Next() % 1000) < rates.ContinuePm)
                    addOn = m.Uwanose;
                if (m.KeizokuMode == 2 && addOn == 0 &&
                    static_cast<int32_t>(g.Next() % 1000) < rates.ContinuePm)
                    addOn = m.Uwanose;
            } while (addOn > 0);
            if (cut)
                break;
            total += m.Dedama;
            left -= 1;
            if (left == 0 || m.Omake <= 0)
                break;
            again = rates.BonusPct > static_cast<int32_t>(g.Next() % 100);
        }
    }
    if (stateAfter)
        *stateAfter = g.State();
    return static_cast<double>(total) * 5e-6 / m.Dedama;
}

// Machines of every mode, add-on, limiter and bonus chance (a few outside the editor's ranges)
// give exactly the estimate of the steps as they read.
TEST(Theory, EstimateFollowsTheStepsForManyMachines)
{
    uint32_t seed = 500;
    for (int32_t mode : {0, 1, 2, 5})
        for (int32_t uwanose : {0, 1, 2, 20, 25, -1})
            for (int32_t limit : {1, 3, 60, NoLimiter})
                for (int32_t omake : {0, 30}) {
                    // Every time with a large add-on, a streak ends only after that many
                    // misses in a row: without a limiter each trial runs to 9999 jackpots.
                    if (mode == 1 && uwanose > 3 && limit == NoLimiter)
                        continue;
                    MachineRecord m = CardReaderMachine();
                    m.Ratio = 40; // 30 bonus spins: a new first hit 53% of the time
                    m.KeizokuMode = mode;
                    m.Uwanose = uwanose;
                    m.Limit = limit;
                    m.Omake = omake;
                    m.Totunyu = seed % 2 ? 1 : 0.5;
                    m.Zougen = seed % 3 ? -100 : 0;
                    SetFixedSeed(++seed);
                    // The generator must end where the steps leave it: the simulation that
                    // follows an estimate draws on from there.
                    TRandom gen;
                    uint64_t stepsEnd = 0;
                    const double steps = StepByStepBairitsu(m, seed, &stepsEnd);
                    EstimateBairitsu(m, gen);
                    EXPECT_EQ(m.Bairitsu, steps) << "mode " << mode << " Uwanose " << uwanose
                                                 << " Limit " << limit << " Omake " << omake;
                    EXPECT_EQ(gen.State(), stepsEnd) << "mode " << mode << " Uwanose " << uwanose
                                                     << " Limit " << limit << " Omake " << omake;
                }
    ClearFixedSeed();
}

TEST(Theory, RatesTakeTheExactProducts)
{
    MachineRecord m = CardReaderMachine();
    m.Totunyu = 0.29; // stored just below 0.29; 0.29 × 1000 in double would round up to 290
    m.Keizoku = 0.57;
    m.Limit = 0;
    m.Omake = 100;
    EstimateRates r = MakeEstimateRates(m);
    EXPECT_EQ(r.EntryPm, 289);
    EXPECT_EQ(r.ContinuePm, 569);
    EXPECT_EQ(r.Limit, 1);
    EXPECT_EQ(r.BonusPct, 24); // 1 − (358/359)^100 = 0.2434

    m.Omake = 0;
    m.Totunyu = 1.5; // outside the editor's range: acts as a certain entry
    m.Keizoku = -0.2;
    m.Limit = 9999;
    r = MakeEstimateRates(m);
    EXPECT_EQ(r.EntryPm, 1000);
    EXPECT_EQ(r.ContinuePm, 0);
    EXPECT_EQ(r.Limit, 9999);
    EXPECT_EQ(r.BonusPct, 0);
}

TEST(Theory, LimitAboveNoLimiterIsNoLimiter)
{
    // A hand-written Limit far above 9999 with bonus spins that always hit again would keep
    // one first hit going for billions of jackpots.
    MachineRecord m = CardReaderMachine();
    m.Limit = 2000000000;
    EXPECT_EQ(MakeEstimateRates(m).Limit, NoLimiter);
}

TEST(Theory, EstimateRefusesDedamaZero)
{
    MachineRecord m = CardReaderMachine();
    m.Dedama = 0;
    EXPECT_EQ(MessageOf([&] { EstimateBairitsu(m); }), Sj(TheoryMessage::DedamaZero));
    EXPECT_EQ(m.Bairitsu, 1.94);
}

struct SpinsCase {
    int32_t Type;
    double Sennen;
    int32_t Spins;
};
void PrintTo(const SpinsCase& c, std::ostream* os)
{
    *os << "Type " << c.Type << " at " << c.Sennen;
}

class SpinsPerHourTable : public ::testing::TestWithParam<SpinsCase>
{
};

TEST_P(SpinsPerHourTable, FollowsTheTimeModel)
{
    MachineRecord m = CardReaderMachine();
    m.Type = GetParam().Type;
    EXPECT_EQ(SpinsPerHour(m, GetParam().Sennen), GetParam().Spins);
}

// Type 3 at 25: t1 10.6, T 724.036. At 30 and 40 the firing time is raised to the least 9 s.
// The other types differ only in the extra seconds per streak jackpot (45, 200, Ratio × 6, 0).
INSTANTIATE_TEST_SUITE_P(Theory, SpinsPerHourTable,
                         ::testing::Values(SpinsCase{3, 25, 285}, SpinsCase{3, 30, 299},
                                           SpinsCase{3, 40, 299}, SpinsCase{0, 25, 311},
                                           SpinsCase{1, 25, 308}, SpinsCase{2, 25, 297},
                                           SpinsCase{4, 25, 209}, SpinsCase{4, 30, 216}));

TEST(Theory, WageFollowsItsSteps)
{
    MachineRecord m = CardReaderMachine();
    ConditionSet c;
    c.Rate = 2.5;
    WageParts p;
    EXPECT_EQ(TheoreticalWage(m, c, false, 25, 0.5, &p), -406.85933147632295);
    EXPECT_EQ(p.ValuePerSpin, 31.07242339832869);
    EXPECT_EQ(p.CostPerBall, 3.25);
    EXPECT_EQ(p.CostPerSpin, 32.5);
    EXPECT_EQ(p.NetPerSpin, -1.4275766016713085);
    EXPECT_EQ(TheoreticalWage(m, c, false, 30, 0.5), 1192.7379294336113);

    // Bought balls cost 4 yen, held balls what they fetch at exchange.
    EXPECT_EQ(TheoreticalWage(m, c, false, 25, 0, &p), -2544.359331476323);
    EXPECT_EQ(p.CostPerBall, 4);
    EXPECT_EQ(TheoreticalWage(m, c, false, 25, 1, &p), 1730.640668523677);
    EXPECT_EQ(p.CostPerBall, 2.5);
    EXPECT_EQ(m.Bairitsu, 1.94);
}

TEST_F(FixedSeed, WageCanRecomputeTheMultiplierFirst)
{
    MachineRecord m = CardReaderMachine();
    ConditionSet c;
    const double wage = TheoreticalWage(m, c, true, 25, 0.5);
    MachineRecord estimated = CardReaderMachine();
    EstimateBairitsu(estimated);
    EXPECT_EQ(m.Bairitsu, estimated.Bairitsu);
    EXPECT_EQ(wage, TheoreticalWage(estimated, c, false, 25, 0.5));
}

TEST(Theory, CalculationsWithoutAResultGiveAMessage)
{
    MachineRecord m = CardReaderMachine();
    ConditionSet c;
    WageParts p;
    p.CostPerBall = -1;

    m.Kakuhen = 0;
    EXPECT_EQ(MessageOf([&] { SpinsPerHour(m, 25); }), Sj(TheoryMessage::KakuhenZero));
    EXPECT_EQ(MessageOf([&] { TheoreticalWage(m, c, false, 25, 0, &p); }),
              Sj(TheoryMessage::KakuhenZero));
    EXPECT_EQ(p.CostPerBall, -1);

    m = CardReaderMachine();
    for (double s : {0.0, -5.0})
        EXPECT_EQ(MessageOf([&] { SpinsPerHour(m, s); }), Sj(TheoryMessage::SpinsNotPositive));

    // A multiplier of 0 (streak jackpots that pay nothing) makes the jackpot seconds negative
    // enough to leave no time for a spin.
    m.Kakuhen = 100;
    m.Bairitsu = 0;
    EXPECT_EQ(MessageOf([&] { SpinsPerHour(m, 25); }), Sj(TheoryMessage::NoSpinTime));

    // Ratio 0 from a machine edited outside the editor's ranges.
    m = CardReaderMachine();
    m.Ratio = 0;
    EXPECT_EQ(MessageOf([&] { TheoreticalWage(m, c, false, 25, 0); }), Sj(TheoryMessage::NoWage));
}
