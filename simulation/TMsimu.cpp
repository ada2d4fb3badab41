#include "model/Money.h"
#include "simulation/TMsimu.h"

#include <algorithm>
#include <cmath>

#include "conditions/ConditionStore.h"
#include "conditions/Theory.h"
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

} // namespace

TMsimu::TMsimu(int graphMode, int gridStepX, int gridStepY, int graphMargin, TSimHost& host,
               TUiDispatcher dispatcher)
    : TThread(std::move(dispatcher)), GraphMode(graphMode), GraphMargin(graphMargin),
      GridStepX(gridStepX), GridStepY(gridStepY), FHost(host)
{
}

// ---- The passes -------------------------------------------------------------------------

void TMsimu::Execute()
{
    if (GraphMode < 0 || GraphMode > 2)
        return;
    HandOver(&TMsimu::LoadInputs);
    if (Terminated()) {
        ClearTotals();
        return;
    }
    if (!FInputsUsable) {
        Synchronize([this] { StopRun(StopReason::InvalidMachine, Sj(InvalidMachineText)); });
        HandOver(&TMsimu::FinishRun);
        return;
    }
    RecomputeMultiplier = true;
    bool anyPlayed = false;
    bool anyRefused = false;
    for (PassIndex = 0; PassIndex <= 8; ++PassIndex) {
        // Mode 0 plays the middle pass only, at the set's own spins.
        if (GraphMode == 0 && PassIndex != 4)
            continue;
        PassSennen = GraphMode == 2 ? Sennen : Sennen + (PassIndex - 4);
        // Taken in 64 bits: a hand-edited play end near the ends of the range must not wrap
        // round (a wrapped end would stop the graph at closing time, or play slots never asked
        // for). Beyond the range it plays no slot, or passes the last open one, all the same.
        if (GraphMode == 2)
            PlayEnd = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t(PlayEndBase) + PassIndex - 4, INT32_MIN, INT32_MAX));
        if (!PassSennenUsable(PassSennen)) {
            anyRefused = true;
            HandOver(&TMsimu::RefusePass);
            continue;
        }
        PreparePass(PassSennen);
        if (GraphMode == 2 && PlayEnd > LastOpenSlot) {
            Synchronize([this] { StopRun(StopReason::ClosingTime, Sj(ClosingTimeText)); });
            HandOver(&TMsimu::FinishRun);
            return;
        }
        Generator.Seed(ReseedValue());
        for (DayIndex = 0; DayIndex < SimulationDays; ++DayIndex) {
            SimulateDay();
            if (Terminated()) {
                ClearTotals();
                return;
            }
        }
        anyPlayed = true;
        if (GraphMode == 0) {
            HandOver(&TMsimu::ShowReport);
        } else {
            // The payout multiplier is estimated anew for the first point of the graph only.
            RecomputeMultiplier = !FPointDrawn;
            HandOver(&TMsimu::PlotPassPoint);
            if (FStopped) {
                HandOver(&TMsimu::FinishRun);
                return;
            }
        }
    }
    if (anyRefused && !anyPlayed)
        Synchronize([this] { StopRun(StopReason::NoPass, Sj(NoPassText)); });
    HandOver(&TMsimu::FinishRun);
}

void TMsimu::PreparePass(double x)
{
    BallsPerSpin = Money::BallsPer1000Yen / x;
    double s = (Money::BallsPer1000Yen / x + Sidou) * Money::SecondsPerBallFired;
    if (!(s >= Money::LeastSecondsPerSpin))
        s = Money::LeastSecondsPerSpin;
    SecPerSpin = s + Money::SecondsAddedPerSpin;
}

bool TMsimu::PassSennenUsable(double passSennen)
{
    return passSennen > 0 && std::isfinite(Money::BallsPer1000Yen / passSennen);
}

// ---- One day ----------------------------------------------------------------------------

void TMsimu::SimulateDay()
{
    UnlimitedRight = false;
    LuckyRight = false;
    HeldFlag = false;
    InRun = false;
    if (DayIndex % FProgressStep == 0)
        HandOver(&TMsimu::DrawProgress);
    Balls = 0;
    BoughtBalls = 0;
    HeldPlay = 0;
    Collected = 0;
    Invested = 0;
    Leftover = 0;
    for (SlotIndex = 0; SlotIndex < HourSlots; ++SlotIndex) {
        if (SlotIndex < PlayStart || SlotIndex > PlayEnd || SlotKind[SlotIndex] == 0)
            continue;
        if (SlotKind[SlotIndex] == 2) {
            ServiceNow = true;
            CurSRule = SRule[SlotIndex];
        } else {
            ServiceNow = false;
            CurNRule = NRule[SlotIndex];
        }
        // The time of the previous played slot is counted only now (the last slot of a day at
        // the first played slot of the next day).
        PlayTime += SlotTime;
        SlotTime = 0;
        PlaySlot();
    }
    EndDay();
}

