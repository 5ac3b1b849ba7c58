#pragma once
// Functions of two code listings matched in rounds, from the most certain evidence to the
// weaker, each round over what is still unmatched: equal names; equal hashes of the
// address-free sequence; then, repeated until nothing new is found, the calls and jumps that
// aligned instructions of matched pairs make to functions still unmatched, and the unmatched
// functions between matched neighbours that share enough of their lines. The instructions of
// every matched pair are aligned on the way.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/aligned/functions.h"
#include "engine/aligned/progress.h"
#include "engine/aligned/sequence_diff.h"

namespace ferlo::aligned {

struct FunctionMatch {
    std::vector<std::int32_t> counterpart1;  // per function of file 1: its match in file 2, or -1
    std::vector<std::int32_t> counterpart2;  // the same from file 2
    std::vector<std::vector<MatchedRun>> runs;  // per function of file 1: item runs (indices
                                                // into the listings), empty when unmatched
};

FunctionMatch MatchFunctions(const Listing& listing1, std::span<const Function> functions1,
                             const Listing& listing2, std::span<const Function> functions2,
                             DiffBudget& budget, AlignedProgress* progress);

// The alignment of one pair's items, as MatchFunctions makes it.
std::vector<MatchedRun> AlignFunctionPair(const Listing& listing1, const Function& f1,
                                          const Listing& listing2, const Function& f2,
                                          DiffBudget& budget);

// Share of lines two functions have in common, 0..1 (multisets of values, padding left out).
double Similarity(const Listing& listing1, const Function& f1, const Listing& listing2,
                  const Function& f2);

}  // namespace ferlo::aligned
