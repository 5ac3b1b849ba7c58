#pragma once
// A data section cut into blocks for alignment: relocated words (addresses, compared by what
// they point to), runs of zeros, and byte blocks whose ends depend only on their content, so
// that inserted or grown data moves what follows without changing how it is cut.

#include <cstdint>
#include <span>

#include "engine/aligned/code_listing.h"

namespace ferlo::aligned {

struct RvaRange {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

// `skipped`: ranges compared apart (sorted by rva), listed as Skipped items.
Listing ListDataSection(const SectionBytes& section, const AddressSpace& space,
                        RelocationView relocations, std::span<const RvaRange> skipped);

// Rows of 16 bytes of [rva, rva + size): "%08X " of the address, the bytes in hex, padded,
// then the bytes as text ('.' for anything but printable ASCII).
std::vector<std::string> DataLines(const SectionBytes& section, std::uint64_t imageBase,
                                   std::uint32_t rva, std::uint32_t size);

}  // namespace ferlo::aligned
