#include "engine/aligned/data_listing.h"

#include <algorithm>
#include <array>

#include "engine/aligned/hex_text.h"

namespace ferlo::aligned {
namespace {

// Holds for cuts made by the rolling hash; the end of a string may close a shorter block.
constexpr std::uint32_t kMinBlock = 8;
constexpr std::uint32_t kMaxBlock = 64;
// Shorter runs stay inside byte blocks, so a few bytes of padding do not become an item.
constexpr std::uint32_t kMinZeroRun = 8;
constexpr std::uint32_t kBytesPerRow = 16;
constexpr std::uint32_t kMinRelativeTable = 2;  // words in a row that make a jump table

// A gear table for the rolling hash that picks block ends.
constexpr std::array<std::uint32_t, 256> MakeGear() {
    // Built from a fixed seed, so equal bytes are cut alike in every run. The seed must not be
    // zero: shifts and xors would then yield nothing but zeros.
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
    DataLister(const SectionBytes& section, const AddressSpace& space, const DataContext& context)
        : s_(section),
          space_(space),
          relocs_(context.relocations),
          skipped_(context.skipped),
          objects_(context.objectStarts),
          code_(context.codeRanges),
          rvaWords_(context.rvaWords) {
        listing_.sectionRva = section.rva;
        listing_.sectionSize = static_cast<std::uint32_t>(section.bytes.size());
        nextReloc_ = static_cast<std::size_t>(
            std::lower_bound(relocs_.rvas.begin(), relocs_.rvas.end(), section.rva) -
            relocs_.rvas.begin());
        const auto size = static_cast<std::uint32_t>(section.bytes.size());
        for (auto it = std::lower_bound(objects_.begin(), objects_.end(), section.rva);
             it != objects_.end() && *it - section.rva < size; ++it) {
            if (!tables_.empty() && *it < tables_.back().rva + tables_.back().size) continue;
            const std::uint32_t words = RelativeWords(*it, size);
            if (words >= kMinRelativeTable) tables_.push_back({*it, 4 * words});
        }
    }

    // Call once per lister: the listing is moved out and the cursors are not set back.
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
                return Word(pos, width, 0);
            }
            limit = std::min<std::uint64_t>(limit, reloc - rva);
        }
        while (nextRvaWord_ < rvaWords_.size() && rvaWords_[nextRvaWord_] < rva) ++nextRvaWord_;
        if (nextRvaWord_ < rvaWords_.size()) {
            const std::uint32_t word = rvaWords_[nextRvaWord_];
            if (word != rva) {
                limit = std::min<std::uint64_t>(limit, word - rva);
            } else if (limit >= 4) {
                return Word(pos, 4, space_.imageBase);
            }
        }
        if (rva - tableStart_ < tableSize_) return RelativeWord(pos);
        while (nextTable_ < tables_.size() && tables_[nextTable_].rva < rva) ++nextTable_;
        if (nextTable_ < tables_.size()) {
            const RvaRange& table = tables_[nextTable_];
            if (table.rva == rva) {
                tableStart_ = rva;
                tableSize_ = table.size;
                return RelativeWord(pos);
            }
            limit = std::min<std::uint64_t>(limit, table.rva - rva);  // a block ends there
        }
        // A place referred to starts a block: an object inserted before it moves it whole.
        while (nextObject_ < objects_.size() && objects_[nextObject_] <= rva) ++nextObject_;
        if (nextObject_ < objects_.size())
            limit = std::min<std::uint64_t>(limit, objects_[nextObject_] - rva);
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

    // A block ends where non-zero bytes follow a zero (a string's start after the previous
    // string's end and its padding), where the rolling hash says so, or at
    // the longest block; never inside a run of zeros long enough to be an item of its own.
    static std::uint32_t BlockLength(const std::uint8_t* at, std::uint32_t limit) {
        std::uint32_t h = 0;
        for (std::uint32_t n = 1; n <= limit; ++n) {
            const std::uint8_t b = at[n - 1];
            // Each step shifts older bytes up by one bit, so a byte drops out of the 32-bit hash
            // after 32 more. A cut therefore hangs on nearby content and not on the position in
            // the section.
            h = (h << 1) + kGear[b];
            // Must come before the look at `at[n]`, which for the last byte allowed would lie past
            // the limit.
            if (n == limit) return n;
            // The bytes 41 42 00 43 are cut after the third, so the next block starts with 43. The
            // hash test asks for six zero top bits, about one position in 64 if the hash is evenly
            // spread.
            const bool stringEnd = b == 0 && at[n] != 0;
            if (stringEnd || (n >= kMinBlock && (h >> 26) == 0)) return n;
        }
        return limit;
    }

    // An address below a range wraps to a huge difference and fails the test, as does a negative
    // sum of place and offset, which arrives here as a huge 64-bit number.
    bool InCode(std::uint64_t rva) const {
        return std::any_of(code_.begin(), code_.end(),
                           [rva](const RvaRange& r) { return rva - r.rva < r.size; });
    }

