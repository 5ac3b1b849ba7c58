// A64 code in the image model: ARM64 .pdata (packed, .xdata, fragments, the reserved kind),
// import thunks (adrp x16 / ldr x16 / br x16), and ARM64EC / ARM64X hybrid metadata with
// code maps that lie.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"
#include "tests/support/a64_code.h"

namespace ferlo::image {
namespace {

using ferlo::test::A64Nops;
using ferlo::test::Arm64ExceptionSpec;
using ferlo::test::HybridSpec;
using ferlo::test::ImportSpec;
using ferlo::test::PeBuilder;
using ferlo::test::PutA64Thunk;
using test::HasWarning;
using test::ModelOf;
using test::Warnings;

// Builds small PE images in memory, has ModelOf turn them into an ImageModel, and compares the
// function starts, hybrid metadata and warnings with what the bytes were made to say. Starts
// flattens the function list to strings, so one comparison covers addresses, sources, names, ends
// and order. The import slots are 8 bytes each from the address given to Imports, so the thunks
// written into the code must aim at 0x3000 and 0x3008 to reach the two functions named here. The
// later tests give false ranges, counts and pointers, and check both what is kept and what is
// reported.
ImportSpec Kernel32() {
    return {.modules = {{.dll = "KERNEL32.dll",
                         .functions = {{.name = "ExitProcess"}, {.name = "GetTickCount"}}}}};
}

// "rva:source[:name][-end]" per start.
std::vector<std::string> Starts(const ImageModel& model) {
    std::vector<std::string> out;
    for (const FunctionStart& f : model.functions) {
        char text[32];
        std::snprintf(text, sizeof text, "%X:", f.rva);
        std::string line = text + std::string(FunctionSourceName(f.source));
        if (f.name) line += ":" + std::string(*f.name);
        // An end of 0 stands for an unknown one and is left out, as in "1000:entry".
        if (f.endRva != 0) {
            std::snprintf(text, sizeof text, "-%X", f.endRva);
            line += text;
        }
        out.push_back(line);
    }
    return out;
}

TEST(Arm64Image, PdataAndThunksGiveTheFunctions) {
    std::vector<std::uint8_t> code = A64Nops(0x100);
    // The arguments are the buffer, the address it is loaded at, the thunk's address and the slot
    // it reads. A thunk is three 4-byte instructions, so the one at 0x1040 ends at 0x104C.
    PutA64Thunk(code, 0x1000, 0x1040, 0x3000);      // ExitProcess's slot
    PutA64Thunk(code, 0x1000, 0x1050, 0x3008);      // GetTickCount's
    PutA64Thunk(code, 0x1000, 0x1080, 0x3010);      // the zero slot ending the IAT: no import
    PutA64Thunk(code, 0x1000, 0x1090, 0x3000, 17);  // through x17: not the linker's thunk
    // The low two bits of an unwind word give its kind. 4 << 2 | 2 is a packed fragment of 4
    // instructions, 16 bytes from 0x1060, which continues another function and so must not become
    // a start; 3 is the reserved kind.
    const ImageModel model =
        ModelOf(PeBuilder::Pe32Plus()
                    .Machine(0xAA64)
                    .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
                    .Imports(0x3000, Kernel32())
                    .Arm64Exceptions(0x4000, {.functions = {
                                                  {.begin = 0x1000, .length = 0x20},
                                                  {.begin = 0x1020, .length = 0x20, .xdata = true},
                                                  {.begin = 0x1060, .unwindWord = 4 << 2 | 2},
                                                  {.begin = 0x1070, .unwindWord = 3},
                                              }}));
    // The entry point and .pdata both name 0x1000 and both starts are kept, one per source.
    // Nothing may appear for 0x1060, 0x1070, 0x1080 or 0x1090.
    EXPECT_EQ(Starts(model),
              (std::vector<std::string>{"1000:entry", "1000:pdata-1020", "1020:pdata-1040",
                                        "1040:import:KERNEL32.dll!ExitProcess (thunk)-104C",
                                        "1050:import:KERNEL32.dll!GetTickCount (thunk)-105C"}))
        << Warnings(model);
    EXPECT_TRUE(HasWarning(model, "1 entries of the reserved kind 3")) << Warnings(model);
    EXPECT_FALSE(model.hybrid.present);
}

TEST(Arm64Image, AnX64ImageHasNoA64Thunks) {
    std::vector<std::uint8_t> code = A64Nops(0x100);
    PutA64Thunk(code, 0x1000, 0x1040, 0x3000);
    const ImageModel model =
        ModelOf(PeBuilder::Pe32Plus()
                    .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
                    .Imports(0x3000, Kernel32()));
    // The thunk aims at a genuine import slot, so only the machine type can keep it out of the
    // list.
    EXPECT_EQ(Starts(model), (std::vector<std::string>{"1000:entry"}));
}

// An ARM64EC image: the Machine field says AMD64; the code map, not the field, says where
// A64 code is, and its .pdata comes from the metadata.
TEST(Arm64Image, Arm64ECCodeIsFoundThroughTheCodeMap) {
    std::vector<std::uint8_t> code = A64Nops(0x100);
    PutA64Thunk(code, 0x1000, 0x1010, 0x3000);  // in the ARM64EC range
    PutA64Thunk(code, 0x1000, 0x1050, 0x3008);  // bytes alike in the x64 range: not A64
    // A code map range is start, length, kind: the first covers 0x1000 to 0x1040 and the second
    // 0x1040 to 0x1100. An entry range is start, end, entry point instead, so its second number is
    // an address.
    const ImageModel model = ModelOf(
        PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
            .Imports(0x3000, Kernel32())
            .Hybrid(0x5000, {.codeMap = {{0x1000, 0x40, 1}, {0x1040, 0xC0, 2}},
                             .entryRanges = {{0x1000, 0x1040, 0x1000}},
                             .extraRfe = Arm64ExceptionSpec{{{.begin = 0x1000, .length = 0x10}}}}));
    ASSERT_TRUE(model.hybrid.present) << Warnings(model);
    EXPECT_EQ(model.hybrid.version, 2u);
    // The thunk at 0x1050 is missing although its slot holds an import, because the range around
    // it is x64.
    EXPECT_EQ(Starts(model),
              (std::vector<std::string>{"1000:entry", "1000:pdata-1010",
                                        "1010:import:KERNEL32.dll!ExitProcess (thunk)-101C"}))
        << Warnings(model);
    // Asserted, since the next line dereferences the pointer.
    ASSERT_NE(model.hybrid.RangeAt(0x1050), nullptr);
    EXPECT_EQ(model.hybrid.RangeAt(0x1050)->kind, CodeRangeKind::X64);
    // Ends are exclusive: 0x1040 + 0xC0 is 0x1100, the first address that no range covers.
    EXPECT_EQ(model.hybrid.RangeAt(0x1100), nullptr);
    ASSERT_EQ(model.hybrid.entryRanges.size(), 1u);
    EXPECT_EQ(model.hybrid.entryRanges[0].entry, 0x1000u);
}

// The code map as the model keeps it: inside the image, sorted, never overlapping, whatever
// the file says; each lie named in a warning.
TEST(Arm64Image, CodeMapsThatLieGiveASoundMap) {
    struct Case {
        const char* what;
        std::vector<HybridSpec::Range> map;
        std::vector<std::string> kept;  // "begin-end:kind"
        const char* warning;            // nullptr: none
    };
    // On overlap the earlier range wins: 0x1000 + 0x900 ends at 0x1900, so the range from 0x1800
    // is trimmed to begin there, and one lying wholly inside another vanishes. 0x1000 + 0xFFFFF000
    // is exactly 2^32, which wraps to 0 in 32 bits, so the end must be cut to the image size
    // without that wrap. Empty ranges are dropped without a warning.
    const Case cases[] = {
        {"sound",
         {{0x1000, 0x800, 1}, {0x1800, 0x800, 2}},
         {"1000-1800:1", "1800-2000:2"},
         nullptr},
        {"unsorted",
         {{0x1800, 0x800, 2}, {0x1000, 0x800, 1}},
         {"1000-1800:1", "1800-2000:2"},
         "1 code map ranges out of address order"},
        {"overlapping",
         {{0x1000, 0x900, 1}, {0x1800, 0x800, 2}},
         {"1000-1900:1", "1900-2000:2"},
         "1 code map ranges overlap the range before them"},
        {"inside another",
         {{0x1000, 0x1000, 1}, {0x1200, 0x100, 2}},
         {"1000-2000:1"},
         "1 code map ranges overlap"},
        {"past the image's end",
         {{0x1000, 0xFFFFF000, 0}},
         {"1000-6000:0"},
         "1 code map ranges run past the image's end"},
        {"starting past the end",
         {{0x1000, 0x100, 0}, {0x7FFF0000, 0x10, 0}},
         {"1000-1100:0"},
         "1 code map ranges start past the image's end"},
        {"no instruction set", {{0x1000, 0x100, 3}}, {}, "of no instruction set"},
        {"empty ranges", {{0x1000, 0, 1}, {0x1000, 0x10, 1}}, {"1000-1010:1"}, nullptr},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(
            PeBuilder::Pe32Plus()
                .Machine(0xAA64)
                .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = A64Nops(0x1000)})
                .Hybrid(0x5000, {.codeMap = c.map}));
        ASSERT_TRUE(model.hybrid.present) << c.what;
        // The case cut at the image's end expects 6000 as its limit, so a change in the built
        // layout should fail here first.
        ASSERT_EQ(model.sizeOfImage, 0x6000u) << c.what;
        std::vector<std::string> kept;
        for (const CodeRange& r : model.hybrid.codeMap) {
            char text[48];
            std::snprintf(text, sizeof text, "%X-%X:%d", r.begin, r.end, static_cast<int>(r.kind));
            kept.emplace_back(text);
        }
        EXPECT_EQ(kept, c.kept) << c.what;
        // A null warning is a strict demand: the model must then carry no warnings at all.
        if (c.warning != nullptr)
            EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << Warnings(model);
        else
            EXPECT_TRUE(model.warnings.empty()) << c.what << "\n" << Warnings(model);
    }
}

