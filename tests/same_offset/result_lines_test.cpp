// Result lines kept as records: written again from the files they were listed from, which
// they keep alive, and joined across section pairs with each pair's lines in its place.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/same_offset/job.h"
#include "engine/same_offset/run.h"
#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

// Three sections of code-like bytes, each changed in every fourth byte in File 2.
struct ImagePair {
    std::vector<std::uint8_t> image1;
    std::vector<std::uint8_t> image2;
};

ImagePair ChangedCode() {
    std::mt19937 random(31);
    test::PeBuilder builder1 = test::PeBuilder::Pe32();
    test::PeBuilder builder2 = test::PeBuilder::Pe32();
    for (std::uint32_t section = 0; section < 3; ++section) {
        std::vector<std::uint8_t> bytes1(3000 + 1000 * section);
        for (std::uint8_t& byte : bytes1) byte = static_cast<std::uint8_t>(0x90 + random() % 8);
        std::vector<std::uint8_t> bytes2 = bytes1;
        for (std::size_t k = 0; k < bytes2.size(); k += 4) bytes2[k] = 0x40;
        const std::uint32_t address = 0x1000 + 0x10000 * section;
        builder1.AddSection({.name = ".s", .virtualAddress = address, .bytes = bytes1});
        builder2.AddSection({.name = ".s", .virtualAddress = address, .bytes = bytes2});
    }
    return {builder1.Build(), builder2.Build()};
}

void Open(CompareJob& job, const ImagePair& pair) {
    job.file1 = test::LoadBytes(pair.image1);
    job.file2 = test::LoadBytes(pair.image2);
    job.scanMode = 0;
}

TEST(ResultLines, OutliveTheJobAndItsFiles) {
    const ImagePair pair = ChangedCode();
    ResultLines kept1(kArrowLine1);
    LineStore expected1;
    {
        CompareJob job;
        Open(job, pair);
        job.singleSection = 0;
        ASSERT_EQ(ferlo::Run(job), CmpOk);
        expected1 = job.lines1.Text();
        kept1 = std::move(job.lines1);
    }
    ASSERT_GT(expected1.size(), 100u);
    EXPECT_EQ(kept1.Text(), expected1);
}

TEST(ResultLines, AllSectionPairsJoinedEqualEachPairOnItsOwn) {
    const ImagePair pair = ChangedCode();
    for (const std::uint32_t threads : {1u, 4u}) {
        CompareJob all;
        Open(all, pair);
        all.singleSection = 0;
        all.threads = threads;
        ASSERT_EQ(ferlo::Run(all), CmpOk);
        LineStore joined1;
        LineStore joined2;
        for (std::int32_t section = 0; section < 3; ++section) {
            CompareJob one;
            Open(one, pair);
            one.section1 = one.section2 = section;
            ASSERT_EQ(ferlo::Run(one), CmpOk);
            joined1.AppendStore(one.lines1.Text());
            joined2.AppendStore(one.lines2.Text());
        }
        EXPECT_EQ(all.lines1.Text(), joined1) << threads << " threads";
        EXPECT_EQ(all.lines2.Text(), joined2) << threads << " threads";
        EXPECT_EQ(all.lines1.Regions(), all.lines2.Regions());
    }
}

}  // namespace
}  // namespace ferlo
