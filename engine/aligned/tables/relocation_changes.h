#pragma once
// Relocations added or dropped at a place, each a difference of its own: where a differing
// stretch holds the same bytes on both sides and its items refer to the same things, all
// that differs there is which words the loader relocates. The stretch is then no hunk (its
// lines would be equal) but one line per place:
//
//   relocation removed at main+1Ah (0040102A)
//   relocation added at .data+10h (0040B010)

#include <optional>
#include <vector>

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/result/hunks.h"

namespace ferlo::aligned {

// The relocation changes of `stretch`; none when its two sides differ in anything else.
std::optional<std::vector<TableChange>> RelocationChanges(const HunkSource& side1,
                                                          const HunkSource& side2,
                                                          const Stretch& stretch,
                                                          const AddressMap& map);

}  // namespace ferlo::aligned
