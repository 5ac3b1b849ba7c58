// The byte walk over one section pair: region bounds, the running total, the Normal-mode
// limit and the progress values.

#include "engine/same_offset/section_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/same_offset/listing.h"

namespace ferlo {
namespace {

constexpr std::uint8_t kNop = 0x90;
constexpr std::uint8_t kOtherOneByte = 0x91;  // xchg: one byte, like nop

std::size_t RegionCount(const CompareJob& job) {
    const LineStore lines1 = job.lines1.Text();
    return static_cast<std::size_t>(std::count(lines1.begin(), lines1.end(), kArrowLine1));
}

struct WalkCase {
    const char* name;
    std::uint32_t size;
    std::vector<std::uint32_t> differences;  // offsets where File 2's byte differs
    std::int32_t scanMode;
    std::uint32_t diffTotalBefore;
    std::int32_t code;
    std::uint32_t diffTotal;
    std::uint32_t progressPos;  // 77 = left where the previous pair put it
    std::size_t regions;
};

class WalkTable : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkTable, FindsTheRegionsAndKeepsTheCounters) {
    const WalkCase& c = GetParam();
    std::vector<std::uint8_t> bytes1(c.size, kNop);
    std::vector<std::uint8_t> bytes2 = bytes1;
    for (const std::uint32_t offset : c.differences) bytes2[offset] = kOtherOneByte;
    CompareJob job;
    job.scanMode = c.scanMode;
    job.diffTotal = c.diffTotalBefore;
    job.progressPos = 77;
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0x401000, c.size, 0), c.code);
    EXPECT_EQ(job.diffTotal, c.diffTotal);
    EXPECT_EQ(job.progressPos.load(), c.progressPos);
    EXPECT_EQ(job.progressRange.load(), c.size);
    EXPECT_EQ(RegionCount(job), c.regions);
    EXPECT_EQ(job.lines1.size(), job.lines2.size());
}

constexpr std::uint32_t kLimit = NormalModeLimit;

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkTable,
    ::testing::Values(
        WalkCase{"EqualSectionsListNothing", 300, {}, 1, 0, 0, 0, 77, 0},
        WalkCase{"EmptySections", 0, {}, 1, 0, 0, 0, 77, 0},
        WalkCase{"OneByteRegionTakesTheSixteenAgreeingBytes", 300, {100}, 1, 0, 0, 17, 117, 1},
        WalkCase{"FifteenAgreeingBytesDoNotEndARegion", 300, {100, 116}, 1, 0, 0, 33, 133, 1},
        WalkCase{"SixteenAgreeingBytesDo", 300, {100, 117}, 1, 0, 0, 34, 134, 2},
        WalkCase{"ADifferenceInTheLastSixteenBytesEndsAtCount", 300, {290}, 1, 0, 0, 10, 300, 1},
        WalkCase{"TheLastByte", 300, {299}, 1, 0, 0, 1, 300, 1},
        WalkCase{"ADifferenceAtTheStart", 300, {0}, 1, 0, 0, 17, 17, 1},
        WalkCase{"ADifferenceBeforeOffsetSixteen", 300, {5}, 1, 0, 0, 17, 22, 1},
        WalkCase{"NormalModeUpToTheLimitGoesOn", 300, {100}, 1, kLimit - 17, 0, kLimit, 117, 1},
        WalkCase{"NormalModeOnePastTheLimitStops",
                 300,
                 {100, 200},
                 1,
                 kLimit - 16,
                 -1,
                 kLimit + 1,
                 117,
                 0},
        WalkCase{"HardModeHasNoLimit", 300, {100, 200}, 0, kLimit - 16, 0, kLimit + 18, 217, 2}),
    [](const ::testing::TestParamInfo<WalkCase>& testInfo) { return testInfo.param.name; });

TEST(CompareSectionBytes, SetsTheRangeToTheCountEvenWhenNothingDiffers) {
    std::vector<std::uint8_t> bytes(64, kNop);
    CompareJob job;
    job.progressRange = 5;
    EXPECT_EQ(CompareSectionBytes(job, bytes, bytes, 0, 0, 0), CmpOk);
    EXPECT_EQ(job.progressRange.load(), 0u);
    EXPECT_EQ(CompareSectionBytes(job, bytes, bytes, 0, 48, 0), CmpOk);
    EXPECT_EQ(job.progressRange.load(), 48u);
}

TEST(CompareSectionBytes, NeverComparesBytesAtOrBeyondTheCount) {
    std::vector<std::uint8_t> bytes1(400, kNop);
    std::vector<std::uint8_t> bytes2 = bytes1;
    bytes2[300] = kOtherOneByte;
    CompareJob job;
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0, 300, 0), CmpOk);
    EXPECT_TRUE(job.lines1.empty());
}

TEST(CompareSectionBytes, ACountBeyondTheBytesIsCutToWhatBothHold) {
    std::vector<std::uint8_t> bytes1(200, kNop);
    std::vector<std::uint8_t> bytes2(150, kNop);
    bytes2[149] = kOtherOneByte;
    CompareJob job;
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0, 200, 0), CmpOk);
    EXPECT_EQ(job.progressRange.load(), 150u);
    EXPECT_EQ(job.diffTotal, 1u);
}

TEST(CompareSectionBytes, TheLimitAddsUpOverSectionPairs) {
    std::vector<std::uint8_t> bytes1(0x8000, kNop);
    std::vector<std::uint8_t> bytes2(0x8000, kOtherOneByte);
    CompareJob job;
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0, 0x6000, 0), CmpOk);
    EXPECT_EQ(job.diffTotal, 0x6000u);
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0, 0x6000, 0), CmpOk);
    EXPECT_EQ(job.diffTotal, 0xC000u);
    const std::size_t linesBefore = job.lines1.size();
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0, 1, 0), CmpTooManyDifferences);
    EXPECT_EQ(job.lines1.size(), linesBefore);
}

