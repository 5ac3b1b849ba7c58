#pragma once
// The stage that makes the result's hunks: in many parts at once (each code pair's functions,
// each data pair's differing stretches, in pieces), each part a small result of its own that
// the joining stage puts in order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/aligned_compare.h"
#include "engine/aligned/input/image_side.h"
#include "engine/aligned/pair_work.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/result/place_names.h"

namespace ferlo::aligned {

// A piece of one pair's work: work[work]'s functions (File 2's, for the added ones, when
// `added`) or stretches of piece `piece` of `pieces`.
struct HunkTask {
    std::size_t work, piece, pieces;
    bool added = false;
};

struct HunkParts {
    std::vector<HunkTask> tasks;       // each pair's tasks together, in the pairs' order
    std::vector<AlignedResult> parts;  // by task: its hunks, lines and function changes
    std::vector<std::uint64_t> bytes;  // by task: data bytes its hunks change
    std::vector<char> differs;         // by task: whether it found anything that differs
};

// The starts of File 1's functions the parts found changed or removed, ascending.
std::vector<std::uint32_t> ChangedFunctionStarts(const HunkParts& parts, std::uint64_t imageBase);

// Names of the places of one file (`first`: File 1): its listed functions, then the model's.
PlaceNames PlaceNamesOf(const PairWorks& work, const ImageSide& side, bool first);

// The hunks and function changes of every sensibly listed pair; a pair beyond sense or not
// listed has one task and an empty part.
HunkParts MakeHunkParts(const PairWorks& work, const ImageSide& a, const ImageSide& b,
                        const AlignedOptions& options, const AddressMap& map,
                        const PlaceNames& names1, const PlaceNames& names2);

}  // namespace ferlo::aligned
