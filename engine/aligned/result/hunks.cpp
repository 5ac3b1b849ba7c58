#include "engine/aligned/result/hunks.h"

#include "engine/aligned/parallel.h"
#include "engine/aligned/result/explanation.h"
#include "engine/aligned/result/named_lines.h"

namespace ferlo::aligned {
namespace {

// Runs of this many items in all have their items' slots compared in pieces at once (the look-ups
// through the map are most of the work of a long data section).
constexpr std::size_t kSlotsAtOnceFrom = std::size_t{1} << 16;
constexpr std::size_t kSlotPieces = 16;
// Stretches longer than this on a side are shown whole rather than paired loosely; the loose
// alignment may take this many steps per line.
constexpr std::uint32_t kMaxLooselyPaired = 4096;
constexpr std::uint64_t kLooseStepsPerLine = 256;

class StretchCollector {
  public:
    void Add(ItemRange a, ItemRange b) {
        if (a.begin == a.end && b.begin == b.end) return;
        if (!open_) {
            current_ = {a, b};
            open_ = true;
            return;
        }
        current_.items1.end = a.end;
        current_.items2.end = b.end;
    }
    void Close() {
        if (open_) out_.push_back(current_);
        open_ = false;
    }
    std::vector<Stretch> Take() {
        Close();
        return std::move(out_);
    }

