#include "engine/aligned/result/data_hunks.h"

#include <algorithm>
#include <vector>

#include "engine/aligned/listing/data_listing.h"
#include "engine/aligned/result/named_lines.h"

namespace ferlo::aligned {
namespace {

// The rows a data hunk's lines show (AppendDataLines): alike rows are left out whole, so that
// every row shown starts where the hunk's first row did.
constexpr std::uint32_t kRowBytes = 16;

// One side's bytes as shown: [begin, end) of the section, and the items they lie in.
struct Shown {
    const HunkSource* source = nullptr;
    std::uint32_t begin = 0, end = 0;
    ItemRange items;

    const Listing& L() const { return *source->listing; }
    ByteSpan Bytes() const {
        const SectionBytes& s = *source->bytes;
        return ClampedSubspan(s.bytes, begin - s.rva, end - begin);
    }
    bool HasWords() const {
        for (std::uint32_t i = items.begin; i < items.end; ++i)
            if (L().SlotCount(i) != 0) return true;
        return false;
    }
    // Bytes from `begin` up to the first item with slots; from the last one's end to `end`.
    std::uint32_t BeforeWords() const {
        for (std::uint32_t i = items.begin; i < items.end; ++i)
            if (L().SlotCount(i) != 0) return std::max(L().items[i].rva, begin) - begin;
        return end - begin;
    }
    std::uint32_t AfterWords() const {
        for (std::uint32_t i = items.end; i-- > items.begin;)
            if (L().SlotCount(i) != 0) return end - std::min(L().End(L().items[i]), end);
        return end - begin;
    }
};

bool Zeros(ByteSpan bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// A run of zeros long enough to be no part of a value.
bool ZeroFill(const HunkSource& side, std::uint32_t item) {
    const Listing& l = *side.listing;
    const SectionBytes& s = *side.bytes;
    return l.Kind(item) == ItemKind::Bytes && l.Length(item) >= kMinZeroRun &&
           Zeros(ClampedSubspan(s.bytes, l.items[item].rva - s.rva, l.Length(item)));
}

// The side of `r` without filler at its ends, and without zero fill as long as something else
// is left; an empty side stands where `r` starts.
Shown WithoutFill(const HunkSource& side, ItemRange r) {
    const Listing& l = *side.listing;
    const std::uint32_t at = r.begin;
    const auto trim = [&](ItemRange& k, auto&& fill) {
        while (k.begin < k.end && fill(k.begin)) ++k.begin;
        while (k.end > k.begin && fill(k.end - 1)) --k.end;
    };
    trim(r, [&](std::uint32_t i) { return IsFiller(l.Kind(i)); });
    ItemRange kept = r;
    trim(kept, [&](std::uint32_t i) { return ZeroFill(side, i); });
    if (kept.begin == kept.end) kept = r;
    Shown out{&side, 0, 0, kept};
    if (kept.begin < kept.end) {
        out.begin = l.items[kept.begin].rva;
        out.end = l.End(l.items[kept.end - 1]);
    } else {
        out.begin = out.end = at < l.items.size() ? l.items[at].rva
                              : l.items.empty()   ? l.sectionRva
                                                  : l.End(l.items.back());
    }
    return out;
}

// Leaves out the whole rows both sides begin with alike, then those they end with (or all of
// a side that the other begins or ends with), never taking in the bytes of a relocated word.
void WithoutAlikeRows(Shown& a, Shown& b) {
    const ByteSpan x = a.Bytes(), y = b.Bytes();
    const auto rows = [](std::size_t alike, std::size_t size1, std::size_t size2) {
        return alike == size1 || alike == size2 ? alike : alike - alike % kRowBytes;
    };
    const std::size_t limit =
        std::min({x.size(), y.size(), std::size_t{a.BeforeWords()}, std::size_t{b.BeforeWords()}});
    std::size_t prefix = 0;
    while (prefix < limit && x[prefix] == y[prefix]) ++prefix;
    prefix = rows(prefix, x.size(), y.size());
    a.begin += static_cast<std::uint32_t>(prefix);
    b.begin += static_cast<std::uint32_t>(prefix);
    const std::size_t tailLimit =
        std::min({x.size() - prefix, y.size() - prefix, std::size_t{a.AfterWords()},
                  std::size_t{b.AfterWords()}});
    std::size_t suffix = 0;
    while (suffix < tailLimit && x[x.size() - 1 - suffix] == y[y.size() - 1 - suffix]) ++suffix;
    suffix = rows(suffix, x.size() - prefix, y.size() - prefix);
    a.end -= static_cast<std::uint32_t>(suffix);
    b.end -= static_cast<std::uint32_t>(suffix);
}

HunkSide Place(const Shown& s) {
    const std::uint64_t base = s.source->space->imageBase;
    return {s.source->section, base + s.begin, base + s.end};
}

LineRange Lines(const Shown& s, LineStore& out) {
    LineRange range{static_cast<std::uint32_t>(out.size()), 0};
    // Each row ends with the names of what the words that start in it point at.
    const Listing& l = s.L();
    const RowNote note = [&](std::uint32_t rva, std::uint32_t size) {
        std::vector<Slot> slots;
        for (auto i = static_cast<std::uint32_t>(l.ItemAt(rva));
             i < s.items.end && l.items[i].rva < rva + size; ++i)
            if (l.items[i].rva >= rva)
                for (const Slot& slot : l.SlotsOf(i)) slots.push_back(slot);
        return PointerNote(slots, *s.source->names);
    };
    AppendDataLines(*s.source->bytes, s.source->space->imageBase, s.begin, s.end - s.begin, out,
                    note);
    range.count = static_cast<std::uint32_t>(out.size() - range.first);
    return range;
}

}  // namespace

std::optional<AlignedHunk> MakeDataHunk(const HunkSource& side1, const HunkSource& side2,
                                        const Stretch& stretch, LineStore& lines) {
    Shown a = WithoutFill(side1, stretch.items1);
    Shown b = WithoutFill(side2, stretch.items2);
    WithoutAlikeRows(a, b);
    const ByteSpan x = a.Bytes(), y = b.Bytes();
    if (!a.HasWords() && !b.HasWords() &&
        ((Zeros(x) && Zeros(y)) || std::equal(x.begin(), x.end(), y.begin(), y.end())))
        return std::nullopt;
    AlignedHunk hunk;
    hunk.code = false;
    hunk.kind = x.empty() ? HunkKind::Inserted : y.empty() ? HunkKind::Deleted : HunkKind::Changed;
    hunk.file1 = Place(a);
    hunk.file2 = Place(b);
    hunk.lines1 = Lines(a, lines);
    hunk.lines2 = Lines(b, lines);
    hunk.where = hunk.kind == HunkKind::Inserted ? side2.names->Describe(b.begin)
                                                 : side1.names->Describe(a.begin);
    return hunk;
}

}  // namespace ferlo::aligned
