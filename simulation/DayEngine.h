#pragma once
// DayEngine: the play of simulated days at one machine under one condition set, and the pass
// totals they add up. It knows nothing of threads, windows or hand-overs: TMsimu runs the passes
// and talks to the UI; a DayEngine only plays days.
//
// A pass: StartPass (its spins per 1000 yen, its last played slot and the generator's seed),
// then SimulateDay once per day. Totals() are what the hand-overs read at the pass's end;
// ResetTotals clears them all, ResetTotalsKeepingPlayTime all but the play time, which the
// graph modes carry from pass to pass.
//
// Determinism: for a seed every total is fixed to the bit. The arithmetic is plain double in
// the order the steps are written; keep it so, and keep one generator draw per spin plus the
// chain's draws in their order. One value crosses from pass to pass besides the play time: the
// last slot's time, counted only at the next played slot (of the next day or the next pass).
//
// Shared passes: the draws and the times of a day depend on the seed, the last played slot and
// the seconds a spin takes, never on the balls; so passes alike in those (AddSharedPass) are
// played on one walk, the money of each moved as its own walk would move it.
#include <atomic>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "conditions/ConditionSet.h"
#include "model/MachineRecord.h"
#include "platform/TRandom.h"
#include "simulation/HitTest.h"
#include "simulation/Report.h"

// What LoadInputs copies from the machine and the condition set, with its conversions.
struct EngineInputs {
    double Rate = 0;
    double Sennen = 0;
    double Sidou = 0;
    int32_t Dedama = 0;
    int32_t Kakuhen = 0;
    int32_t Zougen = 0;
    int32_t Uwanose = 0;
    int32_t KeizokuMode = 0;
    int32_t Limit = 1; // at least 1
    double Omake = 0;
    SlotPattern SlotKind{};
    SlotPattern NRule{};
    SlotPattern SRule{};
    int32_t PlayStart = 0;
    int32_t PlayEndBase = 0; // the set's play end; mode 2 moves each pass's around it
    int32_t Kakutei = 1;
    int32_t LnTiming = 0;
    bool Motidama = false;
    int32_t SimulationDays = 0;
    int32_t HitRange = 2;  // trunc(2 × Ratio)
    int32_t TotunyuPm = 0; // trunc(Totunyu × 1000)
    int32_t KeizokuPm = 0; // trunc(Keizoku × 1000)
    double OmakeHitProb = 0;
    int32_t OmakeHitPct = 0; // trunc(OmakeHitProb × 100), drawn against at every bonus check
    double PayoutTime = 0;
    double KakuhenTime = 0;
    double TypeExtraTime = 0;
    int32_t LnCut1 = 0, LnCut2 = 0, LnCut3 = 0;
    int32_t LastOpenSlot = -1;
};

// Whether a machine's values lie within those a machine line may hold (the engine's loops rely
// on them: a negative payout time could keep a slot from ever ending).
bool MachineUsable(const MachineRecord& machine);
// The inputs of a run; false (and `inputs` untouched) for a machine MachineUsable refuses.
bool MakeEngineInputs(const MachineRecord& machine, const ConditionSet& conditions,
                      int32_t simulationDays, EngineInputs& inputs);
// A pass may be played only at spins per 1000 yen above 0 that cost a finite number of balls.
bool PassSennenUsable(double passSennen);
// The seconds a spin takes at these spins per 1000 yen: the time to fire its balls, at least
// the least a spin takes, plus the time it adds. Passes of one seed whose spins take the same
// time replay the same draws: nothing the balls do changes a draw or a time.
double SecondsPerSpin(double sidou, double passSennen);

