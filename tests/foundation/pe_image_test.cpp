// The bounded section accessor, on healthy and on damaged images.

#include "engine/foundation/pe_image.h"

#include <gtest/gtest.h>

#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

using test::Bytes;
using test::LoadBytes;
using test::PeBuilder;

// Leaves raw sizes and file pointers to the builder. The tests count on .text being header 0 and
// .data header 1.
PeBuilder TwoSections(PeBuilder builder) {
    return builder
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x30, 0x90)})
        .AddSection({.name = ".data",
                     .virtualAddress = 0x2000,
                     .bytes = Bytes(0x10, 0xAA),
                     .characteristics = 0xC0000040});
}

TEST(PeImage, HealthyPe32ReadsEveryHeaderAndItsBytes) {
    const auto file = LoadBytes(TwoSections(PeBuilder::Pe32().ImageBase(0x00400000)).Build());
    ASSERT_EQ(file->kind, KindPE32);
    EXPECT_EQ(DeclaredSectionCount(*file), 2u);
    EXPECT_EQ(UsableSectionCount(*file), 2u);
    EXPECT_EQ(ImageBaseForListing(*file), 0x00400000u);
    const auto text = ReadSectionHeader(*file, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(SectionName(*text), ".text");
    EXPECT_EQ(text->virtualAddress, 0x1000u);
    EXPECT_EQ(text->sizeOfRawData, 0x30u);
    EXPECT_EQ(text->pointerToRawData, 0x200u);
    EXPECT_EQ(SectionRawBytes(*file, *text).size(), 0x30u);
    const auto data = ReadSectionHeader(*file, 1);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->characteristics, 0xC0000040u);
    EXPECT_EQ(SectionRawBytes(*file, *data)[0], 0xAA);
    // Valid indexes run from 0 to the usable count minus one, so index 2 of two sections gives no
    // header.
    EXPECT_FALSE(ReadSectionHeader(*file, 2));
}

TEST(PeImage, Pe32PlusTableFollowsTheLongerOptionalHeaderAndHasNoImageBase) {
    const auto file = LoadBytes(TwoSections(PeBuilder::Pe32Plus().ImageBase(0x140000000)).Build());
    ASSERT_EQ(file->kind, KindPE32Plus);
    // 264 is the 4-byte signature, the 20-byte file header and the 240-byte PE32+ optional header.
    // PE32 has 224 bytes in the last place, which gives the 248 used in other tests.
    EXPECT_EQ(SectionTableOffset(*file), 0x80u + 264u);
    EXPECT_EQ(UsableSectionCount(*file), 2u);
    EXPECT_EQ(SectionName(*ReadSectionHeader(*file, 1)), ".data");
    // The base set above does not fit in 32 bits. Its low half is 0x40000000, so a zero here shows
    // that the field is left out for this kind, not cut short.
    EXPECT_EQ(ImageBaseForListing(*file), 0u);
}

TEST(PeImage, TableOffsetComesFromTheKindNotFromSizeOfOptionalHeader) {
    // A PE32+ layout whose Magic says PE32: readers look 16 bytes early, by the fixed rule.
    const auto file = LoadBytes(TwoSections(PeBuilder::Pe32Plus().Magic(0x10B)).Build());
    ASSERT_EQ(file->kind, KindPE32);
    // This gives 376, although the builder laid the table out at 392. The headers read from there
    // would be shifted, so only the offset is checked.
    EXPECT_EQ(SectionTableOffset(*file), 0x80u + 248u);
}

TEST(PeImage, SectionNameWithoutZeroByteKeepsAllEightBytes) {
    const auto file = LoadBytes(
        PeBuilder::Pe32().AddSection({.name = "ABCDEFGHIJ", .bytes = Bytes(4, 1)}).Build());
    // A name field holds eight bytes and this one has no terminator, so the reader must stop by
    // count and not run on into the next field.
    EXPECT_EQ(SectionName(*ReadSectionHeader(*file, 0)), "ABCDEFGH");
}

TEST(PeImage, ClaimedSectionsBeyondTheFileAreNotUsable) {
    const auto file = LoadBytes(TwoSections(PeBuilder::Pe32().DeclaredSectionCount(65535)).Build());
    EXPECT_EQ(DeclaredSectionCount(*file), 65535u);
    // Headers 0 and 1 are followed by raw data, so whole headers fit up to the file's end.
    const std::uint32_t fit = static_cast<std::uint32_t>((file->length - (0x80u + 248u)) / 40u);
    EXPECT_EQ(UsableSectionCount(*file), fit);
    for (std::uint32_t i = 0; i < fit; ++i) {
        const auto header = ReadSectionHeader(*file, i);
        ASSERT_TRUE(header) << i;
        (void)SectionRawBytes(*file, *header);
    }
    EXPECT_FALSE(ReadSectionHeader(*file, fit));
    // Below the declared count but past the file's end, so checking the index against the declared
    // count alone would not be enough.
    EXPECT_FALSE(ReadSectionHeader(*file, 65534));
}

