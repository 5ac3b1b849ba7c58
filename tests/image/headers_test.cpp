// ReadImageModel's header part: fields by name in both layouts, the data directories, the
// section map and RvaToOffset.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"
#include "tests/support/pe_builder.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::PeBuilder;
using test::HasWarning;
using test::ModelOf;

// Takes the builder by value and returns it with one code section of 0x200 bytes at RVA 0x1000.
// The expected values below lean on that section: an end of 0x1200 rounded up to the 0x1000
// alignment gives a SizeOfImage of 0x2000.
PeBuilder WithText(PeBuilder builder) {
    return builder.AddSection(
        {.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x200, 0xC3)});
}

TEST(ImageHeaders, FieldsByNameInBothLayouts) {
    struct Case {
        bool plus;
        const char* name;
        std::uint64_t value;
        // Counts the 4-byte signature and the 20-byte file header, so the optional header begins
        // at 24, where Magic is expected.
        std::uint32_t offset;  // from the NT headers
        std::uint8_t width;
    };
    // BaseOfData at 48 and a 4-byte ImageBase at 52 fill the same room in PE32 as the 8-byte
    // ImageBase at 48 does in PE32+, so SectionAlignment is at 56 in both. The four stack and heap
    // sizes are 4 bytes wider each in PE32+, which moves NumberOfRvaAndSizes from 116 to 132.
    const Case cases[] = {
        {false, "Machine", 0x14C, 4, 2},
        {true, "Machine", 0x8664, 4, 2},
        {false, "Magic", 0x10B, 24, 2},
        {false, "AddressOfEntryPoint", 0x1000, 40, 4},
        {false, "BaseOfData", 0, 48, 4},
        {false, "ImageBase", 0x400000, 52, 4},
        {true, "ImageBase", 0x140000000, 48, 8},
        {false, "SectionAlignment", 0x1000, 56, 4},
        {true, "SizeOfImage", 0x2000, 80, 4},
        {false, "Subsystem", 3, 92, 2},
        {false, "SizeOfStackReserve", 0, 96, 4},
        {true, "SizeOfHeapCommit", 0, 120, 8},
        {false, "NumberOfRvaAndSizes", 16, 116, 4},
        {true, "NumberOfRvaAndSizes", 16, 132, 4},
    };
    for (const Case& c : cases) {
        const ImageModel model =
            ModelOf(WithText(c.plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32()));
        const HeaderField* field = model.FindField(c.name);
        // Stops the test here on a missing name, since the next lines dereference the pointer.
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->value, c.value) << c.name;
        // The NT headers of the built image start at 0x80, so Machine is expected at 0x84 in the
        // file.
        EXPECT_EQ(field->fileOffset, 0x80 + c.offset) << c.name;
        EXPECT_EQ(field->width, c.width) << c.name;
    }
    const ImageModel plus = ModelOf(WithText(PeBuilder::Pe32Plus()));
    // PE32+ has no such field; the lookup has to answer null rather than an entry with value 0.
    EXPECT_EQ(plus.FindField("BaseOfData"), nullptr);
    EXPECT_EQ(plus.kind, KindPE32Plus);
    EXPECT_EQ(plus.imageBase, 0x140000000u);
    // Seven file header fields plus the 29 of a PE32+ optional header. PE32 has one more,
    // BaseOfData.
    EXPECT_EQ(plus.headerFields.size(), 36u);
    EXPECT_TRUE(plus.FindField("TimeDateStamp")->buildNoise);
    EXPECT_TRUE(plus.FindField("CheckSum")->buildNoise);
    EXPECT_FALSE(plus.FindField("ImageBase")->buildNoise);
    EXPECT_TRUE(plus.warnings.empty());
}