// The state of the day being played, with its slot and hit chain.
struct DayState {
    double Balls = 0;       // balls on hand
    double BoughtBalls = 0; // balls bought with cash
    double HeldPlay = 0;    // balls played out of won balls (less the leftover, at the end)
    double Collected = 0;   // yen received at exchanges
    double Invested = 0;    // yen spent on balls
    double Leftover = 0;    // bought balls on hand at first hits made while playing bought balls
    double DayBalance = 0;  // the day's result in yen
    bool UnlimitedRight = false;
    bool LuckyRight = false;
    bool HeldFlag = false; // the player is playing won balls
    bool InRun = false;    // a probability-change run is in progress
    int SlotIndex = 0;
    // Not cleared between days or passes: counted when the next played slot starts.
    double SlotTime = 0;
    bool ServiceNow = false;
    int32_t CurNRule = 0;
    int32_t CurSRule = 0;
    int32_t AddOnLeft = 0;
    int32_t LimitLeft = 0;
    // The day's own figures beside the classic ones (they feed no total).
    double ExchangedBalls = 0; // balls taken to the exchange counter, at hit chains and at the end
    double Seconds = 0;        // seconds of the slots played this day
    int64_t Jackpots = 0;      // every payout, normal or probability-change
    // Invested − Collected at its highest so far. Between two exchanges only purchases move
    // it, upwards, so it peaks just before an exchange or at the end of the day: it is taken
    // there and never in the spin loop.
    double MostCashInPlay = 0;
};

// The money of a pass played on another pass's walk (DayEngine::AddSharedPass): the fields of
// DayState that the balls move, kept apart for each pass, and its totals.
struct AccountState {
    double BallsPerSpin = 0;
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
    double ExchangedBalls = 0;
    double MostCashInPlay = 0;
    PassTotals Totals; // its own money; the walk's counts and play time are the engine's
};

class DayEngine
{
public:
    // A hit chain re-enters its top through bonus spins at most this often; an entry rate of 1
    // with a certain bonus hit would otherwise never end.
    static constexpr int32_t MaxChainReentries = 100000;
    // Jackpots between two looks at the stop flag inside a hit chain: a chain of a legal machine
    // can run for minutes, and a stop must still take effect at once.
    static constexpr uint32_t StopCheckJackpots = 1u << 16;

    explicit DayEngine(const EngineInputs& inputs);

    const EngineInputs& Inputs() const { return FIn; }

    // Sets the pass's spins per 1000 yen (PassSennenUsable) and last played slot, and seeds the
    // generator.
    void StartPass(double passSennen, int32_t playEnd, uint32_t seed);
    double BallsPerSpin() const { return FBallsPerSpin; }
    double SecPerSpin() const { return FSecPerSpin; }

    // A further pass at these spins per 1000 yen played on this pass's walk, after StartPass:
    // the same draws and times, with money of its own, to the bit as if it were played apart.
    // False (and nothing added) when its spins take another time than this pass's, or when
    // MaxSharedPasses are there already.
    static constexpr size_t MaxSharedPasses = 3;
    bool AddSharedPass(double passSennen);
    size_t SharedPasses() const { return FShared.size(); }
    const AccountState& SharedPass(size_t i) const { return FShared[i]; }
    // The shared pass's totals as Totals() would give them for it played apart.
    PassTotals SharedTotals(size_t i) const;

    // Plays one day and adds it to the totals. With a stop flag set it may end the day early,
    // leaving totals that mean nothing; a day that is not stopped is never touched by the flag.
    void SimulateDay();
    const DayState& Day() const { return FDay; }
    const TRandom& Generator() const { return FGen; }

    const PassTotals& Totals() const { return FTotals; }
    void ResetTotals()
    {
        FTotals = PassTotals{};
        for (AccountState& a : FShared)
            a.Totals = PassTotals{};
    }
    // The graph modes keep the play time over the passes of a run.
    void ResetTotalsKeepingPlayTime()
    {
        const double playTime = FTotals.PlayTime;
        ResetTotals();
        FTotals.PlayTime = playTime;
    }

    // The flag a stop request sets; read once a day and every StopCheckJackpots jackpots.
    void SetStopFlag(const std::atomic<bool>* stop) { FStop = stop; }
    // Every value added to the play time, in order, is also appended to `log` (null: none);
    // a pass played apart from its predecessors is replayed from it.
    void SetPlayTimeLog(std::vector<double>* log) { FPlayTimeLog = log; }

private:
    friend struct DayEngineProbe; // the step tests

