#pragma once
// Sections compared apart: not listed, but through the tables they hold (imports, exports,
// relocations, exception data, ...); debug data by its bytes.

#include <vector>

#include "engine/aligned/input/image_side.h"
#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {

// The summary of a pair of apart sections: it differs where a table it holds (in either
// file) does; debug data where its bytes do, and then it is not compared (noise).
void SummarizeApart(const SideSection& s1, const SideSection& s2,
                    const std::vector<TableChange>& tables, SectionResult& section);

}  // namespace ferlo::aligned
