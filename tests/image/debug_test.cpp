// The debug directory: entry types, the CodeView RSDS record, and their lies.

#include <gtest/gtest.h>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::DebugSpec;
using ferlo::test::PeBuilder;
using ferlo::test::RsdsRecord;
using test::HasWarning;
using test::ModelOf;

// Builds 32-bit images whose debug directory holds chosen entries and checks what the model reads
// from them. ModelWithDebug puts the table at 0x2000, an address the offset checks rely on. The
// GUID's bytes are all different, so a shifted or shortened copy cannot pass for the right one.
constexpr std::uint8_t kGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

ImageModel ModelWithDebug(DebugSpec table) {
    return ModelOf(
        PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x10, 0xC3)})
            .Debug(0x2000, std::move(table)));
}

TEST(ImageDebug, CodeViewAndOtherEntries) {
    const ImageModel model = ModelWithDebug(
        {.entries = {
             {.type = 2, .timeDateStamp = 0x5F000000, .data = RsdsRecord(kGuid, 3, "C:\\b\\x.pdb")},
             {.type = 13, .data = Bytes(8, 0)},
             {.type = 99}}});
    // Asserted, because entries up to index 2 are used below.
    ASSERT_EQ(model.debug.size(), 3u);
    const DebugEntry& cv = model.debug[0];
    EXPECT_TRUE(cv.codeView);
    EXPECT_EQ(cv.age, 3u);
    EXPECT_EQ(cv.guid[15], 16);
    EXPECT_EQ(cv.pdbPath, "C:\\b\\x.pdb");
    EXPECT_EQ(cv.timeDateStamp, 0x5F000000u);
    // Where the stamps lie, for the build-noise test: the second field of each 28-byte entry.
    EXPECT_EQ(cv.timeDateStampOffset, *model.RvaToOffset(0x2000) + 4);
    // The stamp's offset is recorded for an entry without data too; two entries further on is 56
    // bytes.
    EXPECT_EQ(model.debug[2].timeDateStampOffset, cv.timeDateStampOffset + 2 * 28);
    EXPECT_STREQ(DebugTypeName(model.debug[1].type), "POGO");
    // An unknown type is kept and named as such, and gives no warning.
    EXPECT_STREQ(DebugTypeName(model.debug[2].type), "Unknown");
    EXPECT_TRUE(model.warnings.empty()) << test::Warnings(model);
}

TEST(ImageDebug, EachLieGivesABoundedResultAndAWarning) {
    struct Case {
        const char* what;
        DebugSpec table;
        std::size_t entries;
        const char* warning;
    };
    const Case cases[] = {
        {"an unterminated PDB path",
         {.entries = {{.data = RsdsRecord(kGuid, 1, "x.pdb", false)}}},
         1,
         "the PDB path is not terminated"},
        {"CodeView data past the file",
         {.entries = {{.data = RsdsRecord(kGuid, 1, "x.pdb"), .pointerToRawData = 0x7FFFFFF0}}},
         1,
         "without an RSDS record in the file"},
        {"a directory size past the file",
         {.entries = {{.type = 13}}, .directorySize = 0x10000000},
         1,
         "entries run out of the file"},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelWithDebug(c.table);
        // Bounds rather than an exact count: a directory size of 0x10000000 claims over nine
        // million entries, and those after the real one are whatever bytes follow it. At 28 bytes
        // an entry, the file's length caps how many can be read.
        EXPECT_GE(model.debug.size(), c.entries) << c.what;
        EXPECT_LE(model.debug.size(), model.fileLength / 28) << c.what;
        EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << test::Warnings(model);
    }
}

}  // namespace
}  // namespace ferlo::image
