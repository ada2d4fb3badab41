#pragma once
// The step tests' way into a DayEngine: its state and its steps one at a time, which the
// engine's own surface (a whole day) does not reach.
#include <utility>

#include "simulation/DayEngine.h"

struct DayEngineProbe {
    static DayState& Day(DayEngine& e) { return e.FDay; }
    static EngineInputs& Inputs(DayEngine& e) { return e.FIn; }
    static PassTotals& Totals(DayEngine& e) { return e.FTotals; }
    static TRandom& Generator(DayEngine& e) { return e.FGen; }
    // The steps follow inputs changed in place.
    static void PlaySlot(DayEngine& e)
    {
        e.DeriveRunTests();
        e.PlaySlot();
    }
    static void HitChain(DayEngine& e)
    {
        e.DeriveRunTests();
        e.HitChain();
    }
    static void JudgeSymbol(DayEngine& e, int32_t v) { e.JudgeSymbol(v); }
    // What the run's loop takes a judgment in a run to do to the rights: for a value in hand
    // (ranges of values), and for a per-mille draw of that value (tests of the draw).
    static std::pair<bool, bool> JudgedInRun(DayEngine& e, int32_t v, bool unlimited, bool lucky)
    {
        e.DeriveRunTests();
        const DayEngine::RunJudgment j = e.JudgmentInRun();
        if (j.Inert)
            return {unlimited, lucky};
        return {unlimited || v < j.UnlimitedBelow, lucky || (v >= j.LuckyFrom && v < j.LuckyTo)};
    }
    static std::pair<bool, bool> DrawJudgedInRun(DayEngine& e, uint32_t draw, bool unlimited,
                                                 bool lucky)
    {
        e.DeriveRunTests();
        const DayEngine::RunJudgment j = e.JudgmentInRun();
        if (j.Inert)
            return {unlimited, lucky};
        const uint64_t low = e.FPerMille.Low(draw);
        return {unlimited || j.DrawUnlimited.Holds(low),
                lucky || (!j.DrawBelowLucky.Holds(low) && j.DrawBelowLuckyEnd.Holds(low))};
    }
    static void ExchangeRule(DayEngine& e) { e.ExchangeRule(); }
    static void EndDay(DayEngine& e) { e.EndDay(); }
};
