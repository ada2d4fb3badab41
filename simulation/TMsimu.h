#pragma once
// TMsimu: a simulation run. It plays SimulationDays days of pachinko at one machine under one
// condition set, nine passes in a row, changing one input between passes (the spins per 1000 yen
// in graph mode 1, the last played slot in mode 2; mode 0 plays only the middle pass at the
// set's own spins), and hands each pass's totals to the UI side. The days themselves are a
// DayEngine's (simulation/DayEngine.h).
//
// Threads: the body Execute() runs on the worker thread (or on the caller's, RunHere) and
// touches nothing but its own state. Everything it exchanges with the rest of the program goes
// through the hand-overs LoadInputs, DrawProgress, ShowReport, PlotPassPoint and FinishRun,
// which run on the UI thread while the worker waits (TThread::Synchronize) and reach the
// program through a TSimHost. Each first looks at the stop request and does nothing once it is
// set. The stop request is polled at the end of every simulated day and within long hit chains.
//
// Determinism: for a given seed (ReseedValue at the start of every pass) every total is fixed
// to the bit.
#include <cstdint>
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "platform/TThread.h"
#include "simulation/DayEngine.h"
#include "simulation/GraphMode.h"
#include "simulation/Report.h"
#include "simulation/RunStatistics.h"

// Why a run ended before its last pass, or without any pass.
enum class StopReason {
    ClosingTime,    // mode 2: the play end passed the hall's last open slot
    InvalidMachine, // the machine's values lie outside those a machine line may hold
    NoPass,         // every pass was refused: its spins per 1000 yen were not above 0
    NoWage, // no wage: the theory has none for the machine, or no ball was played (the message
            // says which)
};

// One pass as the UI side sees it at its end.
struct PassResult {
    int PassIndex = 0;
    double PassSennen = 0;
    int32_t PlayEnd = 0;
    bool Skipped = false; // refused: spins per 1000 yen not above 0; no days were played
    PassTotals Totals;    // before they were cleared
    bool HasMoti = false; // false when no ball was played
    double Moti = 0;      // M as read back from "0.00"
    bool HasWage = false; // false without M or when the theory has no wage
    double Wage = 0;      // W (mode 0: the report's wage)
    // The pass's days one by one, and their spread (its TheoryWage is W when HasWage).
    std::vector<DayFigures> Days;
    RunSummary Statistics;
};

// The UI side of a run. Every method is called on the UI thread inside a hand-over, never
// after the stop request. The defaults do nothing.
class TSimHost
{
public:
    virtual ~TSimHost() = default;

    // The inputs LoadInputs copies. The machine is the program's own current machine: the
    // wage of the report and of the first graph point renews its payout multiplier.
    virtual MachineRecord& CurrentMachine() = 0;
    virtual const ConditionSet& CurrentConditions() = 0;
    virtual int32_t SimulationDays() = 0;

    // LoadInputs: paint the whole progress bitmap in `color`.
    virtual void ProgressCleared(Rgb /*color*/) {}
    virtual void ProgressDrawn(const ProgressStep& /*step*/) {}
    // Every pass that was tried, refused ones included, with the totals before clearing.
    virtual void PassEnded(const PassResult& /*pass*/) {}
    // Mode 0: the machine list shows the table with the captions machineName / "計算結果" /
    // empty, and the window closes itself; the engine takes that as its stop request.
    virtual void ReportShown(const std::string& /*machineName*/, const ReportTable& /*table*/) {}
    virtual void PointPlotted(const PassPoint& /*point*/) {}
    // The run ends early with a message for the user (CP932); FinishRun follows.
    virtual void RunStopped(StopReason /*reason*/, const std::string& /*messageCp932*/) {}
    // The graph is complete: Save and Print become available.
    virtual void RunFinished() {}
};

class TMsimu : public TThread
{
public:
    // The grid steps and the margin shape the points of the wage graph (Report.h, MakePassPoint).
    TMsimu(GraphMode mode, int gridStepX, int gridStepY, int graphMargin, TSimHost& host,
           TUiDispatcher dispatcher = DirectDispatcher());
    ~TMsimu() override;

    GraphMode Mode() const { return FMode; }
    // The graph modes play their passes on up to this many threads at once, with the same
    // results; 1 (the default) plays them one after the other on the body's own thread. Set it
    // before the run starts.
    void SetThreads(int threads);
    int Threads() const { return FThreads; }
    // Step of the progress disc within its turn (0..19); read it on the UI thread.
    int ProgressTicks() const { return FProgressTicks; }

protected:
    void Execute() override;

private:
    // One pass of the run as planned before any is played.
    struct PassStep {
        enum Kind { Played, Refused, ClosingTime };
        int Index = 0;
        double Sennen = 0;
        int32_t PlayEnd = 0;
        Kind What = Played;
    };
    std::vector<PassStep> PlanPasses() const;
    void RunPassesInTurn(const std::vector<PassStep>& steps);
    void RunPassesSideBySide(const std::vector<PassStep>& steps);
    // False for a refused pass (handed over as such).
    bool BeginPass(const PassStep& step);
    // Hands the pass over; false when the run ends with it.
    bool EndPass();
    void EndAtClosingTime();
    void FinishPasses();

    // The hand-overs, on the UI thread.
    void LoadInputs();
    void EstimateBeforeHandOver();
    void DrawProgress();
    void ShowReport();
    void PlotPassPoint();
    void FinishRun();
    void RefusePass();
    void StopRun(StopReason reason, const std::string& messageCp932);

    void HandOver(void (TMsimu::*method)());
    PassResult MakePassResult();
    ReportTable MakeReportTable(PassResult& result, std::string& failure);

    const GraphMode FMode;
    const int FGridStepX;
    const int FGridStepY;
    const int FGraphMargin;
    TSimHost& FHost;
    int FThreads = 1;

    // Written by LoadInputs, read by the passes.
    EngineInputs FInputs;
    MachineRecord FMachine; // the machine as LoadInputs saw it, for the worker's estimate
    bool FInputsUsable = false;
    uint32_t FStartTick = 0;
    int32_t FProgressStep = 1; // days between progress steps

    // The pass the hand-overs report.
    PassTotals FTotals;
    std::vector<DayFigures> FDays;
    int FPassIndex = 0;
    double FPassSennen = 0;
    int32_t FPlayEnd = 0;
    bool FRecomputeMultiplier = true;

    // Drawing state of the hand-overs.
    int FPrevX = 0;
    int FPrevY = 0;
    double FProgressAngle = 0;
    int FProgressTicks = 0;
    Rgb FProgressColorA = Colors::ButtonFace;
    Rgb FProgressColorB = Colors::Blue;
    bool FPointDrawn = false; // a point of this run is on the graph
    bool FStopped = false;    // the run ended early with a message (set on the UI thread)
    bool FAnyPlayed = false;
    bool FAnyRefused = false;
};
