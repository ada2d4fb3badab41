// The hour strip's working state, its editing rules and its picture.
#include "conditions/HourStrip.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "conditions/ConditionStore.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

// How close to an edge (in pixels) a press grabs it.
constexpr int EdgeGrab = 10;

bool InHourRow(int y)
{
    return 20 <= y && y <= 40;
}
// Rows 41 to 49 belong to neither band, so a press between the hour row and the play bar does
// nothing.
bool InPlayRow(int y)
{
    return 50 <= y && y <= 70;
}

bool NearEdge(int x, int edge)
{
    return edge - EdgeGrab <= x && x <= edge + EdgeGrab;
}

} // namespace

// Loading the defaults makes the slot pattern agree with the opening hours before any set is
// drawn; the member initialisers alone leave every slot closed.
THourStrip::THourStrip()
{
    DrawStrip(DefaultConditions());
}

void THourStrip::DrawStrip(const ConditionSet& set)
{
    WorkSlotKind = set.SlotKind;
    WorkNRule = set.NRule;
    WorkSRule = set.SRule;
    // With no open slot these stay at 16 and -1. SetOpenFirst then clamps 16 down to the play
    // start and SetOpenLast raises -1 to the play end, which opens just the play time.
    OpenFirst = HourSlots;
    OpenLast = -1;
    for (int i = 0; i < HourSlots; ++i) {
        if (WorkSlotKind[i] != 0) {
            OpenFirst = std::min(OpenFirst, i);
            OpenLast = i;
        }
    }
    int playStart = std::clamp<int>(set.PlayStart, 0, HourSlots - 1);
    int playEnd = std::clamp<int>(set.PlayEnd, 0, HourSlots - 1);
    if (playStart > playEnd)
        std::swap(playStart, playEnd);
    // Must be set before the opening setters run, because they clamp against the play time. Slots
    // 2..5 open with play time 8..10 become 2..10 open.
    WorkPlayStart = playStart;
    WorkPlayEnd = playEnd;
    // With the play time in the day, these widen the opening hours over it and leave the
    // play time as stored.
    SetOpenFirst(OpenFirst);
    SetOpenLast(OpenLast);
    SetPlayStart(playStart);
    SetPlayEnd(playEnd);
    FPending = false;
    FDragging = false;
}

// Only these five fields are written; the rest of `set` stays as the caller had it.
void THourStrip::StoreInto(ConditionSet& set) const
{
    set.SlotKind = WorkSlotKind;
    set.NRule = WorkNRule;
    set.SRule = WorkSRule;
    set.PlayStart = WorkPlayStart;
    set.PlayEnd = WorkPlayEnd;
}

int THourStrip::SetOpenFirst(int slot)
{
    int v = slot;
    if (v <= 0)
        v = 0;
    else if (v >= WorkPlayStart)
        v = WorkPlayStart;
    else if (v > OpenLast)
        v = OpenLast;
    // Newly opened slots become normal time, while slots already marked as service keep their 2. A
    // service hour that is closed and reopened therefore returns as normal time, though its
    // WorkSRule entry survives. The loop stops at OpenLast so that later slots stay closed.
    for (int i = 0; i <= OpenLast; ++i) {
        if (i < v)
            WorkSlotKind[i] = 0;
        else if (WorkSlotKind[i] == 0)
            WorkSlotKind[i] = 1;
    }
    OpenFirst = v;
    if (v > WorkPlayStart)
        SetPlayStart(v);
    return v;
}

int THourStrip::SetOpenLast(int slot)
{
    int v = slot;
    if (v >= HourSlots - 1)
        v = HourSlots - 1;
    else if (v <= WorkPlayEnd)
        v = WorkPlayEnd;
    else if (v < OpenFirst)
        v = OpenFirst;
    // Mirror of the loop in SetOpenFirst: it runs down to OpenFirst, so the closed slots before
    // opening are left alone.
    for (int i = HourSlots - 1; i >= OpenFirst; --i) {
        if (i > v)
            WorkSlotKind[i] = 0;
        else if (WorkSlotKind[i] == 0)
            WorkSlotKind[i] = 1;
    }
    OpenLast = v;
    if (v < WorkPlayEnd)
        SetPlayEnd(v);
    return v;
}

int THourStrip::SetPlayStart(int slot)
{
    int v = slot;
    if (v <= OpenFirst)
        v = OpenFirst;
    else if (v > WorkPlayEnd)
        v = WorkPlayEnd;
    WorkPlayStart = v;
    return v;
}

int THourStrip::SetPlayEnd(int slot)
{
    int v = slot;
    if (v >= OpenLast)
        v = OpenLast;
    else if (v < WorkPlayStart)
        v = WorkPlayStart;
    WorkPlayEnd = v;
    return v;
}

