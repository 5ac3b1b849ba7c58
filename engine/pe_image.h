#pragma once
// PE layout facts and the one bounded accessor through which the engine (and the
// section dialog) reads section headers and section bytes of a loaded file.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/loaded_file.h"

namespace ferlo {

// A non-owning view of one LoadedFile.
class PEBaseInfo {
public:
    PEBaseInfo() = default;
    explicit PEBaseInfo(const LoadedFile* attached) : file(attached) {}
    virtual ~PEBaseInfo() = default;
    const LoadedFile* file = nullptr;
};

struct SectionHeader {
    std::uint8_t name[8] = {};
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t sizeOfRawData = 0;
    std::uint32_t pointerToRawData = 0;
    std::uint32_t characteristics = 0;
};

// Number of whole 40-byte section headers inside the file, at most NumberOfSections;
// 0 for anything but a PE32 / PE32+ image.
std::uint32_t UsableSectionCount(const LoadedFile& file);
// Header `index` when index < UsableSectionCount.
std::optional<SectionHeader> ReadSectionHeader(const LoadedFile& file, std::uint32_t index);
// The section's raw bytes, clamped to the part that lies inside the file.
std::span<const std::uint8_t> SectionRawBytes(const LoadedFile& file, const SectionHeader& header);
// ImageBase for PE32, 0 for PE32+ and anything else.
std::uint32_t ImageBaseForListing(const LoadedFile& file);

}  // namespace ferlo
