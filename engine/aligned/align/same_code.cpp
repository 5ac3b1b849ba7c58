#include "engine/aligned/align/same_code.h"

#include <algorithm>

namespace ferlo::aligned {
namespace {

// How many instructions a comparison may walk; code that goes on longer is not taken as the
// same.
constexpr std::uint32_t kMaxItems = 64;
// How deep the code a jump or call leads to (no counterpart either) is compared in turn.
constexpr int kMaxDepth = 2;

bool SameCodeAt(const AddressMap& map, std::uint32_t rva1, std::uint32_t rva2, int depth) {
    const std::optional<CodeItem> a = map.CodeAt(rva1, true), b = map.CodeAt(rva2, false);
    if (!a || !b) return false;
    const Listing& l1 = *a->listing;
    const Listing& l2 = *b->listing;
    std::uint32_t reach = 0;  // how far from the start branches inside lead
    for (std::uint32_t k = 0; k < kMaxItems; ++k) {
        const std::size_t i = a->item + k, j = b->item + k;
        if (i >= l1.items.size() || j >= l2.items.size()) return false;
        const ListItem& x = l1.items[i];
        const ListItem& y = l2.items[j];
        const ItemKind kind = l1.Kind(i);
        if ((kind != ItemKind::Instruction && kind != ItemKind::Vector) || l2.Kind(j) != kind ||
            x.Key() != y.Key() || x.rva - rva1 != y.rva - rva2 || l1.Length(i) != l2.Length(j) ||
            l1.SlotCount(i) != l2.SlotCount(j))
            return false;
        const std::span<const Slot> slots1 = l1.SlotsOf(i), slots2 = l2.SlotsOf(j);
        for (std::size_t s = 0; s < slots1.size(); ++s) {
            const Slot& s1 = slots1[s];
            const Slot& s2 = slots2[s];
            const std::uint32_t offset = s1.target - rva1;
            if (s1.role == SlotRole::Branch && offset == s2.target - rva2 &&
                offset < kMaxItems * 16) {
                reach = std::max(reach, offset);
                continue;
            }
            if (map.SamePlace(s1, s2)) continue;
            if (depth == 0 || s1.role != SlotRole::Branch ||
                !SameCodeAt(map, s1.target, s2.target, depth - 1))
                return false;
        }
        if (l1.Terminator(x) && l1.End(x) - rva1 > reach) return true;
    }
    return false;
}

}  // namespace

bool SameCode(const AddressMap& map, std::uint32_t rva1, std::uint32_t rva2) {
    return SameCodeAt(map, rva1, rva2, kMaxDepth);
}

}  // namespace ferlo::aligned
