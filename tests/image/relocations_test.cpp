// The base relocation reader, healthy and lying, and the lookup over its result.

#include <gtest/gtest.h>

#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::PeBuilder;
using ferlo::test::RelocationSpec;
using test::HasWarning;
using test::ModelOf;

// An entry holds its type in the top four bits and the offset within the page in the low twelve,
// so offsets must stay below 0x1000 or they would change the type. HighLow(0x10) is 0x3010.
constexpr std::uint16_t HighLow(std::uint16_t offset) {
    return 0x3000 | offset;
}
constexpr std::uint16_t Dir64(std::uint16_t offset) {
    return 0xA000 | offset;
}

// The section covers 0x1000 to 0x2FFF, so both pages used by the tests lie inside it.
PeBuilder WithRelocations(RelocationSpec table) {
    return PeBuilder::Pe32Plus()
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x2000, 0x90)})
        .Relocations(0x4000, std::move(table));
}

std::vector<RelocationSpec::Block> Repeated(RelocationSpec::Block block, std::size_t times) {
    return std::vector<RelocationSpec::Block>(times, block);
}

TEST(ImageRelocations, EachLieGivesABoundedTableAndAWarning) {
    struct Case {
        const char* what;
        RelocationSpec table;
        std::vector<std::uint32_t> rvas;
        const char* warning;  // nullptr: none
    };
    // A thousand blocks that are only an 8-byte header, then one real entry: the reader has to
    // step over them all to reach 0x2000 + 8.
    std::vector<RelocationSpec::Block> emptyBlocks = Repeated({.page = 0x1000}, 1000);
    emptyBlocks.push_back({.page = 0x2000, .entries = {Dir64(8)}});
    // The expected places are in ascending order whatever the order of the blocks, and a zero
    // entry is padding that adds none. A block of size 0 ends the walk, so 0x2008 is missing
    // there. In the last case 0x400C is HIGHADJ, which takes the next slot as its parameter:
    // HighLow(0x10) is swallowed, and only 0x1018 remains.
    const Case cases[] = {
        {"healthy",
         {.blocks = {{.page = 0x1000, .entries = {HighLow(0x10), Dir64(0x20), 0}},
                     {.page = 0x2000, .entries = {Dir64(0x8)}}}},
         {0x1010, 0x1020, 0x2008},
         nullptr},
        {"a block of size 0",
         {.blocks = {{.page = 0x1000, .entries = {Dir64(0x10)}},
                     {.page = 0x2000, .entries = {Dir64(0x8)}, .sizeOfBlock = 0}}},
         {0x1010},
         "a block of size 0"},
        {"blocks of size 8 repeated", {.blocks = emptyBlocks}, {0x2008}, nullptr},
        {"a block past the directory",
         {.blocks =
              {{.page = 0x1000, .entries = {Dir64(0x10), Dir64(0x18)}, .sizeOfBlock = 0x1000}}},
         {0x1010, 0x1018},
         "runs past the directory"},
        {"a directory size past the file",
         {.blocks = {{.page = 0x1000, .entries = {Dir64(0x10)}}}, .directorySize = 0x7FFFFFFF},
         {0x1010},
         "run out of the file"},
        {"blocks out of order",
         {.blocks = {{.page = 0x2000, .entries = {Dir64(0x8)}},
                     {.page = 0x1000, .entries = {Dir64(0x10)}}}},
         {0x1010, 0x2008},
         nullptr},
        {"a place relocated twice",
         {.blocks = {{.page = 0x1000, .entries = {Dir64(0x10), HighLow(0x10)}}}},
         {0x1010},
         "relocated more than once"},
        {"types only counted, HIGHADJ taking two slots",
         {.blocks = {{.page = 0x1000,
                      .entries = {0x1004, 0x2008, 0x400C, HighLow(0x10), Dir64(0x18)}}}},
         {0x1018},
         nullptr},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(WithRelocations(c.table));
        EXPECT_EQ(model.relocations.rvas, c.rvas) << c.what;
        // The widths run parallel to the places, so dropping a repeated place must drop its width
        // too.
        EXPECT_EQ(model.relocations.widths.size(), model.relocations.rvas.size()) << c.what;
        if (c.warning != nullptr) {
            EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << test::Warnings(model);
        } else {
            // Input that is unusual but legal, such as unordered or empty blocks, must pass
            // without any warning.
            EXPECT_TRUE(model.warnings.empty()) << c.what << "\n" << test::Warnings(model);
        }
    }
}

// All four entries are counted, the padding included, but only HIGHLOW and DIR64 become places,
// which leaves the table with 0x1010 and 0x1020.
TEST(ImageRelocations, CountsByTypeAndFindsTheWidthAtAnRva) {
    const ImageModel model = ModelOf(WithRelocations(
        {.blocks = {{.page = 0x1000, .entries = {HighLow(0x10), Dir64(0x20), 0, 0x1004}}}}));
    const RelocationTable& table = model.relocations;
    EXPECT_EQ(table.total, 4u);
    EXPECT_EQ(table.countByType[RelHighLow], 1u);
    EXPECT_EQ(table.countByType[RelDir64], 1u);
    EXPECT_EQ(table.countByType[RelAbsolute], 1u);
    EXPECT_EQ(table.countByType[RelHigh], 1u);
    EXPECT_EQ(table.WidthAt(0x1010), 4);
    EXPECT_EQ(table.WidthAt(0x1020), 8);
    // The lookup wants the exact start: 0x1011 lies inside the four bytes relocated at 0x1010 and
    // still gives 0, meaning no relocation starts there.
    EXPECT_EQ(table.WidthAt(0x1011), 0);
    EXPECT_EQ(table.WidthAt(0x1004), 0);  // HIGH: counted, no place
    // The result is an index into the sorted places. From 0x1011 the next is 0x1020, index 1; past
    // the last place it is 2, the size of the table, so callers must check it before indexing.
    EXPECT_EQ(table.FirstAtOrAfter(0x1011), 1u);
    EXPECT_EQ(table.FirstAtOrAfter(0x1021), 2u);
}

}  // namespace
}  // namespace ferlo::image