  private:
    bool open_ = false;
    Stretch current_;
    std::vector<Stretch> out_;
};

// [begin, end) without filler items at either end.
ItemRange Trimmed(const Listing& l, ItemRange r) {
    while (r.begin < r.end && IsFiller(l.Kind(r.begin))) ++r.begin;
    while (r.end > r.begin && IsFiller(l.Kind(r.end - 1))) --r.end;
    return r;
}

// Whether the stretch shows lines: it holds more than filler.
bool Shows(const Listing& l1, const Listing& l2, const Stretch& s) {
    const ItemRange r1 = Trimmed(l1, s.items1), r2 = Trimmed(l2, s.items2);
    return r1.begin < r1.end || r2.begin < r2.end;
}

// The non-filler items of `r`: the lines a hunk shows.
std::vector<std::uint32_t> ShownItems(const Listing& l, ItemRange r) {
    std::vector<std::uint32_t> items;
    for (std::uint32_t i = r.begin; i < r.end; ++i)
        if (!IsFiller(l.Kind(i))) items.push_back(i);
    return items;
}

// How the lines of a code hunk's two sides differ, read side by side.
LinesDifference Compare(const HunkSource& side1, ItemRange r1, const HunkSource& side2,
                        ItemRange r2, const AddressMap& map) {
    const Listing& l1 = *side1.listing;
    const Listing& l2 = *side2.listing;
    const std::vector<std::uint32_t> items1 = ShownItems(l1, r1), items2 = ShownItems(l2, r2);
    if (items1.size() != items2.size()) return {};
    std::vector<std::string> texts1, texts2;
    for (const std::uint32_t i : items1)
        texts1.push_back(ItemText(*side1.bytes, side1.space->imageBase, l1, l1.items[i]));
    for (const std::uint32_t i : items2)
        texts2.push_back(ItemText(*side2.bytes, side2.space->imageBase, l2, l2.items[i]));
    std::vector<ExplainSide> lines1, lines2;
    for (std::size_t k = 0; k < items1.size(); ++k) {
        lines1.push_back({texts1[k], side1.space, side1.names, l1.SlotsOf(items1[k])});
        lines2.push_back({texts2[k], side2.space, side2.names, l2.SlotsOf(items2[k])});
    }
    return CompareLines(lines1, lines2, map);
}

// The line kind of each item kind that shows a line (filler shows none).
constexpr LineKind kLineKindOf[] = {
    LineKind::Instruction,  // instruction
    LineKind::Bytes,        // padding
    LineKind::Instruction,  // vector instruction
    LineKind::Data,         // relocated word
    LineKind::Bytes,        // bytes
    LineKind::Bytes,        // skipped
};

LineRange Lines(const HunkSource& side, ItemRange r, AlignedResult& out) {
    LineRange range{static_cast<std::uint32_t>(out.lines.size()), 0};
    if (r.begin == r.end) return range;
    const Listing& l = *side.listing;
    for (std::uint32_t i = r.begin; i < r.end; ++i)
        if (!IsFiller(l.Kind(i))) {
            out.lines.Append(NamedLine(ItemLine(*side.bytes, side.space->imageBase, l, l.items[i]),
                                       l.Kind(i), l.SlotsOf(i), *side.names,
                                       side.space->imageBase));
            out.lineKinds.push_back(kLineKindOf[static_cast<std::size_t>(l.Kind(i))]);
        }
    range.count = static_cast<std::uint32_t>(out.lines.size() - range.first);
    return range;
}

// Up to `count` non-filler items before `at` (down to `from`), in order.
ItemRange Before(const Listing& l, std::uint32_t at, std::uint32_t from, std::uint32_t count) {
    std::uint32_t begin = at;
    for (std::uint32_t n = 0; n < count && begin > from;) {
        --begin;
        if (!IsFiller(l.Kind(begin))) ++n;
    }
    return {begin, at};
}

// Up to `count` non-filler items from `at` on (up to `to`).
ItemRange After(const Listing& l, std::uint32_t at, std::uint32_t to, std::uint32_t count) {
    std::uint32_t end = at;
    for (std::uint32_t n = 0; n < count && end < to; ++end)
        if (!IsFiller(l.Kind(end))) ++n;
    return {at, end};
}

HunkSide SideOf(const HunkSource& side, ItemRange r, ItemRange untrimmed, ItemRange scope) {
    const Listing& l = *side.listing;
    HunkSide out;
    out.section = side.section;
    std::uint32_t start = 0, end = 0;
    if (r.begin < r.end) {
        start = l.items[r.begin].rva;
        end = l.End(l.items[r.end - 1]);
    } else if (untrimmed.begin < scope.end) {
        start = end = l.items[untrimmed.begin].rva;  // where the other side's lines would stand
    } else if (scope.end > 0 && scope.end <= l.items.size()) {
        start = end = l.End(l.items[scope.end - 1]);
    } else {
        start = end = l.sectionRva;
    }
    out.start = side.space->imageBase + start;
    out.end = side.space->imageBase + end;
    return out;
}

}  // namespace

std::vector<Stretch> DifferingStretches(const Listing& l1, ItemRange items1, const Listing& l2,
                                        ItemRange items2, std::span<const MatchedRun> runs,
                                        const AddressMap& map) {
    // Per item of `items1` in a run: whether it and its counterpart refer to the same things
    // (items without slots do); worked out ahead, at once, for long runs only.
    std::vector<char> same;
    std::size_t runItems = 0;
    for (const MatchedRun& run : runs) runItems += run.length;
    if (runItems >= kSlotsAtOnceFrom) {
        same.assign(items1.end - items1.begin, 1);
        OnThreads(kSlotPieces, [&](std::size_t p) {
            for (std::size_t r = runs.size() * p / kSlotPieces;
                 r < runs.size() * (p + 1) / kSlotPieces; ++r)
                for (std::uint32_t k = 0; k < runs[r].length; ++k) {
                    const ListItem& x = l1.items[runs[r].first1 + k];
                    const ListItem& y = l2.items[runs[r].first2 + k];
                    if (l1.SlotCount(x) != 0 && !map.SameSlots(l1, x, l2, y))
                        same[runs[r].first1 + k - items1.begin] = 0;
                }
        });
    }
    const auto sameInRun = [&](std::uint32_t i1, const ListItem& x, const ListItem& y) {
        if (!same.empty()) return same[i1 - items1.begin] != 0;
        return l1.SlotCount(x) == 0 || map.SameSlots(l1, x, l2, y);
    };
    StretchCollector collector;
    std::uint32_t at1 = items1.begin, at2 = items2.begin;
    const auto gapTo = [&](std::uint32_t to1, std::uint32_t to2) {
        // A gap of lines equal one to one, addresses and all, is no difference: the
        // alignment left them apart before it knew where their addresses point.
        bool equal = to1 - at1 == to2 - at2;
        for (std::uint32_t k = 0; equal && at1 + k < to1; ++k) {
            const ListItem& x = l1.items[at1 + k];
            const ListItem& y = l2.items[at2 + k];
            equal = x.Key() == y.Key() && map.SameSlots(l1, x, l2, y);
        }
        if (equal) {
            if (to1 > at1) collector.Close();
        } else {
            collector.Add({at1, to1}, {at2, to2});
        }
        at1 = to1;
        at2 = to2;
    };
    for (const MatchedRun& run : runs) {
        gapTo(run.first1, run.first2);
        for (std::uint32_t k = 0; k < run.length; ++k) {
            const ListItem& x = l1.items[run.first1 + k];
            const ListItem& y = l2.items[run.first2 + k];
            if (sameInRun(run.first1 + k, x, y)) {
                if (!IsFiller(l1.Kind(x))) collector.Close();
            } else {
                collector.Add({run.first1 + k, run.first1 + k + 1},
                              {run.first2 + k, run.first2 + k + 1});
            }
        }
        at1 = run.first1 + run.length;
        at2 = run.first2 + run.length;
    }
    gapTo(items1.end, items2.end);
    return collector.Take();
}

std::vector<Stretch> PairedLoosely(const HunkSource& side1, const HunkSource& side2,
                                   const Stretch& stretch, const AddressMap& map) {
    const ItemRange r1 = stretch.items1, r2 = stretch.items2;
    const std::uint32_t n1 = r1.end - r1.begin, n2 = r2.end - r2.begin;
    if (!side1.code || n1 == 0 || n2 == 0 || n1 > kMaxLooselyPaired || n2 > kMaxLooselyPaired)
        return {stretch};
    const auto looseKeys = [](const HunkSource& side, ItemRange r) {
        const Listing& l = *side.listing;
        std::vector<std::uint64_t> keys;
        keys.reserve(r.end - r.begin);
        for (std::uint32_t i = r.begin; i < r.end; ++i)
            keys.push_back(
                IsFiller(l.Kind(i))
                    ? 0
                    : LooseKey(ItemText(*side.bytes, side.space->imageBase, l, l.items[i]),
                               *side.space));
        return keys;
    };
    DiffBudget budget{kLooseStepsPerLine * (n1 + n2), false};
    const std::vector<MatchedRun> runs =
        AlignSequences(looseKeys(side1, r1), looseKeys(side2, r2), budget);
    const Listing& l1 = *side1.listing;
    const Listing& l2 = *side2.listing;
    std::vector<Stretch> out;
    std::uint32_t at1 = r1.begin, at2 = r2.begin;
    const auto add = [&](std::uint32_t to1, std::uint32_t to2) {
        if (to1 > at1 || to2 > at2) out.push_back({{at1, to1}, {at2, to2}});
        at1 = to1;
        at2 = to2;
    };
    for (const MatchedRun& run : runs) {
        add(r1.begin + run.first1, r2.begin + run.first2);  // the lines left unpaired before
        for (std::uint32_t k = 0; k < run.length; ++k) {
            const std::uint32_t i = r1.begin + run.first1 + k, j = r2.begin + run.first2 + k;
            if (l1.items[i].Key() == l2.items[j].Key() &&
                map.SameSlots(l1, l1.items[i], l2, l2.items[j])) {
                add(i, j);  // the pairs before it; the equal pair is no difference
                at1 = i + 1;
                at2 = j + 1;
            }
        }
        add(r1.begin + run.first1 + run.length, r2.begin + run.first2 + run.length);
    }
    add(r1.end, r2.end);
    return out;
}

std::vector<HunkContext> ContextOf(const Listing& l1, const Listing& l2,
                                   std::span<const Stretch> stretches, ItemRange scope1,
                                   ItemRange scope2, std::uint32_t lines) {
    std::vector<HunkContext> out(stretches.size());
    // Where the context of the next stretch that shows lines may begin: behind the last one
    // that showed lines and the context it took after itself.
    std::uint32_t from1 = scope1.begin, from2 = scope2.begin;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const Stretch& s = stretches[k];
        if (Shows(l1, l2, s)) {
            std::uint32_t to1 = scope1.end, to2 = scope2.end;
            for (std::size_t next = k + 1; next < stretches.size(); ++next)
                if (Shows(l1, l2, stretches[next])) {
                    to1 = stretches[next].items1.begin;
                    to2 = stretches[next].items2.begin;
                    break;
                }
            HunkContext& c = out[k];
            c.before1 = Before(l1, s.items1.begin, from1, lines);
            c.before2 = Before(l2, s.items2.begin, from2, lines);
            c.after1 = After(l1, s.items1.end, to1, lines);
            c.after2 = After(l2, s.items2.end, to2, lines);
            from1 = c.after1.end;
            from2 = c.after2.end;
        }
    }
    return out;
}

