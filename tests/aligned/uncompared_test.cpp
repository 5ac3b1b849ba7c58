// The parts no comparison reads are named where their bytes differ, and count as the noise
// they are: the result stays "same".

#include <gtest/gtest.h>

#include <functional>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kDebugRva = 0x3000;

// .text, a debug directory with a POGO record, and 16 bytes of certificate behind the image.
Bytes Image(std::uint8_t pogo, std::uint8_t stub, std::uint8_t signature) {
    ferlo::test::DebugSpec debug{.entries = {{.type = 13, .data = Bytes(16, pogo)}}};
    const auto builder =
        ferlo::test::PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = {0x90, 0xC3}})
            .Debug(kDebugRva, debug);
    Bytes image = builder.Build();
    const auto certificate = static_cast<std::uint32_t>(image.size());
    image.resize(image.size() + 16, signature);
    image[0x50] = stub;
    // The certificate directory: the fifth entry behind the optional header's fixed part.
    const std::size_t directories = 0x80 + 24 + 96;
    ferlo::test::PatchU32(image, directories + 8 * 4, certificate);
    ferlo::test::PatchU32(image, directories + 8 * 4 + 4, 16);
    return image;
}

struct UncomparedCase {
    const char* name;
    Bytes changed;
    std::vector<std::string> parts;
};

class Uncompared : public ::testing::TestWithParam<UncomparedCase> {};

TEST_P(Uncompared, IsNamedAndIsNoDifference) {
    const auto file1 = ferlo::test::LoadBytes(Image(1, 0, 0xAA), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(GetParam().changed, "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    std::vector<std::string> parts;
    for (const NotCompared& n : r.notCompared) parts.push_back(n.part);
    EXPECT_EQ(parts, GetParam().parts);
    EXPECT_TRUE(r.Same());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Uncompared,
    ::testing::Values(UncomparedCase{"nothing changed", Image(1, 0, 0xAA), {}},
                      UncomparedCase{"the DOS stub", Image(1, 0x21, 0xAA), {"DOS stub"}},
                      UncomparedCase{"a build record", Image(2, 0, 0xAA), {"Debug directory"}},
                      UncomparedCase{
                          "the signature", Image(1, 0, 0xBB), {"Certificate directory"}}),
    CaseName<UncomparedCase>);

// ARM64 unwind data (an ARM64 image's exception directory, an ARM64EC image's table in its
// hybrid metadata) is named where it differs: no comparison reads it entry by entry yet.
TEST(UncomparedArm64, UnwindDataIsNamedWhereItDiffers) {
    const auto image = [](bool hybrid, std::uint32_t length) {
        const ferlo::test::Arm64ExceptionSpec pdata{{{.begin = 0x1000, .length = length}}};
        auto builder = ferlo::test::PeBuilder::Pe32Plus().AddSection(
            {.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x40, 0)});
        if (hybrid) {
            builder.Hybrid(0x5000, {.codeMap = {{0x1000, 0x40, 1}}, .extraRfe = pdata});
        } else {
            builder.Machine(0xAA64).Arm64Exceptions(0x4000, pdata);
        }
        return ferlo::test::LoadBytes(builder.Build());
    };
    for (const bool hybrid : {false, true}) {
        const AlignedResult same =
            CompareAligned(*image(hybrid, 0x20), *image(hybrid, 0x20), {}, nullptr);
        EXPECT_TRUE(same.notCompared.empty()) << hybrid;
        const AlignedResult r =
            CompareAligned(*image(hybrid, 0x20), *image(hybrid, 0x30), {}, nullptr);
        ASSERT_EQ(r.code, AlignedCode::Ok);
        ASSERT_EQ(r.notCompared.size(), 1u) << hybrid;
        EXPECT_EQ(r.notCompared[0].part, "ARM64 unwind data");
    }
}

}  // namespace
}  // namespace ferlo::aligned
