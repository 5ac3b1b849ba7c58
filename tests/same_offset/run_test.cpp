// The whole run over two images: the file checks, the section pairs and every result code.

#include "engine/same_offset/run.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "engine/same_offset/listing.h"
#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

using test::Bytes;
using test::LoadBytes;
using test::PeBuilder;
using Image = std::vector<std::uint8_t>;

constexpr std::uint8_t kNop = 0x90;

// `count` nops with File-specific bytes at the given offsets.
Image Code(std::size_t count, std::vector<std::size_t> changed = {}) {
    Image bytes = Bytes(count, kNop);
    for (const std::size_t offset : changed) bytes[offset] = 0x91;
    return bytes;
}

// A PE32 image with one code section per entry, at 0x1000, 0x2000, ...
Image Pe32(std::vector<Image> sections) {
    PeBuilder builder = PeBuilder::Pe32();
    std::uint32_t va = 0x1000;
    for (Image& bytes : sections) {
        builder.AddSection({.name = ".text", .virtualAddress = va, .bytes = std::move(bytes)});
        va += 0x1000;
    }
    return builder.Build();
}

struct RunSetup {
    Image image1;
    Image image2;
    std::int32_t singleSection = 0;
    std::int32_t scanMode = 1;
    std::int32_t section1 = -1;
    std::int32_t section2 = -1;
    const char* name2 = "image.exe";
};

void Prepare(CompareJob& job, const RunSetup& setup) {
    job.singleSection = setup.singleSection;
    job.scanMode = setup.scanMode;
    job.section1 = setup.section1;
    job.section2 = setup.section2;
    job.file1 = LoadBytes(setup.image1);
    job.file2 = LoadBytes(setup.image2, setup.name2);
    job.info1 = std::make_unique<PEBaseInfo>(job.file1.get());
    job.info2 = std::make_unique<PEBaseInfo>(job.file2.get());
}

struct RunCase {
    const char* name;
    std::function<RunSetup()> setup;
    std::int32_t code;
    bool results;  // the result lists hold lines
};

class RunTable : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTable, EndsWithTheExpectedCode) {
    CompareJob job;
    Prepare(job, GetParam().setup());
    EXPECT_EQ(ferlo::Run(job), GetParam().code);
    EXPECT_EQ(!job.lines1.empty(), GetParam().results);
    EXPECT_EQ(job.lines1.size(), job.lines2.size());
}

Image Pe64(Image code) {
    return PeBuilder::Pe32Plus()
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = std::move(code)})
        .Build();
}

// Sections 0x1000 and 0x1200 bytes long, differing only in the longer one's extra bytes,
// or also at 0x10.
RunSetup UnequalSizes(std::int32_t scanMode, bool early) {
    Image longer = Code(0x1200, {0x1100});
    if (early) longer[0x10] = 0xCC;
    return {Pe32({Code(0x1000)}), Pe32({longer}), 0, scanMode};
}

