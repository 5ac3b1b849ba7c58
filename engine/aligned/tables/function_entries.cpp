/*
 * Matches table entries by carrying each start in File 1 over to File 2 and searching for an entry
 * that begins exactly there, then looks back from the unmatched entries of File 2. The searches
 * run over sorted lists of indices, so the tables stay as they are and the results are indices
 * into them. SameEnd and ChangedFunctions are separate tests that a caller applies to the entries
 * afterwards.
 */
#include "engine/aligned/tables/function_entries.h"

#include <algorithm>

namespace ferlo::aligned {
namespace {

// Indices of `begins` in ascending order of their value, for finding the entry at a place.
std::vector<std::size_t> Sorted(std::span<const std::uint32_t> begins) {
    std::vector<std::size_t> order(begins.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Stable, so equal starts keep their table order and At returns the first of them: starts 30,
    // 10, 30 give the order 1, 0, 2, and a search for 30 yields 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return begins[x] < begins[y]; });
    return order;
}

// `order` must come from Sorted on the same `begins`, or the binary search has no ascending values
// to rely on.
std::optional<std::size_t> At(std::span<const std::uint32_t> begins,
                              const std::vector<std::size_t>& order, std::uint32_t rva) {
    const auto it =
        std::lower_bound(order.begin(), order.end(), rva,
                         [&](std::size_t k, std::uint32_t value) { return begins[k] < value; });
    if (it == order.end() || begins[*it] != rva) return std::nullopt;
    return *it;
}

}  // namespace

EntryPairing PairEntries(std::span<const std::uint32_t> begins1,
                         std::span<const std::uint32_t> begins2, const AddressMap& map) {
    const std::vector<std::size_t> order1 = Sorted(begins1), order2 = Sorted(begins2);
    EntryPairing out;
    std::vector<bool> paired2(begins2.size(), false);
    for (const std::size_t i : order1) {
        const std::optional<std::uint32_t> place = map.Translate(begins1[i]);
        if (!place) continue;
        const std::optional<std::size_t> j = At(begins2, order2, *place);
        if (!j) {
            out.removed.push_back(i);
        } else if (!paired2[*j]) {  // a second entry of File 1 at one place: left alone
            paired2[*j] = true;
            out.pairs.emplace_back(i, *j);
        }
    }
    for (const std::size_t j : order2) {
        if (paired2[j]) continue;
        const std::optional<std::uint32_t> back = map.FunctionBack(begins2[j]);
        // Counts as added only when File 1 knows the function but has no entry at its start. A
        // second entry of File 2 for a function that has one in File 1 is passed over.
        if (back && !At(begins1, order1, *back)) out.added.emplace_back(j, *back);
    }
    return out;
}

bool SameEnd(std::uint32_t begin1, std::uint32_t end1, std::uint32_t begin2, std::uint32_t end2,
             const TableFrame& frame) {
    if (end1 - begin1 == end2 - begin2 || frame.Counterparts(end1, end2)) return true;
    // `end1` is one past the range and may belong to a neighbour that moved elsewhere, while the
    // last byte still belongs to this range.
    const std::optional<std::uint32_t> last = frame.map.Translate(end1 - 1);
    return last && *last + 1 == end2;
}

bool ChangedFunctions::Holds(std::uint32_t rva) const {
    // Any address within a function is first brought to the function's start, since `starts_`
    // holds starts alone; the search needs them ascending.
    const std::optional<std::uint32_t> start = names1_.FunctionStart(rva);
    return start && std::binary_search(starts_.begin(), starts_.end(), *start);
}

}  // namespace ferlo::aligned
