#pragma once
// A result pane's caret, selection and top row, and what the keys and a click do to them,
// for every view: a pane hands its key here and shows the place that comes back. Rows are
// ints, as the toolkits' scroll positions are.

#include <cstdint>

namespace ferlo::core {

enum class PaneKey : std::uint8_t { Up, Down, PageUp, PageDown, Home, End, Left, Right, SelectAll };

// Where a key moves the text sideways.
enum class Sideways : std::uint8_t { Stay, Start, End, CharBack, CharForward };

// How many rows the pane has, and how many it shows at once.
struct PaneRows {
    int count = 0;
    int visible = 1;
};

struct PaneCursor {
    int first = 0;  // the top row in view
    int caret = 0;
    int anchor = 0;  // where the selection starts; at the caret: nothing is selected

    bool HasSelection() const { return anchor != caret; }
    int SelectionFirst() const { return anchor < caret ? anchor : caret; }
    int SelectionLast() const { return anchor < caret ? caret : anchor; }
    // True for the rows of a selection of more than the caret's row.
    bool Selects(int row) const {
        return HasSelection() && row >= SelectionFirst() && row <= SelectionLast();
    }
    friend bool operator==(const PaneCursor&, const PaneCursor&) = default;
};

// The top row kept where the last rows still fill the pane.
int ClampFirst(int first, PaneRows rows);

// The caret to `row` (kept on a row), the selection kept from its anchor when `extend`, the
// top row moved only as far as needed to show the caret.
PaneCursor CaretTo(PaneCursor cursor, int row, bool extend, PaneRows rows);

// The caret on `row`, nothing selected, the row a few rows below the top, so that the lines
// before a difference show too.
PaneCursor ShowRow(int row, PaneRows rows);

struct PaneStep {
    PaneCursor cursor;
    Sideways sideways = Sideways::Stay;
};

// A key in the pane: Up and Down move the caret, Page Up and Page Down the view and the
// caret by a page, Home and End the text to its start or end (with Control the caret to the
// first or last row too), Left and Right the text by a character; Shift extends the
// selection; Select all selects every row.
PaneStep StepByKey(PaneCursor cursor, PaneKey key, bool shift, bool control, PaneRows rows);

}  // namespace ferlo::core
