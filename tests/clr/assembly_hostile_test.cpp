// What the metadata declares, read from hostile metadata: names stay bounded and each lie
// gives its warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image/clr/assembly.h"
#include "engine/image/clr/signature.h"
#include "tests/clr/metadata_builder.h"

namespace ferlo::image::clr {
namespace {

using test::BuildMetadata;
using test::MetadataParts;

// Appends a blob; its #Blob index.
std::uint32_t AddBlob(MetadataParts& parts, const std::vector<std::uint8_t>& bytes) {
    // Taken before anything is appended, so it is the offset of the length byte, where a blob
    // index points. One length byte suffices only for blobs under 128 bytes.
    const auto index = static_cast<std::uint32_t>(parts.blobs.size());
    parts.blobs.push_back(static_cast<std::uint8_t>(bytes.size()));
    parts.blobs.insert(parts.blobs.end(), bytes.begin(), bytes.end());
    return index;
}

// The caller owns `bytes`, so the buffer the metadata was read from outlives the returned
// assembly.
Assembly Describe(const MetadataParts& parts, std::vector<std::uint8_t>& bytes) {
    bytes = BuildMetadata(parts);
    ClrImage clr;
    clr.metadata = ReadMetadata(bytes);
    return DescribeAssembly(std::move(clr), ImageModel{}, {});
}

bool Warned(const Assembly& a, const std::string& part) {
    return std::any_of(a.warnings.begin(), a.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

MetadataParts TwoTypes() {
    MetadataParts parts;
    // The length is given because the text starts with a null. Names are offsets into it: <Module>
    // at 1, A at 10, B at 12 and M at 14.
    parts.strings = std::string("\0<Module>\0A\0B\0M\0", 15);
    parts.rows[Table::Module] = {{0, 1, 0, 0, 0}};
    parts.rows[Table::TypeDef] = {{0, 1, 0, 0, 1, 1}, {0, 10, 0, 0, 1, 1}, {0, 12, 0, 0, 1, 1}};
    return parts;
}

TEST(AssemblyHostile, NestedTypesInALoopHaveBoundedNames) {
    MetadataParts parts = TwoTypes();
    // Each row is a nested type and its encloser, counted from 1: A lies in B and B in A.
    parts.rows[Table::NestedClass] = {{2, 3}, {3, 2}};
    std::vector<std::uint8_t> bytes;
    const Assembly a = Describe(parts, bytes);
    EXPECT_TRUE(Warned(a, "nested types enclose each other in a loop"));
    ASSERT_EQ(a.types.size(), 3u);
    EXPECT_LT(a.types[1].name.size(), 200u);
    EXPECT_NE(a.types[1].name.find("…/"), std::string::npos);
}

TEST(AssemblyHostile, ATypeSpecThatNamesItselfEnds) {
    MetadataParts parts = TwoTypes();
    // GENERICINST CLASS TypeSpec#1 <CLASS TypeSpec#1, CLASS TypeSpec#1>
    const std::uint32_t blob = AddBlob(parts, {0x15, 0x12, 0x06, 0x02, 0x12, 0x06, 0x12, 0x06});
    parts.rows[Table::TypeSpec] = {{blob}};
    std::vector<std::uint8_t> bytes;
    const Assembly a = Describe(parts, bytes);
    EXPECT_TRUE(Warned(a, "TypeSpec 1 names itself"));
    ASSERT_EQ(a.typeSpecs.size(), 1u);
    // Each reference back to the row is replaced by an ellipsis, which ends the recursion.
    EXPECT_EQ(a.typeSpecs[0], "…<…,…>");
}

// Forty TypeSpecs, each naming the next twice: decoded once each, their names cut, not 2^40.
TEST(AssemblyHostile, TypeSpecsThatDoubleEachOtherStayLinear) {
    MetadataParts parts = TwoTypes();
    constexpr std::uint32_t kChain = 40;
    for (std::uint32_t k = 1; k <= kChain; ++k) {
        // Row number shifted left by 2, plus tag 2 for TypeSpec: for k = 1 it is 2 << 2 | 2 =
        // 0x0A.
        const auto next = static_cast<std::uint8_t>((k < kChain ? k + 1 : 1) << 2 | 2);
        const std::uint32_t blob =
            k < kChain ? AddBlob(parts, {0x15, 0x12, 0x08, 0x02, 0x12, next, 0x12, next})
                       : AddBlob(parts, {0x08});
        parts.rows[Table::TypeSpec].push_back({blob});
    }
    std::vector<std::uint8_t> bytes;
    const Assembly a = Describe(parts, bytes);
    ASSERT_EQ(a.typeSpecs.size(), kChain);
    for (const std::string& name : a.typeSpecs) EXPECT_LE(name.size(), 3 * kMaxSignatureText);
}

TEST(AssemblyHostile, SignaturesThatEndEarlyAreCut) {
    MetadataParts parts = TwoTypes();
    // DEFAULT, 3 parameters, returns int32, one int32: the blob ends there.
    const std::uint32_t blob = AddBlob(parts, {0x00, 0x03, 0x08, 0x08});
    parts.rows[Table::MethodDef] = {{0, 0, 0, 14, blob, 1}};
    // A type owns the methods from its own start up to the next type's. With A at 1 and B at 2,
    // row 1 belongs to A and B has none.
    parts.rows[Table::TypeDef][1][5] = 1;
    parts.rows[Table::TypeDef][2][5] = 2;
    std::vector<std::uint8_t> bytes;
    const Assembly a = Describe(parts, bytes);
    EXPECT_TRUE(Warned(a, "1 signatures end early"));
    ASSERT_EQ(a.methods.size(), 1u);
    // The one parameter present is kept, and a single ellipsis stands for the two that are
    // missing.
    EXPECT_EQ(a.methods[0].name, "A::M(int32,…)");
}

}  // namespace
}  // namespace ferlo::image::clr
