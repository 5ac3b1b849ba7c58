#include "engine/aligned/listing/data_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kRva = 0x10000;
constexpr std::uint32_t kSize = 0x10000;
constexpr std::uint32_t kCode = 0x1000;  // a code section before the data: [1000h, 9000h)

// A data section of every kind of item at every kind of place: blocks of bytes and strings,
// runs of zeros short and long, relocated addresses, RVA words, ranges compared apart and
// switch tables of words relative to their start that point into code.
struct Section {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kSize);
    std::vector<std::uint32_t> relocs, objects, rvaWords;
    std::vector<std::uint8_t> widths;
    std::vector<RvaRange> skipped, code{{kCode, 0x8000}};

    // `gap`: a stretch of zeros no place refers to, longer than a piece, from 5000h on.
    Section(std::uint32_t seed, std::uint32_t gap) {
        std::uint32_t x = seed;
        const auto next = [&x] { return x = x * 1103515245u + 12345u, x >> 8; };
        const auto word = [&](std::uint32_t pos, std::uint32_t value) {
            for (std::uint32_t k = 0; k < 4; ++k)
                bytes[pos + k] = static_cast<std::uint8_t>(value >> (8 * k));
        };
        for (std::uint32_t pos = 0; pos + 64 <= kSize;) {
            if (pos >= 0x5000 && pos < 0x5000 + gap) {
                pos = 0x5000 + gap;
                continue;
            }
            const std::uint32_t what = next() % 8;
            const std::uint32_t n = 4 + next() % 40;
            if (what == 0) {  // zeros
                pos += n;
            } else if (what == 1) {  // a relocated address
                word(pos, 0x400000 + kCode + next() % 0x8000);
                relocs.push_back(kRva + pos);
                widths.push_back(4);
                objects.push_back(kRva + pos);
                pos += 4;
            } else if (what == 2) {  // a switch table
                objects.push_back(kRva + pos);
                const std::uint32_t words = 2 + next() % 6;
                for (std::uint32_t k = 0; k < words; ++k, pos += 4)
                    word(pos, kCode + next() % 0x8000 - (kRva + pos - 4 * k));
            } else if (what == 3) {  // an RVA word
                word(pos, kRva + next() % kSize);
                rvaWords.push_back(kRva + pos);
                pos += 4;
            } else if (what == 4 && next() % 4 == 0) {  // compared apart
                skipped.push_back({kRva + pos, n * 8});
                pos += n * 8;
            } else {  // bytes, some of them text
                for (std::uint32_t k = 0; k < n; ++k)
                    bytes[pos + k] =
                        static_cast<std::uint8_t>(what == 5 ? 'a' + next() % 26 : next());
                pos += n + (what == 5 ? 1 : 0);
            }
            objects.push_back(kRva + pos);  // a place code refers to
        }
        std::sort(objects.begin(), objects.end());
        objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    }

    Listing List(std::uint32_t pieceBytes) const {
        const SectionBytes section{bytes, kRva, false};
        AddressSpace space;
        space.imageBase = 0x400000;
        space.sizeOfImage = kRva + kSize;
        space.relocated = true;
        const DataContext context{{relocs, widths}, skipped, objects, code, rvaWords};
        return ListDataSection(section, space, context, pieceBytes);
    }
};

// Listed in pieces at once, however many and wherever their ends fall (in a block, a run of
// zeros, a table, a range compared apart, a run of zeros longer than a piece), a section
// gives the listing it gives whole.
TEST(DataListingInPieces, EqualsTheSectionListedWhole) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const Section s(seed, seed % 2 == 0 ? 0x3000 : 0);
        const Listing whole = s.List(0xFFFFFFFFu);
        for (std::uint32_t count = 2; count <= 8; ++count) {
            const std::uint32_t pieceBytes = kSize / count;
            const Listing pieces = s.List(pieceBytes);
            ASSERT_EQ(pieces.items.size(), whole.items.size()) << seed << " " << pieceBytes;
            for (std::size_t k = 0; k < whole.items.size(); ++k) {
                const ListItem& a = whole.items[k];
                const ListItem& b = pieces.items[k];
                ASSERT_TRUE(a.rva == b.rva && whole.Length(a) == pieces.Length(b) &&
                            a.Key() == b.Key() && whole.Kind(a) == pieces.Kind(b) &&
                            whole.SlotCount(a) == pieces.SlotCount(b) &&
                            whole.FirstSlot(k) == pieces.FirstSlot(k))
                    << seed << " " << pieceBytes << " item " << k;
            }
            EXPECT_EQ(pieces.slots, whole.slots) << seed << " " << pieceBytes;
            EXPECT_EQ(pieces.sectionSize, whole.sectionSize);
        }
    }
}

// The lengths of the items a section of `bytes` (no place referred to) is listed as.
std::vector<std::uint32_t> ItemLengths(const std::vector<std::uint8_t>& bytes) {
    AddressSpace space;
    space.imageBase = 0x400000;
    space.sizeOfImage = kRva + kSize;
    const Listing l = ListDataSection({bytes, kRva, false}, space, {});
    std::vector<std::uint32_t> lengths;
    for (std::size_t k = 0; k < l.items.size(); ++k) lengths.push_back(l.Length(k));
    return lengths;
}

// Zero fill is an item of its own wherever it starts; a few zeros stay in their block.
TEST(DataListingZeros, ARunOfZerosEndsTheBlockBeforeIt) {
    std::vector<std::uint8_t> value = {'v', 'a', 'l', 'u', 'e', ' ', '2'};
    std::vector<std::uint8_t> filled = value;
    filled.resize(value.size() + 24);
    EXPECT_EQ(ItemLengths(filled), (std::vector<std::uint32_t>{7, 24}));
    std::vector<std::uint8_t> few = value;
    few.resize(value.size() + 7);
    EXPECT_EQ(ItemLengths(few), (std::vector<std::uint32_t>{14}));
}

}  // namespace
}  // namespace ferlo::aligned
