#pragma once
// What the comparison fuzz targets make of their input: loaded files from byte strings, and
// File 2 as File 1 patched.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/foundation/loaded_file.h"

namespace ferlo::fuzz {

// A LoadedFile holding a copy of `bytes`, classified as a file named fuzz.exe; empty bytes give
// the record of a file that could not be read.
inline std::unique_ptr<LoadedFile> MakeFile(std::span<const std::uint8_t> bytes) {
    auto file = std::make_unique<LoadedFile>();
    if (bytes.empty()) return file;
    file->path = "fuzz.exe";
    file->length = static_cast<std::uint32_t>(bytes.size());
    file->bytes = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), file->bytes.get());
    file->kind = ClassifyFile(*file);
    return file;
}

// `base` with `patches` taken as (16-bit offset, value) triples, offsets wrapped to its size.
inline std::vector<std::uint8_t> Patched(std::span<const std::uint8_t> base,
                                         std::span<const std::uint8_t> patches) {
    std::vector<std::uint8_t> bytes(base.begin(), base.end());
    for (std::size_t k = 0; k + 3 <= patches.size() && !bytes.empty(); k += 3) {
        const std::size_t offset = (std::size_t{patches[k]} | std::size_t{patches[k + 1]} << 8);
        bytes[offset % bytes.size()] = patches[k + 2];
    }
    return bytes;
}

}  // namespace ferlo::fuzz
