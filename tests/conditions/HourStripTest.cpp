// The hour strip's editing rules: loading a set, the clamping setters, the cell clicks and the
// mouse state machine.
#include <gtest/gtest.h>

#include <random>

#include "conditions/ConditionStore.h"
#include "conditions/HourStrip.h"
#include "platform/Cp932.h"

namespace
{

// The pattern goes through DecodePattern as kind 0, so a text of fewer than sixteen characters
// would silently become the default day.
ConditionSet SetWith(const char* slotKind, int playStart, int playEnd)
{
    ConditionSet set = DefaultConditions();
    set.SlotKind = DecodePattern(slotKind, 0);
    set.PlayStart = playStart;
    set.PlayEnd = playEnd;
    return set;
}

// The opening hours are one run of open slots holding the play time.
::testing::AssertionResult Consistent(const THourStrip& s)
{
    // Both ends of each range are inclusive, so equal ends are a valid range of one slot. The loop
    // below then ties the two forms of the opening hours together: a slot's kind is non-zero
    // exactly when it lies in OpenFirst..OpenLast, and kinds 1 and 2 both count as open.
    if (!(0 <= s.OpenFirst && s.OpenFirst <= s.WorkPlayStart && s.WorkPlayStart <= s.WorkPlayEnd &&
          s.WorkPlayEnd <= s.OpenLast && s.OpenLast <= 15))
        return ::testing::AssertionFailure()
               << "open " << s.OpenFirst << ".." << s.OpenLast << " play " << s.WorkPlayStart
               << ".." << s.WorkPlayEnd;
    for (int i = 0; i < HourSlots; ++i) {
        const bool open = s.OpenFirst <= i && i <= s.OpenLast;
        if (open != (s.WorkSlotKind[i] != 0))
            return ::testing::AssertionFailure()
                   << "slot " << i << " is " << EncodePattern(s.WorkSlotKind);
    }
    return ::testing::AssertionSuccess();
}

struct LoadCase {
    // Becomes part of the test's name, so it must be unique in its table and hold letters and
    // digits only.
    const char* Name;
    const char* SlotKind;
    int PlayStart, PlayEnd;
    const char* ExpectedKinds;
    int PlayStartShown, PlayEndShown;
};

class HourStripLoad : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(HourStripLoad, ShowsAConsistentDayAndStoresIt)
{
    const LoadCase& c = GetParam();
    THourStrip strip;
    strip.DrawStrip(SetWith(c.SlotKind, c.PlayStart, c.PlayEnd));
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), c.ExpectedKinds);
    EXPECT_EQ(strip.WorkPlayStart, c.PlayStartShown);
    EXPECT_EQ(strip.WorkPlayEnd, c.PlayEndShown);
    EXPECT_TRUE(Consistent(strip));

    // Starts from the default set, so the corrected day can only get there through StoreInto.
    ConditionSet stored = DefaultConditions();
    strip.StoreInto(stored);
    EXPECT_EQ(EncodePattern(stored.SlotKind), c.ExpectedKinds);
    EXPECT_EQ(stored.PlayStart, c.PlayStartShown);
    EXPECT_EQ(stored.PlayEnd, c.PlayEndShown);
}

// Where opening hours and play time disagree, the opening hours give way. In PlayBeforeOpening
// slots 4 to 7 are open but play runs from 2 to 9, so slots 2, 3, 8 and 9 open as normal time and
// slot 7 keeps its service kind. A gap between open slots is filled, a play time beyond the day is
// cut to 0..15, and reversed ends are put in order.
INSTANTIATE_TEST_SUITE_P(
    Sets, HourStripLoad,
    ::testing::Values(
        LoadCase{"Default", "0011111111111100", 2, 9, "0011111111111100", 2, 9},
        LoadCase{"ServiceKept", "0012211111111122", 4, 15, "0012211111111122", 4, 15},
        LoadCase{"ClosedSlotInside", "0011101111111100", 2, 9, "0011111111111100", 2, 9},
        LoadCase{"NothingOpen", "0000000000000000", 2, 9, "0011111111000000", 2, 9},
        LoadCase{"PlayBeforeOpening", "0000111200000000", 2, 9, "0011111211000000", 2, 9},
        LoadCase{"PlayOutsideTheDay", "0011111111111100", -3, 40, "1111111111111111", 0, 15},
        LoadCase{"PlayBackwards", "0011111111111100", 9, 2, "0011111111111100", 2, 9}),
    [](const auto& row) { return std::string(row.param.Name); });

// Each step starts from the default day: open 2..13 (10:00-22:00), play 2..9.
struct SetterCase {
    const char* Name;
    // A plain function pointer, so the lambdas in the table can't capture anything; each works
    // only on the strip it is given.
    int (*Step)(THourStrip&);
    // The slot the setter settled on, which after clamping may not be the one asked for.
    int Result;
    const char* Kinds;
    int PlayStart, PlayEnd;
};

