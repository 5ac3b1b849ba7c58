// The import and delay-import readers: names, ordinals and IAT slots in both layouts, and the
// lies an import table can tell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::ImportSpec;
using ferlo::test::PeBuilder;
using test::HasWarning;
using test::ModelOf;

// Builds images with import and delay-import tables, reads them and compares the functions found,
// by DLL and name or ordinal, along with the address slots they are bound to. Healthy describes
// one correct pair of modules used for both kinds of table and as the starting point of most
// broken ones, and Slots turns the model back into a flat list for one kind at a time. The
// remaining tests check that damaged, endless or shared tables keep the result within what the
// file could hold.
constexpr std::uint32_t kIdata = 0x5000;

PeBuilder Base(bool plus) {
    return (plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32())
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)});
}

ImportSpec Healthy() {
    return {
        .modules = {{.dll = "KERNEL32.dll",
                     .functions = {{.name = "CreateFileW", .hint = 5}, {.name = "CloseHandle"}}},
                    {.dll = "ws2_32.dll", .functions = {{.ordinal = 23}}}}};
}

// "dll!name" or "dll!#ordinal" per function, with its IAT slot.
std::vector<std::pair<std::string, std::uint32_t>> Slots(const ImageModel& model, bool delay) {
    std::vector<std::pair<std::string, std::uint32_t>> slots;
    for (const ImportModule& module : model.imports) {
        // Both kinds of module share one list in the model, and only this flag tells them apart.
        if (module.delay != delay) continue;
        for (const ImportFunction& f : module.functions) {
            slots.emplace_back(
                module.dll + "!" + (f.name ? *f.name : "#" + std::to_string(f.ordinal.value_or(0))),
                f.iatRva);
        }
    }
    return slots;
}

TEST(ImageImports, NamesOrdinalsAndSlotsInBothLayouts) {
    for (const bool plus : {false, true}) {
        const std::uint32_t w = plus ? 8 : 4;
        // Both tables come from the same description, the delayed one 0x1000 higher, so its slots
        // must be the same ones moved by 0x1000.
        const ImageModel model =
            ModelOf(Base(plus).Imports(kIdata, Healthy()).DelayImports(0x6000, Healthy()));
        // The builder puts the IATs first, each with its zero slot.
        const std::vector<std::pair<std::string, std::uint32_t>> expected = {
            {"KERNEL32.dll!CreateFileW", kIdata},
            {"KERNEL32.dll!CloseHandle", kIdata + w},
            {"ws2_32.dll!#23", kIdata + 3 * w},
        };
        EXPECT_EQ(Slots(model, false), expected) << plus;
        std::vector<std::pair<std::string, std::uint32_t>> delayed = expected;
        for (auto& slot : delayed) slot.second += 0x1000;
        EXPECT_EQ(Slots(model, true), delayed) << plus;
        ASSERT_EQ(model.imports.size(), 4u);
        EXPECT_EQ(model.imports[0].functions[0].hint, 5);
        // Regular modules come first, so index 1 is the last of them and index 2 the first delayed
        // one.
        EXPECT_FALSE(model.imports[1].delay);
        EXPECT_TRUE(model.imports[2].delay);
        EXPECT_TRUE(model.warnings.empty()) << test::Warnings(model);
    }
}

