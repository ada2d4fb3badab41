// The pocket page's writer: the constants per machine and hall, and the page around them.
#include "app/PocketPage.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "PocketResources.h"
#include "app/HallTerms.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "journal/JournalFigures.h"
#include "model/MachineLine.h"
#include "model/MachineRecord.h"
#include "model/Money.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"

namespace
{

using Json = nlohmann::ordered_json;

// A figure the page shows, or null where the theory has no result.
Json Figure(std::optional<double> value)
{
    return value && std::isfinite(*value) ? Json(*value) : Json(nullptr);
}

// "1/319.7": the odds as a player reads them, in the shortest form that reads back the same.
std::string OddsText(double odds)
{
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, odds);
    return "1/" + std::string(buffer, end.ptr);
}

Json HallJson(const PocketHall& hall)
{
    Json h;
    h["name"] = hall.Name;
    h["rate"] = hall.Set.Rate; // the classic theory's exchange
    h["exchange"] = ExchangeRate(hall.Rules, hall.Set);
    h["sennen"] = hall.Set.Sennen;
    h["lend"] = hall.Rules.Lend;
    h["replay"] = hall.Rules.Replay;
    h["replay_fee"] = hall.Rules.ReplayFee;
    h["replay_cap"] = hall.Rules.ReplayCap;
    // Slot i covers (i + 8):00 to (i + 9):00.
    h["play_from"] = hall.Set.PlayStart + 8;
    h["play_to"] = hall.Set.PlayEnd + 9;
    // The copy of the set a journal session keeps, so the page's days import as played.
    h["values"] = EncodeHallValues(hall.Set, &hall.Rules);
    return h;
}

// A classic machine under one hall at its stored Bairitsu: the value of a spin, the wage at the
// hall's spins per 1000 yen, and the borders (4 yen 等価, the hall's rate bought and held).
Json ClassicHallJson(const MachineRecord& stored, const ConditionSet& set)
{
    Json h;
    try {
        MachineRecord machine = stored;
        WageParts parts;
        const double wage = TheoreticalWage(machine, set, false, set.Sennen, 0, &parts);
        ConditionSet equal = set;
        equal.Rate = Money::YenPerBoughtBall;
        h["vps"] = parts.ValuePerSpin;
        h["wage"] = Figure(wage);
        h["eq"] = Figure(BorderSpins(machine, equal));
        h["cash"] = Figure(BorderSpins(machine, set));
        h["held"] = Figure(Money::BallsPer1000Yen * set.Rate / parts.ValuePerSpin);
    } catch (const ECalculationError& e) {
        h = Json();
        h["problem"] = Cp932ToUtf8(e.Message);
    }
    return h;
}

Json ClassicJson(const PocketClassicMachine& entry, const std::vector<PocketHall>& halls)
{
    MachineRecord machine;
    std::string reason;
    if (!ReadMachineLine(entry.Line, machine, reason))
        return nullptr;
    Json m;
    m["name"] = Cp932ToUtf8(machine.Name);
    m["file"] = entry.File;
    m["kind"] = "classic";
    m["odds"] = machine.Ratio;
    m["odds_text"] = OddsText(machine.Ratio);
    m["spec"] = Cp932ToUtf8(entry.Line);
    m["sidou"] = machine.Sidou;
    // The time model: seconds per spin = jps + t1(s); Kakuhen 0 has none (the halls say why).
    m["jps"] = machine.Kakuhen != 0 ? Json(JackpotSecondsPerSpin(machine)) : Json(nullptr);
    Json perHall = Json::array();
    for (const PocketHall& hall : halls)
        perHall.push_back(ClassicHallJson(machine, hall.Set));
    m["halls"] = perHall;
    return m;
}

// The ceiling table's two money-free columns: the balls out and the spins without support from
// a fresh base visit at count c to the cycle's end, c = 0 .. C − 1. The table values a row as
// balls out × Rate − spins × CostPerSpin, so under a money with Rate 1 and bought balls that
// cost nothing its yen are the balls out; the page then values a row at any spin rate and held
// share exactly as the table does.
std::optional<std::pair<std::vector<double>, std::vector<double>>>
CeilingColumns(const Sheet& sheet)
{
    SheetMoney ballsOnly;
    ballsOnly.Rate = 1;
    ballsOnly.Replay = true;
    ballsOnly.ReplayFee = -100; // a replayed ball at 1 × (1 − 1) yen
    const SheetTheory theory = ComputeSheetTheory(sheet, ballsOnly);
    if (!theory.Ceiling)
        return std::nullopt;
    return std::make_pair(theory.Ceiling->Yen, theory.Ceiling->RestSpins);
}

