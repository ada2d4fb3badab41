#include "simulation/TMsimu.h"

#include <algorithm>

#include "conditions/Theory.h"
#include "simulation/ParallelPasses.h"
#include "platform/Clock.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

const char* const ClosingTimeText = "閉店時間に到達したので、これ以上ｸﾞﾗﾌを作成出来ません。\nﾌﾟﾚｰ開"
                                    "始時間などを修正してみてください。";
const char* const InvalidMachineText = "機種のﾃﾞｰﾀが正しくないので、ｼﾐｭﾚｰｼｮﾝ出来ません。";
const char* const NoPassText = "回転数／千円が0以下なので、ｼﾐｭﾚｰｼｮﾝ出来ません。";
const char* const NoPlayText = "ﾌﾟﾚｰ時間に営業中の時間帯がないので、時給を計算出来ません。";

} // namespace

TMsimu::TMsimu(GraphMode mode, int gridStepX, int gridStepY, int graphMargin, TSimHost& host,
               TUiDispatcher dispatcher)
    : TThread(std::move(dispatcher)), FMode(mode), FGridStepX(gridStepX), FGridStepY(gridStepY),
      FGraphMargin(graphMargin), FHost(host)
{
}

// The body works on this object's members: it must have ended before they go, not only before
// the thread object does.
TMsimu::~TMsimu()
{
    WaitFor();
}

// ---- The passes -------------------------------------------------------------------------

void TMsimu::SetThreads(int threads)
{
    FThreads = threads < 1 ? 1 : threads;
}

std::vector<TMsimu::PassStep> TMsimu::PlanPasses() const
{
    std::vector<PassStep> steps;
    for (int i = 0; i <= 8; ++i) {
        // Mode 0 plays the middle pass only, at the set's own spins.
        if (FMode == GraphMode::Report && i != 4)
            continue;
        PassStep step;
        step.Index = i;
        step.Sennen =
            FMode == GraphMode::WageByPlayTime ? FInputs.Sennen : FInputs.Sennen + (i - 4);
        // Taken in 64 bits: a hand-edited play end near the ends of the range must not wrap
        // round (a wrapped end would stop the graph at closing time, or play slots never asked
        // for). Beyond the range it plays no slot, or passes the last open one, all the same.
        step.PlayEnd = FMode == GraphMode::WageByPlayTime
                           ? static_cast<int32_t>(std::clamp<int64_t>(
                                 int64_t(FInputs.PlayEndBase) + i - 4, INT32_MIN, INT32_MAX))
                           : FInputs.PlayEndBase;
        if (!PassSennenUsable(step.Sennen)) {
            step.What = PassStep::Refused;
        } else if (FMode == GraphMode::WageByPlayTime && step.PlayEnd > FInputs.LastOpenSlot) {
            step.What = PassStep::ClosingTime;
            steps.push_back(step);
            break; // no pass after closing time is played
        }
        steps.push_back(step);
    }
    return steps;
}

void TMsimu::Execute()
{
    if (!Simulates(FMode))
        return;
    HandOver(&TMsimu::LoadInputs);
    if (Terminated())
        return;
    if (!FInputsUsable) {
        Synchronize([this] { StopRun(StopReason::InvalidMachine, Sj(InvalidMachineText)); });
        HandOver(&TMsimu::FinishRun);
        return;
    }
    FRecomputeMultiplier = true;
    const std::vector<PassStep> steps = PlanPasses();
    if (FThreads > 1 && FMode != GraphMode::Report)
        RunPassesSideBySide(steps);
    else
        RunPassesInTurn(steps);
}

bool TMsimu::BeginPass(const PassStep& step)
{
    FPassIndex = step.Index;
    FPassSennen = step.Sennen;
    FPlayEnd = step.PlayEnd;
    if (step.What == PassStep::Refused) {
        FAnyRefused = true;
        HandOver(&TMsimu::RefusePass);
        return false;
    }
    return true;
}

bool TMsimu::EndPass()
{
    FAnyPlayed = true;
    if (FMode == GraphMode::Report) {
        EstimateBeforeHandOver();
        HandOver(&TMsimu::ShowReport);
        return false;
    }
    // The payout multiplier is estimated anew for the first point of the graph only.
    FRecomputeMultiplier = !FPointDrawn;
    if (FRecomputeMultiplier)
        EstimateBeforeHandOver();
    HandOver(&TMsimu::PlotPassPoint);
    if (FStopped) {
        HandOver(&TMsimu::FinishRun);
        return false;
    }
    return !Terminated();
}