TEST(ImageImports, EachLieGivesABoundedTableAndAWarning) {
    struct Case {
        const char* what;
        ImportSpec table;
        std::vector<std::string> slots;  // the import directory's, by name
        const char* warning;
    };
    ImportSpec badDll = Healthy();
    badDll.modules[0].nameRva = 0x7FFF0000;
    ImportSpec badName = Healthy();
    badName.modules[0].functions[1].rawThunk = 0x00FF0000;
    ImportSpec highBits = Healthy();
    // Bit 31 marks an ordinal in a PE32 thunk. Here only bit 30 is set, so the value counts as a
    // name pointer, and one that leads nowhere.
    highBits.modules[0].functions[0].rawThunk = 0x40000000;
    ImportSpec bound = Healthy();
    bound.modules[0].noNameTable = true;
    // A nonzero time stamp marks the module as bound: its IAT may hold final addresses instead of
    // name pointers, so without a name table its functions cannot be named.
    bound.modules[0].timeDateStamp = 0x12345678;
    ImportSpec tableNowhere = Healthy();
    tableNowhere.modules[1].lookupRva = 0x9000000;
    ImportSpec endless = Healthy();
    endless.unterminated = true;
    endless.sectionSize = 0x2000;
    // A bad DLL name costs the whole module, a bad function name the rest of that module's list:
    // with function 0 broken, CloseHandle after it is missing too. The other module is still read
    // in each case.
    const Case cases[] = {
        {"a DLL name into nowhere",
         badDll,
         {"ws2_32.dll!#23"},
         "points into nowhere; descriptor skipped"},
        {"a function name into nowhere",
         badName,
         {"KERNEL32.dll!CreateFileW", "ws2_32.dll!#23"},
         "the name of function 1 points into nowhere"},
        {"a hint/name pointer with high bits",
         highBits,
         {"ws2_32.dll!#23"},
         "the name of function 0 points into nowhere"},
        {"bound without a name table", bound, {"ws2_32.dll!#23"}, "is bound and has no name table"},
        {"a name table in no section",
         tableNowhere,
         {"KERNEL32.dll!CreateFileW", "KERNEL32.dll!CloseHandle"},
         "the name table runs out of the file"},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(Base(false).Imports(kIdata, c.table));
        std::vector<std::string> names;
        for (const auto& slot : Slots(model, false)) names.push_back(slot.first);
        EXPECT_EQ(names, c.slots) << c.what;
        EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << test::Warnings(model);
    }

    // Descriptors repeated to the section's end: each read once, the walk cut at the end.
    const ImageModel repeated = ModelOf(Base(true).Imports(kIdata, endless));
    EXPECT_GT(repeated.imports.size(), 100u);
    // An import descriptor takes 20 bytes, so a section of 0x2000 bytes has room for at most 409.
    EXPECT_LT(repeated.imports.size(), 0x2000u / 20);
    EXPECT_TRUE(HasWarning(repeated, "imports: the descriptor table runs out of the file"))
        << test::Warnings(repeated);
}

TEST(ImageImports, DescriptorsSharingOneEndlessTableStayLinear) {
    // Every thunk of one huge table names the same function; a hundred descriptors share it.
    ImportSpec shared;
    shared.modules.push_back(
        {.dll = "a.dll", .functions = std::vector<ImportSpec::Function>(0x4000, {.name = "f"})});
    for (int i = 0; i < 100; ++i)
        shared.modules.push_back({.dll = "b.dll", .functions = {{.name = "g"}}});
    const ImageModel probe = ModelOf(Base(false).Imports(kIdata, shared));
    // The IATs come first, with 0x4001 slots for a.dll and two for each of the hundred others,
    // each list ending in a zero slot. That is 4 * 16585 = 66340 bytes, rounded up to a multiple
    // of 8 as 66344, so the name table starts at 0x5000 + 0x10328 = 0x15328.
    const std::uint32_t table = kIdata + ((4 * (0x4001 + 2 * 100) + 7) & ~7u);  // a.dll's names
    // Starts at 1 because module 0 is a.dll, which owns the table.
    for (int i = 1; i <= 100; ++i) shared.modules[static_cast<std::size_t>(i)].lookupRva = table;
    const ImageModel model = ModelOf(Base(false).Imports(kIdata, shared));
    ASSERT_EQ(probe.imports.size(), 101u);
    std::size_t functions = 0;
    for (const ImportModule& m : model.imports) functions += m.functions.size();
    // Reading the shared table in full for each module would give 101 * 16384 = 1654784 functions.
    // A PE32 thunk is 4 bytes, so the total over all modules is held to the number of thunks the
    // file could contain.
    EXPECT_LE(functions, model.fileLength / 4) << test::Warnings(model);
    EXPECT_TRUE(HasWarning(model, "more thunks than the file could hold")) << test::Warnings(model);
}

}  // namespace
}  // namespace ferlo::image