// The clamp acts on the whole window. With play time 2..9 the length is 8; asked for slot 8 while
// OpenLast is 13, the start becomes 13 - 8 + 1 = 6 and the end 13.
void THourStrip::MovePlayWindow(int slot)
{
    const int length = WorkPlayEnd - WorkPlayStart + 1;
    int v = slot;
    if (v <= OpenFirst)
        v = OpenFirst;
    else if (v > OpenLast - length + 1)
        v = OpenLast - length + 1;
    WorkPlayStart = v;
    WorkPlayEnd = v + length - 1;
}

void THourStrip::ToggleSlotKind(int cell, bool forced)
{
    // The cell comes straight from a pointer position and can be -1 in the left margin or 16 and
    // above in the right one, so the bounds are tested before the array is read.
    if (cell < 0 || cell >= HourSlots || (FullyUnlimited && !forced))
        return;
    if (WorkSlotKind[cell] == 1)
        WorkSlotKind[cell] = 2;
    else if (WorkSlotKind[cell] == 2)
        WorkSlotKind[cell] = 1;
}

void THourStrip::CycleServiceRule(int cell)
{
    if (cell < 0 || cell >= HourSlots || FullyUnlimited || WorkSlotKind[cell] != 2)
        return;
    int& rule = WorkSRule[cell];
    // A stored rule outside 0..2 also restarts at 0.
    rule = (rule >= 0 && rule < 2) ? rule + 1 : 0;
}

// Decides what the press grabs; the positions change later, in MouseMove. Edges are tested before
// the interior, so a press within 10 pixels of an opening edge starts a drag and does not toggle
// the cell. Play row presses wait for DragThreshold, hour row edges drag at once.
void THourStrip::MouseDown(StripButton button, int x, int y)
{
    const int w = CellWidth;
    CurrentCell = x / w - 1;
    FPending = false;
    FDragging = false;
    if (button == StripButton::Left && InPlayRow(y)) {
        // Left edge of the first play cell and right edge of the last. With width 29 and play time
        // 2..9 they are 87 and 319.
        const int a = (WorkPlayStart + 1) * w;
        const int b = (WorkPlayEnd + 2) * w;
        if (NearEdge(x, a)) {
            DragMode = 0;
        } else if (NearEdge(x, b)) {
            DragMode = 1;
        } else if (a + EdgeGrab < x && x < b - EdgeGrab) {
            DragMode = 2;
            // Remembers where in the bar it was grabbed, so the window doesn't jump to put its
            // start under the pointer.
            DragOffset = x - a;
        } else {
            return;
        }
        FPending = true;
        FPressX = x;
        FPressY = y;
    } else if (button == StripButton::Left && InHourRow(y)) {
        const int a = (OpenFirst + 1) * w;
        const int b = (OpenLast + 2) * w;
        if (NearEdge(x, a)) {
            DragMode = 3;
            FDragging = true;
        } else if (NearEdge(x, b)) {
            DragMode = 4;
            FDragging = true;
        } else {
            ToggleSlotKind(CurrentCell, false);
        }
    } else if (button != StripButton::Left && InHourRow(y)) {
        CycleServiceRule(CurrentCell);
    }
}

void THourStrip::MouseMove(int x, int y, bool overImage)
{
    if (FPending &&
        (std::abs(x - FPressX) >= DragThreshold || std::abs(y - FPressY) >= DragThreshold)) {
        FPending = false;
        FDragging = true;
    }
    // Leaving the picture only suspends the drag; it resumes when the pointer returns with the
    // button still held.
    if (FDragging && overImage)
        ApplyDrag(x);
}

// Nothing is committed or undone here, since each move has already edited the working copies.
void THourStrip::MouseUp()
{
    FPending = false;
    FDragging = false;
}

void THourStrip::ApplyDrag(int x)
{
    // Integer division truncates toward zero, also left of the picture's origin.
    const int w = CellWidth;
    switch (DragMode) {
    case 0:
        SetPlayStart(x / w - 1);
        break;
    case 1:
        SetPlayEnd(x / w - 1);
        break;
    case 2:
        // Grabbed at x = 150 with the bar starting at 87, the offset is 63; at x = 179 this gives
        // (179 - 29 - 63) / 29 = 3, one hour later than slot 2.
        MovePlayWindow((x - w - DragOffset) / w);
        break;
    case 3:
        SetOpenFirst(x / w - 1);
        break;
    case 4:
        SetOpenLast(x / w - 1);
        break;
    }
}