// File 1: sections at 0x1000, 0x2000, 0x3000; File 2: 0x1000, 0x2000, 0x8000, 0x3000.
RunSetup ChosenPair(std::int32_t section1, std::int32_t section2) {
    const Image file2 = PeBuilder::Pe32()
                            .AddSection({.virtualAddress = 0x1000, .bytes = Code(64)})
                            .AddSection({.virtualAddress = 0x2000, .bytes = Code(64)})
                            .AddSection({.virtualAddress = 0x8000, .bytes = Code(64)})
                            .AddSection({.virtualAddress = 0x3000, .bytes = Code(64, {40})})
                            .Build();
    return {Pe32({Code(64), Code(64), Code(64)}), file2, 1, 1, section1, section2};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunTable,
    ::testing::Values(
        RunCase{"IdenticalFiles",
                [] {
                    return RunSetup{Pe32({Code(256)}), Pe32({Code(256)})};
                },
                CmpOk, false},
        RunCase{"OneChangedByte",
                [] {
                    return RunSetup{Pe32({Code(256)}), Pe32({Code(256, {100})})};
                },
                CmpOk, true},
        RunCase{"Pe32AgainstPe32Plus",
                [] {
                    return RunSetup{Pe32({Code(256)}), Pe64(Code(256))};
                },
                CmpDifferentFileType, false},
        RunCase{"Pe32AgainstPe32PlusInHardMode",
                [] {
                    return RunSetup{Pe32({Code(256)}), Pe64(Code(256)), 0, 0};
                },
                CmpDifferentFileType, false},
        RunCase{"NotAnImage",
                [] { return RunSetup{Pe32({Code(256)}), Bytes(600, 'a'), 0, 1, -1, -1, "a.txt"}; },
                CmpDifferentFileType, false},
        RunCase{"TwoFilesOfTheSameKindThatAreNoImages",
                [] {
                    return RunSetup{Bytes(600, 'a'), Bytes(600, 'a')};  // both text
                },
                CmpDifferentFileType, false},
        RunCase{"AnEmptyFile",
                [] {
                    return RunSetup{Pe32({Code(256)}), Image{}};
                },
                CmpEmptyFile, false},
        RunCase{"FiveAgainstFourSectionsComparesFour",
                [] {
                    return RunSetup{Pe32({Code(64), Code(64), Code(64), Code(64), Code(64)}),
                                    Pe32({Code(64), Code(64), Code(64), Code(64)})};
                },
                CmpOk, false},
        RunCase{"DifferentVirtualAddresses",
                [] {
                    const Image moved =
                        PeBuilder::Pe32()
                            .AddSection({.virtualAddress = 0x2000, .bytes = Code(64)})
                            .Build();
                    return RunSetup{Pe32({Code(64)}), moved};
                },
                CmpDifferentVA, false},
        RunCase{"DifferentVirtualAddressesInHardMode",
                [] {
                    const Image moved =
                        PeBuilder::Pe32()
                            .AddSection({.virtualAddress = 0x2000, .bytes = Code(64)})
                            .Build();
                    return RunSetup{Pe32({Code(64)}), moved, 0, 0};
                },
                CmpDifferentVA, false},
        RunCase{"UnequalSizesInNormalMode", [] { return UnequalSizes(1, false); },
                CmpDifferentSectionSize, false},
        RunCase{"UnequalSizesInHardModeCompareTheShorterLength",
                [] { return UnequalSizes(0, false); }, CmpOk, false},
        RunCase{"UnequalSizesInHardModeFindAnEarlyDifference", [] { return UnequalSizes(0, true); },
                CmpOk, true},
        RunCase{"HardModeStopsAtTheShorterSectionThoughTheFileGoesOn",
                [] {
                    // File 2's shorter section is followed by more of its file.
                    return RunSetup{Pe32({Code(0x1200, {0x1100})}),
                                    Pe32({Code(0x1000), Code(0x200)}), 0, 0};
                },
                CmpOk, false},
        RunCase{"SingleSectionComparesTheChosenPair", [] { return ChosenPair(2, 3); }, CmpOk, true},
        RunCase{"SingleSectionStillNeedsEqualAddresses", [] { return ChosenPair(2, 2); },
                CmpDifferentVA, false},
        RunCase{"AnIndexEqualToTheSectionCount", [] { return ChosenPair(3, 3); },
                CmpBadSectionIndex, false},
        RunCase{"ANegativeIndex", [] { return ChosenPair(-1, 3); }, CmpBadSectionIndex, false},
        RunCase{"NoIndexChosen", [] { return ChosenPair(0, -1); }, CmpBadSectionIndex, false},
        RunCase{"TooManyDifferencesInNormalMode",
                [] {
                    return RunSetup{Pe32({Code(0xD000)}), Pe32({Bytes(0xD000, 0xCC)})};
                },
                CmpTooManyDifferences, false},
        RunCase{"HardModeHasNoCap",
                [] {
                    return RunSetup{Pe32({Code(0xD000)}), Pe32({Bytes(0xD000, 0xCC)}), 0, 0};
                },
                CmpOk, true},
        RunCase{"NoSectionsAtAll",
                [] {
                    return RunSetup{PeBuilder::Pe32().Build(), PeBuilder::Pe32().Build()};
                },
                CmpOk, false}),
    [](const ::testing::TestParamInfo<RunCase>& testInfo) { return testInfo.param.name; });

TEST(Run, TooManyDifferencesKeepsTheLinesListedBefore) {
    // Region one (at 0x100) is listed; the second crosses the limit.
    Image changed = Code(0xE000, {0x100});
    for (std::size_t k = 0x1000; k < 0xE000; ++k) changed[k] = 0xCC;
    CompareJob job;
    Prepare(job, {Pe32({Code(0xE000)}), Pe32({changed})});
    EXPECT_EQ(ferlo::Run(job), CmpTooManyDifferences);
    EXPECT_EQ(job.diffTotal, 17u + 0xD000u);
    EXPECT_FALSE(job.lines1.empty());
}

TEST(Run, ACancelRequestStopsBeforeTheNextRegionAndResetClearsIt) {
    // Hard mode on several threads compares the section pairs in jobs of their own.
    for (const bool hard : {false, true}) {
        CompareJob job;
        Prepare(job, {Pe32({Code(256), Code(256)}), Pe32({Code(256, {10}), Code(256, {20})})});
        job.scanMode = hard ? 0 : 1;
        job.threads = hard ? 4 : 1;
        job.cancel.store(true);
        EXPECT_EQ(ferlo::Run(job), CmpCancelled) << hard;
        EXPECT_TRUE(job.lines1.empty()) << hard;
        EXPECT_EQ(ResultMessage(CmpCancelled), nullptr);
        job.Reset();
        EXPECT_FALSE(job.cancel.load());
    }
}

