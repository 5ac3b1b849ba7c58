#pragma once
// Data that moved out of order, which an alignment in order cannot pair: items left unpaired
// on both sides whose value is a block of bytes (not zeros) found once in each listing, paired
// with each other and with the unpaired items of equal value around them. These runs say where
// a moved object went, for what the code refers to, and make the data's moved hunks; they pair
// nothing the alignment paired, so a read of another global, equal or not, stays a change.

#include <span>
#include <vector>

#include "engine/aligned/align/sequence_diff.h"
#include "engine/aligned/listing/code_listing.h"
#include "engine/aligned/listing/listing_item.h"

namespace ferlo::aligned {

// Ascending in File 1, never overlapping `runs` or each other on either side.
std::vector<MatchedRun> MovedDataRuns(const Listing& l1, const SectionBytes& s1, const Listing& l2,
                                      const SectionBytes& s2, std::span<const MatchedRun> runs);

}  // namespace ferlo::aligned
