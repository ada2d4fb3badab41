#pragma once
// TMsimu: the simulation engine. It plays SimulationDays days of pachinko at one machine under
// one condition set, nine passes in a row, changing one input between passes (the spins per
// 1000 yen in graph mode 1, the last played slot in mode 2; mode 0 plays only the middle pass
// at the set's own spins), and hands each pass's totals to the UI side.
//
// Threads: the body Execute() runs on the worker thread (or on the caller's, RunHere) and
// touches nothing but its own fields. Everything it exchanges with the rest of the program goes
// through the hand-overs LoadInputs, DrawProgress, ShowReport, PlotPassPoint and FinishRun,
// which run on the UI thread while the worker waits (TThread::Synchronize) and reach the
// program through a TSimHost. Each first looks at the stop request and does nothing once it is
// set. The stop request is polled once at the end of every simulated day.
//
// Determinism: for a given seed (ReseedValue at the start of every pass) every total is fixed
// to the bit. The arithmetic is plain double in the order the steps below are written; keep
// it so, and keep one generator draw per spin plus the chain's draws in their order.
#include <cstdint>
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "platform/TRandom.h"
#include "platform/TThread.h"
#include "simulation/HitTest.h"
#include "simulation/Report.h"

// Why a run ended before its last pass, or without any pass.
enum class StopReason {
    ClosingTime,    // mode 2: the play end passed the hall's last open slot
    InvalidMachine, // the machine's values lie outside those a machine line may hold
    NoPass,         // every pass was refused: its spins per 1000 yen were not above 0
    NoWage,         // the theory has no wage for this machine (the message says why)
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
    TMsimu(int graphMode, int gridStepX, int gridStepY, int graphMargin, TSimHost& host,
           TUiDispatcher dispatcher = DirectDispatcher());

    // Given at creation.
    int GraphMode;
    int GraphMargin;
    int GridStepX;
    int GridStepY;

    // Inputs, copied by LoadInputs.
    double Rate = 0;
    double Sennen = 0;
    double Sidou = 0;
    int32_t Dedama = 0;
    int32_t Kakuhen = 0;
    int32_t Zougen = 0;
    int32_t Uwanose = 0;
    int32_t KeizokuMode = 0;
    int32_t Limit = 1;
    double Omake = 0;
    SlotPattern SlotKind{};
    SlotPattern NRule{};
    SlotPattern SRule{};
    int32_t PlayStart = 0;
    int32_t PlayEnd = 0;
    int32_t Kakutei = 1;
    int32_t LnTiming = 0;
    bool Motidama = false;
    int32_t SimulationDays = 0;
    int32_t HitRange = 0;  // trunc(2 × Ratio)
    int32_t TotunyuPm = 0; // trunc(Totunyu × 1000)
    int32_t KeizokuPm = 0; // trunc(Keizoku × 1000)
    double OmakeHitProb = 0;
    int32_t OmakeHitPct = 0; // trunc(OmakeHitProb × 100), drawn against at every bonus check
    double PayoutTime = 0;
    double KakuhenTime = 0;
    double TypeExtraTime = 0;
    int32_t LnCut1 = 0, LnCut2 = 0, LnCut3 = 0;
    int32_t PlayEndBase = 0;
    int32_t LastOpenSlot = -1;
    uint32_t StartTick = 0;

    // The pass.
    int PassIndex = 0;
    double PassSennen = 0;
    double BallsPerSpin = 0;
    double SecPerSpin = 0;
    bool RecomputeMultiplier = true;
    int32_t DayIndex = 0;

    // The day.
    double Balls = 0;
    double BoughtBalls = 0;
    double HeldPlay = 0;
    double Collected = 0;
    double Invested = 0;
    double Leftover = 0;
    double DayBalance = 0;
    bool UnlimitedRight = false;
    bool LuckyRight = false;
    bool HeldFlag = false;
    bool InRun = false;

    // The slot and the hit chain.
    int SlotIndex = 0;
    double SlotTime =
        0; // not cleared between days or passes: counted when the next played slot starts
    bool ServiceNow = false;
    int32_t CurNRule = 0;
    int32_t CurSRule = 0;
    int32_t AddOnLeft = 0;
    int32_t LimitLeft = 0;

    // Pass totals.
    double HeldTotal = 0;
    double BoughtTotal = 0;
    double BalanceTotal = 0;
    double InvestTotal = 0;
    double CollectTotal = 0;
    double PlayTime = 0;
    int64_t Spins = 0;
    int64_t FirstHits = 0;
    int32_t WinDays = 0;
    int32_t LoseDays = 0;

    // Drawing state of the hand-overs.
    int PrevX = 0;
    int PrevY = 0;
    double ProgressAngle = 0;
    int ProgressTicks = 0;
    Rgb ProgressColorA = Colors::ButtonFace;
    Rgb ProgressColorB = Colors::Blue;

    // The worker's own generator, reseeded at the start of every pass.
    TRandom Generator;

    // A hit chain re-enters its top through bonus spins at most this often; an entry rate of 1
    // with a certain bonus hit would otherwise never end.
    static constexpr int32_t MaxChainReentries = 100000;

    void PreparePass(double x);
    void JudgeSymbol(int32_t v);
    void ClearTotals();

    // The steps of a day, public so that tests can drive them one at a time.
    void SimulateDay();
    // Plays spins while SlotTime ≤ 3600 (SlotTime 3600 gives exactly one spin).
    void PlaySlot();
    // A first hit: the leftover, the count, the hit chain and the exchange rule.
    void FirstHit();
    void HitChain();
    void ExchangeRule();
    void EndDay();
    // A pass may be played only at spins per 1000 yen above 0 that cost a finite number of balls.
    static bool PassSennenUsable(double passSennen);
    // Whether a machine's values lie within those a machine line may hold (the engine's loops
    // rely on them: a negative payout time could keep a slot from ever ending).
    static bool MachineUsable(const MachineRecord& machine);

    // The hand-overs, on the UI thread.
    void LoadInputs();
    void DrawProgress();
    void ShowReport();
    void BuildReport(std::vector<std::string>& labels, std::vector<std::string>& values);
    void PlotPassPoint();
    void FinishRun();

    // The current pass totals as a record.
    PassTotals Totals() const;

protected:
    void Execute() override;

private:
    // draw mod n, 0 without a draw when n ≤ 0; the fixed divisors get their own, so that the
    // hit chain divides only by the machine's rates.
    int32_t Draw(int32_t n);
    int32_t DrawPerMille();
    int32_t DrawPercent();
    void HandOver(void (TMsimu::*method)());
    void RefusePass();
    void StopRun(StopReason reason, const std::string& messageCp932);
    PassResult MakePassResult() const;
    ReportTable MakeReportTable(PassResult& result);

    TSimHost& FHost;
    bool FInputsUsable = false;
    bool FStopped = false;     // the run ended early with a message (set on the UI thread)
    bool FPointDrawn = false;  // a point of this run is on the graph
    int32_t FProgressStep = 1; // days between progress steps
    THitTest FHitTest{1};      // draw mod HitRange ≤ 1, for HitRange > 0
};
