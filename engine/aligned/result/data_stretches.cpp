#include "engine/aligned/result/data_stretches.h"

#include <algorithm>

namespace ferlo::aligned {
namespace {

bool ByFirst1(const MatchedRun& x, const MatchedRun& y) {
    return x.first1 < y.first1;
}

// The gap of the alignment an unpaired item lies in: how many runs lie before it.
std::size_t GapOf(std::span<const MatchedRun> runs, std::uint32_t item, bool file1) {
    const auto before = [&](const MatchedRun& r) { return (file1 ? r.first1 : r.first2) < item; };
    return static_cast<std::size_t>(std::partition_point(runs.begin(), runs.end(), before) -
                                    runs.begin());
}

ItemRange SideOf(const Stretch& s, bool file1) {
    return file1 ? s.items1 : s.items2;
}

bool InStretch(std::span<const Stretch> stretches, std::uint32_t item, bool file1) {
    const auto it = std::partition_point(stretches.begin(), stretches.end(), [&](const Stretch& s) {
        return SideOf(s, file1).end <= item;
    });
    return it != stretches.end() && SideOf(*it, file1).begin <= item;
}

// The parts of `r` that none of `taken` (ascending, apart) covers; `next` the first of
// `taken` that may still reach into `r`, moved on as the ranges come in order.
std::vector<ItemRange> Remaining(ItemRange r, std::span<const ItemRange> taken, std::size_t& next) {
    while (next < taken.size() && taken[next].end <= r.begin) ++next;
    std::vector<ItemRange> out;
    std::uint32_t at = r.begin;
    for (std::size_t k = next; k < taken.size() && taken[k].begin < r.end; ++k) {
        if (taken[k].begin > at) out.push_back({at, taken[k].begin});
        at = std::max(at, taken[k].end);
    }
    if (at < r.end) out.push_back({at, r.end});
    return out;
}

std::uint32_t BytesOf(const Listing& l, std::span<const ItemRange> parts) {
    std::uint32_t bytes = 0;
    for (const ItemRange& r : parts)
        if (r.begin < r.end) bytes += l.End(l.items[r.end - 1]) - l.items[r.begin].rva;
    return bytes;
}

}  // namespace

std::vector<DataStretch> DataStretches(const Listing& l1, const Listing& l2,
                                       std::span<const MatchedRun> runs,
                                       std::span<const MatchedRun> moved, const AddressMap& map) {
    // Moved blocks in the gap they would stand in anyway, in order with each other, join the
    // alignment; the others moved out of order.
    std::vector<MatchedRun> inPlace, outOfOrder;
    std::uint32_t inPlaceEnd2 = 0;
    for (const MatchedRun& m : moved) {
        if (GapOf(runs, m.first1, true) == GapOf(runs, m.first2, false) &&
            m.first2 >= inPlaceEnd2) {
            inPlace.push_back(m);
            inPlaceEnd2 = m.first2 + m.length;
        } else {
            outOfOrder.push_back(m);
        }
    }
    std::vector<MatchedRun> aligned(runs.size() + inPlace.size());
    std::merge(runs.begin(), runs.end(), inPlace.begin(), inPlace.end(), aligned.begin(), ByFirst1);
    const std::vector<Stretch> stretches =
        DifferingStretches(l1, {0, static_cast<std::uint32_t>(l1.items.size())}, l2,
                           {0, static_cast<std::uint32_t>(l2.items.size())}, aligned, map);
    // Of the blocks out of order, the pairs that stand in differing stretches on both sides
    // (not where the other side has them too) and refer to the same things.
    const auto onlyMoved = [&](std::uint32_t i, std::uint32_t j) {
        return InStretch(stretches, i, true) && InStretch(stretches, j, false) &&
               (l1.SlotCount(i) == 0 || map.SameSlots(l1, l1.items[i], l2, l2.items[j]));
    };
    std::vector<DataStretch> movedOnes;
    std::vector<ItemRange> taken1, taken2;
    for (const MatchedRun& m : outOfOrder) {
        for (std::uint32_t k = 0; k < m.length;) {
            std::uint32_t end = k;
            while (end < m.length && onlyMoved(m.first1 + end, m.first2 + end)) ++end;
            if (end > k) {
                const Stretch s{{m.first1 + k, m.first1 + end}, {m.first2 + k, m.first2 + end}};
                movedOnes.push_back({s, true});
                taken1.push_back(s.items1);
                taken2.push_back(s.items2);
            }
            k = std::max(end, k + 1);
        }
    }
    std::sort(taken2.begin(), taken2.end(),
              [](const ItemRange& x, const ItemRange& y) { return x.begin < y.begin; });
    // What the moved blocks leave of each stretch, paired piece by piece in order; a piece
    // with no counterpart stands where the other side's last one ended.
    std::vector<DataStretch> changed;
    std::size_t next1 = 0, next2 = 0;
    for (const Stretch& s : stretches) {
        const std::vector<ItemRange> parts1 = Remaining(s.items1, taken1, next1);
        const std::vector<ItemRange> parts2 = Remaining(s.items2, taken2, next2);
        const std::uint32_t left1 = BytesOf(l1, parts1), left2 = BytesOf(l2, parts2);
        const bool cut = left1 != BytesOf(l1, std::span(&s.items1, 1)) ||
                         left2 != BytesOf(l2, std::span(&s.items2, 1));
        using Counted = DataStretch::Counted;
        const Counted counted = !cut             ? Counted::Larger
                                : left1 >= left2 ? Counted::File1
                                                 : Counted::File2;
        std::uint32_t at1 = s.items1.begin, at2 = s.items2.begin;
        for (std::size_t k = 0; k < std::max(parts1.size(), parts2.size()); ++k) {
            const ItemRange a = k < parts1.size() ? parts1[k] : ItemRange{at1, at1};
            const ItemRange b = k < parts2.size() ? parts2[k] : ItemRange{at2, at2};
            changed.push_back({{a, b}, false, counted});
            at1 = a.end;
            at2 = b.end;
        }
    }
    std::vector<DataStretch> out(changed.size() + movedOnes.size());
    std::merge(changed.begin(), changed.end(), movedOnes.begin(), movedOnes.end(), out.begin(),
               [](const DataStretch& x, const DataStretch& y) {
                   return x.items.items1.begin < y.items.items1.begin;
               });
    return out;
}

}  // namespace ferlo::aligned
