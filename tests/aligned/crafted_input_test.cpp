// Inputs crafted to cost much for their size: headers that map one block again and again,
// code that is random bytes. The work is bounded by the bytes that exist, and what cannot be
// shown line by line in sense is one "differs beyond sense" hunk, never a silent "same".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "engine/aligned/input/repeated_bytes.h"
#include "tests/aligned/case_name.h"
#include "tests/support/crafted_images.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

struct RepeatCase {
    const char* name;
    std::vector<FileRange> ranges;
    std::vector<bool> repeated;
};

class RepeatedRangesCase : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedRangesCase, MoreThanHalfListedBeforeIsARepeat) {
    EXPECT_EQ(RepeatedRanges(GetParam().ranges), GetParam().repeated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedRangesCase,
    ::testing::Values(
        RepeatCase{"apart", {{0, 100}, {100, 50}, {400, 10}}, {false, false, false}},
        RepeatCase{"one block thrice", {{0, 512}, {0, 512}, {0, 512}}, {false, true, true}},
        RepeatCase{"half over is no repeat", {{0, 100}, {50, 100}}, {false, false}},
        RepeatCase{"more than half over", {{0, 100}, {40, 100}}, {false, true}},
        RepeatCase{"inside a larger one", {{0, 1000}, {200, 10}}, {false, true}},
        RepeatCase{"over several before it",
                   {{0, 10}, {20, 10}, {40, 10}, {0, 50}},
                   {false, false, false, true}},
        // The second is a repeat: the third's bytes that only the second holds are listed.
        RepeatCase{
            "a repeat covers nothing", {{0, 100}, {0, 150}, {100, 50}}, {false, true, false}},
        RepeatCase{"empty ones", {{0, 0}, {0, 0}, {5, 0}}, {false, false, false}}),
    CaseName<RepeatCase>);

AlignedResult Compare(const std::vector<std::uint8_t>& image1,
                      const std::vector<std::uint8_t>& image2) {
    const auto file1 = test::LoadBytes(image1, "a.exe");
    const auto file2 = test::LoadBytes(image2, "b.exe");
    return CompareAligned(*file1, *file2, {}, nullptr);
}

std::size_t BeyondSense(const AlignedResult& r) {
    std::size_t n = 0;
    for (const SectionResult& s : r.sections) n += s.beyondSense ? 1 : 0;
    return n;
}

constexpr std::size_t kHeaders = 2048;

TEST(ManyHeaders, OneBlockIsListedOnceAndItsRepeatsDifferBeyondSense) {
    const std::vector<std::uint8_t> block1 = test::RandomBytes(512, 1);
    std::vector<std::uint8_t> block2 = block1;
    block2[100] ^= 0x55;
    const AlignedResult r =
        Compare(test::SharedBlockImage(kHeaders, block1), test::SharedBlockImage(kHeaders, block2));
    ASSERT_EQ(r.code, AlignedCode::Ok);
    ASSERT_EQ(r.sections.size(), kHeaders);
    EXPECT_EQ(r.sections[0].comparedBy, "code");
    EXPECT_FALSE(r.sections[0].beyondSense);
    EXPECT_EQ(BeyondSense(r), kHeaders - 1);
    std::size_t repeats = 0;
    for (const AlignedHunk& h : r.hunks)
        if (h.explanation &&
            *h.explanation ==
                "differs beyond sense: maps bytes an earlier section maps, 512 bytes against 512")
            ++repeats;
    EXPECT_EQ(repeats, kHeaders - 1);
    EXPECT_EQ(r.sections.back().comparedBy, "bytes");
    EXPECT_EQ(r.sections.back().Summary(), "differs beyond sense");
}

TEST(ManyHeaders, RepeatsOfEqualBytesAreTheSame) {
    const std::vector<std::uint8_t> image =
        test::SharedBlockImage(kHeaders, test::RandomBytes(512, 1));
    const AlignedResult r = Compare(image, image);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_TRUE(r.Same());
    EXPECT_EQ(BeyondSense(r), 0u);
}

// Random bytes share next to nothing with other random bytes: their sections are one hunk.
// The same bytes with a few changed are shown line by line.
TEST(OutputBudget, SectionsWithNextToNothingAlignedDifferBeyondSense) {
    constexpr std::size_t kBytes = 256 * 1024;
    const AlignedResult strangers =
        Compare(test::SharedBlockImage(1, test::RandomBytes(kBytes, 1)),
                test::SharedBlockImage(1, test::RandomBytes(kBytes, 2)));
    ASSERT_EQ(strangers.code, AlignedCode::Ok);
    ASSERT_EQ(strangers.sections.size(), 1u);
    EXPECT_TRUE(strangers.sections[0].beyondSense);
    ASSERT_EQ(strangers.hunks.size(), 1u);
    const std::string explanation = strangers.hunks[0].explanation.value_or("");
    EXPECT_TRUE(explanation.starts_with("differs beyond sense: ")) << explanation;
    EXPECT_NE(explanation.find(" items against "), std::string::npos) << explanation;
    EXPECT_TRUE(strangers.functions.empty());
    EXPECT_EQ(strangers.lines.size(), 0u);

    std::vector<std::uint8_t> edited = test::RandomBytes(kBytes, 1);
    for (std::size_t at = 0; at < kBytes; at += 4096) edited[at] ^= 0xFF;
    const AlignedResult kin = Compare(test::SharedBlockImage(1, test::RandomBytes(kBytes, 1)),
                                      test::SharedBlockImage(1, edited));
    EXPECT_FALSE(kin.sections[0].beyondSense);
    EXPECT_FALSE(kin.functions.empty());
}

}  // namespace
}  // namespace ferlo::aligned
