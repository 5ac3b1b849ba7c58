#pragma once
// Sections compared apart: not listed, but through the image model (imports, exports,
// relocations, unwind data, ...).

#include "engine/aligned/input/image_side.h"

namespace ferlo::aligned {

// Whether File 1's section `s`, compared apart, differs from its namesake: when it holds the
// import or export tables and the imports or exports differ.
bool ApartDiffers(const ImageSide& a, const ImageSide& b, const SideSection& s);

}  // namespace ferlo::aligned
