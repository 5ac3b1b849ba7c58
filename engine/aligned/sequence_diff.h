#pragma once
// Alignment of two sequences of line values (64-bit keys): the runs of equal lines that a
// histogram diff keeps, in order. Anchors are the rarest lines the two regions share, the
// match grows around them, and the parts before and after are aligned the same way. Memory
// is linear in the two lengths; the work is bounded by a budget, past which what is left
// counts as unmatched.

#include <cstdint>
#include <span>
#include <vector>

namespace ferlo::aligned {

struct MatchedRun {
    std::uint32_t first1 = 0;  // index into sequence 1
    std::uint32_t first2 = 0;  // index into sequence 2
    std::uint32_t length = 0;
    bool operator==(const MatchedRun&) const = default;
};

// Steps of work left for one or more alignments; each line looked at costs one step.
struct DiffBudget {
    std::uint64_t steps = 0;
    bool exhausted = false;
};

// The runs, ascending in both sequences and never overlapping.
std::vector<MatchedRun> AlignSequences(std::span<const std::uint64_t> keys1,
                                       std::span<const std::uint64_t> keys2, DiffBudget& budget);

}  // namespace ferlo::aligned
