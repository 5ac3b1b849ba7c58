// A region listed and paired in pieces, on one thread and on many, against listing it whole
// and pairing the two listings; and whole files compared on one thread and on many.

#include "engine/same_offset/region_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/same_offset/listing.h"
#include "engine/same_offset/run.h"
#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

// Code-like bytes with long and short instructions, so that a piece often starts inside an
// instruction and its listing meets the true one only later.
std::vector<std::uint8_t> RandomCode(std::mt19937& random, std::size_t size) {
    static const std::uint8_t kBytes[] = {0x90, 0xC3, 0x00, 0x00, 0xB8, 0xFF, 0xFF, 0x55, 0x89,
                                          0xE5, 0x48, 0x8B, 0x05, 0xE8, 0x74, 0x0F, 0x66, 0xC7};
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = kBytes[random() % std::size(kBytes)];
    return bytes;
}

std::vector<std::uint8_t> Changed(std::mt19937& random, std::vector<std::uint8_t> bytes) {
    for (auto& b : bytes) {
        if (random() % 4 == 0) b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

TEST(ListAndPairRegion, PiecesOnAnyNumberOfThreadsEqualTheWholeListings) {
    std::mt19937 random(13);
    for (int round = 0; round < 120; ++round) {
        const std::size_t size = 1 + random() % 3000;
        const std::vector<std::uint8_t> bytes1 = RandomCode(random, size);
        const std::vector<std::uint8_t> bytes2 = Changed(random, bytes1);
        const auto start = static_cast<std::uint32_t>(random() % size);
        const auto stop = static_cast<std::uint32_t>(start + 1 + random() % (size - start));
        const std::uint32_t architecture = random() % 2 == 0 ? 0 : 64;

        LineStore whole1;
        LineStore whole2;
        DecoderRecord record1{};
        DecoderRecord record2{};
        record1.architecture = record2.architecture = architecture;
        ListingLines listing1;
        ListingLines listing2;
        const std::uint32_t stop1 = ListRegion(bytes1, start, stop, 0x401000, record1, listing1);
        const std::uint32_t stop2 = ListRegion(bytes2, start, stop, 0x401000, record2, listing2);
        PairListings(whole1, whole2, listing1, listing2);

        for (const std::uint32_t pieceBytes : {3u, 64u, 1000u, kRegionPieceBytes}) {
            for (const std::uint32_t threads : {1u, 4u}) {
                ThreadBudget budget(threads);
                CompareJob pieces;
                const RegionStops stops =
                    ListAndPairRegion(pieces, bytes1, bytes2, start, stop, 0x401000, architecture,
                                      &budget, pieceBytes);
                ASSERT_EQ(stops.stop1, stop1) << "round " << round << " piece " << pieceBytes;
                ASSERT_EQ(stops.stop2, stop2) << "round " << round << " piece " << pieceBytes;
                ASSERT_EQ(pieces.lines1.Text(), whole1) << "round " << round;
                ASSERT_EQ(pieces.lines2.Text(), whole2) << "round " << round;
            }
        }
    }
}

// Many sections, some equal, some changed, one much longer than a region piece; Hard mode
// over all of them gives the same bytes on any number of threads.
TEST(CompareAllSections, HardModeGivesTheSameLinesOnAnyNumberOfThreads) {
    std::mt19937 random(17);
    test::PeBuilder builder1 = test::PeBuilder::Pe32();
    test::PeBuilder builder2 = test::PeBuilder::Pe32();
    std::uint32_t address = 0x1000;
    for (int section = 0; section < 12; ++section) {
        const std::size_t size = section == 5 ? 200'000 : 256 + random() % 20'000;
        const std::vector<std::uint8_t> bytes1 = RandomCode(random, size);
        const std::vector<std::uint8_t> bytes2 =
            section % 3 == 0 ? bytes1 : Changed(random, bytes1);
        builder1.AddSection({.name = ".s", .virtualAddress = address, .bytes = bytes1});
        builder2.AddSection({.name = ".s", .virtualAddress = address, .bytes = bytes2});
        address += 0x40000;
    }
    const std::vector<std::uint8_t> image1 = builder1.Build();
    const std::vector<std::uint8_t> image2 = builder2.Build();
    const auto compare = [&](std::uint32_t threads, CompareJob& job) {
        job.file1 = test::LoadBytes(image1);
        job.file2 = test::LoadBytes(image2);
        job.singleSection = 0;
        job.scanMode = 0;
        job.threads = threads;
        return ferlo::Run(job);
    };
    CompareJob one;
    ASSERT_EQ(compare(1, one), CmpOk);
    ASSERT_GT(one.lines1.size(), 1000u);
    for (const std::uint32_t threads : {2u, 4u, 8u}) {
        CompareJob many;
        ASSERT_EQ(compare(threads, many), CmpOk);
        EXPECT_EQ(many.lines1.Text(), one.lines1.Text()) << threads << " threads";
        EXPECT_EQ(many.lines2.Text(), one.lines2.Text()) << threads << " threads";
        EXPECT_EQ(many.diffTotal, one.diffTotal) << threads << " threads";
        EXPECT_EQ(many.progressPos.load(), many.progressRange.load()) << threads << " threads";
    }
}

// A pair that fails its check (here: section 2 moved in File 2) ends the walk there: the
// pairs before it are listed, the ones after it are not, and the code is that pair's, on any
// number of threads.
TEST(CompareAllSections, HardModeStopsAtTheFirstPairThatFailsItsCheckOnAnyNumberOfThreads) {
    std::mt19937 random(23);
    test::PeBuilder builder1 = test::PeBuilder::Pe32();
    test::PeBuilder builder2 = test::PeBuilder::Pe32();
    for (std::uint32_t section = 0; section < 4; ++section) {
        const std::uint32_t address = 0x1000 + 0x40000 * section;
        const std::vector<std::uint8_t> bytes1 = RandomCode(random, 4096);
        builder1.AddSection({.name = ".s", .virtualAddress = address, .bytes = bytes1});
        builder2.AddSection({.name = ".s",
                             .virtualAddress = section == 2 ? address + 0x1000 : address,
                             .bytes = Changed(random, bytes1)});
    }
    const std::vector<std::uint8_t> image1 = builder1.Build();
    const std::vector<std::uint8_t> image2 = builder2.Build();
    const auto compare = [&](std::uint32_t threads, CompareJob& job) {
        job.file1 = test::LoadBytes(image1);
        job.file2 = test::LoadBytes(image2);
        job.singleSection = 0;
        job.scanMode = 0;
        job.threads = threads;
        return ferlo::Run(job);
    };
    CompareJob one;
    ASSERT_EQ(compare(1, one), CmpDifferentVA);
    ASSERT_FALSE(one.lines1.empty());
    for (const std::uint32_t threads : {2u, 4u}) {
        CompareJob many;
        EXPECT_EQ(compare(threads, many), CmpDifferentVA) << threads << " threads";
        EXPECT_EQ(many.lines1.Text(), one.lines1.Text()) << threads << " threads";
        EXPECT_EQ(many.lines2.Text(), one.lines2.Text()) << threads << " threads";
    }
}

}  // namespace
}  // namespace ferlo
