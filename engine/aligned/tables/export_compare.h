#pragma once
// The export directories of two images compared entry by entry: by name, or by ordinal for
// those exported without one; each entry by what it refers to (a function that only moved is
// no difference, one that points at another function is), its ordinal and its forwarder; and
// the DLL name. An entry gone and one come that refer to the same place, or carry the same
// ordinal, are one export renamed.
//
//   export DLL name: old.dll → new.dll
//   export renamed: ferlo_add → ferlo_plus
//   export added: ferlo_new          export removed: #5
//   export ordinal of ferlo_mul: 2 → 3
//   export ordinals of 6 exports: f 3, g 4, h 5, ... → f 4, g 5, h 6, ...
//   export target of ferlo_mul: ferlo_mul (70C814B9) → ferlo_add (70C814B0)

#include <vector>

#include "engine/aligned/tables/table_frame.h"
#include "engine/image/image_model.h"

namespace ferlo::aligned {

std::vector<TableChange> CompareExports(const image::ExportTable& exports1,
                                        const image::ExportTable& exports2,
                                        const TableFrame& frame);

}  // namespace ferlo::aligned
