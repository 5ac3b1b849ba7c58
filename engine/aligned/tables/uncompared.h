#pragma once
// The parts of an image no comparison reads, named with the reason where their bytes differ
// (so that "same" says what it covers): the DOS stub before the PE header (a DOS program, the
// linker's Rich record), the debug directory's build records beside the CodeView one (the
// header fields compare that), the certificate (a signature over the file, outside the
// image), the bound imports (the loader's cache), and any other directory that lies outside
// every section. None of them changes what the program does, but for ARM64's unwind data,
// named where it differs because it is not compared entry by entry yet.

#include <vector>

#include "engine/aligned/result/aligned_result.h"
#include "engine/foundation/byte_reader.h"
#include "engine/image/image_model.h"

namespace ferlo::aligned {

std::vector<NotCompared> UncomparedParts(const image::ImageModel& model1, ByteSpan file1,
                                         const image::ImageModel& model2, ByteSpan file2);

}  // namespace ferlo::aligned
