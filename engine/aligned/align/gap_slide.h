#pragma once
// Where an alignment leaves lines of one side unpaired between two runs (lines inserted or
// deleted) and the lines at the gap's ends are alike, the gap may stand elsewhere: "A B [C B]"
// is as well "A [B C] B". In data the gap is slid to where its first line starts an object (a
// place referred to) on its side, nearest to where it stood: a block inserted before blocks
// of its like (a GUID among GUIDs) is the new object whole, and the old ones keep their
// counterparts and what refers to them. Lines with slots (relocated words) never slide: they
// are alike only up to where they point.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/aligned/align/sequence_diff.h"
#include "engine/aligned/listing/listing_item.h"

namespace ferlo::aligned {

void SlideGapsToObjects(std::vector<MatchedRun>& runs, const Listing& l1,
                        std::span<const std::uint32_t> objects1, const Listing& l2,
                        std::span<const std::uint32_t> objects2);

}  // namespace ferlo::aligned
