#pragma once
// The step tests' way into a DayEngine: its state and its steps one at a time, which the
// engine's own surface (a whole day) does not reach.
#include "simulation/DayEngine.h"

struct DayEngineProbe {
    static DayState& Day(DayEngine& e) { return e.FDay; }
    static EngineInputs& Inputs(DayEngine& e) { return e.FIn; }
    static PassTotals& Totals(DayEngine& e) { return e.FTotals; }
    static TRandom& Generator(DayEngine& e) { return e.FGen; }
    static void PlaySlot(DayEngine& e) { e.PlaySlot(); }
    static void HitChain(DayEngine& e) { e.HitChain(); }
    static void JudgeSymbol(DayEngine& e, int32_t v) { e.JudgeSymbol(v); }
    static void ExchangeRule(DayEngine& e) { e.ExchangeRule(); }
    static void EndDay(DayEngine& e) { e.EndDay(); }
};