void TMsimu::PlaySlot()
{
    // The hot loop. The fields a lost spin touches live in locals here, so that they stay in
    // registers; a hit writes them back for the hit chain and reads them again afterwards.
    // A lost spin allocates nothing, calls nothing and divides by nothing (THitTest), and its
    // path runs straight through with the loop's jump back as its only taken branch: the held
    // play is added as heldStep, which is 0 while no won balls are played (adding 0 leaves the
    // sum's bits as they are), and purchases and hits are laid out of the way.
    TRandom gen = Generator;
    double balls = Balls;
    double slotTime = SlotTime;
    double heldPlay = HeldPlay;
    double invested = Invested;
    double bought = BoughtBalls;
    int64_t spins = Spins;
    bool held = HeldFlag;
    const double ballsPerSpin = BallsPerSpin;
    const double secPerSpin = SecPerSpin;
    double heldStep = held ? ballsPerSpin : 0.0;
    const THitTest hitTest = FHitTest; // HitRange is at least 2 for every accepted machine
    const bool motidama = Motidama;

    auto store = [&] {
        Generator = gen;
        Balls = balls;
        SlotTime = slotTime;
        HeldPlay = heldPlay;
        Invested = invested;
        BoughtBalls = bought;
        Spins = spins;
        HeldFlag = held;
    };

    while (slotTime <= Money::SecondsPerHour) {
        if (__builtin_expect(balls >= ballsPerSpin, 1)) {
            heldPlay += heldStep;
        } else {
            invested += 500;
            balls += Money::BallsPer500Yen;
            bought += Money::BallsPer500Yen;
            held = false;
            heldStep = 0.0;
            if (motidama)
                UnlimitedRight = false;
        }
        spins += 1;
        slotTime += secPerSpin;
        balls -= ballsPerSpin;
        if (__builtin_expect(!hitTest.Hits(gen.Next()), 1))
            continue;
        store();
        FirstHit();
        balls = Balls;
        slotTime = SlotTime;
        heldPlay = HeldPlay;
        invested = Invested;
        bought = BoughtBalls;
        held = HeldFlag;
        heldStep = held ? ballsPerSpin : 0.0;
        gen = Generator;
    }
    store();
}

void TMsimu::FirstHit()
{
    if (!HeldFlag)
        Leftover += Balls;
    HeldFlag = true;
    FirstHits += 1;
    LimitLeft = Limit;
    HitChain();
    ExchangeRule();
}

void TMsimu::HitChain()
{
    int32_t reentries = 0;
    for (;;) {
        // The chain's top: a first hit, or a hit out of the bonus spins.
        if (Kakutei == 1)
            JudgeSymbol(DrawPerMille());
        if (DrawPerMille() >= TotunyuPm) {
            // A normal jackpot. InRun is left as it is (set, after a bonus-spin hit).
            if (Kakutei == 0)
                JudgeSymbol(TotunyuPm + Draw(1000 - TotunyuPm));
            SlotTime += PayoutTime;
            Balls += Dedama;
            return;
        }
        if (Kakutei == 0)
            JudgeSymbol(Draw(TotunyuPm));
        InRun = true;
        AddOnLeft = Uwanose;
        do {
            AddOnLeft -= 1;
            LimitLeft -= 1;
            SlotTime += KakuhenTime;
            Balls += Kakuhen;
            SlotTime += TypeExtraTime;
            Balls += Zougen;
            if (Kakutei == 1)
                JudgeSymbol(DrawPerMille());
            // Continuation draws stop once no full add-on fits under the limiter.
            if (LimitLeft > Uwanose && (KeizokuMode == 1 || (KeizokuMode == 2 && AddOnLeft == 0))) {
                if (DrawPerMille() < KeizokuPm) {
                    AddOnLeft = Uwanose;
                    if (Kakutei == 0)
                        JudgeSymbol(Draw(KeizokuPm));
                } else if (Kakutei == 0) {
                    JudgeSymbol(KeizokuPm + Draw(1000 - KeizokuPm));
                }
            }
        } while (AddOnLeft > 0);
        Balls += Dedama;
        SlotTime += PayoutTime;
        // The bonus spins count against the limiter as well; only exactly 0 stops them.
        if (Omake > 0) {
            LimitLeft -= 1;
            if (LimitLeft != 0 && OmakeHitPct > DrawPercent() && reentries < MaxChainReentries) {
                ++reentries;
                continue;
            }
        }
        InRun = false;
        return;
    }
}