TEST(ImageHeaders, DataDirectoriesAsNumberOfRvaAndSizesAllows) {
    struct Case {
        const char* what;
        std::uint32_t declared;
        std::uint32_t present;
        const char* warning;  // nullptr: none
    };
    // Six declared entries cover indices 0 to 5, so the debug directory at index 6 is the first
    // one left out. The last row declares 65536, but the model must stop at sixteen.
    const Case cases[] = {
        {"all sixteen", 16, 16, nullptr},
        {"six declared", 6, 6, nullptr},
        {"none declared", 0, 0, nullptr},
        {"more than sixteen declared", 0x10000, 16, "NumberOfRvaAndSizes is 65536"},
    };
    for (const Case& c : cases) {
        // Both directories are set for each row, even where the declared count excludes them, so
        // the zeros expected below show that the count decides.
        const ImageModel model = ModelOf(WithText(PeBuilder::Pe32())
                                             .NumberOfRvaAndSizes(c.declared)
                                             .Directory(DirDebug, 0x1234, 0x1C)
                                             .Directory(DirClr, 0x5678, 0x48));
        // Counts declared entries, not filled ones: with sixteen declared all sixteen are present
        // although just two are set here.
        const auto present = std::count_if(model.directories.begin(), model.directories.end(),
                                           [](const DataDirectory& d) { return d.present; });
        EXPECT_EQ(present, c.present) << c.what;
        EXPECT_EQ(model.directories[DirDebug].rva, c.declared > DirDebug ? 0x1234u : 0u) << c.what;
        EXPECT_EQ(model.directories[DirClr].size, c.declared > DirClr ? 0x48u : 0u) << c.what;
        // The CLR entry has index 14, so in PE32 it is expected at 0x80 + 120 + 112 = 0x168.
        if (c.declared > DirClr) {  // 8-byte entries after NumberOfRvaAndSizes
            EXPECT_EQ(model.directories[DirClr].entryOffset, 0x80 + 120 + 8 * DirClr) << c.what;
        }
        // The null test comes first so that a null pointer is never turned into the std::string
        // that HasWarning takes.
        EXPECT_EQ(c.warning != nullptr && HasWarning(model, c.warning), c.warning != nullptr)
            << c.what;
    }
    EXPECT_STREQ(DirectoryName(DirBaseRelocation), "Base Relocation");
    EXPECT_STREQ(DirectoryName(DirDelayImport), "Delay Import");
    // One past the last directory has no name, so a caller must be ready for null.
    EXPECT_EQ(DirectoryName(kDirectoryCount), nullptr);
}

TEST(ImageHeaders, RvaToOffsetFollowsTheSectionTable) {
    // Headers up to 0x200; .text: 0x200 raw bytes at 0x200 for 0x800 virtual; .data: 0x100 raw
    // bytes at 0x400 and VirtualSize 0, so its raw size.
    const ImageModel model = ModelOf(PeBuilder::Pe32()
                                         .AddSection({.name = ".text",
                                                      .virtualAddress = 0x1000,
                                                      .bytes = Bytes(0x200, 1),
                                                      .virtualSize = 0x800})
                                         .AddSection({.name = ".data",
                                                      .virtualAddress = 0x3000,
                                                      .bytes = Bytes(0x100, 2),
                                                      .virtualSize = 0,
                                                      .characteristics = 0xC0000040}));
    // The two answers are separate because an address can belong to a section and still have no
    // byte in the file, as 0x1200 does.
    struct Case {
        std::uint32_t rva;
        std::optional<std::uint32_t> offset;
        std::optional<std::size_t> section;
    };
    // The rows sit on both sides of each boundary. Header addresses map to themselves and have no
    // section; 0x11FF maps to 0x11FF - 0x1000 + 0x200 = 0x3FF, the last raw byte of .text. The
    // highest 32-bit value must not wrap round into a section.
    const Case cases[] = {
        {0x0, 0x0, std::nullopt},
        {0x3C, 0x3C, std::nullopt},
        {0x1FF, 0x1FF, std::nullopt},
        {0x200, std::nullopt, std::nullopt},  // past SizeOfHeaders
        {0x1000, 0x200, 0},
        {0x11FF, 0x3FF, 0},
        {0x1200, std::nullopt, 0},
        {0x17FF, std::nullopt, 0},  // virtual only
        {0x1800, std::nullopt, std::nullopt},
        {0x3000, 0x400, 1},
        {0x30FF, 0x4FF, 1},
        {0x3100, std::nullopt, std::nullopt},
        {0xFFFFFFFF, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.RvaToOffset(c.rva), c.offset) << std::hex << c.rva;
        EXPECT_EQ(model.SectionOfRva(c.rva), c.section) << std::hex << c.rva;
    }
    ASSERT_EQ(model.sections.size(), 2u);
    EXPECT_TRUE(model.sections[0].executable);
    // The characteristics 0xC0000040 given to .data hold the read, write and initialized data bits
    // but not the execute bit.
    EXPECT_FALSE(model.sections[1].executable);
    EXPECT_EQ(model.sections[1].name, ".data");
}

