// Places in data that code refers to, and where the comparison finds them in the other file.

#include <gtest/gtest.h>

#include <string>

#include "engine/aligned/aligned_compare.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kRdata = 0x402000;

// mov <register>, <the string at an offset of .rdata> for each reference, ret — and .rdata
// holding `blob`: strings back to back without terminators, as some compilers lay out their
// string tables.
std::vector<std::uint8_t> Image(const std::string& blob,
                                const std::vector<std::pair<std::uint8_t, std::uint32_t>>& reads) {
    std::vector<std::uint8_t> code;
    for (const auto& [opcode, offset] : reads) {
        const std::uint32_t va = kRdata + offset;
        code.insert(code.end(),
                    {opcode, static_cast<std::uint8_t>(va), static_cast<std::uint8_t>(va >> 8),
                     static_cast<std::uint8_t>(va >> 16), static_cast<std::uint8_t>(va >> 24)});
    }
    code.push_back(0xC3);
    return test::PeBuilder::Pe32()
        .ImageBase(0x400000)
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
        .AddSection({.name = ".rdata",
                     .virtualAddress = 0x2000,
                     .bytes = std::vector<std::uint8_t>(blob.begin(), blob.end()),
                     .characteristics = 0x40000040})
        .Build();
}

constexpr std::uint8_t kMovEax = 0xB8, kMovEcx = 0xB9;

// The new code reads a new string put before the one the old code reads, in the same run
// of bytes: only the new read differs.
TEST(DataPlaces, AStringInsertedBeforeTheOneReadMovesItWhole) {
    const auto file1 =
        test::LoadBytes(Image("helloworldgoodbyemoonsunstars", {{kMovEax, 17}}), "a.exe");
    const auto file2 = test::LoadBytes(
        Image("helloXYworldgoodbyemoonsunstars", {{kMovEax, 19}, {kMovEcx, 5}}), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    std::vector<std::string> code;
    for (const AlignedHunk& h : r.hunks)
        if (h.code) code.push_back(HunkKindName(h.kind));
    EXPECT_EQ(code, std::vector<std::string>{"inserted"});
}

// mov eax, [place] (or mov ecx, for `other`) for each place behind .data's 16 raw bytes,
// whose virtual size is 100h.
std::vector<std::uint8_t> ZeroFilled(const std::vector<std::pair<bool, std::uint32_t>>& reads) {
    std::vector<std::uint8_t> code;
    for (const auto& [other, offset] : reads) {
        const std::uint32_t va = 0x402010 + offset;
        if (other) {
            code.insert(code.end(), {0x8B, 0x0D});
        } else {
            code.push_back(0xA1);
        }
        for (int k = 0; k < 4; ++k) code.push_back(static_cast<std::uint8_t>(va >> (8 * k)));
    }
    code.push_back(0xC3);
    return test::PeBuilder::Pe32()
        .ImageBase(0x400000)
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
        .AddSection({.name = ".data",
                     .virtualAddress = 0x2000,
                     .bytes = std::vector<std::uint8_t>(16, 1),
                     .virtualSize = 0x100,
                     .characteristics = 0xC0000040})
        .Build();
}

// Globals behind the raw bytes: one of 8 bytes comes in after the first, the last one
// shrinks; the code reading the others reads what it read before.
TEST(DataPlaces, ZeroFilledGlobalsMapByTheirLayout) {
    const auto file1 =
        test::LoadBytes(ZeroFilled({{false, 0}, {false, 8}, {false, 0x20}}), "a.exe");
    const auto file2 =
        test::LoadBytes(ZeroFilled({{false, 0}, {true, 8}, {false, 0x10}, {false, 0x28}}), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    std::vector<std::string> code;
    for (const AlignedHunk& h : r.hunks)
        if (h.code) code.push_back(HunkKindName(h.kind));
    EXPECT_EQ(code, std::vector<std::string>{"inserted"});
}

}  // namespace
}  // namespace ferlo::aligned
