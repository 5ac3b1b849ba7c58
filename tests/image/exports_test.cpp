// The export reader: names, ordinals, forwarders, and the lies an export table can tell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::ExportSpec;
using ferlo::test::PeBuilder;
using test::HasWarning;
using test::ModelOf;

// Builds PE32 images with an export table at RVA 0x3000 and compares what the reader makes of it
// with short text lines, one per entry. Healthy supplies a correct table, the lie cases each alter
// one field of a copy of it, and Entries flattens the resulting model so that whole tables can be
// compared at once. Further tests pin down the borders of the forwarder range and the reading of a
// very large but honest table.
constexpr std::uint32_t kEdata = 0x3000;

// Returns the builder and not a finished model, so a test can still override parts of the image,
// as the forwarder test does with the export directory's size.
PeBuilder WithExports(ExportSpec table) {
    return PeBuilder::Pe32()
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)})
        .Exports(kEdata, std::move(table));
}

ExportSpec Healthy() {
    // Ordinals are the base plus the index: the five slots are 5 to 9. The slot with RVA 0 yields
    // no entry but still uses up ordinal 7, so Alloc is 8 and Close is 9. A function with two
    // names yields two entries with the same ordinal.
    return {.dllName = "ferlo.dll",
            .ordinalBase = 5,
            .functions = {{.rva = 0x1010, .names = {"Open", "OpenA"}},
                          {.rva = 0x1020},
                          {.rva = 0},  // an unused ordinal
                          {.names = {"Alloc"}, .forwarder = "NTDLL.RtlAllocateHeap"},
                          {.rva = 0x1030, .names = {"Close"}}}};
}

// "name@ordinal=rva" or "name@ordinal->forwarder" per entry.
std::vector<std::string> Entries(const ImageModel& model) {
    std::vector<std::string> out;
    for (const ExportEntry& e : model.exports.entries) {
        char rva[16];
        std::snprintf(rva, sizeof rva, "%X", e.rva);
        // A function exported by ordinal alone shows "-" as its name. For a forwarder the text
        // replaces the RVA.
        out.push_back(std::string(e.name.value_or("-")) + "@" + std::to_string(e.ordinal) +
                      (e.forwarder ? "->" + std::string(*e.forwarder) : std::string("=") + rva));
    }
    return out;
}

TEST(ImageExports, NamesOrdinalsAndForwarders) {
    const ImageModel model = ModelOf(WithExports(Healthy()));
    EXPECT_EQ(model.exports.dllName, "ferlo.dll");
    EXPECT_EQ(model.exports.ordinalBase, 5u);
    const std::vector<std::string> expected = {"Open@5=1010", "OpenA@5=1010", "-@6=1020",
                                               "Alloc@8->NTDLL.RtlAllocateHeap", "Close@9=1030"};
    EXPECT_EQ(Entries(model), expected);
    EXPECT_TRUE(model.warnings.empty()) << test::Warnings(model);
}

TEST(ImageExports, EachLieGivesABoundedTableAndAWarning) {
    struct Case {
        const char* what;
        ExportSpec table;
        std::vector<std::string> entries;
        const char* warning;
    };
    // Each change works on a fresh Healthy table, so the cases cannot affect one another.
    const auto lie = [](auto change) {
        ExportSpec table = Healthy();
        change(table);
        return table;
    };
    const std::vector<std::string> all = {"Open@5=1010", "OpenA@5=1010", "-@6=1020",
                                          "Alloc@8->NTDLL.RtlAllocateHeap", "Close@9=1030"};
    // An empty entry list means that the exact table is not compared, only its size limited. Alloc
    // sorts before Close, Open and OpenA, so breaking the first name pointer costs Alloc its name,
    // yet its entry stays as "-@8". With one function declared only index 0 is left: Open and
    // OpenA both refer to it, while the names for indexes 3 and 4 point past the table.
    const Case cases[] = {
        {"a DLL name into nowhere", lie([](ExportSpec& s) { s.nameRva = 0x7FFF0000; }), all,
         "the DLL name points into nowhere"},
        {"a million functions claimed",
         lie([](ExportSpec& s) { s.numberOfFunctions = 1000000; }),
         {},
         "the address table claims 1000000 entries"},
        {"more names than the file holds",
         lie([](ExportSpec& s) { s.numberOfNames = 0x40000000; }),
         {},
         "the name table claims 1073741824 entries"},
        {"a name pointer into nowhere (Alloc's, the first sorted)",
         lie([](ExportSpec& s) { s.nameRvaOfFirst = 0x00100000; }),
         {"Open@5=1010", "OpenA@5=1010", "-@6=1020", "-@8->NTDLL.RtlAllocateHeap", "Close@9=1030"},
         "1 name pointers point into nowhere"},
        {"an address table in no section",
         lie([](ExportSpec& s) { s.addressOfFunctions = 0x9000; }),
         {},
         "the address table claims 5 entries; 0 lie in the file"},
        {"name ordinals past the address table",
         lie([](ExportSpec& s) { s.numberOfFunctions = 1; }),
         {"Open@5=1010", "OpenA@5=1010"},
         "names refer past the address table"},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(WithExports(c.table));
        if (c.entries.empty()) {
            // An address table slot is 4 bytes wide, which limits how many of them the file can
            // hold.
            EXPECT_LE(model.exports.entries.size(), model.fileLength / 4) << c.what;
        } else {
            EXPECT_EQ(Entries(model), c.entries) << c.what;
        }
        EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << test::Warnings(model);
    }
}

TEST(ImageExports, OnlyAnAddressInsideTheDirectoryIsAForwarder) {
    // The directory entry covers 0x10 bytes of the header; byte 0x0F (the Name RVA's top
    // byte) is a NUL, so a "forwarder" there has empty text.
    const ExportSpec table{.functions = {{.rva = kEdata - 1, .names = {"Before"}},
                                         {.rva = kEdata, .names = {"First"}},
                                         {.rva = kEdata + 0xF, .names = {"Last"}},
                                         {.rva = kEdata + 0x10, .names = {"After"}}}};
    const ImageModel model = ModelOf(WithExports(table).Directory(0, kEdata, 0x10));
    // The range is half open, 0x3000 up to but not including 0x3010. Both addresses inside it,
    // 0x3000 and 0x300F, become forwarders with empty text, while 0x2FFF and 0x3010 on either side
    // stay plain addresses.
    const std::vector<std::string> expected = {"Before@1=2FFF", "First@2->", "Last@3->",
                                               "After@4=3010"};
    EXPECT_EQ(Entries(model), expected);
}

TEST(ImageExports, AMillionExportsAreReadWhole) {
    ExportSpec table{.dllName = "big.dll"};
    table.functions.assign(1000000, {.rva = kEdata});  // data, so no function starts
    table.functions[65535].names = {"last"};           // name ordinals are 16 bits
    const ImageModel model = ModelOf(WithExports(std::move(table)));
    // The count is the same million that the lie above claims, but here the slots are really in
    // the file. A fixed cap on the number of entries would break this test; the limit has to come
    // from the file's size.
    ASSERT_EQ(model.exports.entries.size(), 1000000u);
    EXPECT_EQ(model.exports.entries[65535].name, "last");
    EXPECT_EQ(model.exports.entries.back().ordinal, 1000000u);
    EXPECT_EQ(model.exports.entries.back().name, std::nullopt);
    EXPECT_TRUE(model.warnings.empty()) << test::Warnings(model);
}

}  // namespace
}  // namespace ferlo::image