TEST(ImageHeaders, OverlappingSectionsGiveTheSharedAddressesToTheLowerOne) {
    // The table order differs from the address order on purpose. By address, .text covers 0x1000
    // to 0x1FFF, .late 0x1800 to 0x27FF and .inner 0x1100 to 0x110F, while the indices expected
    // below follow the table: .late is 0 and .text is 1.
    const ImageModel model = ModelOf(
        PeBuilder::Pe32()
            .AddSection({.name = ".late", .virtualAddress = 0x1800, .bytes = Bytes(0x1000, 2)})
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x1000, 1)})
            .AddSection({.name = ".inner", .virtualAddress = 0x1100, .bytes = Bytes(0x10, 3)}));
    EXPECT_EQ(model.SectionOfRva(0x17FF), 1u);
    EXPECT_EQ(model.SectionOfRva(0x1100), 1u);
    EXPECT_EQ(model.SectionOfRva(0x2000), 0u);
    EXPECT_EQ(model.SectionOfRva(0x2800), std::nullopt);
    // From 0x2000 on .late is alone, and the offset counts from its own start: 0x2000 - 0x1800 =
    // 0x800.
    EXPECT_EQ(model.RvaToOffset(0x2000), model.sections[0].header.pointerToRawData + 0x800);
    EXPECT_TRUE(HasWarning(model, "sections: .late overlaps .text"));
    EXPECT_TRUE(HasWarning(model, "sections: .inner overlaps .text"));
}

TEST(ImageHeaders, SectionsOverlappingByOneByteAreTold) {
    // .text ends at 0x2000, so it shares just the byte 0x1FFF with .edge. That section is 0x11
    // bytes long and ends at 0x2010, exactly where .next begins.
    const ImageModel model = ModelOf(
        PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x1000, 1)})
            .AddSection({.name = ".edge", .virtualAddress = 0x1FFF, .bytes = Bytes(0x11, 2)})
            .AddSection({.name = ".next", .virtualAddress = 0x2010, .bytes = Bytes(0x10, 3)}));
    EXPECT_EQ(model.SectionOfRva(0x1FFF), 0u);
    EXPECT_EQ(model.SectionOfRva(0x2000), 1u);
    EXPECT_EQ(model.SectionOfRva(0x2010), 2u);
    EXPECT_TRUE(HasWarning(model, "sections: .edge overlaps .text"));
    EXPECT_EQ(model.warnings.size(), 1u) << test::Warnings(model);  // .next only touches .edge
}

TEST(ImageHeaders, SectionHeadersPastTheFileAreLeftOutWithAWarning) {
    // At 40 bytes a header, 9000 of them would need 360,000 bytes, far more than this small image
    // has.
    const ImageModel model = ModelOf(WithText(PeBuilder::Pe32()).DeclaredSectionCount(9000));
    EXPECT_LT(model.sections.size(), 9000u);
    EXPECT_TRUE(HasWarning(model, "section headers lie outside the file"));
}

TEST(ImageHeaders, NotAPeImageGivesAnEmptyModelAndAWarning) {
    // The 600 bytes hold no DOS signature. The reader still returns a model, so callers tell
    // failure by the kind and the warning.
    const ImageModel model = ReadImageModel(*ferlo::test::LoadBytes(Bytes(600, 'x'), "a.txt"));
    EXPECT_EQ(model.kind, KindUnknown);
    EXPECT_TRUE(model.headerFields.empty());
    EXPECT_TRUE(HasWarning(model, "not a PE32 / PE32+ image"));
}

}  // namespace
}  // namespace ferlo::image
