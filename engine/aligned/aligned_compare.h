#pragma once
// Aligned mode: two builds compared so that code and data that only moved are no
// difference and every real change is one. The stages, each over plain data:
//   sections paired by name -> code sections listed whole, data sections cut into blocks
//   -> functions matched, their instructions aligned; data aligned by blocks
//   -> address operands compared by what they refer to -> hunks, explanations, summary.

#include <cstdint>

#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/progress.h"
#include "engine/foundation/loaded_file.h"

namespace ferlo::aligned {

struct AlignedOptions {
    std::uint32_t context = 0;  // equal lines kept before and after each code hunk
};

// Never fails but with a result code; `progress` (may be null) gets the work done so far
// and is polled for a cancel request.
AlignedResult CompareAligned(const LoadedFile& file1, const LoadedFile& file2,
                             const AlignedOptions& options, AlignedProgress* progress);

}  // namespace ferlo::aligned
