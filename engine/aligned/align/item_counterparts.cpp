/*
 * Translates item indices of one listing to the other by binary search over sorted aligned runs.
 * The constructor orients the runs to the side looked up and sorts them, which each lookup relies
 * on. An item inside a run maps by its offset from the run's start.
 */
#include "engine/aligned/align/item_counterparts.h"

#include <algorithm>

namespace ferlo::aligned {

ItemCounterparts::ItemCounterparts(std::span<const std::span<const MatchedRun>> runs,
                                   bool fromFile2) {
    std::size_t count = 0;
    for (const std::span<const MatchedRun> part : runs) count += part.size();
    runs_.reserve(count);
    // Empty runs are dropped because AtOrBefore takes first + length - 1 as a run's last item.
    for (const std::span<const MatchedRun> part : runs)
        for (const MatchedRun& run : part)
            if (run.length > 0)
                runs_.push_back(fromFile2 ? Run{run.first2, run.first1, run.length}
                                          : Run{run.first1, run.first2, run.length});
    if (!std::is_sorted(runs_.begin(), runs_.end(),
                        [](const Run& x, const Run& y) { return x.first < y.first; }))
        std::sort(runs_.begin(), runs_.end(),
                  [](const Run& x, const Run& y) { return x.first < y.first; });
}

std::vector<ItemCounterparts::Run>::const_iterator ItemCounterparts::RunFrom(
    std::size_t item) const {
    const auto it =
        std::upper_bound(runs_.begin(), runs_.end(), item,
                         [](std::size_t value, const Run& run) { return value < run.first; });
    // The run before the first one starting behind `item`; at begin() there is none, as `item`
    // precedes them all.
    return it == runs_.begin() ? runs_.end() : it - 1;
}

std::optional<std::size_t> ItemCounterparts::Of(std::size_t item) const {
    const auto run = RunFrom(item);
    // The subtraction cannot wrap, since RunFrom only gives runs with first <= item.
    if (run == runs_.end() || item - run->first >= run->length) return std::nullopt;
    return run->other + (item - run->first);
}

std::optional<AlignedItem> ItemCounterparts::AtOrBefore(std::size_t item, std::size_t floor) const {
    const auto run = RunFrom(item);
    if (run == runs_.end()) return std::nullopt;
    // In a gap this falls back to the run's last item: with first 10, other 40, length 5, item 20
    // gives 14 and counterpart 44.
    const std::size_t at = std::min<std::size_t>(item, run->first + run->length - 1);
    if (at < floor) return std::nullopt;
    return AlignedItem{at, run->other + (at - run->first)};
}

std::optional<std::size_t> ItemCounterparts::AtOrAfter(std::size_t item, std::size_t end) const {
    // The first run ending behind `item` (runs never overlap: their ends ascend too).
    const auto run = std::upper_bound(
        runs_.begin(), runs_.end(), item,
        [](std::size_t value, const Run& r) { return value < std::size_t{r.first} + r.length; });
    if (run == runs_.end()) return std::nullopt;
    // `item` itself when the run covers it, else the run's start behind the gap.
    const std::size_t at = std::max<std::size_t>(item, run->first);
    return at < end ? std::optional<std::size_t>(at) : std::nullopt;
}

}  // namespace ferlo::aligned
