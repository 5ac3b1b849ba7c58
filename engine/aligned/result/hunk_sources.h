#pragma once
// The source file and line of each code hunk's sides, from the images' PDBs.

#include <cstdint>

#include "engine/aligned/result/aligned_result.h"
#include "engine/image/pdb/source_lines.h"

namespace ferlo::aligned {

// Each side (not empty) of a code hunk of `result` gets the source of its first line from
// its image's lines (null: the image has none); `base1`, `base2` the images' bases.
void AddHunkSources(AlignedResult& result, const image::SourceLines* lines1, std::uint64_t base1,
                    const image::SourceLines* lines2, std::uint64_t base2);

}  // namespace ferlo::aligned