class HourStripSetters : public ::testing::TestWithParam<SetterCase>
{
};

TEST_P(HourStripSetters, ClampSoThePlayTimeStaysOpen)
{
    const SetterCase& c = GetParam();
    THourStrip strip;
    strip.DrawStrip(DefaultConditions());
    EXPECT_EQ(c.Step(strip), c.Result);
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), c.Kinds);
    EXPECT_EQ(strip.WorkPlayStart, c.PlayStart);
    EXPECT_EQ(strip.WorkPlayEnd, c.PlayEnd);
    EXPECT_TRUE(Consistent(strip));
}

// A single edge stops at its neighbour and never pushes it: the opening asked for slot 7 stays at
// play start 2, and the play start asked for 12 stops at play end 9.
INSTANTIATE_TEST_SUITE_P(
    Steps, HourStripSetters,
    ::testing::Values(
        SetterCase{"OpeningStopsAtPlayStart", [](THourStrip& s) { return s.SetOpenFirst(7); }, 2,
                   "0011111111111100", 2, 9},
        SetterCase{"OpeningEarlier", [](THourStrip& s) { return s.SetOpenFirst(-5); }, 0,
                   "1111111111111100", 2, 9},
        SetterCase{"ClosingStopsAtPlayEnd", [](THourStrip& s) { return s.SetOpenLast(4); }, 9,
                   "0011111111000000", 2, 9},
        SetterCase{"ClosingAtMidnight", [](THourStrip& s) { return s.SetOpenLast(99); }, 15,
                   "0011111111111111", 2, 9},
        SetterCase{"PlayStartNotBeforeOpening", [](THourStrip& s) { return s.SetPlayStart(0); }, 2,
                   "0011111111111100", 2, 9},
        SetterCase{"PlayStartNotAfterPlayEnd", [](THourStrip& s) { return s.SetPlayStart(12); }, 9,
                   "0011111111111100", 9, 9},
        SetterCase{"PlayEndNotAfterClosing", [](THourStrip& s) { return s.SetPlayEnd(15); }, 13,
                   "0011111111111100", 2, 13},
        SetterCase{"PlayEndNotBeforePlayStart", [](THourStrip& s) { return s.SetPlayEnd(-1); }, 2,
                   "0011111111111100", 2, 2},
        SetterCase{"WindowStopsAtClosing",
                   [](THourStrip& s) {
                       // The window keeps its length of eight slots. With 13 as the last open slot
                       // it can start no later than 13 - 7 = 6.
                       s.MovePlayWindow(11);
                       return s.WorkPlayStart;
                   },
                   6, "0011111111111100", 6, 13},
        SetterCase{"WindowStopsAtOpening",
                   [](THourStrip& s) {
                       s.MovePlayWindow(-4);
                       return s.WorkPlayStart;
                   },
                   2, "0011111111111100", 2, 9}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(HourStripEdit, OpeningHoursMovedBackCloseSlotsWhateverTheirKind)
{
    THourStrip strip;
    strip.DrawStrip(DefaultConditions());
    strip.SetOpenFirst(0);
    // Turns slot 0 into service time, so that closing it has a kind to lose.
    strip.ToggleSlotKind(0, false);
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), "2111111111111100");
    strip.SetOpenFirst(2);
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), "0011111111111100");
    // The reopened slot is normal time: closing doesn't remember that it was service time before.
    strip.SetOpenFirst(0);
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), "1111111111111100");
}

TEST(HourStripEdit, CellsSwitchAndServiceRulesCycle)
{
    THourStrip strip;
    ConditionSet set = DefaultConditions();
    set.SRule[4] = 7; // no item names it; only a hand-edited file holds one
    strip.DrawStrip(set);

    strip.ToggleSlotKind(3, false);
    strip.ToggleSlotKind(0, false);  // closed stays closed
    strip.ToggleSlotKind(-1, false); // left of the strip
    strip.ToggleSlotKind(16, false); // right of it
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), "0012111111111100");

    std::vector<std::string> labels;
    // The label is read before each step, so four rounds show the rules 0, 1, 2 and then 0 again.
    for (int i = 0; i < 4; ++i) {
        labels.push_back(strip.ServiceLabel(3));
        strip.CycleServiceRule(3);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"LN", Sj(u8"持"), Sj(u8"無"), "LN"}));
    strip.CycleServiceRule(5); // normal time: no rule to step
    EXPECT_EQ(strip.WorkSRule[5], 0);

    // Only now is slot 4 service time, and its odd rule has survived the load. The label shows the
    // bare number, and one step brings it back to the first rule.
    strip.ToggleSlotKind(4, false);
    EXPECT_EQ(strip.ServiceLabel(4), "7");
    strip.CycleServiceRule(4);
    EXPECT_EQ(strip.ServiceLabel(4), "LN");
}

