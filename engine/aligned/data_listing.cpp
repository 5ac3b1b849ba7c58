#include "engine/aligned/data_listing.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kMinBlock = 8;
constexpr std::uint32_t kMaxBlock = 64;
constexpr std::uint32_t kMinZeroRun = 8;
constexpr std::uint32_t kBytesPerRow = 16;

// A gear table for the rolling hash that picks block ends.
constexpr std::array<std::uint32_t, 256> MakeGear() {
    std::array<std::uint32_t, 256> gear{};
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& g : gear) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        g = static_cast<std::uint32_t>(x);
    }
    return gear;
}
constexpr auto kGear = MakeGear();

class DataLister {
  public:
    DataLister(const SectionBytes& section, const AddressSpace& space, RelocationView relocations,
               std::span<const RvaRange> skipped)
        : s_(section), space_(space), relocs_(relocations), skipped_(skipped) {
        listing_.sectionRva = section.rva;
        listing_.sectionSize = static_cast<std::uint32_t>(section.bytes.size());
        nextReloc_ = static_cast<std::size_t>(
            std::lower_bound(relocs_.rvas.begin(), relocs_.rvas.end(), section.rva) -
            relocs_.rvas.begin());
    }

    Listing Run() {
        const auto size = static_cast<std::uint32_t>(s_.bytes.size());
        for (std::uint32_t pos = 0; pos < size;) pos += Step(pos, size);
        return std::move(listing_);
    }

  private:
    std::uint32_t Step(std::uint32_t pos, std::uint32_t size) {
        const std::uint32_t rva = s_.rva + pos;
        while (nextSkip_ < skipped_.size() &&
               std::uint64_t{skipped_[nextSkip_].rva} + skipped_[nextSkip_].size <= rva)
            ++nextSkip_;
        std::uint64_t limit = size - pos;
        if (nextSkip_ < skipped_.size()) {
            const RvaRange& skip = skipped_[nextSkip_];
            if (skip.rva <= rva) {
                const auto length = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(limit, std::uint64_t{skip.rva} + skip.size - rva));
                Push(pos, length, ItemKind::Skipped, 0x534B4950ull);
                return length;
            }
            limit = std::min<std::uint64_t>(limit, skip.rva - rva);
        }
        while (nextReloc_ < relocs_.rvas.size() && relocs_.rvas[nextReloc_] < rva) ++nextReloc_;
        if (nextReloc_ < relocs_.rvas.size()) {
            const std::uint32_t reloc = relocs_.rvas[nextReloc_];
            if (reloc == rva) {
                const auto width = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(limit, relocs_.widths[nextReloc_]));
                return Word(pos, width);
            }
            limit = std::min<std::uint64_t>(limit, reloc - rva);
        }
        const std::uint8_t* at = s_.bytes.data() + pos;
        std::uint32_t zeros = 0;
        while (zeros < limit && at[zeros] == 0) ++zeros;
        if (zeros >= kMinZeroRun) {
            Push(pos, zeros, ItemKind::Bytes, HashWord(0x5A45524Full, zeros));
            return zeros;
        }
        const auto length =
            BlockLength(at, static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, kMaxBlock)));
        Push(pos, length, ItemKind::Bytes,
             HashBytes(0x44415441ull, {reinterpret_cast<const char*>(at), length}));
        return length;
    }

    // A block ends after a string's terminating zero, where the rolling hash says so, or at
    // the longest block; never inside a run of zeros long enough to be an item of its own.
    static std::uint32_t BlockLength(const std::uint8_t* at, std::uint32_t limit) {
        std::uint32_t h = 0;
        for (std::uint32_t n = 1; n <= limit; ++n) {
            const std::uint8_t b = at[n - 1];
            h = (h << 1) + kGear[b];
            if (n == limit) return n;
            const bool stringEnd = b == 0 && n >= 2 && at[n - 2] != 0 && at[n] != 0;
            if (stringEnd || (n >= kMinBlock && (h >> 26) == 0)) return n;
        }
        return limit;
    }

    std::uint32_t Word(std::uint32_t pos, std::uint32_t width) {
        std::uint64_t value = 0;
        for (std::uint32_t k = width; k-- > 0;) value = value << 8 | s_.bytes[pos + k];
        if (width < 4 || !space_.Contains(value)) {
            Push(pos, width, ItemKind::DataWord, HashWord(0x574F5244ull, value));
            return width;
        }
        ListItem& item = Push(pos, width, ItemKind::DataWord, HashWord(0x574F5244ull, width));
        listing_.slots.push_back(
            {static_cast<std::uint32_t>(value - space_.imageBase), SlotRole::Word, false});
        item.slotCount = 1;
        if (const ImportSlot* import = space_.ImportAt(listing_.slots.back().target)) {
            listing_.slots.back().import = true;
            item.key = HashWord(item.key, import->nameHash);
        }
        return width;
    }

    ListItem& Push(std::uint32_t pos, std::uint32_t length, ItemKind kind, std::uint64_t key) {
        ListItem item;
        item.rva = s_.rva + pos;
        item.length = length;
        item.kind = kind;
        item.key = key;
        item.firstSlot = static_cast<std::uint32_t>(listing_.slots.size());
        listing_.items.push_back(item);
        return listing_.items.back();
    }

    const SectionBytes& s_;
    const AddressSpace& space_;
    RelocationView relocs_;
    std::span<const RvaRange> skipped_;
    Listing listing_;
    std::size_t nextReloc_ = 0;
    std::size_t nextSkip_ = 0;
};

}  // namespace

Listing ListDataSection(const SectionBytes& section, const AddressSpace& space,
                        RelocationView relocations, std::span<const RvaRange> skipped) {
    return DataLister(section, space, relocations, skipped).Run();
}

std::vector<std::string> DataLines(const SectionBytes& section, std::uint64_t imageBase,
                                   std::uint32_t rva, std::uint32_t size) {
    std::vector<std::string> lines;
    const ByteSpan bytes = ClampedSubspan(section.bytes, rva - section.rva, size);
    for (std::size_t row = 0; row < bytes.size(); row += kBytesPerRow) {
        const ByteSpan part =
            bytes.subspan(row, std::min<std::size_t>(kBytesPerRow, bytes.size() - row));
        char cell[24];
        std::snprintf(cell, sizeof cell, "%08llX ",
                      static_cast<unsigned long long>(imageBase + rva + row));
        std::string line = cell;
        std::string text;
        for (std::size_t k = 0; k < kBytesPerRow; ++k) {
            if (k < part.size()) {
                std::snprintf(cell, sizeof cell, "%02X ", part[k]);
                line += cell;
                text += part[k] >= 0x20 && part[k] < 0x7F ? static_cast<char>(part[k]) : '.';
            } else {
                line += "   ";
            }
        }
        line += ' ';
        line += text;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace ferlo::aligned
