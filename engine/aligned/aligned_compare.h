#pragma once
// Aligned mode: two builds compared so that code and data that only moved are no
// difference and every real change is one. CompareAligned runs the stages in order, each a
// function over plain data:
//   ReadImageSide      each file's model, sections, relocations, known starts (input/)
//   PairSections       sections paired by name (pair_work.h)
//   ListAndAlign       code listed whole, split into functions, the functions matched and
//                      their instructions aligned; data listed in blocks and aligned
//   MapAddresses       the address map: where each item's counterpart is (realign.h)
//   RealignAll         parts whose equal lines refer to different places aligned again by
//                      what they refer to; then mapped again
//   LimitShown         pairs with too little aligned to show line by line beyond sense
//   MakeHunkParts      hunks, explanations and function changes, in parts (hunk_parts.h)
//   JoinParts          the parts joined in order (join_parts.h)
//   SummarizeSections  one summary per section pair
//   CompareHeaders     header fields, build noise told apart (input/header_compare.h)
//   OrderFunctions     the functions in the order asked for, most changed first by default

#include <array>
#include <cstdint>

#include "engine/aligned/progress.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/result/function_order.h"
#include "engine/foundation/loaded_file.h"
#include "engine/image/pdb/pdb_search.h"

namespace ferlo::aligned {

struct AlignedOptions {
    std::uint32_t context = 0;  // equal lines kept before and after each code hunk
    FunctionOrder order = FunctionOrder::Change;  // of the functions, and the hunks with them
    // Where each file's PDB is looked for, File 1's first; its names join the image model's.
    std::array<image::SymbolSearch, 2> symbols{};
};

// Never fails but with a result code (an allocation that failed on any thread is
// AlignedCode::OutOfMemory); `progress` (may be null) gets the work done so far and is polled
// for a cancel request.
AlignedResult CompareAligned(const LoadedFile& file1, const LoadedFile& file2,
                             const AlignedOptions& options, AlignedProgress* progress);

}  // namespace ferlo::aligned
