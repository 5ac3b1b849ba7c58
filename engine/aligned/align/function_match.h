#pragma once
// Functions of two code listings matched in rounds, from the most certain evidence to the
// weaker, each round over what is still unmatched: equal names; equal hashes of the
// address-free sequence; then, repeated until nothing new is found, the calls and jumps that
// aligned instructions of matched pairs make to functions still unmatched (where the two
// share enough lines or are small), the unmatched functions between matched neighbours that
// share enough of their lines, the same with lines compared loosely (registers and stack
// frame blanked, as another build of the same source gives them), the same with equal start
// and end (a function rewritten in place shares no line), anywhere in the listing,
// pairs of functions that are each other's best loose match, and last the pairs calls made
// that shared too few lines. The instructions of every matched pair are aligned on the way,
// always by their exact values.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/aligned/align/sequence_diff.h"
#include "engine/aligned/listing/code_listing.h"
#include "engine/aligned/listing/functions.h"
#include "engine/aligned/progress.h"

namespace ferlo::aligned {

struct FunctionMatch {
    std::vector<std::int32_t> counterpart1;  // per function of file 1: its match in file 2, or -1
    std::vector<std::int32_t> counterpart2;  // the same from file 2
    std::vector<std::vector<MatchedRun>> runs;  // per function of file 1: item runs (indices
                                                // into the listings), empty when unmatched
};

// One file's code as the matching reads it; the section and the address space give the
// lines' texts again for the loose rounds.
struct CodeSide {
    const Listing& listing;
    std::span<const Function> functions;
    const SectionBytes& section;
    const AddressSpace& space;
    std::span<const CodePointer> pointers;  // by place: who points at the functions
};

FunctionMatch MatchFunctions(const CodeSide& side1, const CodeSide& side2, DiffBudget& budget,
                             AlignedProgress* progress);

// The alignment of one pair's items, as MatchFunctions makes it.
std::vector<MatchedRun> AlignFunctionPair(const Listing& listing1, const Function& f1,
                                          const Listing& listing2, const Function& f2,
                                          DiffBudget& budget);

// Per function of file 1: whether it is matched and keeps its order relative to the most
// other matched ones (a longest increasing run of counterparts); the other matched ones moved.
std::vector<bool> InOrder(const std::vector<std::int32_t>& counterpart1);

// Share of lines two functions have in common, 0..1 (multisets of values, padding left out).
double Similarity(const Listing& listing1, const Function& f1, const Listing& listing2,
                  const Function& f2);

}  // namespace ferlo::aligned
