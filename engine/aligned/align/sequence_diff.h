#pragma once
// Alignment of two sequences of line values (64-bit keys): the runs of equal lines a
// patience diff keeps, in order. The lines that occur exactly once in each part are the
// anchors (the longest chain of them that keeps its order in both, or when asked the one
// with the most equal lines around its anchors), the parts between
// anchors are aligned the same way after their common ends are taken off; a part with no
// such line takes the rarest line it shares (as a histogram diff does) as its anchor.
// Memory is linear in the two lengths; the work is bounded by a budget, past which what is
// left counts as unmatched.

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
    // Parts of at most this many lines are aligned exactly when they differ in few lines; a
    // smaller bound is faster where many parts differ in many (data).
    std::uint32_t exactLines = 16384;
    // Unique lines chosen as anchors by the equal lines around them, not by their number alone
    // (data: where a chain of lines that agree by chance ties with the one of true places).
    bool weighedAnchors = false;
};

// The runs, ascending in both sequences and never overlapping.
std::vector<MatchedRun> AlignSequences(std::span<const std::uint64_t> keys1,
                                       std::span<const std::uint64_t> keys2, DiffBudget& budget);

}  // namespace ferlo::aligned
