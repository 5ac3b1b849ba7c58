#pragma once
// A data section cut into blocks for alignment: relocated words (addresses, compared by what
// they point to), runs of zeros, and byte blocks whose ends depend only on their content, so
// that inserted or grown data moves what follows without changing how it is cut.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/aligned/listing/code_listing.h"
#include "engine/foundation/line_store.h"

namespace ferlo::aligned {

// What the rest of the image says about a data section's bytes.
struct DataContext {
    RelocationView relocations;
    std::span<const RvaRange> skipped;  // compared apart (sorted by rva): Skipped items
    // Places code or a relocated word refers to (sorted). A run of 32-bit words at such a
    // place that, added to the place, land in code (`codeRanges`, sorted) is a switch's
    // table of relative jump targets: each word is an address.
    std::span<const std::uint32_t> objectStarts;
    std::span<const RvaRange> codeRanges;
    std::span<const std::uint32_t> rvaWords;  // 32-bit words that hold RVAs (sorted)
};

// A run of at least this many zeros is an item of its own: fill between objects, or an object
// all zero, never part of a value beside it.
inline constexpr std::uint32_t kMinZeroRun = 8;
// The value of such a run: equal wherever zeros run as long.
inline std::uint64_t ZeroRunKey(std::uint32_t length) {
    return HashWord(0x5A45524Full, length);
}

// Whether a data item says where it stands well enough to place what lies around it: a
// relocated word, or a block of 8 bytes or more that is no run of zeros (alike everywhere).
bool TellsPlace(const Listing& listing, std::size_t item);

// A large section is listed in pieces of about `pieceBytes` bytes at once (at most eight); the
// listing is the same however it is cut.
inline constexpr std::uint32_t kDataPieceBytes = 1u << 19;
Listing ListDataSection(const SectionBytes& section, const AddressSpace& space,
                        const DataContext& context, std::uint32_t pieceBytes = kDataPieceBytes);

// Rows of 16 bytes of [rva, rva + size): "%08X " of the address, the bytes in hex, padded,
// then the bytes as text ('.' for anything but printable ASCII), then, two spaces apart, what
// `note` gives for the row's address and size when it gives something. Appended to `out`.
using RowNote = std::function<std::string(std::uint32_t rva, std::uint32_t size)>;
void AppendDataLines(const SectionBytes& section, std::uint64_t imageBase, std::uint32_t rva,
                     std::uint32_t size, LineStore& out, const RowNote& note = {});

}  // namespace ferlo::aligned
