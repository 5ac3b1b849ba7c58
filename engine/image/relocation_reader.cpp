// The base relocation directory: blocks of (page RVA, block size) followed by 16-bit entries
// (type in the high 4 bits, offset into the page in the low 12).

#include <algorithm>
#include <string>
#include <utility>

#include "engine/image/directory_readers.h"

namespace ferlo::image {

namespace {

constexpr std::uint64_t kBlockHeaderSize = 8;

// Bytes the loader rewrites for each type it handles; 0 for types only counted.
constexpr std::uint8_t WidthOfType(std::uint32_t type) {
    return type == RelHighLow ? 4 : type == RelDir64 ? 8 : 0;
}

}  // namespace

std::uint8_t RelocationTable::WidthAt(std::uint32_t rva) const {
    // Only the first byte of a relocated place matches: with a 4-byte place at 0x1000, asking for
    // 0x1002 returns 0.
    const std::size_t at = FirstAtOrAfter(rva);
    return at < rvas.size() && rvas[at] == rva ? widths[at] : 0;
}

std::size_t RelocationTable::FirstAtOrAfter(std::uint32_t rva) const {
    // Relies on rvas being in ascending order, which ReadRelocations establishes.
    return static_cast<std::size_t>(std::lower_bound(rvas.begin(), rvas.end(), rva) - rvas.begin());
}

namespace detail {

void ReadRelocations(ImageReader& reader) {
    const DataDirectory& dir = reader.Model().directories[DirBaseRelocation];
    if (!dir.present || dir.rva == 0 || dir.size == 0) return;
    const ByteSpan table = reader.ReadableAt(dir.rva, dir.size);
    // A short table only draws a warning; the blocks in its readable part are still parsed.
    if (table.size() < dir.size) {
        reader.Warn("relocations: the directory's " + std::to_string(dir.size) +
                    " bytes run out of the file after " + std::to_string(table.size()));
    }
    RelocationTable& relocations = reader.Model().relocations;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> places;
    std::uint64_t at = 0;
    while (at + kBlockHeaderSize <= table.size()) {
        // The loop condition guarantees 8 bytes from at, so both header reads can be dereferenced.
        const std::uint32_t page = *ReadU32(table, at);
        const std::uint32_t blockSize = *ReadU32(table, at + 4);
        // A size below 8 does not even cover the header, and a size of 0 would keep the loop at
        // the same offset forever.
        if (blockSize < kBlockHeaderSize) {
            reader.Warn("relocations: a block of size " + std::to_string(blockSize) +
                        " at directory offset " + std::to_string(at) + "; the table ends there");
            break;
        }
        std::uint64_t end = at + blockSize;
        if (end > table.size()) {
            reader.Warn("relocations: the block at directory offset " + std::to_string(at) +
                        " runs past the directory; cut");
            end = table.size();
        }
        // A 12-byte block holds (12 - 8) / 2 = 2 entries. An odd last byte is ignored.
        for (std::uint64_t e = at + kBlockHeaderSize; e + 2 <= end; e += 2) {
            const std::uint16_t entry = *ReadU16(table, e);
            const std::uint32_t type = entry >> 12;
            // Counted before the filtering below, so the totals include types that produce no
            // place.
            ++relocations.countByType[type];
            ++relocations.total;
            if (type == RelHighAdj) e += 2;  // its second slot is a parameter, not an entry
            const std::uint8_t width = WidthOfType(type);
            // Page 0x1000 with entry 0x3004 is type 3 at RVA 0x1004. The sum is 64-bit so that a
            // page near 4 GiB cannot wrap to a low address; such an entry is counted but gets no
            // place.
            const std::uint64_t rva = std::uint64_t{page} + (entry & 0xFFFu);
            if (width != 0 && rva <= 0xFFFFFFFFu) {
                places.emplace_back(static_cast<std::uint32_t>(rva), width);
            }
        }
        // Advances by the declared size even when end was cut, so a cut block is also the last.
        at += blockSize;
    }
    // Skips the sort when the places already ascend. Otherwise the sort compares RVAs alone and is
    // stable, so duplicates stay in file order and the loop below keeps the earliest.
    if (!std::is_sorted(places.begin(), places.end())) {
        std::stable_sort(places.begin(), places.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    relocations.rvas.reserve(places.size());
    relocations.widths.reserve(places.size());
    for (const auto& [rva, width] : places) {
        if (!relocations.rvas.empty() && relocations.rvas.back() == rva) continue;
        // The two vectors run in parallel: WidthAt uses an index found in rvas to read widths, so
        // they must grow together.
        relocations.rvas.push_back(rva);
        relocations.widths.push_back(width);
    }
    if (relocations.rvas.size() < places.size()) {
        reader.Warn("relocations: " + std::to_string(places.size() - relocations.rvas.size()) +
                    " places relocated more than once; the first entry kept");
    }
}

}  // namespace detail

}  // namespace ferlo::image