// Uses the same edges and grab distance as MouseDown, so a change to one needs the other.
StripCursor THourStrip::CursorAt(int x, int y) const
{
    const int w = CellWidth;
    if (50 < y && y < 70) {
        const int a = (WorkPlayStart + 1) * w;
        const int b = (WorkPlayEnd + 2) * w;
        if (NearEdge(x, a) || NearEdge(x, b))
            return StripCursor::Split;
        if (a + EdgeGrab < x && x < b - EdgeGrab)
            return StripCursor::Move;
    } else if (20 < y && y < 40) {
        if (NearEdge(x, (OpenFirst + 1) * w) || NearEdge(x, (OpenLast + 2) * w))
            return StripCursor::Split;
    }
    return StripCursor::Normal;
}

StripCursor THourStrip::DragCursor() const
{
    return DragMode == 2 ? StripCursor::Move : StripCursor::Split;
}

// One pixel is left free at the right for the separator Picture draws: cell 2 spans 87 to 115 at
// width 29.
StripRect THourStrip::CellRect(int cell) const
{
    const int w = CellWidth;
    return {(cell + 1) * w, 20, (cell + 2) * w - 1, 38};
}

// `cell` must be 0..15; it is not checked here.
std::string THourStrip::ServiceLabel(int cell) const
{
    static const char8_t* const labels[] = {u8"LN", u8"持", u8"無"};
    const int rule = WorkSRule[cell];
    if (rule >= 0 && rule < 3)
        return Sj(labels[rule]);
    return FormatFloat("0", rule);
}

std::vector<StripShape> THourStrip::Picture(int width, int height) const
{
    using Kind = StripShape::Kind;
    const int w = CellWidth;
    std::vector<StripShape> shapes;
    auto fill = [&](StripRect r, StripColour c) { shapes.push_back({Kind::Fill, r, c, {}}); };
    auto text = [&](int x, int y, StripColour c, std::string t) {
        shapes.push_back({Kind::Text, {x, y, x, y}, c, std::move(t)});
    };

    fill({0, 0, width, height}, StripColour::ButtonFace);
    for (int i = 0; i < HourSlots; ++i) {
        const StripRect cell = CellRect(i);
        const int kind = WorkSlotKind[i];
        if (kind == 2) {
            fill(cell, StripColour::Red);
            text(cell.Left + 5, cell.Top + 1, StripColour::Black, ServiceLabel(i));
        } else if (kind != 0) {
            fill(cell, StripColour::Green);
        }
        if (i < HourSlots - 1)
            fill({cell.Right, 20, cell.Right + 1, 38}, StripColour::Black);
        text((i + 1) * w - 5, 5, StripColour::Black, FormatFloat("0", i + 8));
    }
    // The loop labels the start of each slot, 8 to 23; this is the end of the last one.
    text(17 * w - 7, 5, StripColour::Black, "24");

    // The frame around the hour row.
    const StripRect frame{w - 1, 19, 17 * w, 39};
    fill({frame.Left, frame.Top, frame.Right, frame.Top + 1}, StripColour::Black);
    fill({frame.Left, frame.Bottom - 1, frame.Right, frame.Bottom}, StripColour::Black);
    fill({frame.Left, frame.Top, frame.Left + 1, frame.Bottom}, StripColour::Black);
    fill({frame.Right - 1, frame.Top, frame.Right, frame.Bottom}, StripColour::Black);

    // The play bar over its shadow.
    const int a = (WorkPlayStart + 1) * w;
    const int b = (WorkPlayEnd + 2) * w;
    // The order matters: the shadow lies two pixels right and down, then the bar covers most of it
    // and the text comes last.
    shapes.push_back({Kind::RoundFill, {a + 2, 52, b + 2, 70}, StripColour::ButtonShadow, {}});
    shapes.push_back({Kind::RoundFill, {a, 50, b, 68}, StripColour::Blue, {}});
    text(a + 10, 53, StripColour::White, PlayLengthText());
    return shapes;
}

std::string THourStrip::OpeningHoursText() const
{
    // Slot i runs from i + 8 to i + 9 o'clock, hence the different offsets: slots 2..13 read as
    // 10:00 to 22:00.
    return Format(Sj(u8"営業時間 %i:00～%i:00").c_str(), OpenFirst + 8, OpenLast + 9);
}

std::string THourStrip::PlayTimeText() const
{
    return Format(Sj(u8"ﾌﾟﾚｰ時間 %i:00～%i:00").c_str(), WorkPlayStart + 8, WorkPlayEnd + 9);
}

std::string THourStrip::PlayLengthText() const
{
    return FormatFloat("0", WorkPlayEnd - WorkPlayStart + 1) + "h";
}
