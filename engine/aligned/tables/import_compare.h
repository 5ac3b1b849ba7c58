#pragma once
// The imports of two images compared by what they name: per DLL (its name in any case, delay
// loads apart), the functions by name or ordinal. Where a run of functions gone and a run come
// stand at one place between the functions both files import, and are as many, each gone one
// was renamed into the come one beside it. Hints, slots and binding time stamps are the
// loader's business and no difference.
//
//   import added: KERNEL32.dll!CreateSemaphoreW
//   import removed: ws2_32.dll!#23
//   import renamed: KERNEL32.dll!CreateSemaphoreA → KERNEL32.dll!CreateSemaphoreW
//   delay import added: USER32.dll!MessageBoxW

#include <vector>

#include "engine/aligned/result/aligned_result.h"
#include "engine/image/image_model.h"

namespace ferlo::aligned {

std::vector<TableChange> CompareImports(const std::vector<image::ImportModule>& imports1,
                                        const std::vector<image::ImportModule>& imports2);

}  // namespace ferlo::aligned
