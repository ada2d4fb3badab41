#include "simulation/TMsimu.h"

#include <algorithm>

#include "conditions/Theory.h"
#include "model/Money.h"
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

TMsimu::~TMsimu() = default;

// ---- The passes -------------------------------------------------------------------------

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
    FEngine = std::make_unique<DayEngine>(FInputs);
    FEngine->SetStopFlag(&TerminatedFlag());
    FRecomputeMultiplier = true;
    bool anyPlayed = false;
    bool anyRefused = false;
    for (FPassIndex = 0; FPassIndex <= 8; ++FPassIndex) {
        // Mode 0 plays the middle pass only, at the set's own spins.
        if (FMode == GraphMode::Report && FPassIndex != 4)
            continue;
        FPassSennen =
            FMode == GraphMode::WageByPlayTime ? FInputs.Sennen : FInputs.Sennen + (FPassIndex - 4);
        // Taken in 64 bits: a hand-edited play end near the ends of the range must not wrap
        // round (a wrapped end would stop the graph at closing time, or play slots never asked
        // for). Beyond the range it plays no slot, or passes the last open one, all the same.
        FPlayEnd = FMode == GraphMode::WageByPlayTime
                       ? static_cast<int32_t>(std::clamp<int64_t>(
                             int64_t(FInputs.PlayEndBase) + FPassIndex - 4, INT32_MIN, INT32_MAX))
                       : FInputs.PlayEndBase;
        if (!PassSennenUsable(FPassSennen)) {
            anyRefused = true;
            HandOver(&TMsimu::RefusePass);
            continue;
        }
        if (FMode == GraphMode::WageByPlayTime && FPlayEnd > FInputs.LastOpenSlot) {
            Synchronize([this] { StopRun(StopReason::ClosingTime, Sj(ClosingTimeText)); });
            HandOver(&TMsimu::FinishRun);
            return;
        }
        FEngine->StartPass(FPassSennen, FPlayEnd, ReseedValue());
        FDays.clear();
        FDays.reserve(static_cast<size_t>(std::max(FInputs.SimulationDays, 0)));
        for (int32_t day = 0; day < FInputs.SimulationDays; ++day) {
            if (day % FProgressStep == 0)
                HandOver(&TMsimu::DrawProgress);
            PlayDay();
            if (Terminated())
                return;
        }
        anyPlayed = true;
        if (FMode == GraphMode::Report) {
            HandOver(&TMsimu::ShowReport);
        } else {
            // The payout multiplier is estimated anew for the first point of the graph only.
            FRecomputeMultiplier = !FPointDrawn;
            HandOver(&TMsimu::PlotPassPoint);
            if (FStopped) {
                HandOver(&TMsimu::FinishRun);
                return;
            }
        }
    }
    if (anyRefused && !anyPlayed)
        Synchronize([this] { StopRun(StopReason::NoPass, Sj(NoPassText)); });
    else if (anyPlayed && !FPointDrawn && FMode != GraphMode::Report)
        Synchronize([this] { StopRun(StopReason::NoWage, Sj(NoPlayText)); });
    HandOver(&TMsimu::FinishRun);
}

void TMsimu::PlayDay()
{
    const PassTotals& totals = FEngine->Totals();
    const int64_t spinsBefore = totals.Spins;
    FEngine->SimulateDay();
    const DayState& d = FEngine->Day();
    DayFigures day;
    day.Result = d.DayBalance;
    day.Hours = d.Seconds / Money::SecondsPerHour;
    day.Cash = d.Invested;
    day.ExchangedBalls = d.ExchangedBalls;
    day.Spins = totals.Spins - spinsBefore;
    day.Jackpots = d.Jackpots;
    day.HeldBalls = d.HeldPlay;
    day.BoughtBalls = d.BoughtBalls;
    FDays.push_back(day);
}

// ---- Hand-overs -------------------------------------------------------------------------

void TMsimu::HandOver(void (TMsimu::*method)())
{
    Synchronize([this, method] { (this->*method)(); });
}

void TMsimu::LoadInputs()
{
    if (Terminated())
        return;
    FStartTick = TickCountMs();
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

PassResult TMsimu::MakePassResult() const
{
    PassResult r;
    r.PassIndex = FPassIndex;
    r.PassSennen = FPassSennen;
    r.PlayEnd = FPlayEnd;
    r.Totals = FEngine->Totals();
    r.HasMoti = ShownMotiRatio(r.Totals, r.Moti);
    r.Days = FDays;
    RunStatistics statistics;
    for (const DayFigures& day : FDays)
        statistics.Add(day);
    r.Statistics = statistics.Summarize();
    return r;
}

ReportTable TMsimu::MakeReportTable(PassResult& result, std::string& failure)
{
    return MakeReport(FInputs.Sennen, TickCountMs() - FStartTick, FEngine->Totals(),
                      FInputs.SimulationDays, [this, &result, &failure](double moti) {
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
    FEngine->ResetTotals();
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
    FEngine->ResetTotalsKeepingPlayTime();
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
