// Passes played side by side: the play time carried over passes that play no slot, the early
// ends, and stops that take effect inside a day, even within an endless-looking hit chain.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "RecordingHost.h"
#include "simulation/ParallelPasses.h"

namespace
{

std::unique_ptr<TRecordingHost> Play(int threads, void (*setup)(TRecordingHost&), int mode)
{
    auto host = std::make_unique<TRecordingHost>();
    host->Days = 30;
    setup(*host);
    SetFixedSeed(11);
    TMsimu engine(static_cast<GraphMode>(mode), 51, 49, 0, *host);
    engine.SetThreads(threads);
    engine.RunHere();
    ClearFixedSeed();
    return host;
}

struct EarlyCase {
    const char* Name;
    int Mode;
    void (*Setup)(TRecordingHost&);
};

class SideBySide : public ::testing::TestWithParam<EarlyCase>
{
};

TEST_P(SideBySide, SameHandOversAsInTurn)
{
    const auto one = Play(1, GetParam().Setup, GetParam().Mode);
    const auto many = Play(4, GetParam().Setup, GetParam().Mode);
    ASSERT_EQ(many->Passes.size(), one->Passes.size());
    for (size_t i = 0; i < one->Passes.size(); ++i) {
        EXPECT_EQ(many->Passes[i].Totals.PlayTime, one->Passes[i].Totals.PlayTime) << i;
        EXPECT_EQ(many->Passes[i].Totals.BalanceTotal, one->Passes[i].Totals.BalanceTotal) << i;
        EXPECT_EQ(many->Passes[i].Skipped, one->Passes[i].Skipped) << i;
    }
    EXPECT_EQ(many->Points.size(), one->Points.size());
    EXPECT_EQ(many->Progress.size(), one->Progress.size());
    EXPECT_EQ(many->Stops, one->Stops);
    EXPECT_EQ(many->StopMessage, one->StopMessage);
    EXPECT_EQ(many->Finishes, one->Finishes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SideBySide,
    ::testing::Values(
        // Passes 0 and 1 play no slot: the slot time carried in waits for pass 2.
        EarlyCase{"PassesWithoutSlots", 2,
                  [](TRecordingHost& h) {
                      h.Conditions.PlayStart = 4;
                      h.Conditions.PlayEnd = 7;
                  }},
        EarlyCase{"ClosingTime", 2, [](TRecordingHost& h) { h.Conditions.PlayEnd = 11; }},
        EarlyCase{"RefusedPasses", 1, [](TRecordingHost& h) { h.Conditions.Sennen = 2; }},
        EarlyCase{"NoWage", 1, [](TRecordingHost& h) { h.Machine.Kakuhen = 0; }}),
    [](const auto& row) { return row.param.Name; });

// A legal machine whose every hit chain runs for about two billion jackpots.
MachineRecord EndlessChainMachine()
{
    MachineRecord m = SampleMachine();
    m.Ratio = 359.0;
    m.Dedama = 2300;
    m.Sidou = 6;
    m.Bairitsu = 1.94;
    m.Type = 3;
    m.Totunyu = 1.0;
    m.Uwanose = 20;
    m.Kakuhen = 2300;
    m.Zougen = 0;
    m.KeizokuMode = 1;
    m.Keizoku = 0.999;
    m.Limit = 2147483647;
    m.Omake = 0;
    return m;
}

// A stop set before the day leaves it within the first chain, at the first look at the flag.
TEST(StopInsideADay, EndsTheChainAtTheNextLook)
{
    EngineInputs inputs;
    ASSERT_TRUE(MakeEngineInputs(EndlessChainMachine(), SampleConditions(), 1, inputs));
    DayEngine engine(inputs);
    std::atomic<bool> stop{true};
    engine.SetStopFlag(&stop);
    engine.StartPass(25, inputs.PlayEndBase, 3);
    engine.SimulateDay();
    EXPECT_EQ(engine.Day().Jackpots, int64_t(DayEngine::StopCheckJackpots));
    EXPECT_EQ(engine.Totals().FirstHits, 1);
}

class StopDuringAChain : public ::testing::TestWithParam<int>
{
};

// A run of that machine stops on request, one thread or several (a hang here is the failure).
TEST_P(StopDuringAChain, RunEnds)
{
    TRecordingHost host;
    host.Machine = EndlessChainMachine();
    host.Days = 500;
    TMsimu engine(GraphMode::WageBySpins, 51, 49, 0, host);
    engine.SetThreads(GetParam());
    std::atomic<bool> started{false};
    host.OnProgress = [&] { started = true; };
    engine.Start();
    while (!started)
        std::this_thread::yield();
    engine.Terminate();
    engine.WaitFor();
    EXPECT_TRUE(engine.Finished());
    EXPECT_TRUE(host.Passes.empty());
    EXPECT_EQ(host.Finishes, 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, StopDuringAChain, ::testing::Values(1, 3));

} // namespace
