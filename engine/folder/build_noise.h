#pragma once
// Whether two images differ only in the fields that record the build rather than the
// program: TimeDateStamp, CheckSum, the debug directory's time stamps and CodeView / repro
// records (GUID, age, PDB path), and the certificate (its directory entry and its data).

#include <cstdint>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"

namespace ferlo::folder {

struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;  // exclusive
};

// The file offsets of the build-noise bytes of one image, sorted and merged. The certificate
// data is not among them: it is cut off instead (see NoiseFreeLength).
std::vector<ByteRange> BuildNoiseRanges(const image::ImageModel& model);

// The length of the image without a certificate that closes the file.
std::uint64_t NoiseFreeLength(const image::ImageModel& model);

// True when the two files' bytes differ, and only in the build-noise bytes of both. False
// for anything but two PE images of one kind.
bool OnlyBuildNoiseDiffers(const LoadedFile& file1, const LoadedFile& file2);

}  // namespace ferlo::folder
