#pragma once
// The result as both views show it: rows of two lines side by side, each row of one kind,
// grouped into hunks (a Normal or Hard mode region, closed by its arrow row; an Aligned mode
// hunk, opened by its header row), and the entries of the list beside the panes. Plain data;
// the texts stay in the caller's lists.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/image_layout.h"
#include "ui/core/line_view.h"

namespace ferlo::core {

enum class Side : std::uint8_t { Left, Right };

// What a row is. Inserted rows have a filler on the left, deleted rows on the right.
enum class RowKind : std::uint8_t { Changed, Inserted, Deleted, Moved, HunkHeader, HunkEnd };

// What one side of a row shows: the row's kind, or Filler for the empty side.
enum class LineKind : std::uint8_t {
    Changed,
    Inserted,
    Deleted,
    Moved,
    Filler,
    HunkHeader,
    HunkEnd,
};

LineKind SideKindOf(RowKind kind, Side side);

struct Hunk {
    std::size_t first = 0;            // its first row
    std::size_t end = 0;              // one past its last row
    RowKind kind = RowKind::Changed;  // Changed when its rows are of more than one kind
};

// A line of the list beside the panes; entries without a hunk (a header field that changed)
// only inform and come after those with one, which are in the order of their hunks.
struct ListEntry {
    std::string text;  // empty: named by where its hunk starts (EntryText)
    std::optional<std::size_t> hunk;
};

class ResultModel {
  public:
    ResultModel() = default;
    // `kinds` has one entry per row of `left` and `right` (which have the same length);
    // `hunks` cover rows in order without overlapping.
    ResultModel(LineView left, LineView right, std::vector<RowKind> kinds, std::vector<Hunk> hunks,
                std::vector<ListEntry> entries, ImageLayout layout1, ImageLayout layout2);

    std::size_t RowCount() const { return m_kinds.size(); }
    bool Empty() const { return m_kinds.empty(); }
    RowKind KindOf(std::size_t row) const { return m_kinds[row]; }
    LineKind SideKind(std::size_t row, Side side) const;
    std::string_view Text(std::size_t row, Side side) const;
    LineView Lines(Side side) const { return side == Side::Left ? m_left : m_right; }

    const std::vector<Hunk>& Hunks() const { return m_hunks; }
    // The hunk whose rows hold `row`, if any.
    std::optional<std::size_t> HunkAt(std::size_t row) const;
    const std::vector<ListEntry>& Entries() const { return m_entries; }
    // An entry's text; one named by its hunk's place is worked out only when asked for, so a
    // result of many hunks costs nothing until its list shows them.
    std::string EntryText(std::size_t entry) const;
    // The list entry a hunk comes under: the last one at or before it (a changed function's
    // entry stands at its first hunk), if any.
    std::optional<std::size_t> EntryOfHunk(std::size_t hunk) const;

    const ImageLayout& Layout(Side side) const {
        return side == Side::Left ? m_layout1 : m_layout2;
    }

  private:
    LineView m_left;
    LineView m_right;
    std::vector<RowKind> m_kinds;
    std::vector<Hunk> m_hunks;
    std::vector<ListEntry> m_entries;
    ImageLayout m_layout1;
    ImageLayout m_layout2;
};

// The model of a Normal or Hard mode result: a row whose left line is the (empty) filler is
// inserted, one whose right line is the filler deleted, any other changed; each arrow row
// closes a hunk, which one list entry names by its first address (in File 1's terms:
// "00401A20  .text+A20").
ResultModel RegionModel(LineView left, LineView right, ImageLayout layout1, ImageLayout layout2);

}  // namespace ferlo::core