void TMsimu::EndAtClosingTime()
{
    Synchronize([this] { StopRun(StopReason::ClosingTime, Sj(ClosingTimeText)); });
    HandOver(&TMsimu::FinishRun);
}

void TMsimu::FinishPasses()
{
    if (FAnyRefused && !FAnyPlayed)
        Synchronize([this] { StopRun(StopReason::NoPass, Sj(NoPassText)); });
    else if (FAnyPlayed && !FPointDrawn && FMode != GraphMode::Report)
        Synchronize([this] { StopRun(StopReason::NoWage, Sj(NoPlayText)); });
    HandOver(&TMsimu::FinishRun);
}

void TMsimu::RunPassesInTurn(const std::vector<PassStep>& steps)
{
    DayEngine engine(FInputs);
    engine.SetStopFlag(&TerminatedFlag());
    for (const PassStep& step : steps) {
        if (!BeginPass(step))
            continue;
        if (step.What == PassStep::ClosingTime) {
            EndAtClosingTime();
            return;
        }
        engine.StartPass(step.Sennen, step.PlayEnd, ReseedValue());
        FDays.clear();
        FDays.reserve(static_cast<size_t>(std::max(FInputs.SimulationDays, 0)));
        for (int32_t day = 0; day < FInputs.SimulationDays; ++day) {
            if (day % FProgressStep == 0)
                HandOver(&TMsimu::DrawProgress);
            FDays.push_back(PlayDay(engine));
            if (Terminated())
                return;
        }
        FTotals = engine.Totals();
        if (!EndPass())
            return;
        engine.ResetTotalsKeepingPlayTime();
    }
    FinishPasses();
}

void TMsimu::RunPassesSideBySide(const std::vector<PassStep>& steps)
{
    std::vector<PassPlan> plans;
    for (const PassStep& step : steps)
        if (step.What == PassStep::Played)
            plans.push_back({step.Sennen, step.PlayEnd, ReseedValue()});
    // Each pass ahead of the one handed over keeps its days and a log of its play-time
    // additions, one per played slot; a quarter of a gigabyte of them keeps every core busy.
    const double passBytes = std::max(FInputs.SimulationDays, 1) *
                             (double(HourSlots) * sizeof(double) + sizeof(DayFigures));
    const size_t inFlight = static_cast<size_t>(std::clamp(256e6 / passBytes, 1.0, 9.0));
    TParallelPasses passes(FInputs, plans, FThreads, inFlight);
    const int32_t days = FInputs.SimulationDays;
    double playTime = 0;
    double carriedSlotTime = 0;
    size_t k = 0;
    for (const PassStep& step : steps) {
        if (!BeginPass(step))
            continue;
        if (step.What == PassStep::ClosingTime) {
            passes.Cancel();
            EndAtClosingTime();
            return;
        }
        // The progress steps of the pass as its days begin, as a pass played here shows them.
        int32_t nextStep = 0;
        for (bool done = false; !done;) {
            done = passes.WaitFor(k, std::chrono::milliseconds(2));
            const int32_t reached = done ? days : passes.DaysDone(k);
            for (; nextStep < days && (done || nextStep <= reached); nextStep += FProgressStep)
                HandOver(&TMsimu::DrawProgress);
            if (Terminated())
                return;
        }
        PassOutput& out = passes.Output(k);
        ReplayPlayTime(out, playTime, carriedSlotTime);
        FTotals = out.Totals;
        FTotals.PlayTime = playTime;
        FDays = std::move(out.Days);
        if (!EndPass())
            return;
        passes.Release(k++);
    }
    FinishPasses();
}

// ---- Hand-overs -------------------------------------------------------------------------

// The hand-over's wage estimates the payout multiplier again, which can take seconds for a
// long-streak machine. Made here first, on the worker where the stop request reaches it, the
// estimate is kept with its seed, and the hand-over's own estimate takes the kept result on the
// UI thread: the same bits, without holding the window.
void TMsimu::EstimateBeforeHandOver()
{
    MachineRecord machine = FMachine;
    try {
        EstimateBairitsu(machine, &TerminatedFlag(), {});
    } catch (const ECalculationError&) {
        // The hand-over meets the same refusal and reports it.
    }
}

void TMsimu::HandOver(void (TMsimu::*method)())
{
    Synchronize([this, method] { (this->*method)(); });
}

