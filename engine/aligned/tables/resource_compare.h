#pragma once
// The resources of two images compared by type, name and language, each by what it says: a
// version resource field by field, a string table string by string, a manifest line by line,
// any other resource by its bytes. (The resource section's bytes are compared too, as data.)
//
//   resource added: ICON 3 (1033)             resource removed: RCDATA "CONFIG" (0)
//   version FileVersion: 1.2.0.7 → 1.2.0.8
//   version 040904B0 CompanyName: Old Co → New Co
//   string 101 (1033): "Open" → "Open..."
//   manifest line: <requestedExecutionLevel level="asInvoker"/> → <... "requireAdministrator"/>
//   resource changed: BITMAP 101 (1033): 1240 bytes → 1240 bytes

#include <vector>

#include "engine/aligned/input/image_side.h"
#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {

std::vector<TableChange> CompareResources(const ImageSide& a, const ImageSide& b);

}  // namespace ferlo::aligned
