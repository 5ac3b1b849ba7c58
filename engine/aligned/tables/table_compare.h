#pragma once
// The tables of two images compared by what their entries refer to, once the code and data
// are aligned: exports, imports (delay loads too), the relocations no hunk shows, the
// resources. Each
// difference is a line of its own. (The exception data, exception_compare.h, waits for the
// functions found changed.)

#include <vector>

#include "engine/aligned/input/image_side.h"
#include "engine/aligned/tables/table_frame.h"

namespace ferlo::aligned {

// In the order the summary lists them: exports, imports, relocations, resources.
std::vector<TableChange> CompareTables(const ImageSide& a, const ImageSide& b,
                                       const TableFrame& frame);

}  // namespace ferlo::aligned