void TMsimu::LoadInputs()
{
    if (Terminated())
        return;
    FStartTick = TickCountMs();
    FMachine = FHost.CurrentMachine();
    FInputsUsable = MakeEngineInputs(FHost.CurrentMachine(), FHost.CurrentConditions(),
                                     FHost.SimulationDays(), FInputs);
    // Fewer than 20 days still get a step every day.
    if (FInputsUsable)
        FProgressStep = FInputs.SimulationDays / 20 > 0 ? FInputs.SimulationDays / 20 : 1;
    FHost.ProgressCleared(Colors::ButtonFace);
}

void TMsimu::DrawProgress()
{
    if (Terminated())
        return;
    FHost.ProgressDrawn(
        AdvanceProgress(FProgressAngle, FProgressTicks, FProgressColorA, FProgressColorB));
}

PassResult TMsimu::MakePassResult()
{
    PassResult r;
    r.PassIndex = FPassIndex;
    r.PassSennen = FPassSennen;
    r.PlayEnd = FPlayEnd;
    r.Totals = FTotals;
    r.HasMoti = ShownMotiRatio(r.Totals, r.Moti);
    RunStatistics statistics;
    for (const DayFigures& day : FDays)
        statistics.Add(day);
    r.Days = std::move(FDays); // the pass is over: its days go to the UI side
    FDays.clear();
    r.Statistics = statistics.Summarize();
    return r;
}

ReportTable TMsimu::MakeReportTable(PassResult& result, std::string& failure)
{
    return MakeReport(FInputs.Sennen, TickCountMs() - FStartTick, FTotals, FInputs.SimulationDays,
                      [this, &result, &failure](double moti) {
                          try {
                              double w =
                                  TheoreticalWage(FHost.CurrentMachine(), FHost.CurrentConditions(),
                                                  true, FInputs.Sennen, moti);
                              result.HasWage = true;
                              result.Wage = w;
                              return w;
                          } catch (const ECalculationError& error) {
                              failure = error.Message;
                              throw;
                          }
                      });
}

void TMsimu::ShowReport()
{
    if (Terminated())
        return;
    PassResult result = MakePassResult();
    std::string failure;
    ReportTable table = MakeReportTable(result, failure);
    if (result.HasWage)
        result.Statistics.TheoryWage = result.Wage;
    FHost.PassEnded(result);
    FHost.ReportShown(FHost.CurrentMachine().Name, table);
    FTotals = PassTotals{};
    // A table without its wage says why, rather than leave a bare "-".
    if (!result.HasWage)
        StopRun(StopReason::NoWage, failure.empty() ? Sj(NoPlayText) : failure);
    // The window closes with the table shown; that is the run's stop request.
    Terminate();
}

void TMsimu::PlotPassPoint()
{
    if (Terminated())
        return;
    PassResult result = MakePassResult();
    std::string failure;
    if (result.HasMoti) {
        try {
            result.Wage = TheoreticalWage(FHost.CurrentMachine(), FHost.CurrentConditions(),
                                          FRecomputeMultiplier, FPassSennen, result.Moti);
            result.HasWage = true;
            result.Statistics.TheoryWage = result.Wage;
        } catch (const ECalculationError& error) {
            failure = error.Message;
        }
    }
    FHost.PassEnded(result);
    // A pass that played no ball has no share and so no point; the graph keeps the others.
    if (result.HasWage) {
        PassPoint point = MakePassPoint(FPassIndex, result.Wage, FGridStepX, FGridStepY,
                                        FGraphMargin, FPointDrawn, FPrevX, FPrevY);
        FHost.PointPlotted(point);
        FPrevX = point.X;
        FPrevY = point.Y;
        FPointDrawn = true;
    }
    if (!result.HasWage && !failure.empty())
        StopRun(StopReason::NoWage, failure);
}

void TMsimu::RefusePass()
{
    if (Terminated())
        return;
    PassResult result;
    result.PassIndex = FPassIndex;
    result.PassSennen = FPassSennen;
    result.PlayEnd = FPlayEnd;
    result.Skipped = true;
    FHost.PassEnded(result);
}

void TMsimu::StopRun(StopReason reason, const std::string& messageCp932)
{
    if (Terminated())
        return;
    FStopped = true;
    FHost.RunStopped(reason, messageCp932);
}

void TMsimu::FinishRun()
{
    if (Terminated())
        return;
    FHost.RunFinished();
}
