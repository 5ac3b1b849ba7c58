/*
 * Builds listings whose ends and slots follow from each item's index, so that one checker can work
 * out what every item must hold. The same check runs on a listing as built, on one cut and joined
 * again, and on a tail copied into an empty listing. Lengths just below, at and above kLong are
 * mixed in, since items must keep them exactly whatever their size.
 */
#include "engine/aligned/listing/listing_item.h"

#include <gtest/gtest.h>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kLong = 1u << 25;  // longer than any instruction or block by far

// Items of `lengths` laid end to end from 0x1000, item k with k % 4 slots (targets k*10+s).
Listing Build(const std::vector<std::uint32_t>& lengths) {
    Listing l;
    std::uint32_t rva = 0x1000;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        l.Append(rva, lengths[k], ItemKind::Instruction, k);
        // SetEnds and AddSlot name no item, they apply to the one appended last, so they must
        // follow its Append. Item 6 ends and returns, and gets the slots 60 and 61.
        l.SetEnds(k % 3 == 0, k % 6 == 0);
        for (std::uint32_t s = 0; s < k % 4; ++s)
            l.AddSlot({static_cast<std::uint32_t>(k * 10 + s), SlotRole::Branch, false});
        rva += lengths[k];
    }
    return l;
}

// Every item as built: its place, length, ends and slots, whatever the listing went through.
void ExpectAsBuilt(const Listing& l, const std::vector<std::uint32_t>& lengths, std::size_t first) {
    // `first` is the number of items missing at the front: listing item i was built as item i +
    // first, and its pattern still follows the old index.
    ASSERT_EQ(l.items.size(), lengths.size() - first);
    std::uint32_t rva = 0x1000;
    for (std::size_t k = 0; k < first; ++k) rva += lengths[k];
    for (std::size_t k = first; k < lengths.size(); ++k) {
        const std::size_t i = k - first;
        const ListItem& item = l.items[i];
        EXPECT_EQ(item.rva, rva) << k;
        EXPECT_EQ(l.Length(item), lengths[k]) << k;
        EXPECT_EQ(l.Kind(item), ItemKind::Instruction) << k;
        EXPECT_EQ(l.Terminator(item), k % 3 == 0) << k;
        EXPECT_EQ(l.Returns(item), k % 6 == 0) << k;
        ASSERT_EQ(l.SlotsOf(i).size(), k % 4) << k;
        for (std::size_t s = 0; s < k % 4; ++s) EXPECT_EQ(l.SlotsOf(i)[s].target, k * 10 + s) << k;
        // The last byte of an item still belongs to it, which for the long ones lies far from the
        // start.
        EXPECT_EQ(l.ItemAt(rva + lengths[k] - 1), i) << k;
        rva += lengths[k];
    }
    // One past the last item is a valid argument and gives the end of the slots.
    EXPECT_EQ(l.FirstSlot(l.items.size()), l.slots.size());
}

// Long runs among short items, and enough items for several blocks of first slots.
std::vector<std::uint32_t> Lengths() {
    std::vector<std::uint32_t> lengths;
    for (std::uint32_t k = 0; k < 40; ++k) lengths.push_back(1 + k % 15);
    lengths[5] = kLong - 1;
    lengths[17] = kLong;
    lengths[18] = kLong + 7;
    // With the three other long items the addresses stay near 0x46000000, so they still fit 32
    // bits.
    lengths[33] = 0x40000000u;
    return lengths;
}

TEST(ListingItems, KeepLengthsEndsAndSlotsInTwelveBytes) {
    const std::vector<std::uint32_t> lengths = Lengths();
    ExpectAsBuilt(Build(lengths), lengths, 0);
}

TEST(ListingItems, KeepThemThroughTruncateAndAppendFrom) {
    const std::vector<std::uint32_t> lengths = Lengths();
    const Listing whole = Build(lengths);
    // Items 17 and 18 are the long neighbours: cut 17 drops both, 18 parts them, 19 keeps both.
    // Cut 0 empties the listing first.
    for (const std::size_t cut : {0u, 1u, 16u, 17u, 18u, 19u, 31u, 39u}) {
        Listing joined = Build(lengths);
        joined.Truncate(cut);
        joined.AppendFrom(whole, cut, whole.items.size());
        ExpectAsBuilt(joined, lengths, 0);
        Listing tail;
        // In `whole`, 24 slots come before those of item 17; the tail must find the same targets
        // without the items in front.
        tail.AppendFrom(whole, cut, whole.items.size());
        ExpectAsBuilt(tail, lengths, cut);
    }
}

TEST(ListingItems, GrowToAnyLength) {
    Listing l;
    // Starts two below kLong, so that the steps of 1 reach kLong - 1 and then kLong itself.
    l.Append(0x1000, kLong - 2, ItemKind::Padding, 1);
    l.Lengthen(1);
    EXPECT_EQ(l.Length(l.items[0]), kLong - 1);
    l.Lengthen(1);
    EXPECT_EQ(l.Length(l.items[0]), kLong);
    l.Lengthen(100);
    EXPECT_EQ(l.Length(l.items[0]), kLong + 100);
    l.Append(0x1000 + kLong + 100, 3, ItemKind::Bytes, 2);
    // Lengthen grows the last item only: the second goes from 3 to 5 and the long one before it
    // keeps its length.
    l.Lengthen(2);
    EXPECT_EQ(l.Length(l.items[0]), kLong + 100);
    EXPECT_EQ(l.Length(l.items[1]), 5u);
    EXPECT_EQ(l.Kind(0), ItemKind::Padding);
    EXPECT_EQ(l.Kind(1), ItemKind::Bytes);
}

}  // namespace
}  // namespace ferlo::aligned
