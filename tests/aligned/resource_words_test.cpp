#include "engine/aligned/input/resource_words.h"

#include <gtest/gtest.h>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, 0);
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// A directory at `at` with one ID entry pointing at `target` (subdirectory flag included).
void Directory(Bytes& b, std::size_t at, std::uint32_t target) {
    Put32(b, at + 12, 1u << 16);  // no named entries, one ID entry
    Put32(b, at + 16, 1);         // ID
    Put32(b, at + 20, target);
}

constexpr std::uint32_t kSub = 0x80000000u;

// Type, name and language, as compilers lay them out, then the data entry at 0x48 and
// `data` at 0x60 of the tree, which lies at `rva`.
Bytes Tree(std::uint32_t rva, const Bytes& data) {
    Bytes b;
    Directory(b, 0x00, kSub | 0x18);
    Directory(b, 0x18, kSub | 0x30);
    Directory(b, 0x30, 0x48);
    Put32(b, 0x48, rva + 0x60);
    Put32(b, 0x4C, static_cast<std::uint32_t>(data.size()));
    b.resize(0x60, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(ResourceRvaWords, EveryDataEntryOnce) {
    EXPECT_EQ(ResourceRvaWords(Tree(0x5000, {1, 2, 3}), 0x5000),
              std::vector<std::uint32_t>{0x5048});
    // A subdirectory entry pointing back at the root is walked once; a data entry past the
    // end is no word; a cut tree gives what it holds.
    Bytes loop = Tree(0x5000, {1, 2, 3});
    Directory(loop, 0x30, kSub | 0x00);
    EXPECT_TRUE(ResourceRvaWords(loop, 0x5000).empty());
    Bytes outside = Tree(0x5000, {});
    Directory(outside, 0x30, 0xFFF0);
    EXPECT_TRUE(ResourceRvaWords(outside, 0x5000).empty());
    const Bytes whole = Tree(0x5000, {});
    EXPECT_TRUE(ResourceRvaWords(ByteSpan(whole).first(0x20), 0x5000).empty());
}

struct ResourceCase {
    const char* name;
    std::uint32_t rsrc2;  // where File 2's resource section lies (File 1's: 0x2000)
    Bytes data2;          // File 2's resource bytes (File 1's: "abcd")
    SectionStatus status;
};

class MovedResources : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(MovedResources, DifferOnlyWhereAResourceDoes) {
    const ResourceCase& c = GetParam();
    const auto image = [](std::uint32_t rsrc, const Bytes& data) {
        return test::PeBuilder::Pe32()
            .ImageBase(0x400000)
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = {0x31, 0xC0, 0xC3}})
            .AddSection({.name = ".rsrc",
                         .virtualAddress = rsrc,
                         .bytes = Tree(rsrc, data),
                         .characteristics = 0x40000040})
            .Directory(2, rsrc, 0x64)
            .Build();
    };
    const auto file1 = test::LoadBytes(image(0x2000, {'a', 'b', 'c', 'd'}), "a.exe");
    const auto file2 = test::LoadBytes(image(c.rsrc2, c.data2), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    ASSERT_EQ(r.sections.size(), 2u);
    EXPECT_EQ(r.sections[1].status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedResources,
    ::testing::Values(
        ResourceCase{"moved", 0x3000, {'a', 'b', 'c', 'd'}, SectionStatus::Same},
        ResourceCase{"changed", 0x2000, {'a', 'b', 'X', 'd'}, SectionStatus::Differs},
        ResourceCase{"moved and changed", 0x3000, {'a', 'b', 'X', 'd'}, SectionStatus::Differs}),
    CaseName<ResourceCase>);

}  // namespace
}  // namespace ferlo::aligned
