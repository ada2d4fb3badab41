#pragma once
// The hour strip of the condition-set editor: a picture of the hall's sixteen hour slots on
// which the user sets the opening hours, which open hours are service time, each service
// hour's rule, and the player's play time, all with the mouse.
//
// THourStrip holds the working copies the strip edits (nothing reaches a ConditionSet before
// StoreInto), answers where the pointer is and what a press, a drag and a release do, and
// describes the picture as plain shapes in image pixels; the window draws those shapes and
// feeds it the mouse events. Everything scales with CellWidth (29 for the 538-pixel image):
//
//     x:  0   w   2w  ...          17w            y: 5 hour labels, 19..38 framed hour row,
//             | 8 | 9 | ... | 23 |24                 50..70 play row with the play bar
//
// Invariants after every operation, once loaded: 0 <= OpenFirst <= WorkPlayStart <=
// WorkPlayEnd <= OpenLast <= 15, and exactly the slots OpenFirst..OpenLast are open.
#include <string>
#include <vector>

#include "conditions/ConditionSet.h"

inline constexpr int PlayImageWidth = 538;
inline constexpr int PlayImageHeight = 90;

// Colours of the picture; the button colours are the system's, the others fixed.
enum class StripColour { ButtonFace, ButtonShadow, Black, White, Green, Red, Blue };
enum class StripCursor { Normal, Split, Move };
enum class StripButton { Left, Other };

// left <= x < right, top <= y < bottom.
struct StripRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const StripRect&) const = default;
};

// One element of the picture; the elements are painted in order.
struct StripShape {
    enum class Kind { Fill, RoundFill, Text };
    Kind Type = Kind::Fill;
    StripRect Rect; // Text: the text's top-left corner is (Left, Top)
    StripColour Colour = StripColour::Black;
    std::string Text; // CP932
};

// The corner size of the play bar's rounded rectangle.
inline constexpr int PlayBarCorner = 3;

class THourStrip
{
public:
    SlotPattern WorkSlotKind{}; // 0 closed, 1 normal time, 2 service time
    SlotPattern WorkNRule{};
    SlotPattern WorkSRule{};
    int OpenFirst = 2;
    int OpenLast = 13;
    int WorkPlayStart = 2;
    int WorkPlayEnd = 9;
    int CellWidth = PlayImageWidth / 18;
    int CurrentCell = -1;
    int DragMode = 0; // 0 play start, 1 play end, 2 whole play window, 3 opening, 4 closing
    int DragOffset = 0;
    // The normal-time rule is "完全無制限": there is no service time to set.
    bool FullyUnlimited = false;
    // Pixels the pointer must move before a press in the play row becomes a drag.
    int DragThreshold = 5;

    THourStrip();

    // Loads the working copies from a set. Closed slots inside the opening hours become
    // normal time, and the opening hours widen to hold the play time; a set without open
    // slots is opened over its play time. A play time outside the day or backwards (only a
    // hand-edited file holds one) is first brought into 0..15 and put in order.
    void DrawStrip(const ConditionSet& set);
    // Writes the working copies back: SlotKind, NRule, SRule, PlayStart, PlayEnd.
    void StoreInto(ConditionSet& set) const;

    // Each clamps its argument so that the invariants hold and returns the slot used.
    int SetOpenFirst(int slot);
    int SetOpenLast(int slot);
    int SetPlayStart(int slot);
    int SetPlayEnd(int slot);
    // Shifts the play time to start at `slot`, keeping its length, inside the opening hours.
    void MovePlayWindow(int slot);
    // Normal <-> service time; closed cells stay closed. Unless forced, does nothing while
    // FullyUnlimited.
    void ToggleSlotKind(int cell, bool forced);
    // LN -> 持 -> 無 -> LN on a service cell; nothing elsewhere or while FullyUnlimited.
    void CycleServiceRule(int cell);

    // The mouse, in image pixels. MouseMove is for moves with a button held; `overImage`
    // says whether the pointer is over the picture (a drag follows it only there).
    void MouseDown(StripButton button, int x, int y);
    void MouseMove(int x, int y, bool overImage);
    void MouseUp();
    bool Dragging() const { return FDragging; }
    // The cursor over the picture when no button is held, and the one a drag shows.
    StripCursor CursorAt(int x, int y) const;
    StripCursor DragCursor() const;

    // The whole picture for an image of the given size, background first.
    std::vector<StripShape> Picture(int width = PlayImageWidth, int height = PlayImageHeight) const;
    StripRect CellRect(int cell) const;
    // The texts beside the strip (CP932): "営業時間 10:00～22:00", "ﾌﾟﾚｰ時間 10:00～18:00".
    std::string OpeningHoursText() const;
    std::string PlayTimeText() const;
    // The text on the play bar: its length in hours, "8h".
    std::string PlayLengthText() const;
    // The label of a service cell: "LN", "持", "無" (the digit for a rule no item names).
    std::string ServiceLabel(int cell) const;

private:
    void ApplyDrag(int x);

    bool FPending = false; // a press in the play row waiting for the pointer to move
    bool FDragging = false;
    int FPressX = 0;
    int FPressY = 0;
};
