#pragma once
// Small sheets whose figures can be worked out by hand, shared by the sheet tests.
#include "sheets/Sheet.h"

inline SheetState MakeState(std::string name, double odds, std::string table, bool support = false,
                            std::optional<int32_t> spins = std::nullopt, std::string after = "")
{
    SheetState state;
    state.Name = std::move(name);
    state.Odds = odds;
    state.Table = std::move(table);
    state.Support = support;
    state.Spins = spins;
    state.After = std::move(after);
    return state;
}

inline SheetTable MakeTable(std::string name, std::vector<SheetRow> rows)
{
    return SheetTable{std::move(name), std::move(rows)};
}

// One base state whose only row returns to it.
inline Sheet PlainSheet()
{
    Sheet sheet;
    sheet.Name = "テスト平凡機";
    sheet.States = {MakeState("normal", 100, "heso")};
    sheet.Tables = {MakeTable("heso", {{100, 1000, "normal"}})};
    return sheet;
}

// No support anywhere: half the base jackpots lead to an unlimited high-odds state.
inline Sheet NoSupportSheet()
{
    Sheet sheet;
    sheet.Name = "テスト確変機";
    sheet.States = {MakeState("normal", 200, "heso"), MakeState("kaku", 50, "kaku")};
    sheet.Tables = {MakeTable("heso", {{50, 500, "normal"}, {50, 1500, "kaku"}}),
                    MakeTable("kaku", {{100, 1000, "normal"}})};
    return sheet;
}

// ST of 150 spins at 1/100 with support, every jackpot of it back into it.
inline Sheet StSheet()
{
    Sheet sheet;
    sheet.Name = "テストST機";
    sheet.SupportNet = -0.5;
    sheet.SupportSeconds = 5.0;
    sheet.States = {MakeState("normal", 300, "heso"),
                    MakeState("st", 100, "denchu", true, 150, "normal")};
    sheet.Tables = {MakeTable("heso", {{100, 400, "st"}}),
                    MakeTable("denchu", {{100, 1500, "st"}})};
    return sheet;
}

// A ceiling of 900 base spins into 1000 spins of time-short; jackpots pay 500 and end the cycle.
inline Sheet CeilingSheet()
{
    Sheet sheet;
    sheet.Name = "テスト遊タイム機";
    sheet.States = {MakeState("normal", 300, "heso"),
                    MakeState("jitan", 300, "heso", true, 1000, "normal")};
    sheet.States[0].Ceiling = SheetCeiling::Of(900, "jitan");
    sheet.Tables = {MakeTable("heso", {{100, 500, "normal"}})};
    return sheet;
}