    // Reads four bytes, lowest first, as a signed offset. The caller must make sure that all four
    // lie in the section.
    std::int32_t Relative(std::uint32_t pos) const {
        std::uint32_t w = 0;
        for (std::uint32_t k = 4; k-- > 0;) w = w << 8 | s_.bytes[pos + k];
        return static_cast<std::int32_t>(w);
    }

    // How many words from `rva` on point into code relative to `rva`, as a switch's table
    // of relative jump targets does; stops at a relocated word and at the section's end.
    std::uint32_t RelativeWords(std::uint32_t rva, std::uint32_t size) const {
        const std::uint32_t pos = rva - s_.rva;
        const auto reloc = std::lower_bound(relocs_.rvas.begin(), relocs_.rvas.end(), rva);
        const std::uint64_t end = std::min<std::uint64_t>(
            size, reloc == relocs_.rvas.end() ? size : std::uint64_t{*reloc} - s_.rva);
        std::uint32_t count = 0;
        // A word counts only if it fits whole before `end`. At 0x3000 the word FFFFE100 is -0x1F00
        // and gives 0x1100, which must lie in a code range; the first word that misses ends the
        // table.
        while (pos + 4ull * (count + 1) <= end &&
               InCode(std::uint64_t{rva} + static_cast<std::uint64_t>(static_cast<std::int64_t>(
                                               Relative(pos + 4 * count)))))
            ++count;
        return count;
    }

    // The word is relative to the table's start, not to its own place, so `tableStart_` must be
    // set first. The key is the same for every such word; the target is told apart by the slot
    // alone.
    std::uint32_t RelativeWord(std::uint32_t pos) {
        const auto target =
            static_cast<std::uint32_t>(tableStart_ + static_cast<std::uint32_t>(Relative(pos)));
        ListItem& item = Push(pos, 4, ItemKind::DataWord, HashWord(0x52454Cull, 4));
        listing_.slots.push_back({target, SlotRole::Word, false});
        item.slotCount = 1;
        return 4;
    }

    // A word holding an address: a virtual address, or an RVA when `base` is the image base.
    std::uint32_t Word(std::uint32_t pos, std::uint32_t width, std::uint64_t base) {
        std::uint64_t value = 0;
        for (std::uint32_t k = width; k-- > 0;) value = value << 8 | s_.bytes[pos + k];
        value += base;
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

    // The class counts in offsets from the section's start; this is where they become the
    // addresses that items hold.
    ListItem& Push(std::uint32_t pos, std::uint32_t length, ItemKind kind, std::uint64_t key) {
        return listing_.Append(s_.rva + pos, length, kind, key);
    }

    const SectionBytes& s_;
    const AddressSpace& space_;
    RelocationView relocs_;
    std::span<const RvaRange> skipped_;
    std::span<const std::uint32_t> objects_;
    std::span<const RvaRange> code_;
    std::span<const std::uint32_t> rvaWords_;
    Listing listing_;
    std::uint32_t tableStart_ = 0;
    std::uint32_t tableSize_ = 0;
    std::vector<RvaRange> tables_;  // relative jump tables, ascending
    std::size_t nextTable_ = 0;
    std::size_t nextReloc_ = 0;
    std::size_t nextRvaWord_ = 0;
    std::size_t nextObject_ = 0;
    std::size_t nextSkip_ = 0;
};

}  // namespace

Listing ListDataSection(const SectionBytes& section, const AddressSpace& space,
                        const DataContext& context) {
    return DataLister(section, space, context).Run();
}

void AppendDataLines(const SectionBytes& section, std::uint64_t imageBase, std::uint32_t rva,
                     std::uint32_t size, LineStore& out) {
    std::string line;
    const ByteSpan bytes = ClampedSubspan(section.bytes, rva - section.rva, size);
    // Rows start at `rva` itself, not at a multiple of 16: 20 bytes at 0x2004 give rows at 0x2004
    // and 0x2014.
    for (std::size_t row = 0; row < bytes.size(); row += kBytesPerRow) {
        const ByteSpan part =
            bytes.subspan(row, std::min<std::size_t>(kBytesPerRow, bytes.size() - row));
        line.clear();
        AppendHex(line, imageBase + rva + row, 8);
        line += ' ';
        for (std::size_t k = 0; k < kBytesPerRow; ++k) {
            if (k < part.size()) {
                AppendHex(line, part[k], 2);
                line += ' ';
            } else {
                // As wide as two digits and a space, so the text column of a short last row lines
                // up.
                line += "   ";
            }
        }
        line += ' ';
        for (const std::uint8_t b : part)
            line += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        out.Append(line);
    }
}

}  // namespace ferlo::aligned
