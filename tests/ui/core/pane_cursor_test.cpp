// A result pane's caret, selection and top row under its keys, as both views use them.
#include "ui/core/pane_cursor.h"

#include <gtest/gtest.h>

namespace ferlo::core {
namespace {

TEST(StepByKey, MovesTheCaretTheViewAndTheSelection) {
    // 100 rows, 10 in view.
    const PaneRows rows{100, 10};
    // A PaneCursor is written as {top row, caret, anchor}; the rows from anchor to caret are the
    // selection, and equal values mean there is none.
    struct Case {
        const char* what;
        PaneCursor from;
        PaneKey key;
        bool shift, control;
        PaneCursor to;
        Sideways sideways;
    };
    // With 100 rows and 10 in view the top row goes no further than 90 and the caret no further
    // than 99. Page down moves both by 10, so {5, 7, 7} gives {15, 17, 17}, while {88, 95, 95}
    // would reach 98 and 105 and is cut to {90, 99, 99}. Without shift the anchor follows the
    // caret; with shift it stays, as in {0, 3, 3} to {0, 4, 3}.
    const Case cases[] = {
        {"down inside the view", {0, 3, 3}, PaneKey::Down, false, false, {0, 4, 4}, Sideways::Stay},
        {"down off the view's bottom",
         {0, 9, 9},
         PaneKey::Down,
         false,
         false,
         {1, 10, 10},
         Sideways::Stay},
        {"up at the first row", {0, 0, 0}, PaneKey::Up, false, false, {0, 0, 0}, Sideways::Stay},
        {"up off the view's top",
         {20, 20, 20},
         PaneKey::Up,
         false,
         false,
         {19, 19, 19},
         Sideways::Stay},
        {"shift down selects", {0, 3, 3}, PaneKey::Down, true, false, {0, 4, 3}, Sideways::Stay},
        {"page down moves view and caret",
         {5, 7, 7},
         PaneKey::PageDown,
         false,
         false,
         {15, 17, 17},
         Sideways::Stay},
        {"page down near the end",
         {88, 95, 95},
         PaneKey::PageDown,
         false,
         false,
         {90, 99, 99},
         Sideways::Stay},
        {"page up near the start",
         {4, 6, 6},
         PaneKey::PageUp,
         false,
         false,
         {0, 0, 0},
         Sideways::Stay},
        {"home moves only sideways",
         {30, 35, 35},
         PaneKey::Home,
         false,
         false,
         {30, 35, 35},
         Sideways::Start},
        {"control home to the first row",
         {30, 35, 35},
         PaneKey::Home,
         false,
         true,
         {0, 0, 0},
         Sideways::Start},
        {"control shift end selects to the last row",
         {30, 35, 35},
         PaneKey::End,
         true,
         true,
         {90, 99, 35},
         Sideways::End},
        {"left and right move only sideways",
         {2, 3, 3},
         PaneKey::Right,
         false,
         false,
         {2, 3, 3},
         Sideways::CharForward},
        {"a key drops the selection",
         {0, 5, 2},
         PaneKey::Up,
         false,
         false,
         {0, 4, 4},
         Sideways::Stay},
        {"select all", {40, 45, 45}, PaneKey::SelectAll, false, true, {90, 99, 0}, Sideways::Stay},
    };
    for (const Case& c : cases) {
        const PaneStep step = StepByKey(c.from, c.key, c.shift, c.control, rows);
        EXPECT_EQ(step.cursor, c.to) << c.what;
        EXPECT_EQ(step.sideways, c.sideways) << c.what;
    }
    // A pane with fewer rows than it shows, and an empty one, never scroll.
    EXPECT_EQ(StepByKey({0, 2, 2}, PaneKey::PageDown, false, false, {5, 10}).cursor,
              (PaneCursor{0, 4, 4}));
    // An empty pane has no last row to stop at, so the caret stays at 0 instead of taking the row
    // count minus one.
    EXPECT_EQ(StepByKey({0, 0, 0}, PaneKey::Down, false, false, {0, 10}).cursor, PaneCursor{});
}

TEST(ShowRow, PutsTheRowAFewRowsBelowTheTopAndKeepsTheLastPageFull) {
    // In a view of 20 the target gets three rows above it, so row 50 gives top 47. A view of 8
    // allows only a quarter, 2 rows, so the top is 48. Row 98 would give 95, but the last full
    // page starts at 100 - 20 = 80. Row 500 does not exist and is cut to 99.
    EXPECT_EQ(ShowRow(50, {100, 20}), (PaneCursor{47, 50, 50}));
    EXPECT_EQ(ShowRow(50, {100, 8}), (PaneCursor{48, 50, 50})) << "a quarter of a short view";
    EXPECT_EQ(ShowRow(1, {100, 20}), (PaneCursor{0, 1, 1}));
    EXPECT_EQ(ShowRow(98, {100, 20}), (PaneCursor{80, 98, 98}));
    EXPECT_EQ(ShowRow(500, {100, 20}), (PaneCursor{80, 99, 99}));
}

TEST(PaneCursor, SelectsTheRowsBetweenAnchorAndCaretOnlyWhenTheyDiffer) {
    // The caret stands above the anchor here, so the selection must not depend on which of the two
    // comes first; both end rows belong to it.
    const PaneCursor upwards{0, 3, 7};
    EXPECT_FALSE(upwards.Selects(2));
    EXPECT_TRUE(upwards.Selects(3));
    EXPECT_TRUE(upwards.Selects(7));
    EXPECT_FALSE(upwards.Selects(8));
    EXPECT_FALSE((PaneCursor{0, 4, 4}).Selects(4));
}

}  // namespace
}  // namespace ferlo::core
