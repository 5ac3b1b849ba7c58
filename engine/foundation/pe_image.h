#pragma once
// The one bounded accessor through which the engine (and the section dialog) reads section
// headers and section bytes of a loaded file.
//
// The rule, for every reader of a section table:
//   - The table starts at e_lfanew + 248 for a PE32 image (kind 0) and at e_lfanew + 264 for
//     a PE32+ image (kind 1), whatever SizeOfOptionalHeader says; other kinds have no table.
//   - The usable section count is the number of whole 40-byte headers that lie inside the
//     file, and never more than NumberOfSections. Headers beyond it do not exist for us: an
//     image claiming 65535 sections in a 4 KiB file has only the headers the file holds.
//   - A section's raw bytes are the SizeOfRawData bytes at PointerToRawData, clamped to the
//     part that lies inside the file (empty when PointerToRawData is at or past the end).
// Every read is bounds-checked with 64-bit arithmetic (engine/byte_reader.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/foundation/loaded_file.h"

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

// File offset of the section table for kind 0 / 1, nullopt for other kinds or when
// e_lfanew does not lie inside the file.
std::optional<std::uint64_t> SectionTableOffset(const LoadedFile& file);
// NumberOfSections as the file header states it; 0 when not a PE32 / PE32+ image or the
// field lies outside the file.
std::uint32_t DeclaredSectionCount(const LoadedFile& file);
// Number of whole 40-byte section headers inside the file, at most NumberOfSections;
// 0 for anything but a PE32 / PE32+ image.
std::uint32_t UsableSectionCount(const LoadedFile& file);
// Header `index` when index < UsableSectionCount.
std::optional<SectionHeader> ReadSectionHeader(const LoadedFile& file, std::uint32_t index);
// The section's raw bytes, clamped to the part that lies inside the file.
std::span<const std::uint8_t> SectionRawBytes(const LoadedFile& file, const SectionHeader& header);
// ImageBase for PE32, 0 for PE32+ and anything else (and when the field lies outside the file).
std::uint32_t ImageBaseForListing(const LoadedFile& file);
// The name bytes up to the first zero byte (all 8 when there is none), unconverted.
std::string SectionName(const SectionHeader& header);

}  // namespace ferlo
