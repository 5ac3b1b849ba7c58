#pragma once
// A data pair's differing stretches with the blocks that only moved taken out: a block that
// moved out of order (MovedDataRuns) becomes a stretch of its own marked moved, and leaves
// the changed stretches it stood in on each side; one that stayed in order beside the
// alignment is no difference at all. What remains of a stretch on each side, cut where moved
// blocks left it, is paired piece by piece in order.

#include <span>
#include <vector>

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/result/hunks.h"

namespace ferlo::aligned {

struct DataStretch {
    // The side whose bytes count as changed: the larger one of a stretch left whole; for the
    // pieces of a stretch that moved blocks cut, the side larger over all its pieces, so that
    // cutting counts no byte twice.
    enum class Counted : std::uint8_t { Larger, File1, File2 };

    Stretch items;
    bool moved = false;  // equal on both sides, only elsewhere: a moved hunk, no changed bytes
    Counted counted = Counted::Larger;
};

// In File 1 order. `runs` is the alignment, `moved` what MovedDataRuns paired beside it.
std::vector<DataStretch> DataStretches(const Listing& l1, const Listing& l2,
                                       std::span<const MatchedRun> runs,
                                       std::span<const MatchedRun> moved, const AddressMap& map);

}  // namespace ferlo::aligned
