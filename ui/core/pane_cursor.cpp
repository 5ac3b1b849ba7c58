/*
 * Computes where a pane's caret, selection and top row go, without touching a window. StepByKey
 * turns a key into a target row and passes it to CaretTo, which keeps the caret on a row and in
 * view; ClampFirst bounds the scrolling throughout.
 */
#include "ui/core/pane_cursor.h"

#include <algorithm>

namespace ferlo::core {

namespace {

constexpr int kRowsAboveShown = 3;

int LastRow(PaneRows rows) {
    return std::max(0, rows.count - 1);
}

}  // namespace

int ClampFirst(int first, PaneRows rows) {
    // The inner max keeps the upper bound from falling below 0 when all rows fit; std::clamp needs
    // ordered bounds.
    return std::clamp(first, 0, std::max(0, rows.count - rows.visible));
}

PaneCursor CaretTo(PaneCursor cursor, int row, bool extend, PaneRows rows) {
    cursor.caret = std::clamp(row, 0, LastRow(rows));
    if (!extend) cursor.anchor = cursor.caret;
    if (cursor.caret < cursor.first) cursor.first = cursor.caret;
    // With 20 rows visible from row 0, a caret on row 25 moves the top to row 6.
    if (cursor.caret >= cursor.first + rows.visible) cursor.first = cursor.caret - rows.visible + 1;
    cursor.first = ClampFirst(cursor.first, rows);
    return cursor;
}

PaneCursor ShowRow(int row, PaneRows rows) {
    PaneCursor cursor;
    cursor.caret = cursor.anchor = std::clamp(row, 0, LastRow(rows));
    // A low pane gives up the rows above: 12 visible rows or more leave 3, 8 leave 2, 3 leave
    // none.
    cursor.first = ClampFirst(cursor.caret - std::min(kRowsAboveShown, rows.visible / 4), rows);
    return cursor;
}

PaneStep StepByKey(PaneCursor cursor, PaneKey key, bool shift, bool control, PaneRows rows) {
    const int page = rows.visible;
    switch (key) {
        case PaneKey::Up:
            return {CaretTo(cursor, cursor.caret - 1, shift, rows)};
        case PaneKey::Down:
            return {CaretTo(cursor, cursor.caret + 1, shift, rows)};
        case PaneKey::PageUp:
            // The view moves before the caret, so the caret keeps its height in the pane: top 40
            // and caret 45 become 20 and 25 with a page of 20.
            cursor.first = ClampFirst(cursor.first - page, rows);
            return {CaretTo(cursor, cursor.caret - page, shift, rows)};
        case PaneKey::PageDown:
            cursor.first = ClampFirst(cursor.first + page, rows);
            return {CaretTo(cursor, cursor.caret + page, shift, rows)};
        case PaneKey::Home:
            return {control ? CaretTo(cursor, 0, shift, rows) : cursor, Sideways::Start};
        case PaneKey::End:
            return {control ? CaretTo(cursor, LastRow(rows), shift, rows) : cursor, Sideways::End};
        case PaneKey::Left:
            return {cursor, Sideways::CharBack};
        case PaneKey::Right:
            return {cursor, Sideways::CharForward};
        case PaneKey::SelectAll:
            cursor.anchor = 0;
            return {CaretTo(cursor, LastRow(rows), true, rows)};
    }
    return {cursor};
}

}  // namespace ferlo::core
