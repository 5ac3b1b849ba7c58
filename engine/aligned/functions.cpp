#include "engine/aligned/functions.h"

#include <algorithm>

namespace ferlo::aligned {

namespace {

// Per piece: whether it joins the one before it. A piece opened by padding alone joins when
// a jump crosses its start without leaving the known starts' region it lies in: compilers
// align loop heads and cold blocks inside a function too. Jumps to known starts or call
// targets (`hard`, sorted) are tail calls and cross nothing.
std::vector<bool> JoinsBefore(const Listing& listing, std::span<const Function> pieces,
                              const std::vector<bool>& soft, std::span<const std::uint32_t> hard) {
    std::vector<std::uint32_t> region(pieces.size(), 0);
    for (std::size_t k = 1; k < pieces.size(); ++k) region[k] = region[k - 1] + (soft[k] ? 0 : 1);
    const auto pieceAt = [&](std::uint32_t rva) {
        const auto it =
            std::upper_bound(pieces.begin(), pieces.end(), rva,
                             [](std::uint32_t value, const Function& f) { return value < f.rva; });
        return static_cast<std::size_t>(it - pieces.begin());  // one past the holder; 0: none
    };
    std::vector<std::int32_t> crossings(pieces.size() + 1, 0);  // starts crossed, as a difference
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        for (std::uint32_t i = pieces[k].firstItem; i < pieces[k].endItem; ++i) {
            const ListItem& item = listing.items[i];
            for (std::uint8_t s = 0; s < item.slotCount; ++s) {
                const Slot& slot = listing.slots[item.firstSlot + s];
                if (slot.role != SlotRole::Branch ||
                    std::binary_search(hard.begin(), hard.end(), slot.target))
                    continue;
                const std::size_t holder = pieceAt(slot.target);
                if (holder == 0 || region[holder - 1] != region[k]) continue;
                const std::size_t t = holder - 1;
                ++crossings[std::min(k, t) + 1];
                --crossings[std::max(k, t) + 1];
            }
        }
    }
    std::vector<bool> joins(pieces.size(), false);
    std::int32_t open = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        open += crossings[k];
        joins[k] = soft[k] && open > 0;
    }
    return joins;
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
    const std::vector<bool> joins = JoinsBefore(listing, functions, soft, hard);
    std::vector<Function> merged;
    for (std::size_t k = 0; k < functions.size(); ++k) {
        if (joins[k]) {
            merged.back().endItem = functions[k].endItem;
        } else {
            merged.push_back(std::move(functions[k]));
        }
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
