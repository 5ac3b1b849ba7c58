// Differential test: our decoder against Zydis over generated opcode sweeps and over the code
// of real binaries, in each instruction set. The figures per family go to standard output;
// every group of mismatches, with a count and one example, goes to
// decoder_diff_<test>_<set>.txt in the working directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/decoder/diff/code_sections.h"
#include "tests/decoder/diff/diff_harness.h"
#include "tests/decoder/diff/objdump_oracle.h"
#include "tests/decoder/diff/sweep_samples.h"

namespace ferlo::diff {
namespace {

constexpr std::size_t kMaxSectionBytes = 4u << 20;  // per section, so one library cannot dominate
constexpr std::size_t kElfCodeBudget = std::size_t{FERLO_DIFF_ELF_MIB} << 20;  // machine code taken

class DecoderDiff : public ::testing::TestWithParam<InstructionSet> {};

std::string SetName(InstructionSet set) {
    return set == InstructionSet::Extended ? "Extended" : "Base";
}

// Has to run inside a test, because current_test_info() is null outside one. A parameterised test
// is named like Sweep32/Base; the slash would turn the first half into a directory, so it becomes
// an underscore and the file is decoder_diff_Sweep32_Base.txt.
void Conclude(const DiffHarness& harness) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    std::printf("%s", harness.FiguresTable().c_str());
    // Written before the expectation, so the findings are on disk whether or not the test fails.
    std::ofstream("decoder_diff_" + name + ".txt") << harness.Findings();
    EXPECT_EQ(harness.ClaimedFailures(), 0u)
        << "mismatches in claimed families (see decoder_diff_" << name << ".txt):\n"
        << harness.ClaimedFailureExamples(40);
}

// The step follows the length Check returns, which is Zydis's, so a wrong length from our decoder
// cannot throw the walk off the instruction boundaries. Where Zydis rejects the bytes Check
// returns 0 and the walk moves on by one byte; without that the loop would not end.
void WalkSection(DiffHarness& harness, const CodeSection& section) {
    const std::uint8_t* bytes = section.bytes.data();
    for (std::size_t at = 0; at < section.bytes.size();) {
        const std::size_t length =
            harness.Check(bytes + at, section.bytes.size() - at, section.address + at);
        at += length ? length : 1;
    }
}

using SampleGenerator = void (*)(bool, const std::function<void(const SweepSample&)>&);

void RunSweep(bool is64, InstructionSet set, std::string source, SampleGenerator generate) {
    DiffHarness harness(is64, set, std::move(source));
    const std::uint64_t address = is64 ? 0x1000 : 0x401000;
    generate(is64, [&](const SweepSample& sample) {
        // Each sample is checked once and the returned length is dropped. The whole array is
        // offered, and the ModRM offset lets Check build the memory form of a register form that
        // Zydis rejects.
        harness.Check(sample.bytes, sizeof sample.bytes, address,
                      static_cast<int>(sample.modrmOffset));
    });
    Conclude(harness);
}

TEST_P(DecoderDiff, Sweep32) {
    RunSweep(false, GetParam(), "opcode sweep", ForEachSweepSample);
}

TEST_P(DecoderDiff, Sweep64) {
    RunSweep(true, GetParam(), "opcode sweep", ForEachSweepSample);
}

TEST_P(DecoderDiff, VexSweep32) {
    RunSweep(false, GetParam(), "VEX sweep", ForEachVexSample);
}

TEST_P(DecoderDiff, VexSweep64) {
    RunSweep(true, GetParam(), "VEX sweep", ForEachVexSample);
}

TEST_P(DecoderDiff, EvexSweep32) {
    RunSweep(false, GetParam(), "EVEX sweep", ForEachEvexSample);
}

TEST_P(DecoderDiff, EvexSweep64) {
    RunSweep(true, GetParam(), "EVEX sweep", ForEachEvexSample);
}

// Libraries rich in SSE, AES and AVX code come first, then the programs in /usr/bin in name
// order, until the budget is spent.
std::vector<std::string> ElfCandidates() {
    std::vector<std::string> paths;
    const std::string lib = "/usr/lib/x86_64-linux-gnu/";
    for (const char* name : {"libc.so.6", "libm.so.6", "libcrypto.so.3", "libstdc++.so.6",
                             "libz.so.1", "libQt6Gui.so.6", "libQt6Core.so.6", "libzstd.so.1"}) {
        paths.push_back(lib + name);
    }
    std::vector<std::string> programs;
    std::error_code error;
    // With an error_code the iterator of a directory that cannot be opened equals the end, so the
    // list then holds the libraries alone instead of an exception ending the test.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/bin", error)) {
        if (entry.is_regular_file(error) && !entry.is_symlink(error)) {
            programs.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting makes the budget fall on the same programs in each
    // run on an unchanged machine.
    std::sort(programs.begin(), programs.end());
    paths.insert(paths.end(), programs.begin(), programs.end());
    return paths;
}

TEST_P(DecoderDiff, ElfCode64) {
    DiffHarness harness(true, GetParam(), "x86-64 ELF code on this machine");
    std::size_t spent = 0;
    std::set<std::filesystem::path> seen;
    for (const std::string& path : ElfCandidates()) {
        if (spent >= kElfCodeBudget) break;
        std::error_code error;
        // Resolving links makes two names of one file count once; a library that is not installed
        // gives an error and is passed over.
        const auto canonical = std::filesystem::canonical(path, error);
        if (error || !seen.insert(canonical).second) continue;
        // The cap shrinks with what is left of the budget but is set per file: with 1 MiB left,
        // sections of 0.6 and 0.9 MiB are both walked, and the test before each section stops
        // there.
        const auto image = ReadCodeImage(path, std::min(kMaxSectionBytes, kElfCodeBudget - spent));
        if (!image || !image->is64) continue;
        for (const CodeSection& section : image->sections) {
            if (spent >= kElfCodeBudget) break;
            WalkSection(harness, section);
            spent += section.bytes.size();
        }
    }
    std::printf("code walked: %zu bytes\n", spent);
    // A fatal assertion leaves the test before Conclude, so a run over too little code writes no
    // table and no findings file.
    ASSERT_GT(spent, 1u << 20) << "too little ELF code found on this machine";
    Conclude(harness);
}

// The PE samples in `list` ("|" between paths), all of one mode.
void RunSamples(std::string_view list, bool is64, InstructionSet set, std::string source) {
    DiffHarness harness(is64, set, std::move(source));
    std::size_t spent = 0;
    for (std::size_t begin = 0; begin < list.size();) {
        // find gives npos for the last path and min turns it into the list's size. For "a|b", of
        // size 3, end is 1 and then 3, begin becomes 2 and then 4, and 4 ends the loop.
        const std::size_t end = std::min(list.find('|', begin), list.size());
        const std::string path(list.substr(begin, end - begin));
        begin = end + 1;
        const auto image = ReadCodeImage(path, kMaxSectionBytes);
        // Unlike an ELF candidate, a sample that cannot be read or is of the other mode is a
        // failure, not a skip; the return also leaves out Conclude.
        ASSERT_TRUE(image && image->is64 == is64) << path;
        for (const CodeSection& section : image->sections) {
            WalkSection(harness, section);
            spent += section.bytes.size();
        }
    }
    std::printf("code walked: %zu bytes\n", spent);
    Conclude(harness);
}

TEST_P(DecoderDiff, MingwCode32) {
    const std::string_view list = FERLO_DIFF_SAMPLES_32;
    if (list.empty()) GTEST_SKIP() << "no i686 mingw-w64 compiler was found at configure time";
    RunSamples(list, false, GetParam(), "32-bit PE code built with mingw-w64");
}

TEST_P(DecoderDiff, MingwAvx512Code64) {
    const std::string_view list = FERLO_DIFF_SAMPLES_64;
    if (list.empty()) GTEST_SKIP() << "no x86-64 mingw-w64 compiler was found at configure time";
    RunSamples(list, true, GetParam(), "64-bit PE code for Sapphire Rapids built with mingw-w64");
}

// objdump as a second oracle for the VEX and EVEX instructions of the AVX-512 sample.
TEST(DecoderObjdump, Avx512Code64) {
    const std::string objdump = FERLO_OBJDUMP;
    const std::string sample = FERLO_DIFF_SAMPLES_64;
    if (objdump.empty() || sample.empty()) GTEST_SKIP() << "no objdump or no x86-64 mingw-w64";
    ObjdumpFigures figures;
    ASSERT_TRUE(CompareWithObjdump(objdump, sample, true, figures)) << objdump << " " << sample;
    std::printf("objdump: %llu VEX / EVEX instructions, %llu agree\n",
                static_cast<unsigned long long>(figures.vectorInstructions),
                static_cast<unsigned long long>(figures.agreeing));
    std::string differences;
    for (const auto& [key, count] : figures.differences)
        differences += "  " + key + " (x" + std::to_string(count) + ")\n";
    // Without this floor the next check would pass on an empty comparison, 0 against 0.
    EXPECT_GT(figures.vectorInstructions, 100u);
    EXPECT_EQ(figures.agreeing, figures.vectorInstructions) << differences;
}

// SetName supplies the suffix, so test names end in /Base or /Extended and the findings files in
// _Base or _Extended.
INSTANTIATE_TEST_SUITE_P(Sets, DecoderDiff,
                         ::testing::Values(InstructionSet::Base, InstructionSet::Extended),
                         [](const ::testing::TestParamInfo<InstructionSet>& set) {
                             return SetName(set.param);
                         });

}  // namespace
}  // namespace ferlo::diff
