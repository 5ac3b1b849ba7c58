#include "engine/aligned/functions.h"

#include <algorithm>

namespace ferlo::aligned {

namespace {

// Appends the targets of the jumps of items [begin, end) that are no start of their own
// (`hard`: known starts and call targets, sorted).
void AddJumpTargets(const Listing& listing, std::uint32_t begin, std::uint32_t end,
                    std::span<const std::uint32_t> hard, std::vector<std::uint32_t>& targets) {
    for (std::uint32_t i = begin; i < end; ++i) {
        const ListItem& item = listing.items[i];
        for (std::uint8_t s = 0; s < item.slotCount; ++s) {
            const Slot& slot = listing.slots[item.firstSlot + s];
            if (slot.role == SlotRole::Branch &&
                !std::binary_search(hard.begin(), hard.end(), slot.target))
                targets.push_back(slot.target);
        }
    }
}

}  // namespace

std::vector<Function> SplitFunctions(const Listing& listing, std::span<const NamedStart> starts) {
    const std::vector<ListItem>& items = listing.items;
    std::vector<Function> functions;
    if (items.empty()) return functions;
    std::vector<std::uint32_t> hard;  // known starts and call targets
    for (const NamedStart& s : starts) hard.push_back(s.rva);
    hard.insert(hard.end(), listing.callTargets.begin(), listing.callTargets.end());
    std::sort(hard.begin(), hard.end());
    std::size_t nextStart = 0;
    std::size_t nextCall = 0;
    std::vector<bool> soft;  // per function: opened only by the padding before it
    const auto open = [&](std::uint32_t item) {
        if (!functions.empty()) functions.back().endItem = item;
        Function f;
        f.firstItem = item;
        f.rva = items[item].rva;
        functions.push_back(std::move(f));
    };
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const std::uint32_t rva = items[i].rva;
        bool begins = i == 0;
        std::string name;
        while (nextStart < starts.size() && starts[nextStart].rva <= rva) {
            if (starts[nextStart].rva == rva) {
                begins = true;
                if (name.empty()) name = starts[nextStart].name;
            }
            ++nextStart;
        }
        while (nextCall < listing.callTargets.size() && listing.callTargets[nextCall] <= rva) {
            begins = begins || listing.callTargets[nextCall] == rva;
            ++nextCall;
        }
        // Padding behind code that does not go on closes a function.
        const bool padded = i >= 2 && items[i - 1].kind == ItemKind::Padding &&
                            items[i - 2].terminator && !IsFiller(items[i].kind);
        if (begins || padded) {
            open(i);
            functions.back().name = std::move(name);
            soft.push_back(!begins);
        }
    }
    functions.back().endItem = static_cast<std::uint32_t>(items.size());
    // A piece opened by padding alone that jumps cross into or out of belongs to the function
    // before it: compilers align loop heads and cold blocks inside a function too.
    std::vector<Function> merged;
    std::vector<std::uint32_t> ahead;  // jump targets of merged.back() not behind the piece
    std::vector<std::uint32_t> own;    // those of the piece
    for (std::size_t k = 0; k < functions.size(); ++k) {
        Function& f = functions[k];
        const ListItem& last = items[f.endItem - 1];
        const std::uint32_t end = last.rva + last.length;
        own.clear();
        AddJumpTargets(listing, f.firstItem, f.endItem, hard, own);
        if (soft[k] && !merged.empty()) {
            Function& before = merged.back();
            const auto inside = [](std::uint32_t t, std::uint32_t lo, std::uint32_t hi) {
                return t - lo < hi - lo;
            };
            if (std::any_of(ahead.begin(), ahead.end(),
                            [&](std::uint32_t t) { return inside(t, f.rva, end); }) ||
                std::any_of(own.begin(), own.end(),
                            [&](std::uint32_t t) { return inside(t, before.rva + 1, f.rva); })) {
                before.endItem = f.endItem;
                ahead.insert(ahead.end(), own.begin(), own.end());
                std::erase_if(ahead, [end](std::uint32_t t) { return t < end; });
                continue;
            }
        }
        merged.push_back(std::move(f));
        ahead = own;
        std::erase_if(ahead, [end](std::uint32_t t) { return t < end; });
    }
    for (Function& f : merged) {
        const ListItem& last = items[f.endItem - 1];
        f.endRva = last.rva + last.length;
        std::uint64_t h = 0x46554E43ull;
        for (std::uint32_t i = f.firstItem; i < f.endItem; ++i)
            if (!IsFiller(items[i].kind)) h = HashWord(h, items[i].key);
        f.hash = h;
    }
    return merged;
}

std::size_t FunctionOfItem(std::span<const Function> functions, std::uint32_t item) {
    const auto it = std::upper_bound(
        functions.begin(), functions.end(), item,
        [](std::uint32_t value, const Function& f) { return value < f.firstItem; });
    if (it == functions.begin()) return functions.size();
    const Function& f = *(it - 1);
    return item < f.endItem ? static_cast<std::size_t>(it - 1 - functions.begin())
                            : functions.size();
}

}  // namespace ferlo::aligned