void TMsimu::ExchangeRule()
{
    if (!UnlimitedRight && !LuckyRight && !ServiceNow) {
        Collected += Balls * Rate;
        Balls = 0;
        HeldFlag = false;
    }
}

void TMsimu::JudgeSymbol(int32_t v)
{
    if (LnTiming == 0 && InRun)
        return;
    if (ServiceNow) {
        if (CurSRule == 0)
            LuckyRight = true;
        else if (CurSRule == 2)
            UnlimitedRight = true;
        return;
    }
    if (CurNRule == 1) {
        UnlimitedRight = true;
    } else if (CurNRule == 2) {
        if (v < LnCut1)
            UnlimitedRight = true;
        else if (v < LnCut2)
            LuckyRight = true;
        else if (v < LnCut3) {
            if (!InRun)
                LuckyRight = false;
        }
    }
}

void TMsimu::EndDay()
{
    HeldPlay -= Leftover;
    if (HeldPlay < 0)
        HeldPlay = 0;
    HeldTotal += HeldPlay;
    BoughtTotal += BoughtBalls;
    DayBalance = Balls * Rate + Collected - Invested;
    if (DayBalance <= 0)
        LoseDays += 1;
    if (DayBalance > 0)
        WinDays += 1;
    BalanceTotal += DayBalance;
    InvestTotal += Invested;
    CollectTotal += Balls * Rate + Collected;
}

int32_t TMsimu::DrawPerMille()
{
    return static_cast<int32_t>(Generator.Next() % 1000u);
}

int32_t TMsimu::DrawPercent()
{
    return static_cast<int32_t>(Generator.Next() % 100u);
}

int32_t TMsimu::Draw(int32_t n)
{
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(Generator.Next() % static_cast<uint32_t>(n));
}

void TMsimu::ClearTotals()
{
    HeldTotal = 0;
    BalanceTotal = 0;
    BoughtTotal = 0;
    InvestTotal = 0;
    CollectTotal = 0;
}

PassTotals TMsimu::Totals() const
{
    PassTotals t;
    t.HeldTotal = HeldTotal;
    t.BoughtTotal = BoughtTotal;
    t.BalanceTotal = BalanceTotal;
    t.InvestTotal = InvestTotal;
    t.CollectTotal = CollectTotal;
    t.PlayTime = PlayTime;
    t.Spins = Spins;
    t.FirstHits = FirstHits;
    t.WinDays = WinDays;
    t.LoseDays = LoseDays;
    return t;
}

bool TMsimu::MachineUsable(const MachineRecord& m)
{
    return m.Ratio > 1 && std::isfinite(m.Ratio) && m.Dedama >= 1 && m.Dedama <= 10000 &&
           m.Sidou >= 0 && m.Sidou <= 7 && m.Type >= 0 && m.Type <= 4 && m.Totunyu >= 0 &&
           m.Totunyu <= 1 && m.Uwanose >= 0 && m.Uwanose <= 20 && m.Kakuhen >= 0 &&
           m.Kakuhen <= 10000 && m.Zougen >= -10000 && m.Zougen <= 10000 && m.KeizokuMode >= 0 &&
           m.KeizokuMode <= 2 && m.Keizoku >= 0 && m.Keizoku < 1 && m.Omake >= 0;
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
    const MachineRecord& m = FHost.CurrentMachine();
    const ConditionSet& c = FHost.CurrentConditions();
    StartTick = TickCountMs();
    FInputsUsable = MachineUsable(m);
    if (FInputsUsable) {
        Rate = c.Rate;
        Sennen = c.Sennen;
        Sidou = m.Sidou;
        HitRange = TruncToInt(m.Ratio * 2);
        TotunyuPm = static_cast<int32_t>(TruncProductExact(m.Totunyu, 1000));
        Dedama = m.Dedama;
        Kakuhen = m.Kakuhen;
        Zougen = m.Zougen;
        Uwanose = m.Uwanose;
        KeizokuMode = m.KeizokuMode;
        KeizokuPm = static_cast<int32_t>(TruncProductExact(m.Keizoku, 1000));
        Omake = m.Omake;
        Limit = m.Limit < 1 ? 1 : m.Limit;
        AddOnLeft = 0;
        OmakeHitProb = 1 - std::pow((HitRange * 0.5 - 1) / (HitRange * 0.5), Omake);
        OmakeHitPct = static_cast<int32_t>(TruncProductExact(OmakeHitProb, 100));
        SimulationDays = FHost.SimulationDays();
        SlotKind = c.SlotKind;
        NRule = c.NRule;
        SRule = c.SRule;
        PlayStart = c.PlayStart;
        PlayEnd = c.PlayEnd;
        PlayEndBase = c.PlayEnd;
        LastOpenSlot = FindLastOpenSlot(c);
        int64_t shares = int64_t(c.LnUnlimited) + c.LnLucky + c.LnNeutral + c.LnUnlucky;
        if (shares == 0) {
            // No symbol at all: the lucky-number judgment changes nothing.
            LnCut1 = LnCut2 = LnCut3 = 0;
        } else {
            double s = static_cast<double>(shares);
            LnCut1 = TruncToInt(c.LnUnlimited / s * 1000);
            LnCut2 = TruncToInt(LnCut1 + c.LnLucky / s * 1000);
            LnCut3 = TruncToInt(LnCut2 + c.LnNeutral / s * 1000);
        }
        Kakutei = c.Kakutei;
        LnTiming = c.LnTiming;
        Motidama = c.Motidama;
        TypeExtraTime = Money::ExtraSecondsPerJackpot(m.Type, m.Ratio);
        PayoutTime = Dedama * Money::SecondsPerBallPaid;
        KakuhenTime = Kakuhen * Money::SecondsPerBallPaid;
        // Fewer than 20 days still get a step every day.
        FProgressStep = SimulationDays / 20 > 0 ? SimulationDays / 20 : 1;
        FHitTest = THitTest(HitRange > 0 ? static_cast<uint32_t>(HitRange) : 1);
    }
    FHost.ProgressCleared(Colors::ButtonFace);
}

