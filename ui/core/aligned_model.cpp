/*
 * Turns an alignment result into what the window shows: rows for two panes, hunks to step through
 * and a list of entries. Each row goes to both stores and to the list of kinds together, so one
 * index fits all three. The result's own hunks come first, followed by one-row hunks for changes
 * that have none. Entries point to hunks by index and are counted in that same order, so Entries
 * and AlignedModel have to agree on it.
 */
#include "ui/core/aligned_model.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "engine/foundation/hex_text.h"

namespace ferlo::core {

namespace {

using aligned::AlignedHunk;
using aligned::AlignedResult;
using aligned::HunkKind;

// "changed main+1Eh: File 1 0040157E-00401591: explanation", each pane with its file's range.
// The explanation stands in a header row of its own, so that neither it nor the places are cut
// at the pane's edge.
std::string HeaderText(const AlignedHunk& hunk, const char* file, const aligned::HunkSide& side) {
    return std::string(aligned::HunkKindName(hunk.kind)) + " " + hunk.where + ": " + file + " " +
           Hex(side.start, 8) + "-" + Hex(side.end, 8);
}

constexpr std::string_view kExplanationIndent = "  ";

RowKind HunkRowKind(HunkKind kind) {
    switch (kind) {
        case HunkKind::Changed:
            return RowKind::Changed;
        case HunkKind::Inserted:
            return RowKind::Inserted;
        case HunkKind::Deleted:
            return RowKind::Deleted;
        case HunkKind::Moved:
            return RowKind::Moved;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return RowKind::Changed;
}

// The changed function a hunk lies in: its `where` is the function's name, or the name and
// "+offset".
class FunctionsByName {
  public:
    explicit FunctionsByName(const AlignedResult& result) {
        for (std::size_t index = 0; index < result.functions.size(); ++index) {
            // emplace does not overwrite, so of several functions with one name the first is
            // found.
            m_index.emplace(result.functions[index].name, index);
        }
    }
    // The whole text is tried first because a name may contain a plus itself, as "operator+" does.
    // Otherwise the part before the last plus is looked up: "main+1Eh" finds "main". Without a
    // match there is no function.
    std::optional<std::size_t> Of(std::string_view where) const {
        if (const auto whole = m_index.find(where); whole != m_index.end()) return whole->second;
        const std::size_t plus = where.rfind('+');
        if (plus == std::string_view::npos) return std::nullopt;
        const auto base = m_index.find(where.substr(0, plus));
        if (base == m_index.end()) return std::nullopt;
        return base->second;
    }

  private:
    // std::less<> allows a search by string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> m_index;
};

// What differs without a hunk of its own: a section one file lacks, a table entry changed, a
// header field changed (build noise left out). Each becomes a one-row hunk, so that the panes, F8
// and the export show it like any other difference.
struct Unhunked {
    std::string entry;        // its name in the list
    std::string left, right;  // its row's two sides
    RowKind kind;
};

std::vector<Unhunked> UnhunkedChanges(const AlignedResult& result) {
    std::vector<Unhunked> changes;
    for (const aligned::SectionResult& section : result.sections) {
        const bool added = section.status == aligned::SectionStatus::Added;
        if (!added && section.status != aligned::SectionStatus::Removed) continue;
        std::string text =
            "section " + section.name + " " + aligned::SectionStatusName(section.status);
        // The file that lacks the section gets an empty side: the left one for an added section,
        // the right one for a removed section.
        changes.push_back(added ? Unhunked{text, {}, text, RowKind::Inserted}
                                : Unhunked{text, text, {}, RowKind::Deleted});
    }
    // Indexed by the numeric value of the table change's kind, so the order here has to follow
    // that enumeration, and a kind added there needs a row here.
    constexpr RowKind kTableRows[] = {RowKind::Inserted, RowKind::Deleted, RowKind::Changed};
    for (const aligned::TableChange& table : result.tables) {
        const auto side = [&table](const std::string& value) {
            // A missing value leaves the side blank instead of showing the table's label with
            // nothing after it.
            return value.empty() ? std::string() : table.what + value;
        };
        changes.push_back({table.Text(), side(table.side1), side(table.side2),
                           kTableRows[static_cast<std::size_t>(table.kind)]});
    }
    for (const aligned::HeaderChange& header : result.headers) {
        if (header.noise) continue;
        changes.push_back({"header " + header.Description(),
                           "header " + header.field + ": " + header.Shown(1),
                           "header " + header.field + ": " + header.Shown(2), RowKind::Changed});
    }
    return changes;
}

// Lists a function once, at its first hunk: hunks at main+4h and main+1Eh share one entry that
// leads to the first. Hunks outside known functions get an entry each.
std::vector<ListEntry> Entries(const AlignedResult& result, const std::vector<Unhunked>& unhunked) {
    std::vector<ListEntry> entries;
    const FunctionsByName functions(result);
    std::vector<bool> listed(result.functions.size(), false);
    for (std::size_t h = 0; h < result.hunks.size(); ++h) {
        const AlignedHunk& hunk = result.hunks[h];
        // Only code hunks are looked up, so a data hunk whose place happens to match a function's
        // name keeps its own entry.
        const std::optional<std::size_t> function =
            hunk.code ? functions.Of(hunk.where) : std::nullopt;
        if (!function) {
            entries.push_back(
                {std::string(aligned::HunkKindName(hunk.kind)) + " " + hunk.where, h});
        } else if (!listed[*function]) {
            const aligned::FunctionChange& change = result.functions[*function];
            entries.push_back(
                {std::string(aligned::FunctionStatusName(change.status)) + " " + change.name, h});
            listed[*function] = true;
        }
    }
    // Functions that no hunk led to are still listed, but their entry has no hunk to go to.
    for (std::size_t f = 0; f < result.functions.size(); ++f) {
        if (listed[f]) continue;
        const aligned::FunctionChange& change = result.functions[f];
        entries.push_back(
            {std::string(aligned::FunctionStatusName(change.status)) + " " + change.name, {}});
    }
    for (std::size_t k = 0; k < unhunked.size(); ++k) {
        // The one-row hunks follow the result's own: with three of those, the second one-row hunk
        // has index 3 + 1 = 4.
        entries.push_back({unhunked[k].entry, result.hunks.size() + k});
    }
    return entries;
}

}  // namespace

ResultModel AlignedModel(const AlignedResult& result, LineStore& left, LineStore& right,
                         ImageLayout layout1, ImageLayout layout2) {
    // The caller's stores are refilled from the start, so row 0 of both matches the first kind.
    left.Clear();
    right.Clear();
    std::vector<RowKind> kinds;
    std::vector<Hunk> hunks;
    hunks.reserve(result.hunks.size());
    const auto row = [&](std::string_view l, std::string_view r, RowKind kind) {
        left.Append(l);
        right.Append(r);
        kinds.push_back(kind);
    };
    for (const AlignedHunk& hunk : result.hunks) {
        // Taken before the header is added, so the hunk's range covers its header rows. The end is
        // one past the last row.
        const std::size_t first = kinds.size();
        row(HeaderText(hunk, "File 1", hunk.file1), HeaderText(hunk, "File 2", hunk.file2),
            RowKind::HunkHeader);
        if (hunk.explanation) {
            const std::string explanation = std::string(kExplanationIndent) + *hunk.explanation;
            row(explanation, explanation, RowKind::HunkHeader);
        }
        // A moved hunk gets a row with each file's own start address, even when it has no lines to
        // show.
        if (hunk.kind == HunkKind::Moved) {
            row(Hex(hunk.file1.start, 8) + " " + hunk.where,
                Hex(hunk.file2.start, 8) + " " + hunk.where, RowKind::Moved);
        }
        // The shorter side is filled up with empty text: with two lines against five, rows 0 and 1
        // are Changed and rows 2 to 4 Inserted. In a moved hunk the rows stay Moved whichever side
        // is missing.
        const std::uint32_t count = std::max(hunk.lines1.count, hunk.lines2.count);
        for (std::uint32_t k = 0; k < count; ++k) {
            const bool has1 = k < hunk.lines1.count;
            const bool has2 = k < hunk.lines2.count;
            const RowKind kind = hunk.kind == HunkKind::Moved ? RowKind::Moved
                                 : !has1                      ? RowKind::Inserted
                                 : !has2                      ? RowKind::Deleted
                                                              : RowKind::Changed;
            row(has1 ? result.lines[hunk.lines1.first + k] : std::string_view(),
                has2 ? result.lines[hunk.lines2.first + k] : std::string_view(), kind);
        }
        hunks.push_back({first, kinds.size(), HunkRowKind(hunk.kind)});
    }
    const std::vector<Unhunked> unhunked = UnhunkedChanges(result);
    for (const Unhunked& change : unhunked) {
        // The range is taken before the row is added, while kinds.size() is still the index that
        // the row will get.
        hunks.push_back({kinds.size(), kinds.size() + 1, change.kind});
        row(change.left, change.right, change.kind);
    }
    // The views are made once all the rows are in. Entries counts the hunks of `result`, not the
    // local list, which also holds the one-row hunks and is moved away in this same call.
    return ResultModel(LineView::Of(left), LineView::Of(right), std::move(kinds), std::move(hunks),
                       Entries(result, unhunked), std::move(layout1), std::move(layout2));
}

}  // namespace ferlo::core