TEST(PeImage, TruncatedTableKeepsOnlyWholeHeaders) {
    // The headers are moved back to keep the cut file above the 472-byte threshold. At the default
    // 0x80 the cut would fall at 376 + 79 = 455 and the file would be classed as KindMZ; here it
    // falls at 760 + 79 = 839.
    PeBuilder builder = TwoSections(PeBuilder::Pe32().Lfanew(0x200));
    // Cut the file in the middle of the second header (header 1 starts 40 bytes in).
    const auto file = LoadBytes(builder.TruncateTo(builder.SectionTableOffset() + 40 + 39).Build());
    ASSERT_EQ(file->kind, KindPE32);
    EXPECT_EQ(UsableSectionCount(*file), 1u);
    const auto text = ReadSectionHeader(*file, 0);
    ASSERT_TRUE(text);
    EXPECT_TRUE(SectionRawBytes(*file, *text).empty());  // its data lay after the cut
    EXPECT_FALSE(ReadSectionHeader(*file, 1));
}

TEST(PeImage, TableStartingAtOrPastTheEndHasNoUsableSections) {
    PeBuilder builder = TwoSections(PeBuilder::Pe32().Lfanew(0x200));
    const std::size_t table = builder.SectionTableOffset();
    // One byte short of a whole header, then a table that starts exactly at the end of the file.
    // Both leave room for zero headers.
    for (std::size_t cut : {table + 39, table}) {
        const auto file = LoadBytes(builder.TruncateTo(cut).Build());
        ASSERT_EQ(file->kind, KindPE32) << cut;
        EXPECT_EQ(UsableSectionCount(*file), 0u) << cut;
        EXPECT_FALSE(ReadSectionHeader(*file, 0)) << cut;
    }
    // e_lfanew near 4 GiB: the table offset must not wrap around into the file.
    auto image = TwoSections(PeBuilder::Pe32()).Build();
    // In 32 bits, 0xFFFFFFF0 + 248 wraps to 232, an offset inside this image, where stray bytes
    // would be taken for headers.
    test::PatchU32(image, 0x3C, 0xFFFFFFF0u);
    const auto wrapped = LoadBytes(image);
    wrapped->kind = KindPE32;  // forced: the classifier alone would refuse it
    EXPECT_EQ(UsableSectionCount(*wrapped), 0u);
    EXPECT_EQ(ImageBaseForListing(*wrapped), 0u);
}

TEST(PeImage, RawDataIsClampedToTheFile) {
    struct Case {
        const char* what;
        test::SectionSpec section;
        std::size_t expected;
    };
    // In the wrapping case, a pointer of 0x200 plus 0xFFFFFFFF comes to 0x1FF in 32 bits, which a
    // check on the sum alone would accept. The size has to be limited to what remains after the
    // pointer, here 8 bytes.
    const Case cases[] = {
        {"size past the end",
         {.name = "a", .bytes = Bytes(0x20, 1), .sizeOfRawData = 0x1000},
         0x20},
        {"pointer past the end",
         {.name = "b", .sizeOfRawData = 0x10, .pointerToRawData = 0x100000},
         0},
        {"pointer + size wraps",
         {.name = "c", .bytes = Bytes(8, 1), .sizeOfRawData = 0xFFFFFFFF},
         8},
        {"empty", {.name = "d"}, 0},
    };
    for (const Case& c : cases) {
        const auto file = LoadBytes(PeBuilder::Pe32().AddSection(c.section).Build());
        const auto header = ReadSectionHeader(*file, 0);
        ASSERT_TRUE(header) << c.what;
        const auto raw = SectionRawBytes(*file, *header);
        EXPECT_EQ(raw.size(), c.expected) << c.what;
        // An empty range need not point into the buffer, so its address is not compared. For the
        // others, the end is checked as well, since a correct size at a wrong offset could still
        // overrun.
        if (!raw.empty()) {
            EXPECT_LE(raw.data() + raw.size(), file->bytes.get() + file->length) << c.what;
        }
    }
}

// The bytes are those of a healthy PE32 and only the name differs. The accessors go by `kind`, so
// they must report nothing even though valid headers are present.
TEST(PeImage, NonPeKindsHaveNoSections) {
    auto image = TwoSections(PeBuilder::Pe32()).Build();
    for (const char* name : {"image.png", "image.txt"}) {
        const auto file = LoadBytes(image, name);
        EXPECT_NE(file->kind, KindPE32) << name;
        EXPECT_EQ(UsableSectionCount(*file), 0u) << name;
        EXPECT_EQ(ImageBaseForListing(*file), 0u) << name;
    }
    const auto empty = LoadBytes({});
    EXPECT_EQ(UsableSectionCount(*empty), 0u);
}

}  // namespace
}  // namespace ferlo
