// The run's predicted time: the mean hit chain against the chains the engine plays, and the
// machines whose runs are long against those that are not.
#include <gtest/gtest.h>

#include <string>

#include "conditions/ConditionStore.h"
#include "platform/Cp932.h"
#include "simulation/RunPrediction.h"
#include "tests/support/ClassicMachines.h"

namespace
{

EngineInputs Inputs(const MachineRecord& m, int32_t days = 1000)
{
    EngineInputs in;
    EXPECT_TRUE(MakeEngineInputs(m, DefaultConditions(), days, in));
    return in;
}

// Jackpots per first hit over `days` simulated days.
double PlayedChain(const EngineInputs& in, int days)
{
    DayEngine engine(in);
    engine.StartPass(in.Sennen, in.PlayEndBase, 12345);
    double jackpots = 0;
    for (int i = 0; i < days; ++i) {
        engine.SimulateDay();
        jackpots += double(engine.Day().Jackpots);
    }
    return jackpots / double(engine.Totals().FirstHits);
}

struct ChainCase {
    const char* Label;
    double Totunyu, Keizoku;
    int32_t Mode, Uwanose, Limit, Omake;
};

} // namespace

TEST(RunPrediction, TheMeanChainIsTheOneTheEnginePlays)
{
    const ChainCase cases[] = {
        {"card reader, limiter 5", 0.5, 0.5, 1, 1, 5, 0},
        {"no limiter", 0.6, 0.8, 1, 1, 9999, 0},
        {"blocks of three", 0.5, 0.7, 2, 3, 9999, 0},
        {"two failures in a row", 0.5, 0.75, 1, 2, 9999, 0},
        {"fixed add-on", 1.0, 0.0, 0, 4, 9999, 0},
        {"bonus spins", 0.5, 0.6, 1, 1, 9999, 60},
        {"limiter under a long run", 0.9, 0.95, 1, 1, 12, 0},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.Label);
        MachineRecord m = CardReaderMachine();
        m.Totunyu = c.Totunyu;
        m.Keizoku = c.Keizoku;
        m.KeizokuMode = c.Mode;
        m.Uwanose = c.Uwanose;
        m.Limit = c.Limit;
        m.Omake = c.Omake;
        const EngineInputs in = Inputs(m);
        const double played = PlayedChain(in, 3000);
        EXPECT_NEAR(MeanChainJackpots(in), played, 0.06 * played);
    }
}

TEST(RunPrediction, OnlyTheExtremeMachinesAreLong)
{
    // An ordinary machine: a 1000-day table takes well under a minute, its graphs too.
    const EngineInputs usual = Inputs(CardReaderMachine());
    EXPECT_LT(PredictedRunSeconds(usual, 1, 1), 5);
    EXPECT_LT(PredictedRunSeconds(usual, 9, 1), LongRunSeconds);

    // The limiter at its top with continuation near certain: every chain runs to the limiter.
    MachineRecord extreme = CardReaderMachine();
    extreme.Totunyu = 1;
    extreme.Keizoku = 0.999;
    extreme.Uwanose = 20;
    extreme.Limit = 2147483647;
    const EngineInputs in = Inputs(extreme);
    EXPECT_GT(MeanChainJackpots(in), 2.0e9);
    const double seconds = PredictedRunSeconds(in, 1, 1);
    EXPECT_GT(seconds, 3600); // hours: a day is seconds long
    // Nine passes on nine threads take as long as one; on one thread nine times as long.
    EXPECT_DOUBLE_EQ(PredictedRunSeconds(in, 9, 9), seconds);
    EXPECT_DOUBLE_EQ(PredictedRunSeconds(in, 9, 1), 9 * seconds);
}

TEST(RunPrediction, DurationTexts)
{
    const std::pair<double, const char*> cases[] = {
        {0.2, "約1秒"},         {40, "約40秒"},         {59.4, "約59秒"},
        {61, "約1分"},          {725, "約12分"},        {3600, "約1時間"},
        {12000, "約3時間20分"}, {3 * 86400.0, "約3日"}, {1e12, "何年も"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(DurationText(seconds), Sj(text)) << seconds;
}