std::optional<AlignedHunk> MakeHunk(const HunkSource& side1, const HunkSource& side2,
                                    const Stretch& stretch, ItemRange scope1, ItemRange scope2,
                                    const std::optional<HunkContext>& context,
                                    const AddressMap& map, AlignedResult& lines) {
    const ItemRange r1 = Trimmed(*side1.listing, stretch.items1);
    const ItemRange r2 = Trimmed(*side2.listing, stretch.items2);
    if (r1.begin == r1.end && r2.begin == r2.end) return std::nullopt;
    AlignedHunk hunk;
    hunk.code = side1.code;
    hunk.kind = r1.begin == r1.end   ? HunkKind::Inserted
                : r2.begin == r2.end ? HunkKind::Deleted
                                     : HunkKind::Changed;
    hunk.file1 = SideOf(side1, r1, stretch.items1, scope1);
    hunk.file2 = SideOf(side2, r2, stretch.items2, scope2);
    hunk.lines1 = Lines(side1, r1, lines);
    hunk.lines2 = Lines(side2, r2, lines);
    hunk.where = hunk.kind == HunkKind::Inserted
                     ? side2.names->Describe(
                           static_cast<std::uint32_t>(hunk.file2.start - side2.space->imageBase))
                     : side1.names->Describe(
                           static_cast<std::uint32_t>(hunk.file1.start - side1.space->imageBase));
    if (side1.code && r1.begin < r1.end && r2.begin < r2.end) {
        LinesDifference difference = Compare(side1, r1, side2, r2, map);
        hunk.change = difference.change;
        if (difference.operands) {
            hunk.explanation = ExplanationText(*difference.operands);
            hunk.operands = std::move(difference.operands);
        }
    }
    if (context && side1.code) {
        hunk.before1 = Lines(side1, context->before1, lines);
        hunk.before2 = Lines(side2, context->before2, lines);
        hunk.after1 = Lines(side1, context->after1, lines);
        hunk.after2 = Lines(side2, context->after2, lines);
    }
    return hunk;
}

std::optional<AlignedHunk> MakeMovedHunk(const HunkSource& side1, const HunkSource& side2,
                                         const Stretch& stretch) {
    const ItemRange r1 = Trimmed(*side1.listing, stretch.items1);
    const ItemRange r2 = Trimmed(*side2.listing, stretch.items2);
    if (r1.begin == r1.end || r2.begin == r2.end) return std::nullopt;
    AlignedHunk hunk;
    hunk.kind = HunkKind::Moved;
    hunk.code = side1.code;
    hunk.file1 = SideOf(side1, r1, stretch.items1, stretch.items1);
    hunk.file2 = SideOf(side2, r2, stretch.items2, stretch.items2);
    hunk.where = side1.names->Describe(
        static_cast<std::uint32_t>(hunk.file1.start - side1.space->imageBase));
    return hunk;
}

}  // namespace ferlo::aligned
