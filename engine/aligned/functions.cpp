#include "engine/aligned/functions.h"

#include <algorithm>

namespace ferlo::aligned {

std::vector<Function> SplitFunctions(const Listing& listing, std::span<const NamedStart> starts) {
    const std::vector<ListItem>& items = listing.items;
    std::vector<Function> functions;
    if (items.empty()) return functions;
    std::size_t nextStart = 0;
    std::size_t nextCall = 0;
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
        if (i >= 2 && items[i - 1].kind == ItemKind::Padding && items[i - 2].terminator &&
            !IsFiller(items[i].kind))
            begins = true;
        if (begins) {
            open(i);
            functions.back().name = std::move(name);
        }
    }
    functions.back().endItem = static_cast<std::uint32_t>(items.size());
    for (Function& f : functions) {
        const ListItem& last = items[f.endItem - 1];
        f.endRva = last.rva + last.length;
        std::uint64_t h = 0x46554E43ull;
        for (std::uint32_t i = f.firstItem; i < f.endItem; ++i)
            if (!IsFiller(items[i].kind)) h = HashWord(h, items[i].key);
        f.hash = h;
    }
    return functions;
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