TEST(CompareSectionBytes, ResumesWhereFile1sListingStopped) {
    // The region 100..117 ends inside File 1's "mov eax, imm32" at 116..120, so the walk
    // resumes at 121 and the differing byte 118 inside it starts no region of its own.
    std::vector<std::uint8_t> bytes1(300, kNop);
    bytes1[116] = 0xB8;
    std::fill(bytes1.begin() + 117, bytes1.begin() + 121, 0);
    std::vector<std::uint8_t> bytes2 = bytes1;
    bytes2[100] = kOtherOneByte;
    bytes2[118] = 0x55;
    CompareJob job;
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0x401000, 300, 0), CmpOk);
    EXPECT_EQ(job.diffTotal, 17u);
    EXPECT_EQ(job.progressPos.load(), 117u);
    ASSERT_EQ(RegionCount(job), 1u);
    const LineStore lines1 = job.lines1.Text();
    const LineStore lines2 = job.lines2.Text();
    EXPECT_EQ(lines1.back(), kArrowLine1);
    EXPECT_EQ(lines1[1], "00401074 mov eax, 0h");  // seven of the zeros cleaned up
    EXPECT_EQ(lines2[1], "00401074 mov eax, 00005500h");
}

TEST(CompareSectionBytes, ResumesAtFile1sStopEvenWhenFile2sListingStopsElsewhere) {
    // Bytes 101..116 are "04" in both files (add al, imm8: two bytes), so the region at 100
    // ends at 117 and the file whose byte 100 is a nop lists up to 117, the other up to 118.
    // Byte 117 differs too: it starts a region of its own only when File 1 stopped at 117.
    const struct {
        std::uint8_t file1At100;
        std::uint8_t file2At100;
        std::size_t regions;
        std::uint32_t diffTotal;
    } cases[] = {
        {kNop, 0x04, 2, 34},  // File 1 stops at 117, File 2 at 118
        {0x04, kNop, 1, 17},  // File 1 stops at 118: byte 117 lay in its last instruction
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes1(300, kNop);
        std::fill(bytes1.begin() + 101, bytes1.begin() + 117, 0x04);
        std::vector<std::uint8_t> bytes2 = bytes1;
        bytes1[100] = c.file1At100;
        bytes2[100] = c.file2At100;
        bytes2[117] = kOtherOneByte;
        CompareJob job;
        EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0x401000, 300, 0), CmpOk);
        EXPECT_EQ(RegionCount(job), c.regions) << int{c.file1At100};
        EXPECT_EQ(job.diffTotal, c.diffTotal) << int{c.file1At100};
    }
}

TEST(CompareSectionBytes, ALastInstructionRunningPastTheCountEndsTheWalk) {
    // The file goes on behind the section; File 1's "mov eax, imm32" at 298 ends at 303.
    std::vector<std::uint8_t> bytes1(310, kNop);
    bytes1[298] = 0xB8;
    std::vector<std::uint8_t> bytes2 = bytes1;
    bytes2[290] = kOtherOneByte;
    bytes2[305] = kOtherOneByte;
    CompareJob job;
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0x401000, 300, 0), CmpOk);
    EXPECT_EQ(job.diffTotal, 10u);
    EXPECT_EQ(RegionCount(job), 1u);
}

TEST(ByteWalk, ASearchFromBeyondItsEndFindsNothing) {
    const std::vector<std::uint8_t> a(8, 1);
    const std::vector<std::uint8_t> b(8, 2);
    EXPECT_EQ(FirstMismatch(a.data(), b.data(), 7, 4), 4u);
    EXPECT_EQ(FirstMatch(a.data(), a.data(), 7, 4), 4u);
}

// File 1: 00 00 00 00 (zero fill at +0 and +2); File 2: 90 00 00 90 (nop, zero fill at +1,
// nop at +3). After matching, the zero-fill lines at +2 and +1 stand side by side.
std::vector<std::string> ZeroFillRows(std::int32_t architecture) {
    std::vector<std::uint8_t> bytes1(64, kNop);
    std::fill(bytes1.begin() + 32, bytes1.begin() + 36, 0);
    std::vector<std::uint8_t> bytes2(64, kNop);
    std::fill(bytes2.begin() + 33, bytes2.begin() + 35, 0);
    CompareJob job;
    EXPECT_EQ(CompareSectionBytes(job, bytes1, bytes2, 0x1000, 64, architecture), CmpOk);
    const LineStore lines1 = job.lines1.Text();
    const LineStore lines2 = job.lines2.Text();
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < lines1.size(); ++k) {
        rows.push_back(std::string(lines1[k]) + " | " + std::string(lines2[k]));
    }
    return rows;
}

TEST(CompareSectionBytes, ZeroFillPairsAreDroppedIn32BitCodeOnly) {
    const std::string arrows = std::string(kArrowLine1) + " | " + std::string(kArrowLine2);
    EXPECT_EQ(ZeroFillRows(0),
              (std::vector<std::string>{"00001020 add byte ptr [eax], al | 00001020 nop",
                                        " | 00001023 nop", arrows}));
    EXPECT_EQ(ZeroFillRows(1),
              (std::vector<std::string>{
                  "00001020 add byte ptr [rax], al | 00001020 nop",
                  "00001022 add byte ptr [rax], al | 00001021 add byte ptr [rax], al",
                  " | 00001023 nop", arrows}));
}

}  // namespace
}  // namespace ferlo
