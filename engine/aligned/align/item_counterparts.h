#pragma once
// Which item of the other listing each aligned item of one listing stands for, kept as the
// aligned runs themselves rather than one entry per item: a large image has tens of millions
// of items and a few hundred thousand runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/aligned/align/sequence_diff.h"

namespace ferlo::aligned {

struct AlignedItem {
    std::size_t item = 0;
    std::size_t counterpart = 0;
};

class ItemCounterparts {
  public:
    ItemCounterparts() = default;
    // `runs` never overlap on either side, in any order; `fromFile2`: the items looked up are
    // the runs' File 2 side.
    ItemCounterparts(std::span<const std::span<const MatchedRun>> runs, bool fromFile2);

    // The counterpart of `item`; none when it is not aligned.
    std::optional<std::size_t> Of(std::size_t item) const;
    // The last aligned item in [floor, item].
    std::optional<AlignedItem> AtOrBefore(std::size_t item, std::size_t floor) const;
    // The first aligned item in [item, end).
    std::optional<std::size_t> AtOrAfter(std::size_t item, std::size_t end) const;

  private:
    struct Run {
        std::uint32_t first = 0;  // on the side looked up
        std::uint32_t other = 0;
        std::uint32_t length = 0;
    };
    // The last run starting at or before `item`; runs_.end() when none does.
    std::vector<Run>::const_iterator RunFrom(std::size_t item) const;
    std::vector<Run> runs_;  // ascending, never overlapping
};

}  // namespace ferlo::aligned
