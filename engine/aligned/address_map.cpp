/*
 * Carries addresses from side 1 of an aligned pair to side 2 and compares what items refer to on
 * that basis. MarkCounterparts spreads matched runs into a per-item table of the kind Translate
 * searches. SameSlots goes slot by slot through SameTarget, which translates the side 1 target and
 * compares it with side 2's, so argument order matters.
 */
#include "engine/aligned/address_map.h"

#include <algorithm>

namespace ferlo::aligned {
namespace {

// How many items a look back for an aligned neighbour may pass (data; code stays in its
// function as well).
constexpr std::uint32_t kDataLookBack = 64;
constexpr std::uint32_t kCodeLookBack = 512;

}  // namespace

// The table must already cover the runs' side 1 items; entries outside the runs keep their values.
void MarkCounterparts(std::span<const MatchedRun> runs, std::vector<std::int32_t>& counterpart) {
    for (const MatchedRun& run : runs)
        for (std::uint32_t k = 0; k < run.length; ++k)
            counterpart[run.first1 + k] = static_cast<std::int32_t>(run.first2 + k);
}

std::optional<std::uint32_t> AddressMap::Translate(std::uint32_t rva) const {
    for (const MappedSection& s : sections_) {
        // Unsigned wrap-around makes an address below rva1 a huge offset, so one test checks both
        // ends; a section of size 0 still owns its first address.
        if (rva - s.rva1 >= std::max(s.size1, 1u)) continue;
        if (s.listing1 == nullptr || s.listing2 == nullptr) return s.rva2 + (rva - s.rva1);
        const Listing& l1 = *s.listing1;
        const Listing& l2 = *s.listing2;
        std::size_t i = l1.ItemAt(rva);
        if (i == l1.items.size()) return s.rva2 + (rva - s.rva1);  // past the listed bytes
        // The nearest item at or before `rva` with a counterpart, within its function.
        std::uint32_t floor = 0;
        if (!s.functions1.empty()) {
            const std::size_t f = FunctionOfItem(s.functions1, static_cast<std::uint32_t>(i));
            if (f < s.functions1.size()) floor = s.functions1[f].firstItem;
            if (i > kCodeLookBack)
                floor = std::max(floor, static_cast<std::uint32_t>(i - kCodeLookBack));
        } else {
            floor = i > kDataLookBack ? static_cast<std::uint32_t>(i - kDataLookBack) : 0;
        }
        // Tests item i first and floor last: for data with i = 100, items 100 down to 36.
        for (std::size_t k = i + 1; k-- > floor;) {
            const std::int32_t c = s.counterpart[k];
            if (c >= 0) return l2.items[static_cast<std::size_t>(c)].rva + (rva - l1.items[k].rva);
        }
        // No fallback to the plain offset here, so SameTarget reports a difference.
        return std::nullopt;
    }
    return rva;
}

bool AddressMap::SameTarget(const Slot& slot1, const Slot& slot2) const {
    if (slot1.import || slot2.import) return slot1.import && slot2.import;  // names in the value
    const std::optional<std::uint32_t> mapped = Translate(slot1.target);
    return mapped && *mapped == slot2.target;
}

bool AddressMap::SameSlots(const Listing& l1, const ListItem& x, const Listing& l2,
                           const ListItem& y) const {
    if (x.slotCount != y.slotCount) return false;
    for (std::uint8_t s = 0; s < x.slotCount; ++s)
        if (!SameTarget(l1.slots[x.firstSlot + s], l2.slots[y.firstSlot + s])) return false;
    return true;
}

}  // namespace ferlo::aligned