void TMsimu::DrawProgress()
{
    if (Terminated())
        return;
    FHost.ProgressDrawn(
        AdvanceProgress(ProgressAngle, ProgressTicks, ProgressColorA, ProgressColorB));
}

PassResult TMsimu::MakePassResult() const
{
    PassResult r;
    r.PassIndex = PassIndex;
    r.PassSennen = PassSennen;
    r.PlayEnd = PlayEnd;
    r.Totals = Totals();
    r.HasMoti = ShownMotiRatio(r.Totals, r.Moti);
    return r;
}

ReportTable TMsimu::MakeReportTable(PassResult& result)
{
    return MakeReport(Sennen, TickCountMs() - StartTick, Totals(), SimulationDays,
                      [this, &result](double moti) {
                          double w = TheoreticalWage(FHost.CurrentMachine(),
                                                     FHost.CurrentConditions(), true, Sennen, moti);
                          result.HasWage = true;
                          result.Wage = w;
                          return w;
                      });
}

void TMsimu::BuildReport(std::vector<std::string>& labels, std::vector<std::string>& values)
{
    PassResult result = MakePassResult();
    ReportTable table = MakeReportTable(result);
    labels.assign(table.Labels.begin(), table.Labels.end());
    values.assign(table.Values.begin(), table.Values.end());
}

void TMsimu::ShowReport()
{
    if (Terminated())
        return;
    PassResult result = MakePassResult();
    ReportTable table = MakeReportTable(result);
    FHost.PassEnded(result);
    FHost.ReportShown(FHost.CurrentMachine().Name, table);
    ClearTotals();
    PlayTime = 0;
    Spins = 0;
    FirstHits = 0;
    WinDays = 0;
    LoseDays = 0;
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
                                          RecomputeMultiplier, PassSennen, result.Moti);
            result.HasWage = true;
        } catch (const ECalculationError& error) {
            failure = error.Message;
        }
    }
    FHost.PassEnded(result);
    // A pass that played no ball has no share and so no point; the graph keeps the others.
    if (result.HasWage) {
        PassPoint point = MakePassPoint(PassIndex, result.Wage, GridStepX, GridStepY, GraphMargin,
                                        FPointDrawn, PrevX, PrevY);
        FHost.PointPlotted(point);
        PrevX = point.X;
        PrevY = point.Y;
        FPointDrawn = true;
    }
    ClearTotals();
    Spins = 0;
    FirstHits = 0;
    WinDays = 0;
    LoseDays = 0;
    if (!result.HasWage && !failure.empty())
        StopRun(StopReason::NoWage, failure);
}

void TMsimu::RefusePass()
{
    if (Terminated())
        return;
    PassResult result;
    result.PassIndex = PassIndex;
    result.PassSennen = PassSennen;
    result.PlayEnd = PlayEnd;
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