TEST(Run, SectionBytesCutShortByTheEndOfTheFileAreComparedOverWhatBothHold) {
    // Both headers say 0x400 bytes; File 2 ends 0x100 bytes into its section.
    const PeBuilder builder =
        PeBuilder::Pe32().AddSection({.virtualAddress = 0x1000, .bytes = Code(0x400, {0x380})});
    Image cut = builder.Build();
    cut.resize(builder.RawDataOffset(0) + 0x100);
    CompareJob job;
    Prepare(job, {Pe32({Code(0x400)}), cut});
    EXPECT_EQ(ferlo::Run(job), CmpOk);
    EXPECT_EQ(job.progressRange.load(), 0x100u);
    EXPECT_TRUE(job.lines1.empty());
}

TEST(Run, TheLastInstructionOfASectionReadsOnIntoTheRestOfItsFile) {
    // Both first sections end in B8 (mov eax, imm32); its four immediate bytes are the
    // second section's, which follows without a gap: nops in File 1, int3 in File 2.
    Image last1 = Code(0x200);
    last1[0x1FF] = 0xB8;
    Image last2 = last1;
    last2[0x1FC] = 0xCC;
    CompareJob job;
    Prepare(job, {Pe32({last1, Code(0x200)}), Pe32({last2, Bytes(0x200, 0xCC)}), 1, 1, 0, 0});
    EXPECT_EQ(ferlo::Run(job), CmpOk);
    EXPECT_EQ(job.lines1, (std::vector<std::string>{"004011FC nop", "004011FF mov eax, 90909090h",
                                                    std::string(kArrowLine1)}));
    EXPECT_EQ(job.lines2, (std::vector<std::string>{"004011FC int3", "004011FF mov eax, CCCCCCCCh",
                                                    std::string(kArrowLine2)}));
}

TEST(Run, ADeclaredSectionCountBeyondTheFileUsesTheHeadersItHolds) {
    Image claimed = PeBuilder::Pe32()
                        .AddSection({.virtualAddress = 0x1000, .bytes = Code(64, {3})})
                        .DeclaredSectionCount(0xFFFF)
                        .Build();
    CompareJob job;
    Prepare(job, {Pe32({Code(64)}), claimed});
    EXPECT_EQ(ferlo::Run(job), CmpOk);
    EXPECT_FALSE(job.lines1.empty());
}

// Two zero bytes decode as 32-bit code for PE32 and as 64-bit code for PE32+.
TEST(Run, AddressesBuildOnFile1sImageBaseForPe32AndOnTheSectionAloneForPe32Plus) {
    struct Kind {
        PeBuilder (*builder)();
        const char* file1Line;
        const char* file2Line;
    };
    const Kind kinds[] = {
        {&PeBuilder::Pe32, "00403020 nop", "00403020 add byte ptr [eax], al"},
        {&PeBuilder::Pe32Plus, "00003020 nop", "00003020 add byte ptr [rax], al"},
    };
    for (const Kind& kind : kinds) {
        Image changed = Code(64);
        changed[0x20] = 0;
        changed[0x21] = 0;
        const auto image = [&](std::uint64_t base, Image code) {
            return kind.builder()
                .ImageBase(base)
                .AddSection({.virtualAddress = 0x3000, .bytes = std::move(code)})
                .Build();
        };
        CompareJob job;
        // File 2's image base is never used.
        Prepare(job, {image(0x400000, Code(64)), image(0x10000000, changed)});
        ASSERT_EQ(ferlo::Run(job), CmpOk) << kind.file1Line;
        ASSERT_EQ(job.lines1.size(), 3u) << kind.file1Line;  // nop, nop, arrow
        EXPECT_EQ(job.lines1.Text()[0], kind.file1Line);
        EXPECT_EQ(job.lines2.Text()[0], kind.file2Line);
    }
}

TEST(CompareThreadProc, HandsTheCodeOverAfterTheResults) {
    CompareJob job;
    Prepare(job, {Pe32({Code(256)}), Pe32({Code(256, {100})})});
    StatusWord status{CmpRunning};
    std::thread worker([&] { CompareThreadProc(job, status); });
    while (status.load(std::memory_order_acquire) == CmpRunning) std::this_thread::yield();
    EXPECT_EQ(status.load(), CmpOk);
    EXPECT_FALSE(job.lines1.empty());
    worker.join();
}

}  // namespace
}  // namespace ferlo
