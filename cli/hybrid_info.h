#pragma once
// What `ferlo-cli info` says of A64 code: an ARM64EC / ARM64X image's hybrid metadata (which
// instruction set each code range is in, the entry points of both views) and the import
// thunks the image model found in A64 code; as text and as the JSON document's "hybrid".

#include <ostream>

#include "engine/image/image_model.h"

namespace ferlo::cli {

// Nothing for an image without hybrid metadata or thunks of A64 code.
void PrintHybridText(std::ostream& out, const image::ImageModel& model);
// The "hybrid" member's value, for an image with hybrid metadata.
void PrintHybridJson(std::ostream& out, const image::ImageModel& model);

}  // namespace ferlo::cli
