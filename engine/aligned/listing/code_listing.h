#pragma once
// A whole code section listed with our decoder, restarting at every known function start
// and at direct call targets met on the way, so that data or padding between functions
// cannot throw the listing out of step for long; the tables the image places among the code
// listed as data.

#include <cstdint>
#include <span>
#include <string>

#include "engine/aligned/listing/listing_item.h"
#include "engine/aligned/progress.h"
#include "engine/foundation/byte_reader.h"

namespace ferlo::aligned {

struct RelocationView {
    std::span<const std::uint32_t> rvas;  // ascending
    std::span<const std::uint8_t> widths;
};

struct SectionBytes {
    ByteSpan bytes;  // the section's bytes as listed (raw data, at most its virtual size)
    std::uint32_t rva = 0;
    bool is64 = false;
    bool a64 = false;  // A64 code (an ARM64 image's)
};

// What the image tells of a code section beyond its bytes.
struct CodeHints {
    std::span<const std::uint32_t> starts;  // known function starts, ascending
    std::span<const RvaRange> tables;       // data among the code, ascending, not overlapping
    RelocationView relocations;
    std::span<const std::uint32_t> pointed;  // code that relocated words point at, ascending
};

// The bytes of `hints.tables` are listed as data: relocated words and blocks of bytes; and
// so are the bytes nothing reaches that do not read as code (UnreachedAsData).
Listing ListCodeSection(const SectionBytes& section, const AddressSpace& space,
                        const CodeHints& hints, AlignedProgress* progress);

// The line of one item as hunks show it: "%08X " of the virtual address (more digits past 4 GiB),
// then the decoder's exact text, the vector instruction's bytes, "dd"/"dq" and the word, or "db"
// and the bytes. `item` is one of `listing`'s items.
std::string ItemLine(const SectionBytes& section, std::uint64_t imageBase, const Listing& listing,
                     const ListItem& item);

// The text part of ItemLine, without the address.
std::string ItemText(const SectionBytes& section, std::uint64_t imageBase, const Listing& listing,
                     const ListItem& item);

}  // namespace ferlo::aligned
