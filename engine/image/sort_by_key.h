#pragma once
// A stable sort of large records by a 64-bit key, for the readers' tables. The tables are
// usually a few sorted runs one after the other (one per source, or one per object file),
// which are merged in place with sequential moves; a table without such order is sorted on
// small (key, index) pairs and each record then moved once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ferlo::image::detail {

template <typename T, typename KeyOf>
void StableSortByKey(std::vector<T>& items, KeyOf keyOf) {
    constexpr std::size_t kMaxRunsToMerge = 64;
    std::vector<std::size_t> runs{0};  // where each ascending run starts
    for (std::size_t i = 1; i < items.size() && runs.size() <= kMaxRunsToMerge; ++i) {
        if (keyOf(items[i]) < keyOf(items[i - 1])) runs.push_back(i);
    }
    if (runs.size() == 1) return;
    const auto at = [&](std::size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(i); };
    if (runs.size() <= kMaxRunsToMerge) {
        runs.push_back(items.size());
        while (runs.size() > 2) {
            std::vector<std::size_t> merged{0};
            for (std::size_t r = 0; r + 2 < runs.size(); r += 2) {
                std::inplace_merge(at(runs[r]), at(runs[r + 1]), at(runs[r + 2]),
                                   [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
                merged.push_back(runs[r + 2]);
            }
            if (runs.size() % 2 == 0) merged.push_back(runs.back());
            runs = std::move(merged);
        }
        return;
    }
    struct Key {
        std::uint64_t key;
        std::size_t index;
        bool operator<(const Key& other) const {
            return key != other.key ? key < other.key : index < other.index;
        }
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.push_back({keyOf(items[i]), i});
    std::sort(keys.begin(), keys.end());
    // Apply the permutation cycle by cycle: position p receives the record keys[p] names.
    for (std::size_t start = 0; start < keys.size(); ++start) {
        if (keys[start].index == start) continue;
        T held = std::move(items[start]);
        std::size_t to = start;
        while (keys[to].index != start) {
            const std::size_t from = keys[to].index;
            items[to] = std::move(items[from]);
            keys[to].index = to;
            to = from;
        }
        items[to] = std::move(held);
        keys[to].index = to;
    }
}

}  // namespace ferlo::image::detail
