// Normal and Hard mode on ARM64 images: the code listed as A64 words, each region from a
// whole word on, a word that is no instruction one "???" line of four bytes; A64 beside x86
// code is no pair.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/same_offset/listing.h"
#include "engine/same_offset/run.h"
#include "tests/support/a64_code.h"
#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

using test::PeBuilder;
using Image = std::vector<std::uint8_t>;

Image Arm64(Image code) {
    return PeBuilder::Pe32Plus()
        .Machine(0xAA64)
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = std::move(code)})
        .Build();
}

struct Listed {
    std::int32_t code;
    std::vector<std::string> lines1, lines2;
};

Listed Compare(const Image& image1, const Image& image2, std::int32_t scanMode) {
    CompareJob job;
    job.singleSection = 0;
    job.scanMode = scanMode;
    job.file1 = test::LoadBytes(image1);
    job.file2 = test::LoadBytes(image2);
    Listed listed{Run(job), {}, {}};
    for (const std::string_view line : job.lines1.Text()) listed.lines1.emplace_back(line);
    for (const std::string_view line : job.lines2.Text()) listed.lines2.emplace_back(line);
    return listed;
}

TEST(A64Listing, RegionsStartOnAWholeWordInBothModes) {
    // nop → bti: the words differ in their second byte only, 0x21; a listing from 16 bytes
    // before it (0x11) would read every word across two instructions.
    Image changed = test::A64Nops(0x80);
    test::PutA64Word(changed, 0x20, 0xD503241F);
    test::PutA64Word(changed, 0x40, 0xFFFFFFFF);  // no instruction
    for (const std::int32_t scanMode : {1, 0}) {
        const Listed listed = Compare(Arm64(test::A64Nops(0x80)), Arm64(changed), scanMode);
        ASSERT_EQ(listed.code, CmpOk) << scanMode;
        EXPECT_EQ(listed.lines1,
                  (std::vector<std::string>{"00001020 nop", std::string(kArrowLine1),
                                            "00001040 nop", std::string(kArrowLine1)}))
            << scanMode;
        EXPECT_EQ(listed.lines2,
                  (std::vector<std::string>{"00001020 bti", std::string(kArrowLine2),
                                            "00001040 ???", std::string(kArrowLine2)}))
            << scanMode;
    }
}

TEST(A64Listing, A64BesideX86CodeIsNoPair) {
    const Image x64 =
        PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = test::A64Nops(0x80)})
            .Build();
    EXPECT_EQ(Compare(Arm64(test::A64Nops(0x80)), x64, 1).code, CmpDifferentFileType);
    EXPECT_EQ(Compare(x64, Arm64(test::A64Nops(0x80)), 0).code, CmpDifferentFileType);
}

// The last word of the file cut short: its bytes are one "???" line, nothing read past them.
TEST(A64Listing, AWordCutByTheEndOfTheFileIsListedAsItsBytes) {
    Image code = test::A64Nops(0x8);
    ListingLines lines;
    DecoderRecord record{};
    record.architecture = kA64Architecture;
    const std::span<const std::uint8_t> bytes(code.data(), 6);
    EXPECT_EQ(ListRegion(bytes, 0, 6, 0x1000, record, lines), 6u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "00001000 nop");
    EXPECT_EQ(lines[1], "00001004 ???");
}

}  // namespace
}  // namespace ferlo
