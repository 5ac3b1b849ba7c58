/*
 * Holds a finished comparison as paired rows, the hunks they fall into and the list entries that
 * lead to them. RegionModel builds one from two line lists in a single pass, cutting a hunk at
 * each arrow row. The lookups then search the sorted hunks and entries, and an entry without a
 * text of its own gets its title only when asked for.
 */
#include "ui/core/result_model.h"

#include <algorithm>
#include <utility>

#include "engine/foundation/hex_text.h"
#include "engine/same_offset/line_vocabulary.h"

namespace ferlo::core {

ResultModel::ResultModel(LineView left, LineView right, std::vector<RowKind> kinds,
                         std::vector<Hunk> hunks, std::vector<ListEntry> entries,
                         ImageLayout layout1, ImageLayout layout2)
    : m_left(left),
      m_right(right),
      m_kinds(std::move(kinds)),
      m_hunks(std::move(hunks)),
      m_entries(std::move(entries)),
      m_layout1(std::move(layout1)),
      m_layout2(std::move(layout2)) {}

LineKind SideKindOf(RowKind kind, Side side) {
    switch (kind) {
        case RowKind::Changed:
            return LineKind::Changed;
        case RowKind::Inserted:
            // A row spans both panes, so one with a line on a single side shows filler on the
            // other.
            return side == Side::Left ? LineKind::Filler : LineKind::Inserted;
        case RowKind::Deleted:
            return side == Side::Right ? LineKind::Filler : LineKind::Deleted;
        case RowKind::Moved:
            return LineKind::Moved;
        case RowKind::HunkHeader:
            return LineKind::HunkHeader;
        case RowKind::HunkEnd:
            return LineKind::HunkEnd;
    }
    return LineKind::Changed;
}

LineKind ResultModel::SideKind(std::size_t row, Side side) const {
    return SideKindOf(m_kinds[row], side);
}

std::string_view ResultModel::Text(std::size_t row, Side side) const {
    return Lines(side)[row];
}

std::optional<std::size_t> ResultModel::HunkAt(std::size_t row) const {
    // The hunk before the first one that starts after `row` is the only one that can hold it,
    // which needs hunks in row order without overlap. With hunks [0, 4) and [6, 9), row 5 finds
    // the first and fails its end check.
    const auto after = std::upper_bound(m_hunks.begin(), m_hunks.end(), row,
                                        [](std::size_t r, const Hunk& h) { return r < h.first; });
    if (after == m_hunks.begin()) return std::nullopt;
    const auto hunk = std::prev(after);
    if (row >= hunk->end) return std::nullopt;
    return static_cast<std::size_t>(hunk - m_hunks.begin());
}

std::optional<std::size_t> ResultModel::EntryOfHunk(std::size_t hunk) const {
    // Finds the last entry at or before `hunk`: with entries for hunks 0, 2 and 5, hunk 3 gives
    // entry 1. The binary search needs the entries ordered by hunk, with any that have no hunk at
    // the end.
    const auto after = std::partition_point(
        m_entries.begin(), m_entries.end(),
        [hunk](const ListEntry& entry) { return entry.hunk && *entry.hunk <= hunk; });
    if (after == m_entries.begin()) return std::nullopt;
    return static_cast<std::size_t>(after - m_entries.begin() - 1);
}

namespace {

RowKind RegionRowKind(std::string_view left, std::string_view right) {
    // An arrow on either side is enough to end the region, and it is tested first so that such a
    // row never counts as an insertion or deletion.
    if (left == kArrowLine1 || right == kArrowLine2) return RowKind::HunkEnd;
    // The filler line comes out of the clean-up empty.
    if (left.empty()) return RowKind::Inserted;
    if (right.empty()) return RowKind::Deleted;
    return RowKind::Changed;
}

// "00401A20  .text+A20": where a region starts, in File 1's terms.
std::string RegionTitle(LineView left, LineView right, const std::vector<RowKind>& kinds,
                        const Hunk& hunk, const ImageLayout& layout) {
    // The first line with an address names the region, the left side being tried before the right
    // in each row. Filler has no address to offer, so a region that starts with insertions takes
    // its title from the right side, still placed in the sections of `layout`.
    for (std::size_t row = hunk.first; row < hunk.end; ++row) {
        for (const Side side : {Side::Left, Side::Right}) {
            if (SideKindOf(kinds[row], side) == LineKind::Filler) continue;
            const std::optional<std::uint64_t> address =
                LineAddress(side == Side::Left ? left[row] : right[row]);
            if (!address) continue;
            std::string title = AddressText(*address, layout, AddressForm::VA);
            // With a listing base of 00400000 and .text at 1000, address 00401A20 has the RVA 1A20
            // and so the offset A20 in the section.
            const std::uint64_t rva = *address - layout.listingBase;
            if (const SectionPlace* section = layout.SectionOf(rva)) {
                title += "  " + section->name + "+" + Hex(rva - section->virtualAddress, 1);
            }
            return title;
        }
    }
    return "(no instructions)";
}

}  // namespace

std::string ResultModel::EntryText(std::size_t entry) const {
    const ListEntry& shown = m_entries[entry];
    // Without a hunk there is no region to name, so the stored text is returned even when empty.
    if (!shown.text.empty() || !shown.hunk) return shown.text;
    return RegionTitle(m_left, m_right, m_kinds, m_hunks[*shown.hunk], m_layout1);
}

ResultModel RegionModel(LineView left, LineView right, ImageLayout layout1, ImageLayout layout2) {
    // Lines of the longer side beyond the shorter one get no row, as each row reads both sides.
    const std::size_t rows = std::min(left.size(), right.size());
    std::vector<RowKind> kinds(rows);
    std::vector<Hunk> hunks;
    Hunk open;
    bool mixed = false;
    for (std::size_t row = 0; row < rows; ++row) {
        const RowKind kind = RegionRowKind(left[row], right[row]);
        kinds[row] = kind;
        if (kind == RowKind::HunkEnd) {
            // The arrow row belongs to the hunk it closes, and the next hunk starts right after
            // it, so the hunks cover the rows without gaps.
            open.end = row + 1;
            if (mixed) open.kind = RowKind::Changed;
            hunks.push_back(open);
            open = Hunk{row + 1, row + 1, RowKind::Changed};
            mixed = false;
            continue;
        }
        if (row == open.first) {
            // The first row sets the hunk's kind and a later row of another kind makes it Changed:
            // two deleted rows stay Deleted, a changed row after them does not. The arrow row has
            // no say.
            open.kind = kind;
        } else if (kind != open.kind) {
            mixed = true;
        }
    }
    // Rows after the last arrow (a result cut short) still make a hunk.
    if (open.first < rows) {
        open.end = rows;
        if (mixed) open.kind = RowKind::Changed;
        hunks.push_back(open);
    }
    std::vector<ListEntry> entries(hunks.size());
    // One entry for each hunk in the same order, as EntryOfHunk needs; the texts stay empty, so
    // EntryText builds the titles.
    for (std::size_t index = 0; index < hunks.size(); ++index) entries[index].hunk = index;
    return ResultModel(left, right, std::move(kinds), std::move(hunks), std::move(entries),
                       std::move(layout1), std::move(layout2));
}

}  // namespace ferlo::core