// A sheet under one hall: its wage as the window's list gives it, and the borders as the
// window's border list says them (app/HallTerms): 等価, cash and held at the hall's rate, and
// with 貯玉再プレイ the replay border beside them. In such a hall the theory's own first border
// is the replay border, so cash and held are taken from the theory of balls bought with cash.
Json SheetHallJson(const Sheet& sheet, const PocketHall& hall)
{
    Json h;
    try {
        const SheetMoney money = MakeSheetMoney(hall.Set, hall.Rules, hall.Set.Sennen, 0);
        const SheetTheory theory = ComputeSheetTheory(sheet, money);
        SheetMoney cash = money;
        cash.Replay = false;
        const SheetBorder bought =
            money.Replay ? ComputeSheetTheory(sheet, cash).Borders.front() : theory.Borders.front();
        h["vps"] = theory.Wage.ValuePerSpin;
        h["wage"] = Figure(theory.Wage.HourlyWage);
        h["eq"] = Figure(EqualBorder(BallsPerSpin(theory), hall.Rules.Lend));
        h["cash"] = Figure(bought.Cash);
        h["held"] = Figure(bought.Held);
        if (money.Replay)
            h["replay"] = Figure(theory.Borders.front().Cash);
        if (theory.Ceiling)
            h["break_even"] =
                theory.Ceiling->BreakEven ? Json(*theory.Ceiling->BreakEven) : Json(nullptr);
    } catch (const ECalculationError& e) {
        h = Json();
        h["problem"] = Cp932ToUtf8(e.Message);
    }
    return h;
}

Json SheetJson(const PocketSheetMachine& entry, const std::vector<PocketHall>& halls)
{
    const Sheet& sheet = entry.Machine;
    Json m;
    m["name"] = sheet.Name;
    m["file"] = entry.File;
    m["kind"] = "sheet";
    const int base = sheet.StateIndex(sheet.Base);
    const double odds = base >= 0 ? sheet.States[static_cast<size_t>(base)].Odds : 0;
    m["odds"] = odds;
    m["odds_text"] = OddsText(odds);
    m["spec"] = WriteSheetText({sheet});
    try {
        // The money-free side, solved at any money: the cycle's totals do not depend on it.
        const SheetTheory theory = ComputeSheetTheory(sheet, SheetMoney{});
        m["heso"] = sheet.HesoPrize;
        m["cycle_spins"] = theory.Cycle.Spins;
        m["support_seconds"] = theory.Cycle.SupportSpins * sheet.SupportSeconds;
        m["ball_seconds"] = theory.Cycle.Balls * Money::SecondsPerBallPaid;
        m["balls_out"] = theory.BallsOut;
        if (const auto columns = CeilingColumns(sheet)) {
            Json ceiling;
            ceiling["spins"] = columns->first.size();
            ceiling["balls"] = columns->first;
            ceiling["n"] = columns->second;
            m["ceiling"] = ceiling;
        } else {
            m["ceiling"] = nullptr;
        }
    } catch (const ECalculationError& e) {
        m["problem"] = Cp932ToUtf8(e.Message);
        return m;
    }
    Json perHall = Json::array();
    for (const PocketHall& hall : halls)
        perHall.push_back(SheetHallJson(sheet, hall));
    m["halls"] = perHall;
    return m;
}

// JSON inside a script element: "<" never appears raw, so no text of a name can close the
// element or open a comment.
std::string ForScriptElement(const std::string& json)
{
    std::string out;
    out.reserve(json.size());
    for (char c : json) {
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    }
    return out;
}

void ReplaceOnce(std::string& text, std::string_view marker, std::string_view with)
{
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        throw std::logic_error("the pocket page's template lacks a marker");
    text.replace(at, marker.size(), with);
}

} // namespace

std::string PocketDataJson(const PocketSources& sources, const std::string& writtenAt)
{
    Json data;
    data["format"] = 1;
    data["written"] = writtenAt;
    Json halls = Json::array();
    for (const PocketHall& hall : sources.Halls)
        halls.push_back(HallJson(hall));
    data["halls"] = halls;
    Json machines = Json::array();
    for (const PocketClassicMachine& entry : sources.Classic)
        if (Json m = ClassicJson(entry, sources.Halls); !m.is_null())
            machines.push_back(std::move(m));
    for (const PocketSheetMachine& entry : sources.Sheets)
        machines.push_back(SheetJson(entry, sources.Halls));
    data["machines"] = machines;
    return data.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string PocketTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string BuildPocketPage(const PocketSources& sources, const std::string& writtenAt)
{
    std::string page(PocketResources::Html);
    // The data last: a name in it may read like a marker.
    ReplaceOnce(page, "/*POCKET_JS*/", PocketResources::Js);
    ReplaceOnce(page, "/*POCKET_CSS*/", PocketResources::Css);
    ReplaceOnce(page, "/*POCKET_DATA*/", ForScriptElement(PocketDataJson(sources, writtenAt)));
    return page;
}
