#pragma once
// The words of a resource tree that hold RVAs: each data entry's OffsetToData. They point
// into the tree's own section, so they all change when that section moves; compared by what
// they point to, like relocated words, they differ only where a resource did.

#include <cstdint>
#include <vector>

#include "engine/foundation/byte_reader.h"

namespace ferlo::aligned {

// `tree`: the bytes from the root directory on, which lies at `treeRva`. The RVAs of the
// OffsetToData fields, ascending; subdirectories met twice are walked once, and the walk
// stops after a bounded number of entries.
std::vector<std::uint32_t> ResourceRvaWords(ByteSpan tree, std::uint32_t treeRva);

}  // namespace ferlo::aligned