    // What a judgment can still do inside a probability-change run, where nothing clears a
    // right: set UnlimitedRight for a value below UnlimitedBelow, LuckyRight for one in
    // [LuckyFrom, LuckyTo); the same as tests of a per-mille draw (TResidue). Inert when it
    // can do neither.
    struct RunJudgment {
        int32_t UnlimitedBelow = INT32_MIN;
        int32_t LuckyFrom = 0;
        int32_t LuckyTo = 0;
        TResidue::Below DrawUnlimited, DrawBelowLucky, DrawBelowLuckyEnd;
        bool Inert = true;
    };
    // How the symbols of a run's jackpots are judged: at every jackpot (Kakutei 1), with each
    // continuation draw (Kakutei 0), or not at all (any other value).
    enum class RunSymbols { OnDraw, Every, None };
    // The run's loop state between its jackpots.
    struct RunState {
        uint64_t Generator;
        int32_t LimitLeft;
        int32_t AddOnLeft;
        uint32_t ToCheck;
        bool Unlimited;
        bool Lucky;
    };

    struct SpinLocals;
    SpinLocals LoadSpinLocals() const;
    void StoreSpinLocals(const SpinLocals& s);
    void PlaySlot();
    void FirstHit();
    void HitChain();
    bool RunLoop(); // a run's jackpots; false when a stop ended it
    template <RunSymbols Symbols> bool RunJackpots(const RunJudgment& judgment);
    RunJudgment JudgmentInRun() const;
    struct RunRates;
    template <RunSymbols Symbols>
    static void RunJackpot(RunState& r, const RunRates& k, bool draws);
    bool EndRunJackpots(RunState run, int64_t jackpots);
    // The run loop's tests of draws against the machine's rates and the cut points.
    void DeriveRunTests();
    template <size_t Passes> void PlaySharedSlot();
    template <size_t... Pass> void PlaySharedSpins(std::index_sequence<Pass...> passes);
    // Pass k of a walk: the walk's own (0) or a shared one.
    template <size_t K> auto& Account()
    {
        if constexpr (K == 0)
            return FDay;
        else
            return FShared[K - 1];
    }
    template <size_t K> double SharedBallsPerSpin() const
    {
        if constexpr (K == 0)
            return FBallsPerSpin;
        else
            return FShared[K - 1].BallsPerSpin;
    }
    void AddBalls(double balls);
    void ExchangeRule();
    void JudgeSymbol(int32_t v);
    void EndDay();
    bool StopRequested() const { return FStop && FStop->load(std::memory_order_relaxed); }
    // draw mod n, 0 without a draw when n ≤ 0; the fixed divisors get their own, so that the
    // hit chain divides only by the machine's rates.
    int32_t Draw(int32_t n);
    int32_t DrawPerMille() { return static_cast<int32_t>(FGen.Next() % 1000u); }
    int32_t DrawPercent() { return static_cast<int32_t>(FGen.Next() % 100u); }

    EngineInputs FIn;
    THitTest FHitTest;
    double FPassSennen = 0;
    double FBallsPerSpin = 0;
    double FSecPerSpin = 0;
    int32_t FPlayEnd = 0;
    TResidue FPerMille{1000};
    // Made from the inputs by DeriveRunTests.
    TResidue FWonSymbol{1};     // draw mod KeizokuPm: the symbol of a continuation won
    TResidue FLostSymbol{1};    // draw mod (1000 − KeizokuPm): of one lost
    TResidue::Below FContinues; // a per-mille draw below KeizokuPm
    TResidue::Below FBelowCut1; // a per-mille draw below LnCut1
    TResidue::Below FBelowCut2; // below LnCut2
    TRandom FGen;
    DayState FDay;
    PassTotals FTotals;
    const std::atomic<bool>* FStop = nullptr;
    std::vector<double>* FPlayTimeLog = nullptr;
    uint32_t FJackpotsToCheck = StopCheckJackpots;
    std::vector<AccountState> FShared;
};
