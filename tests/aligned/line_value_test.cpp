/*
 * Checks how the text of an instruction becomes a value to compare: which operands count as
 * addresses in the image, and what is left in the key. NormaliseText takes addresses out into
 * slots and keeps the rest, while LooseKey also blanks registers and displacements. The key tests
 * work in pairs, two texts that must agree or must differ. All but the register table share one
 * small address space, so the same numbers count as addresses throughout.
 */
#include "engine/aligned/listing/line_value.h"

#include <gtest/gtest.h>

namespace ferlo::aligned {
namespace {

// Places relative to the image base: 0x8100 is written 00408100h in the texts.
const ImportSlot kImports[] = {{0x8100, 111}, {0x8104, 222}};

// The image spans 00400000h up to 00410000h. So 00401500h gives the slot target 0x1500, while
// 00501500h lies outside and stays a plain number.
AddressSpace Space() {
    return {0x400000, 0x10000, kImports};
}

// The slots are listed in the order their operands stand in the text; the last field of a slot is
// true for an entry of kImports.
struct SlotCase {
    const char* text;
    std::vector<Slot> slots;
};

class Normalise : public ::testing::TestWithParam<SlotCase> {};

TEST_P(Normalise, FindsTheAddressOperands) {
    const SlotCase& c = GetParam();
    const LineValue value = NormaliseText(c.text, Space());
    // The count is compared first because the loop below indexes by the expected slots. It also
    // makes an empty list mean that no address may be found.
    ASSERT_EQ(value.slotCount, c.slots.size()) << c.text;
    for (std::size_t k = 0; k < c.slots.size(); ++k)
        EXPECT_EQ(value.slots[k], c.slots[k]) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Normalise,
    ::testing::Values(
        SlotCase{"call 00401500h", {{0x1500, SlotRole::Branch, false}}},
        SlotCase{"jne 00401010h", {{0x1010, SlotRole::Branch, false}}},
        SlotCase{"call dword ptr [00408100h]", {{0x8100, SlotRole::Memory, true}}},
        SlotCase{"mov eax, dword ptr [00402000h+eax*4]", {{0x2000, SlotRole::Memory, false}}},
        SlotCase{"mov dword ptr [00403000h], 00401000h",
                 {{0x3000, SlotRole::Memory, false}, {0x1000, SlotRole::Immediate, false}}},
        SlotCase{"push 00403010h", {{0x3010, SlotRole::Immediate, false}}},
        SlotCase{"jmp far 0008h : 00401000h", {{0x1000, SlotRole::Immediate, false}}},
        // Not addresses: outside the image, or too short to be one.
        SlotCase{"cmp ebx, 000003E8h", {}}, SlotCase{"mov eax, 7F4A7C16h", {}},
        SlotCase{"mov eax, dword ptr [ebp-08h]", {}}, SlotCase{"call 00501500h", {}},
        // Register names that look like hexadecimal are no numbers.
        SlotCase{"mov ah, bh", {}}));

TEST(NormaliseKeys, AddressesLeaveTheValueAndEverythingElseStays) {
    const AddressSpace space = Space();
    const auto key = [&](const char* text) { return NormaliseText(text, space).key; };
    EXPECT_EQ(key("call 00401500h"), key("call 00402600h"));
    EXPECT_EQ(key("mov eax, dword ptr [00403000h]"), key("mov eax, dword ptr [00403010h]"));
    EXPECT_NE(key("mov eax, dword ptr [00403000h]"), key("mov ecx, dword ptr [00403000h]"));
    // 3E8h and 4D2h are below the image base, so they are constants and must keep the two lines
    // apart.
    EXPECT_NE(key("cmp ebx, 000003E8h"), key("cmp ebx, 000004D2h"));
    // An immediate address and a memory address are different operands.
    EXPECT_NE(key("push 00403000h"), key("push dword ptr [00403000h]"));
    // Imports by name: two IAT entries are two different calls.
    EXPECT_NE(key("call dword ptr [00408100h]"), key("call dword ptr [00408104h]"));
}

TEST(LooseKeys, RegistersAndDisplacementsBlankedEverythingElseStays) {
    const AddressSpace space = Space();
    const auto loose = [&](const char* text) { return LooseKey(text, space); };
    EXPECT_EQ(loose("add ecx, edx"), loose("add esi, edi"));
    EXPECT_EQ(loose("mov r8, qword ptr [rsp+00000658h]"),
              loose("mov rbx, qword ptr [rsp+00000678h]"));
    // edi and r8d are both 32 bits wide, and r8, r9 and rdi all 64, so old and new register names
    // blank alike; the scale 2 is the same on both sides.
    EXPECT_EQ(loose("movzx edi, word ptr [r8+rdi*2]"), loose("movzx r8d, word ptr [r9+r8*2]"));
    EXPECT_EQ(loose("movaps xmm6, xmm0"), loose("movaps xmm14, xmm1"));
    EXPECT_EQ(loose("vaddps ymm0, ymm1, ymmword ptr [rsp+20h]"),
              loose("vaddps ymm5, ymm14, ymmword ptr [rsp+60h]"));
    EXPECT_EQ(loose("vpaddd zmm16{k1}{z}, zmm31, zmm2"), loose("vpaddd zmm3{k7}{z}, zmm0, zmm9"));
    EXPECT_EQ(loose("call 00401500h"), loose("call 00402600h"));
    EXPECT_EQ(loose("mov ah, bh"), loose("mov dh, ch"));
    // The width, the stack pointer, the operation and constants stay.
    EXPECT_NE(loose("add ecx, edx"), loose("add rcx, rdx"));
    EXPECT_NE(loose("vaddps ymm0, ymm1, ymm2"), loose("vaddps zmm0, zmm1, zmm2"));
    // Both displacements are 04h and ebx is blanked, so only esp staying as written can tell these
    // two apart.
    EXPECT_NE(loose("mov eax, dword ptr [esp+04h]"), loose("mov eax, dword ptr [ebx+04h]"));
    EXPECT_NE(loose("add ecx, edx"), loose("sub ecx, edx"));
    EXPECT_NE(loose("cmp ebx, 000003E8h"), loose("cmp ebx, 000004D2h"));
}

// The numbered names are tried at their upper edge: xmm31 is a register, xmm32 is not. The stack
// pointer is kept at 64, 32 and 16 bits, yet its low byte spl counts as an ordinary byte register.
TEST(RegisterWidth, TheDecodersNamesByWidth) {
    const struct {
        const char* word;
        char width;  // 0: not blanked
    } cases[] = {
        {"rax", 'q'}, {"r15", 'q'},   {"rbp", 'q'},   {"rsp", 0},    {"esp", 0},   {"sp", 0},
        {"r8d", 'd'}, {"r9w", 'w'},   {"spl", 'b'},   {"ah", 'b'},   {"dil", 'b'}, {"r8L", 0},
        {"mm7", 'm'}, {"xmm31", 'x'}, {"ymm16", 'y'}, {"zmm0", 'z'}, {"k7", 'k'},  {"tmm3", 't'},
        {"xmm32", 0}, {"eaxh", 0},    {"st", 0},      {"es", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RegisterWidth(c.word), c.width) << c.word;
}

}  // namespace
}  // namespace ferlo::aligned
