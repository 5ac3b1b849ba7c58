#pragma once
// The application icon (ui/core/icon_shape.h) rasterised without a toolkit, and written as a
// Windows .ico file for the executable's icon resource. Standard library only, so that the
// build machine runs it while it cross-builds the Windows program.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ferlo::icon {

// `size` x `size` pixels, rows top to bottom, each 0xAARRGGBB with straight (not
// premultiplied) alpha; edges smoothed by sampling every pixel on a grid.
std::vector<std::uint32_t> RasteriseIcon(int size);

// An .ico file holding the icon at each of `sizes` (1 to 256) as a 32-bit image with alpha.
std::string IcoFile(std::span<const int> sizes);

}  // namespace ferlo::icon