TEST(HourStripEdit, FullyUnlimitedLeavesOnlyForcedSwitches)
{
    THourStrip strip;
    strip.DrawStrip(SetWith("0012111111111100", 2, 9));
    strip.FullyUnlimited = true;
    strip.ToggleSlotKind(2, false);
    strip.CycleServiceRule(3);
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), "0012111111111100");
    EXPECT_EQ(strip.WorkSRule[3], 0);
    // The second argument forces the switch, which still works while plain clicks and rule steps
    // are ignored.
    strip.ToggleSlotKind(3, true);
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), "0011111111111100");
}

TEST(HourStripMouse, PlayRowDragWaitsForTheThresholdAndFollowsOnlyOverTheImage)
{
    THourStrip strip;
    strip.DrawStrip(DefaultConditions()); // bar from x 87 to 319
    strip.DragThreshold = 5;
    strip.MouseDown(StripButton::Left, 150, 60);
    EXPECT_EQ(strip.DragMode, 2);
    // The grip inside the bar: 150 - 87 = 63. Keeping it stops the bar from jumping to the pointer
    // when the drag begins.
    EXPECT_EQ(strip.DragOffset, 63);
    strip.MouseMove(153, 60, true);
    EXPECT_FALSE(strip.Dragging());
    // Slots are 29 pixels wide and slot 0 starts at x 29. The pointer at 237 less the grip of 63
    // gives 174 = 6 * 29, the left edge of slot 5.
    strip.MouseMove(150 + 3 * 29, 60, true);
    EXPECT_TRUE(strip.Dragging());
    EXPECT_EQ(strip.WorkPlayStart, 5);
    strip.MouseMove(600, 60, false); // off the picture: the bar stays
    EXPECT_EQ(strip.WorkPlayStart, 5);
    strip.MouseUp();
    // Without a button held, moving over the old place must not pull the bar back.
    strip.MouseMove(150, 60, true);
    EXPECT_EQ(strip.WorkPlayStart, 5);
    EXPECT_EQ(strip.WorkPlayEnd, 12);
}

TEST(HourStripMouse, EdgeDragsBeginAtOnceButAPressAloneChangesNothing)
{
    THourStrip strip;
    strip.DrawStrip(DefaultConditions());
    strip.MouseDown(StripButton::Left, 80, 30); // 7 pixels left of the opening edge at 87
    EXPECT_TRUE(strip.Dragging());
    EXPECT_EQ(strip.DragMode, 3);
    EXPECT_EQ(EncodePattern(strip.WorkSlotKind), "0011111111111100");
    // One pixel is enough, as no threshold applies to an edge: x 81 lies in slot 1, which spans 58
    // to 87, so the opening moves there.
    strip.MouseMove(81, 30, true);
    EXPECT_EQ(strip.OpenFirst, 1);
    strip.MouseUp();

    strip.MouseDown(StripButton::Left, 90, 65); // play start edge at 87
    EXPECT_EQ(strip.DragMode, 0);
    EXPECT_FALSE(strip.Dragging());
    // The row matters as much as the edge: at x 90 a y of 65 still meets the play bar, while 70 is
    // below it.
    EXPECT_EQ(strip.CursorAt(90, 65), StripCursor::Split);
    EXPECT_EQ(strip.CursorAt(150, 65), StripCursor::Move);
    EXPECT_EQ(strip.CursorAt(150, 30), StripCursor::Normal);
    EXPECT_EQ(strip.CursorAt(90, 70), StripCursor::Normal);
}

// Whatever the user does with the mouse, the day stays consistent after every event.
TEST(HourStripMouse, RandomPressesAndDragsKeepTheInvariants)
{
    // The fixed seed makes a failure repeatable with one build. Another library or compiler may
    // produce other events, since the distribution's method and the order of the x and y draws
    // aren't fixed by the standard.
    std::mt19937 random(20240607);
    // The ranges reach past the strip on all sides. Of the ten kinds 0 is a left press, 1 another
    // button, 2 a release and 3 a move off the picture; the other six move over it, so drags get
    // long enough to matter.
    std::uniform_int_distribution<int> x(-40, 580), y(-10, 100), what(0, 9);
    THourStrip strip;
    strip.DrawStrip(SetWith("0012211111111200", 3, 8));
    for (int event = 0; event < 20000; ++event) {
        const int kind = what(random);
        if (kind == 0)
            strip.MouseDown(StripButton::Left, x(random), y(random));
        else if (kind == 1)
            strip.MouseDown(StripButton::Other, x(random), y(random));
        else if (kind == 2)
            strip.MouseUp();
        else
            strip.MouseMove(x(random), y(random), kind != 3);
        // Switches the mode at intervals that don't follow the mouse, so it can also change in the
        // middle of a drag; the first switch comes after event 0.
        if (event % 997 == 0)
            strip.FullyUnlimited = !strip.FullyUnlimited;
        // ASSERT ends the run at the first broken event, whose number then points to the step that
        // did the damage.
        ASSERT_TRUE(Consistent(strip)) << "after event " << event;
    }
}

} // namespace
