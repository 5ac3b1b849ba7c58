#include "engine/aligned/listing/code_listing.h"

#include <gtest/gtest.h>

#include "engine/decoder/vector_length.h"
#include "tests/aligned/case_name.h"

namespace ferlo::aligned {
namespace {

// Offset 0 of the test bytes has RVA 0x1000 and shows as address 00401000. Starts and relocations
// are given as RVAs, so 0x1002 means offset 2, while the expected shapes use plain offsets.
constexpr std::uint32_t kRva = 0x1000;
constexpr std::uint64_t kBase = 0x400000;

struct Listed {
    std::vector<std::uint8_t> bytes;
    SectionBytes section;
    Listing listing;
};

Listed List(std::vector<std::uint8_t> bytes, std::vector<std::uint32_t> starts = {},
            std::vector<std::uint32_t> relocs = {}, std::vector<std::uint8_t> widths = {},
            std::vector<RvaRange> tables = {}, bool is64 = false) {
    Listed out;
    out.bytes = std::move(bytes);
    out.section = {out.bytes, kRva, is64};
    const AddressSpace space{kBase, 0x10000, {}};
    out.listing =
        ListCodeSection(out.section, space, {starts, tables, {relocs, widths}, {}}, nullptr);
    return out;
}

// "kind@offset+length" of each item.
std::string Shape(const Listing& listing) {
    constexpr const char* kKinds[] = {"ins", "pad", "vec", "word", "db", "skip"};
    std::string text;
    for (const ListItem& item : listing.items)
        text += (text.empty() ? "" : " ") +
                std::string(kKinds[static_cast<int>(listing.Kind(item))]) + "@" +
                std::to_string(item.rva - kRva) + "+" + std::to_string(listing.Length(item));
    return text;
}

struct ListingCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> relocs;
    std::vector<std::uint8_t> widths;
    const char* shape;
    std::vector<RvaRange> tables{};
};

class CodeListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(CodeListing, ItemsAsExpected) {
    const ListingCase& c = GetParam();
    EXPECT_EQ(Shape(List(c.bytes, c.starts, c.relocs, c.widths, c.tables).listing), c.shape)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeListing,
    ::testing::Values(
        // ret; CC CC CC; nop; lea esi,[esi+0] (7 bytes); push ebp
        ListingCase{"padding kinds make one run",
                    {0xC3, 0xCC, 0xCC, 0xCC, 0x90, 0x8D, 0xB4, 0x26, 0, 0, 0, 0, 0x55},
                    {0x100C},
                    {},
                    {},
                    "ins@0+1 pad@1+11 ins@12+1"},
        ListingCase{"zero bytes: a run is padding, one byte an instruction",
                    {0xC3, 0, 0, 0, 0, 0x01, 0xC0},
                    {0x1005},
                    {},
                    {},
                    "ins@0+1 pad@1+4 ins@5+2"},
        // A relocated word where an instruction would start is data, not code.
        ListingCase{"relocated word no instruction covers",
                    {0xC3, 0x00, 0x15, 0x40, 0x00, 0x55},
                    {0x1005},
                    {0x1001},
                    {4},
                    "ins@0+1 word@1+4 ins@5+1"},
        // B8 imm32 would swallow the start at offset 2.
        ListingCase{"a known start cuts the instruction before it",
                    {0x90, 0xB8, 0x55, 0x89, 0xE5, 0xC3, 0xC3},
                    {0x1002},
                    {},
                    {},
                    "pad@0+1 db@1+1 ins@2+1 ins@3+2 ins@5+1 ins@6+1"},
        // vzeroupper; vmovdqa xmm0, [00402000h]; ret
        ListingCase{"vector instructions are decoded",
                    {0xC5, 0xF8, 0x77, 0xC5, 0xF9, 0x6F, 0x05, 0x00, 0x20, 0x40, 0x00, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+3 ins@3+8 ins@11+1"},
        // XOP vprotb xmm0, xmm1, 05h; FMA4 vfmaddps xmm0, xmm1, [eax], xmm2; ret
        ListingCase{"XOP and FMA4 are measured",
                    {0x8F, 0xE8, 0x78, 0xC0, 0xC1, 0x05, 0xC4, 0xE3, 0x71, 0x68, 0x00, 0x20, 0xC3},
                    {},
                    {},
                    {},
                    "vec@0+6 vec@6+6 ins@12+1"},
        // mov eax, ecx; int3; nop; ret
        ListingCase{"an int3 or a nop in the flow of code is an instruction",
                    {0x89, 0xC8, 0xCC, 0x90, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+2 ins@2+1 ins@3+1 ins@4+1"},
        // xor eax, eax; 6 nops; loop head at 8: inc eax; jmp 8; ret
        ListingCase{"nops before an aligned branch target are padding",
                    {0x31, 0xC0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x40, 0xEB, 0xFD, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+2 pad@2+6 ins@8+1 ins@9+2 ins@11+1"},
        ListingCase{"nops before a branch target out of alignment are instructions",
                    {0x31, 0xC0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x40, 0xEB, 0xFD, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+2 ins@2+1 ins@3+1 ins@4+1 ins@5+1 ins@6+1 ins@7+1 ins@8+2 ins@10+1"},
        // mov eax, 1; inc eax; inc eax; nop; loop head at 8
        ListingCase{"one nop before an aligned branch target is an instruction",
                    {0xB8, 0x01, 0x00, 0x00, 0x00, 0x40, 0x40, 0x90, 0x40, 0xEB, 0xFD, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+5 ins@5+1 ins@6+1 ins@7+1 ins@8+1 ins@9+2 ins@11+1"},
        // test eax, eax; je 8; jmp 9; int3; dec eax; ret: dead bytes between two blocks
        ListingCase{"an int3 behind a jump that its function's jumps cross is an instruction",
                    {0x85, 0xC0, 0x74, 0x04, 0x40, 0xEB, 0x02, 0xCC, 0x48, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+2 ins@2+2 ins@4+1 ins@5+2 ins@7+1 ins@8+1 ins@9+1"},
        // test eax, eax; je 8; jmp 9; nop; nop; loop head at 8: dec eax; ret
        ListingCase{"nops behind a jump before an aligned block are padding",
                    {0x85, 0xC0, 0x74, 0x04, 0xEB, 0x03, 0x90, 0x90, 0x48, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+2 ins@2+2 ins@4+2 pad@6+2 ins@8+1 ins@9+1"},
        // The same jumps, int3 between the blocks: no alignment.
        ListingCase{"int3 behind a jump before an aligned block are instructions",
                    {0x85, 0xC0, 0x74, 0x04, 0xEB, 0x03, 0xCC, 0xCC, 0x48, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+2 ins@2+2 ins@4+2 ins@6+1 ins@7+1 ins@8+1 ins@9+1"},
        // test eax, eax; je 8 (a known start: a tail jump); ret; int3 x5; push ebp; ret
        ListingCase{"int3 behind a return before a function a jump leads to are padding",
                    {0x85, 0xC0, 0x74, 0x04, 0xC3, 0xCC, 0xCC, 0xCC, 0x55, 0xC3},
                    {0x1008},
                    {},
                    {},
                    "ins@0+2 ins@2+2 ins@4+1 pad@5+3 ins@8+1 ins@9+1"},
        ListingCase{"int3 bytes before a known start are padding",
                    {0x89, 0xC8, 0xCC, 0xCC, 0x55, 0xC3},
                    {0x1004},
                    {},
                    {},
                    "ins@0+2 pad@2+2 ins@4+1 ins@5+1"},
        ListingCase{"a nop at a known start is the function's first instruction",
                    {0xC3, 0x90, 0xC3},
                    {0x1001},
                    {},
                    {},
                    "ins@0+1 ins@1+1 ins@2+1"},
        // mov eax, ecx; add byte ptr [eax], al; ret
        ListingCase{"zero bytes in the flow of code are instructions",
                    {0x89, 0xC8, 0x00, 0x00, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+2 ins@2+2 ins@4+1"},
        // ret; an exception table (FF FF 01 04 12 05 reads as instructions); push ebp; ret
        ListingCase{"a table among the code is data",
                    {0xC3, 0xFF, 0xFF, 0x01, 0x04, 0x12, 0x05, 0x55, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+1 db@1+6 ins@7+1 ins@8+1",
                    {{0x1001, 6}}},
        // 0F cut by the table; the table: 01, a relocated word, 02 03; then 0F and inc ebx,
        // which nothing reaches: data too
        ListingCase{"a table's words are words, and its bytes join no others",
                    {0x0F, 0x01, 0x00, 0x10, 0x40, 0x00, 0x02, 0x03, 0x0F, 0xFF, 0xC3},
                    {},
                    {0x1002},
                    {4},
                    "db@0+1 db@1+1 word@2+4 db@6+2 db@8+3",
                    {{0x1001, 7}}},
        // ret; in al, 10h; ret: reached by nothing, and no compiler's code
        ListingCase{"unreached bytes that read as system code are data",
                    {0xC3, 0xE4, 0x10, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+1 db@1+3"},
        // ret; inc eax; ret
        ListingCase{"unreached bytes that read as code stay code",
                    {0xC3, 0x40, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+1 ins@1+1 ins@2+1"},
        // ret; cmp eax, ecx; jae 0; nop dword ptr [eax]; loop head at 8: dec eax; jne 8; ret
        ListingCase{"unreached code runs on through a loop head's alignment",
                    {0xC3, 0x39, 0xC8, 0x73, 0xFB, 0x0F, 0x1F, 0x00, 0x48, 0x75, 0xFD, 0xC3},
                    {},
                    {},
                    {},
                    "ins@0+1 ins@1+2 ins@3+2 pad@5+3 ins@8+1 ins@9+2 ins@11+1"},
        // ret; a jump table's entry; its index table 00 01 04 04 (add [ecx], al; add al, 4);
        // CC CC; the next function
        ListingCase{"an index table behind a jump table is data",
                    {0xC3, 0x00, 0x10, 0x40, 0x00, 0x00, 0x01, 0x04, 0x04, 0xCC, 0xCC, 0x55, 0xC3},
                    {0x100B},
                    {0x1001},
                    {4},
                    "ins@0+1 word@1+4 db@5+4 pad@9+2 ins@11+1 ins@12+1"},
        ListingCase{"bytes that are no instruction",
                    {0x0F, 0x0B, 0x0F, 0xFF, 0xC3},
                    {0x1003},
                    {},
                    {},
                    "ins@0+2 db@2+1 ins@3+2"},
        // endbr32; sha256rnds2 xmm1, xmm2; sha1rnds4 xmm0, xmm1, 1Bh; ret
        ListingCase{
            "later instructions are one item each",
            {0xF3, 0x0F, 0x1E, 0xFB, 0x0F, 0x38, 0xCB, 0xCA, 0x0F, 0x3A, 0xCC, 0xC1, 0x1B, 0xC3},
            {},
            {},
            {},
            "ins@0+4 ins@4+4 ins@8+5 ins@13+1"}),
    CaseName<ListingCase>);

// The call is five bytes long and its displacement is 2, so its target is offset 7, RVA 0x1007.
// List gets no starts here, so the target has to come from the listing's own reading of the call.
TEST(CodeListingCalls, DirectCallTargetsAreRestartPoints) {
    // call +2 (to offset 7); jmp short +1 over a stray byte; the target decodes as "push ebp"
    // although the stray byte B8 would have swallowed it.
    const Listed l = List({0xE8, 0x02, 0x00, 0x00, 0x00, 0xEB, 0xB8, 0x55, 0xC3});
    EXPECT_EQ(l.listing.callTargets, std::vector<std::uint32_t>{0x1007});
    EXPECT_EQ(Shape(l.listing), "ins@0+5 ins@5+2 ins@7+1 ins@8+1");
}

TEST(CodeListingLines, EachKindShowsItsText) {
    const Listed l = List(
        {0xE8, 0x00, 0x00, 0x00, 0x00, 0x8F, 0xE8, 0x78, 0xC0, 0xC1, 0x05, 0x00, 0x15, 0x40, 0x00},
        {}, {0x100B}, {4});
    ASSERT_EQ(l.listing.items.size(), 3u);
    EXPECT_EQ(ItemLine(l.section, kBase, l.listing, l.listing.items[0]), "00401000 call 00401005h");
    EXPECT_EQ(ItemLine(l.section, kBase, l.listing, l.listing.items[1]),
              "00401005 xop 8F E8 78 C0 C1 05");
    EXPECT_EQ(ItemLine(l.section, kBase, l.listing, l.listing.items[2]), "0040100B dd 00401500h");
    EXPECT_EQ(l.listing.slots.size(), 2u);  // the call target and the word
}

TEST(CodeListingLines, VectorInstructionsShowTheirTextAndAddress) {
    // vmovdqa xmm0, [00402000h] in an image without relocations: the address is a slot
    const Listed l = List({0xC5, 0xF9, 0x6F, 0x05, 0x00, 0x20, 0x40, 0x00});
    ASSERT_EQ(l.listing.items.size(), 1u);
    EXPECT_EQ(ItemLine(l.section, kBase, l.listing, l.listing.items[0]),
              "00401000 vmovdqa xmm0, xmmword ptr [00402000h]");
    ASSERT_EQ(l.listing.slots.size(), 1u);
    EXPECT_EQ(l.listing.slots[0].target, 0x2000u);
    EXPECT_EQ(l.listing.slots[0].role, SlotRole::Memory);
    // vmovups ymm1, [rip+0FF8h] in 64-bit code: RIP-relative, resolved to 0x2000
    const Listed rip = List({0xC5, 0xFC, 0x10, 0x0D, 0xF8, 0x0F, 0x00, 0x00}, {}, {}, {}, {}, true);
    ASSERT_EQ(rip.listing.slots.size(), 1u);
    EXPECT_EQ(rip.listing.slots[0].target, 0x2000u);
    EXPECT_EQ(ItemLine(rip.section, kBase, rip.listing, rip.listing.items[0]),
              "00401000 vmovups ymm1, ymmword ptr [0000000000402000h]");
}

TEST(CodeListingLines, PrefixedLaterInstructionsKeepTheirNames) {
    // tzcnt and lzcnt, which Normal and Hard mode list as bsf and bsr
    const Listed l = List({0xF3, 0x0F, 0xBC, 0xC1, 0xF3, 0x0F, 0xBD, 0xC1});
    ASSERT_EQ(l.listing.items.size(), 2u);
    EXPECT_EQ(ItemLine(l.section, kBase, l.listing, l.listing.items[0]), "00401000 tzcnt eax, ecx");
    EXPECT_EQ(ItemLine(l.section, kBase, l.listing, l.listing.items[1]), "00401004 lzcnt eax, ecx");
}

struct VectorCase {
    std::vector<std::uint8_t> bytes;
    bool is64;
    std::uint32_t length;  // 0: no vector instruction
};

class VectorLength : public ::testing::TestWithParam<VectorCase> {};

TEST_P(VectorLength, MeasuresTheEncoding) {
    const VectorCase& c = GetParam();
    const auto shape = MeasureVectorInstruction(c.bytes, c.is64);
    // A refused encoding gives no shape, which is mapped to 0 to match the table.
    EXPECT_EQ(shape ? shape->length : 0u, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorLength,
    ::testing::Values(
        // what the decoder takes has no shape, nor bytes it rejects that look like VEX
        VectorCase{{0xC5, 0xF8, 0x77}, false, 0},       // vzeroupper
        VectorCase{{0xC5, 0xFC, 0xFF, 0xFF}, true, 0},  // a word of data
        VectorCase{{0x62, 0xF1, 0x7C, 0x48, 0xFF, 0xC0}, true, 0},
        // FMA4 with an SIB byte, a disp8 and the register byte; vpermil2ps
        VectorCase{{0xC4, 0xE3, 0x71, 0x68, 0x44, 0x24, 0x08, 0x20}, true, 8},
        VectorCase{{0xC4, 0xE3, 0x71, 0x48, 0xC2, 0x20}, true, 6},
        // Xeon Phi: vexp2ps zmm0, [rip+1] (ER), v4fmaddps (4FMAPS)
        VectorCase{{0x62, 0xF2, 0x7D, 0x48, 0xC8, 0x05, 1, 0, 0, 0}, true, 10},
        VectorCase{{0x62, 0xF2, 0x77, 0x48, 0x9A, 0x00}, true, 6},
        VectorCase{{0x8F, 0xE8, 0x78, 0xC0, 0xC1, 0x05}, true, 6},  // XOP map 8, imm8
        // APX: REX2 before the one-byte map (add r16, r17) and the 0F map (imul with a disp8),
        // EVEX map 4 (add with an immediate byte), EVEX with APX's register bits
        VectorCase{{0xD5, 0x19, 0x01, 0xC8}, true, 4},
        VectorCase{{0xD5, 0x90, 0xAF, 0x45, 0x08}, true, 5},
        VectorCase{{0x66, 0xD5, 0x10, 0x81, 0xC0, 0x34, 0x12}, true, 7},
        VectorCase{{0x62, 0xF4, 0x7C, 0x18, 0x83, 0xC0, 0x01}, true, 7},
        VectorCase{{0x62, 0xF4, 0x7D, 0x18, 0x81, 0xC0, 0x34, 0x12}, true, 8},
        VectorCase{{0x62, 0xF9, 0x7C, 0x48, 0x58, 0xC2}, true, 6},
        VectorCase{{0x62, 0xF1, 0x78, 0x48, 0x58, 0xC2}, true, 6},
        VectorCase{{0xD5, 0x19, 0x01, 0xC8}, false, 0},  // aad in 32-bit code
        VectorCase{{0xC5, 0x05}, false, 0},              // lds in 32-bit code
        VectorCase{{0xC5, 0xF8}, true, 0},               // cut off before the opcode
        VectorCase{{0x8F, 0x00}, false, 0}));            // pop dword ptr [eax]

}  // namespace
}  // namespace ferlo::aligned
