#include "engine/aligned/tables/relocation_changes.h"

#include <algorithm>
#include <span>

#include "engine/aligned/tables/table_frame.h"

namespace ferlo::aligned {
namespace {

// The relocated places of [begin, end), as offsets from `begin`.
std::vector<std::uint32_t> OffsetsIn(RelocationView relocations, std::uint32_t begin,
                                     std::uint32_t end) {
    std::vector<std::uint32_t> offsets;
    for (auto it = std::lower_bound(relocations.rvas.begin(), relocations.rvas.end(), begin);
         it != relocations.rvas.end() && *it < end; ++it)
        offsets.push_back(*it - begin);
    return offsets;
}

// Up to `size` bytes from `rva`, as far as the section's bytes go.
ByteSpan BytesOf(const HunkSource& side, std::uint32_t rva, std::uint32_t size) {
    return ClampedSubspan(side.bytes->bytes, rva - side.bytes->rva, size);
}

// Whether the items of both ranges, which hold the same bytes, refer to the same things
// wherever both have an item at one offset with as many slots: to one address (equal bytes
// hold equal absolute addresses; a dropped relocation may leave the place they name without
// a counterpart) or to counterparts (a relative branch from elsewhere). The items whose slot
// counts differ are the relocated words themselves.
bool SameReferences(const HunkSource& side1, ItemRange r1, const HunkSource& side2, ItemRange r2,
                    const AddressMap& map) {
    const Listing& l1 = *side1.listing;
    const Listing& l2 = *side2.listing;
    const std::uint32_t base1 = l1.items[r1.begin].rva, base2 = l2.items[r2.begin].rva;
    std::uint32_t j = r2.begin;
    for (std::uint32_t i = r1.begin; i < r1.end; ++i) {
        const std::uint32_t offset = l1.items[i].rva - base1;
        while (j < r2.end && l2.items[j].rva - base2 < offset) ++j;
        if (j == r2.end) break;
        if (l2.items[j].rva - base2 != offset || l1.SlotCount(i) != l2.SlotCount(j)) continue;
        const std::span<const Slot> slots1 = l1.SlotsOf(i), slots2 = l2.SlotsOf(j);
        for (std::size_t k = 0; k < slots1.size(); ++k)
            if (slots1[k].target != slots2[k].target && !map.SameTarget(slots1[k], slots2[k]))
                return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<TableChange>> RelocationChanges(const HunkSource& side1,
                                                          const HunkSource& side2,
                                                          const Stretch& stretch,
                                                          const AddressMap& map) {
    const ItemRange r1 = stretch.items1, r2 = stretch.items2;
    if (r1.begin == r1.end || r2.begin == r2.end) return std::nullopt;
    const Listing& l1 = *side1.listing;
    const Listing& l2 = *side2.listing;
    const std::uint32_t begin1 = l1.items[r1.begin].rva, begin2 = l2.items[r2.begin].rva;
    const std::uint32_t size1 = l1.End(l1.items[r1.end - 1]) - begin1;
    const std::uint32_t size2 = l2.End(l2.items[r2.end - 1]) - begin2;
    // Data is cut into blocks by what is relocated: a word no longer relocated may be a
    // shorter block, the rest of it the block after. Its bytes are what count.
    if (size1 != size2 && side1.code) return std::nullopt;
    const std::uint32_t size = std::max(size1, size2);
    const ByteSpan bytes1 = BytesOf(side1, begin1, size);
    const ByteSpan bytes2 = BytesOf(side2, begin2, size);
    if (bytes1.size() != size ||
        !std::equal(bytes1.begin(), bytes1.end(), bytes2.begin(), bytes2.end()))
        return std::nullopt;
    const std::uint32_t end1 = begin1 + size, end2 = begin2 + size;
    const std::vector<std::uint32_t> offsets1 = OffsetsIn(side1.relocations, begin1, end1);
    const std::vector<std::uint32_t> offsets2 = OffsetsIn(side2.relocations, begin2, end2);
    if (offsets1 == offsets2 || !SameReferences(side1, r1, side2, r2, map)) return std::nullopt;
    std::vector<TableChange> changes;
    std::size_t k2 = 0;
    for (const std::uint32_t offset : offsets1) {
        for (; k2 < offsets2.size() && offsets2[k2] < offset; ++k2)
            changes.push_back(
                Added(TableKind::Relocations, "relocation added at ",
                      PlaceText(*side2.names, side2.space->imageBase, begin2 + offsets2[k2])));
        if (k2 < offsets2.size() && offsets2[k2] == offset) {
            ++k2;
            continue;
        }
        changes.push_back(
            Removed(TableKind::Relocations, "relocation removed at ",
                    PlaceText(*side1.names, side1.space->imageBase, begin1 + offset)));
    }
    for (; k2 < offsets2.size(); ++k2)
        changes.push_back(
            Added(TableKind::Relocations, "relocation added at ",
                  PlaceText(*side2.names, side2.space->imageBase, begin2 + offsets2[k2])));
    return changes;
}

}  // namespace ferlo::aligned
