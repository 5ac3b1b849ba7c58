#include "engine/aligned/align/gap_slide.h"

#include <algorithm>

#include "engine/aligned/listing/data_listing.h"

namespace ferlo::aligned {
namespace {

// How far a gap may slide each way: alike lines are seldom many, and runs of the same line
// (zeros, a table of one value) would be walked whole.
constexpr std::uint32_t kMaxSlide = 16;

bool StartsObject(const Listing& l, std::uint32_t item, std::span<const std::uint32_t> objects) {
    return std::binary_search(objects.begin(), objects.end(), l.items[item].rva);
}

}  // namespace

void SlideGapsToObjects(std::vector<MatchedRun>& runs, const Listing& l1,
                        std::span<const std::uint32_t> objects1, const Listing& l2,
                        std::span<const std::uint32_t> objects2) {
    for (std::size_t k = 1; k < runs.size(); ++k) {
        MatchedRun& a = runs[k - 1];
        MatchedRun& b = runs[k];
        const std::uint32_t gap1 = b.first1 - (a.first1 + a.length);
        const std::uint32_t gap2 = b.first2 - (a.first2 + a.length);
        if ((gap1 == 0) == (gap2 == 0)) continue;  // nothing unpaired, or both sides changed
        const bool side1 = gap1 != 0;
        const Listing& l = side1 ? l1 : l2;
        const std::span<const std::uint32_t> objects = side1 ? objects1 : objects2;
        const std::uint32_t begin = side1 ? a.first1 + a.length : a.first2 + a.length;
        const std::uint32_t end = side1 ? b.first1 : b.first2;
        // A gap of whole objects stays; one slides only to where it is whole objects.
        const auto whole = [&](std::uint32_t from, std::uint32_t to) {
            return StartsObject(l, from, objects) &&
                   (to == l.items.size() || StartsObject(l, to, objects));
        };
        if (StartsObject(l, begin, objects)) continue;
        // Lines with slots are alike only up to where they point: they stay where they are.
        const auto alike = [&](std::uint32_t i, std::uint32_t j) {
            return l.items[i].Key() == l.items[j].Key() && l.SlotCount(i) == 0 &&
                   l.SlotCount(j) == 0;
        };
        // A slide moves the counterparts of the lines it passes: only for a block among them
        // that tells where it stands (TellsPlace); a few alike bytes (a -1, a count) say too
        // little of which object they belong to.
        const auto telling = [&](std::uint32_t from, std::uint32_t to) {
            for (std::uint32_t i = from; i < to; ++i)
                if (TellsPlace(l, i)) return true;
            return false;
        };
        std::uint32_t up = 0, down = 0;
        while (up < std::min(a.length, kMaxSlide) && alike(begin - up - 1, end - up - 1)) ++up;
        while (down < std::min(b.length, kMaxSlide) && alike(begin + down, end + down)) ++down;
        for (std::uint32_t d = 1; d <= std::max(up, down); ++d) {
            if (d <= up && whole(begin - d, end - d) && telling(begin - d, begin)) {
                a.length -= d;
                b.first1 -= d;
                b.first2 -= d;
                b.length += d;
                break;
            }
            if (d <= down && whole(begin + d, end + d) && telling(begin, begin + d)) {
                a.length += d;
                b.first1 += d;
                b.first2 += d;
                b.length -= d;
                break;
            }
        }
    }
    std::erase_if(runs, [](const MatchedRun& r) { return r.length == 0; });
}

}  // namespace ferlo::aligned
