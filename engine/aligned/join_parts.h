#pragma once
// The last stages of a comparison: the hunk parts joined in order into one result, and one
// summary for each section pair.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/aligned/hunk_parts.h"
#include "engine/aligned/input/image_side.h"
#include "engine/aligned/pair_work.h"
#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {

// Where each part's hunks, lines and functions go in the joined result; a pair beyond sense has its
// one hunk behind its parts.
struct PartPlaces {
    std::vector<std::size_t> hunkAt;        // by task
    std::vector<std::uint32_t> lineAt;      // by task
    std::vector<std::uint32_t> functionAt;  // by task
    std::vector<std::size_t> wholeAt;       // by pair: a pair beyond sense's one hunk
    std::size_t hunks = 0, functions = 0;
    std::uint32_t lines = 0;
};

PartPlaces PlaceParts(const HunkParts& parts, const PairWorks& work);

// The parts' hunks, lines, function changes and relocation changes moved into `result`, where
// `places` says (the relocation changes behind the tables already there).
void JoinParts(HunkParts& parts, const PartPlaces& places, AlignedResult& result);

// Each pair's summary, in the pairs' order, and a pair beyond sense's one hunk at its place.
// Reads of the pairs only what outlives their listings; of the result, its table changes.
void SummarizeSections(const PairWorks& work, const HunkParts& parts, const PartPlaces& places,
                       const ImageSide& a, const ImageSide& b, AlignedResult& result);

}  // namespace ferlo::aligned