// Counts and pointers that lie are cut to the file: bounded work, a warning, no hybrid
// metadata read from outside the image.
TEST(Arm64Image, MetadataCountsAndPointersThatLie) {
    const auto build = [](HybridSpec metadata) {
        return ModelOf(
            PeBuilder::Pe32Plus()
                .Machine(0xAA64)
                .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = A64Nops(0x100)})
                .Hybrid(0x5000, std::move(metadata)));
    };
    // One real entry, but a count of 0x10000000, which is the 268435456 in the warning.
    const ImageModel huge = build({.codeMap = {{0x1000, 0x10, 0}}, .codeMapCount = 0x10000000});
    EXPECT_TRUE(HasWarning(huge, "code map's 268435456 entries run out of the file"))
        << Warnings(huge);
    // Leaves open how many entries are kept; it shows only that the claimed count does not set the
    // size of the result.
    EXPECT_LE(huge.hybrid.codeMap.size(), 0x100u);

    // The pointer is a virtual address, image base included, unlike the RVAs in the map.
    const ImageModel outside =
        build({.codeMap = {{0x1000, 0x10, 0}}, .metadataPointer = 0x140900000ull});
    EXPECT_FALSE(outside.hybrid.present);
    EXPECT_TRUE(HasWarning(outside, "CHPEMetadataPointer points outside the image"))
        << Warnings(outside);

    // Only the first range holds: the second ends at 0x1040, before its start at 0x1080, and the
    // third ends at 0x9000, beyond the image.
    const ImageModel entries =
        build({.entryRanges = {
                   {0x1000, 0x1040, 0x1000}, {0x1080, 0x1040, 0x1000}, {0x1000, 0x9000, 0x1000}}});
    EXPECT_EQ(entries.hybrid.entryRanges.size(), 1u);
    EXPECT_TRUE(HasWarning(entries, "2 entry point ranges empty or outside the image"))
        << Warnings(entries);
}

}  // namespace
}  // namespace ferlo::image
