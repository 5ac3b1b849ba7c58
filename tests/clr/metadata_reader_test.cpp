// The metadata reader over small roots built here, honest and lying ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/image/clr/metadata.h"
#include "tests/clr/metadata_builder.h"

namespace ferlo::image::clr {
namespace {

using test::BuildMetadata;
using test::MetadataParts;

// Builds metadata bytes from a small consistent set of parts, often spoiled first, and checks what
// ReadMetadata makes of them. Bad input is expected to show up as text in the warnings and as null
// or empty values from the accessors, not as a failed read. Rows count from 1 and columns from 0
// in the calls, while the warnings count columns from 1, so column 0 of TypeRef is reported as
// "column 1". The last test covers the compressed integers by themselves.
bool HasWarning(const Metadata& md, const std::string& part) {
    return std::any_of(md.warnings.begin(), md.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

// "<Module>" and "Program" in #Strings; a Module row, a TypeRef, two TypeDefs.
MetadataParts SmallAssembly() {
    MetadataParts parts;
    // The explicit length keeps the NULs inside the literal. The rows below use these offsets: 1
    // "<Module>", 10 "Program", 18 "Demo", 23 "Object", 30 "System".
    parts.strings = std::string("\0<Module>\0Program\0Demo\0Object\0System\0", 37);
    parts.guids.assign(16, 0xAB);
    parts.rows[Table::Module] = {{0, 1, 1, 0, 0}};
    parts.rows[Table::AssemblyRef] = {{4, 0, 0, 0, 0, 0, 25, 0, 0}};
    // ResolutionScope AssemblyRef 1: tag 2.
    parts.rows[Table::TypeRef] = {{(1u << 2) | 2u, 23, 30}};
    // The second row's base type is (1 << 2) | 1 = 5: row 1, tag 1, the TypeRef above. Both rows
    // end in list starts of 1 although there are no fields or methods: one past the last row marks
    // an empty list and must raise no warning.
    parts.rows[Table::TypeDef] = {{0, 1, 0, 0, 1, 1}, {1, 10, 18, (1u << 2) | 1u, 1, 1}};
    return parts;
}

TEST(MetadataReader, ReadsRootStreamsAndRows) {
    const std::vector<std::uint8_t> bytes = BuildMetadata(SmallAssembly());
    const Metadata md = ReadMetadata(bytes);
    // The message is evaluated on failure only, when front() has an element to return.
    EXPECT_TRUE(md.warnings.empty()) << md.warnings.front();
    EXPECT_EQ(md.version, "v4.0.30319");
    ASSERT_EQ(md.streams.size(), 5u);
    EXPECT_EQ(md.streams[1].name, "#Strings");
    EXPECT_EQ(md.Rows(Table::TypeDef), 2u);
    EXPECT_EQ(md.StringAt(Table::TypeDef, 2, 1), "Program");
    EXPECT_EQ(md.StringAt(Table::TypeDef, 2, 2), "Demo");
    // What a tag means depends on the column: tag 1 is TypeRef here, and tag 2 is AssemblyRef in
    // the resolution scope below.
    EXPECT_EQ(md.RefAt(Table::TypeDef, 2, 3), (RowRef{Table::TypeRef, 1}));
    EXPECT_EQ(md.RefAt(Table::TypeRef, 1, 0), (RowRef{Table::AssemblyRef, 1}));
    ASSERT_TRUE(md.Guid(1));
    EXPECT_EQ((*md.Guid(1))[0], 0xAB);
    // The heap's 16 bytes hold a single GUID.
    EXPECT_FALSE(md.Guid(2));
}

// Each lie is cut where it stops making sense, with its warning; nothing is read outside.
TEST(MetadataReader, LyingMetadataIsCutWithAWarning) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can't capture.
        void (*spoil)(MetadataParts&);
        const char* warning;
    };
    // Row 7 of AssemblyRef doesn't exist, as there is one row; tag 1 is unused among the custom
    // attribute constructors; 5000 lies past the 37 bytes of strings. A cut of 1000 is clamped by
    // the builder to the stream's size and leaves it empty.
    const Case cases[] = {
        {"row count past the stream", [](MetadataParts& p) { p.declared[Table::TypeDef] = 100000; },
         "TypeDef declares 100000 rows"},
        {"coded index to a table without rows",
         [](MetadataParts& p) { p.rows[Table::TypeRef][0][0] = (7u << 2) | 2u; },
         "TypeRef column 1: 1 references out of range"},
        {"coded index with an unused tag",
         [](MetadataParts& p) {
             p.rows[Table::CustomAttribute] = {{0, (1u << 3) | 1u, 0}};
         },
         "CustomAttribute column 2"},
        {"string index past the heap",
         [](MetadataParts& p) { p.rows[Table::TypeDef][1][1] = 5000; },
         "TypeDef column 2: 1 references"},
        {"strings heap without its last NUL", [](MetadataParts& p) { p.strings.pop_back(); },
         "does not end in a NUL"},
        {"tables stream cut inside its rows", [](MetadataParts& p) { p.cutTables = 30; },
         "lie in the tables stream"},
        {"tables stream cut inside its header", [](MetadataParts& p) { p.cutTables = 1000; },
         "no tables stream"},
        {"no tables stream", [](MetadataParts& p) { p.tablesName = "#X"; }, "no tables stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh parts for each case, so that one lie doesn't carry over into the next.
        MetadataParts parts = SmallAssembly();
        c.spoil(parts);
        const std::vector<std::uint8_t> bytes = BuildMetadata(parts);
        const Metadata md = ReadMetadata(bytes);
        EXPECT_TRUE(HasWarning(md, c.warning)) << (md.warnings.empty() ? "" : md.warnings[0]);
    }
}

// The same lies seen through the accessors: a bad reference reads as 0 rather than as the number
// stored, so callers can't follow it.
TEST(MetadataReader, ReferencesOutOfRangeReadAsNull) {
    MetadataParts parts = SmallAssembly();
    parts.rows[Table::TypeRef][0][0] = (7u << 2) | 2u;
    parts.rows[Table::TypeDef][1][1] = 5000;
    const std::vector<std::uint8_t> bytes = BuildMetadata(parts);
    const Metadata md = ReadMetadata(bytes);
    EXPECT_EQ(md.Value(Table::TypeRef, 1, 0), 0u);
    EXPECT_FALSE(md.RefAt(Table::TypeRef, 1, 0));
    EXPECT_EQ(md.StringAt(Table::TypeDef, 2, 1), "");
    EXPECT_EQ(md.Value(Table::TypeDef, 3, 1), 0u);  // no third row
}

TEST(MetadataReader, HeapsStopAtTheirEnds) {
    MetadataParts parts = SmallAssembly();
    // No final NUL: the string has to end with the heap. The builder pads the stream with zeros,
    // but the declared size stays 5.
    parts.strings = std::string("\0Tail", 5);
    parts.blobs = {0, 0x7F, 1, 2};  // a blob of 127 bytes, 2 there
    // Length 5 is two UTF-16 units and a final flag byte. The entry at 7 declares 3 bytes where
    // one is left.
    parts.userStrings = {0, 0x05, 'h', 0, 'i', 0, 0, 0x03, 'x'};
    const std::vector<std::uint8_t> bytes = BuildMetadata(parts);
    const Metadata md = ReadMetadata(bytes);
    EXPECT_EQ(md.String(1), "Tail");
    EXPECT_EQ(md.Blob(1).size(), 2u);
    EXPECT_EQ(md.UserString(1), "hi");
    EXPECT_EQ(md.UserString(7), "");  // its one byte is no whole code unit
    EXPECT_EQ(md.Blob(100).size(), 0u);
}

TEST(MetadataReader, NoRootIsAWarning) {
    // Zeros carry no signature; the empty input below must give the same warning without being
    // read.
    const std::vector<std::uint8_t> bytes(64, 0);
    EXPECT_TRUE(HasWarning(ReadMetadata(bytes), "no metadata root"));
    EXPECT_TRUE(HasWarning(ReadMetadata({}), "no metadata root"));
}

TEST(MetadataReader, CompressedIntegers) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<std::uint32_t> value;
        std::size_t length;
    };
    // The top bits choose the form: 0 is one byte, 10 two bytes with 14 bits of value, 110 four
    // bytes with 29, high byte first. So 80 80 is 0x80 and C0 00 40 00 is 0x4000. A lone 80 lacks
    // its second byte, and FF starts no form.
    const Case cases[] = {
        {{0x03}, 3, 1},
        {{0x7F}, 0x7F, 1},
        {{0x80, 0x80}, 0x80, 2},
        {{0xBF, 0xFF}, 0x3FFF, 2},
        {{0xC0, 0x00, 0x40, 0x00}, 0x4000, 4},
        {{0xDF, 0xFF, 0xFF, 0xFF}, 0x1FFFFFFF, 4},
        {{0x80}, std::nullopt, 0},
        {{0xFF}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        std::size_t offset = 0;
        EXPECT_EQ(ReadCompressed(c.bytes, offset), c.value);
        // The offset moves past what was read, and stays at 0 when there is no value.
        EXPECT_EQ(offset, c.length);
    }
}

}  // namespace
}  // namespace ferlo::image::clr
