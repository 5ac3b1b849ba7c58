#pragma once
// The one-line summary of a differing pair, from the counts of the method that compared it.

#include <string>

#include "engine/aligned/result/result_counts.h"
#include "engine/folder/pair_status.h"
#include "engine/same_offset/line_list.h"

namespace ferlo::folder {

// The regions of a Normal or Hard mode result (each ends in the arrow pair) and their lines.
ListingCounts CountListing(LineList lines1);

// "3 regions, 17 lines differ".
std::string ListingSummary(const ListingCounts& counts);

// "2 functions changed, 1 added, 0 removed, 0 moved; 2 sections differ; 64 bytes changed",
// sections added or removed and header fields changed (build noise aside) only when there
// are any.
std::string AlignedSummary(const aligned::ResultCounts& counts);

}  // namespace ferlo::folder
