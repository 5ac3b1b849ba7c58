// Names for addresses: imports, named and unnamed starts, sections, and outside.

#include "engine/image/name_lookup.h"

#include <gtest/gtest.h>

#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::PeBuilder;
using test::ModelOf;

// The pictures' numbers hang together by the image base 0x400000: RVA 0x1500 prints as
// sub_00401500 and 0x9000, in no section, as the bare address 00409000h. The symbol value 0x40
// counts from the start of .text, which puts helper at 0x1040. Offsets are printed in hex, and the
// h is dropped when a single decimal digit is enough: +9, but +1Ch.
TEST(ImageNameLookup, DescribesEveryKindOfPlace) {
    const ImageModel model = ModelOf(
        PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x1000, 0xC3)})
            .AddSection({.name = ".rdata",
                         .virtualAddress = 0x2000,
                         .bytes = Bytes(0x400, 0),
                         .characteristics = 0x40000040})
            .EntryPoint(0x1500)
            .Imports(0x3000,
                     {.modules = {{.dll = "kernel32.dll", .functions = {{.name = "CreateFileW"}}},
                                  {.dll = "ws2_32.dll", .functions = {{.ordinal = 23}}}}})
            .Exports(0x4000, {.functions = {{.rva = 0x1020, .names = {"f20"}},
                                            {.rva = 0x2100, .names = {"table"}}}})
            .Symbols({.symbols = {{.name = "helper", .value = 0x40}}}));
    const NameLookup lookup(model);
    struct Case {
        std::uint32_t rva;
        const char* text;
        PlaceKind kind;
    };
    // A place takes the nearest start at or below it, so 0x1040 is helper and no longer f20+20h,
    // while 0x1010 lies before every start in .text and falls back to the section. In .idata,
    // kernel32's one slot and its zero slot fill 0x3000 to 0x3007, so ws2_32's slot is at 0x3008.
    const Case cases[] = {
        {0x1020, "f20", PlaceKind::Named},
        {0x103C, "f20+1Ch", PlaceKind::Named},
        {0x1029, "f20+9", PlaceKind::Named},
        {0x1040, "helper", PlaceKind::Named},
        {0x1508, "sub_00401500+8", PlaceKind::Unnamed},
        {0x1010, ".text+10h", PlaceKind::Section},
        {0x2120, "table+20h", PlaceKind::Named},
        {0x2010, ".rdata+10h", PlaceKind::Section},
        {0x3000, "kernel32.dll!CreateFileW", PlaceKind::Import},
        {0x3002, "kernel32.dll!CreateFileW+2", PlaceKind::Import},
        {0x3008, "ws2_32.dll!#23", PlaceKind::Import},
        {0x3004, ".idata+4", PlaceKind::Section},  // the zero slot ending kernel32's IAT
        {0x9000, "00409000h", PlaceKind::Outside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lookup.Describe(c.rva), c.text) << std::hex << c.rva;
        EXPECT_EQ(lookup.Find(c.rva).kind, c.kind) << std::hex << c.rva;
    }
    // A VA below the image base has no RVA, so 0x1000 must come back as a plain address and not be
    // taken for RVA 0x1000, the start of .text.
    EXPECT_EQ(lookup.DescribeVa(0x40103C), "f20+1Ch");
    EXPECT_EQ(lookup.DescribeVa(0x1000), "00001000h");
    const Place place = lookup.Find(0x103C);
    EXPECT_EQ(place.startRva, 0x1020u);
    EXPECT_EQ(place.offset, 0x1Cu);
}

TEST(ImageNameLookup, AnIatSlotIsAsWideAsAPointer) {
    for (const bool plus : {false, true}) {
        const std::uint32_t w = plus ? 8 : 4;
        const ImageModel model = ModelOf(
            (plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32())
                .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x10, 0xC3)})
                .Imports(0x3000, {.modules = {{.dll = "kernel32.dll",
                                               .functions = {{.name = "CreateFileW"},
                                                             {.name = "CloseHandle"}}}}}));
        const NameLookup lookup(model);
        // The last byte of the first slot still belongs to its import, and the next byte starts
        // the second one. After two slots comes the zero slot, at 0x3010 or 0x3008, which has only
        // a section name.
        EXPECT_EQ(lookup.Describe(0x3000 + w - 1),
                  plus ? "kernel32.dll!CreateFileW+7" : "kernel32.dll!CreateFileW+3");
        EXPECT_EQ(lookup.Describe(0x3000 + w), "kernel32.dll!CloseHandle") << plus;
        EXPECT_EQ(lookup.Describe(0x3000 + 2 * w), plus ? ".idata+10h" : ".idata+8");
    }
}

// The end is exclusive: 0x100F is the last byte of the function and 0x1010 already belongs to the
// section alone. A start without a known end, such as the entry point in the first test, has no
// such limit at its back.
TEST(ImageNameLookup, AKnownEndClosesTheFunction) {
    const ImageModel model = ModelOf(
        PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)})
            .EntryPoint(0)
            .Exceptions(0x2000, {.functions = {{.begin = 0x1000, .end = 0x1010}}}));
    const NameLookup lookup(model);
    EXPECT_EQ(lookup.Describe(0x100F), "sub_140001000+Fh");
    EXPECT_EQ(lookup.Describe(0x1010), ".text+10h");
}

}  // namespace
}  // namespace ferlo::image
