#pragma once
// One x86 / x86-64 instruction in, its length and its Intel-syntax text out.

#include <cstdint>

namespace ferlo {

// The instructions the decoder knows. Base: the general-purpose, x87, MMX, SSE to SSE4.2, AES,
// PCLMULQDQ and system instructions, as the Normal and Hard listings show them. Extended: also
// the later instructions of the same opcode maps (tzcnt, lzcnt, ADX, SHA, CET, RDRAND, ...),
// some of them in bytes that the base set reads as older instructions (F3 0F BC: bsf, tzcnt),
// and the VEX encoded ones (AVX, AVX2, FMA, F16C, BMI1/BMI2, AVX-VNNI, GFNI, VAES, VPCLMULQDQ,
// the opmask and AMX tile instructions). In 32-bit code C4 and C5 stay les and lds unless the
// next byte's top two bits are set.
enum class InstructionSet : std::uint32_t { Base, Extended };

struct DecoderRecord {
    const std::uint8_t* instructionPointer = nullptr;  // the first byte (a prefix, if any)
    std::uint64_t virtualAddress = 0;  // address shown; base of relative targets and RIP-relative
    std::uint32_t readLimit = 0;       // bytes that may be read from instructionPointer on
    std::uint32_t architecture = 0;    // 64: x86-64 code; 0 (or 32): 32-bit code
    InstructionSet instructionSet = InstructionSet::Base;
    // ASCII, zero-terminated: at most 65 characters in the base set. EVEX needs more: an
    // opmask, zeroing and a broadcast beside the longest operands, as in "vgf2p8affineinvqb
    // zmm31{k7}{z}, zmm31, qword ptr fs:[r15d+r15d*8-80000000h]{1to8}, FFh" (86).
    char instructionText[96] = {};
};

// What a number of the text is.
enum class NumberKind : std::uint8_t {
    Immediate,     // an immediate, or a far pointer's selector or offset
    Target,        // a relative branch's, call's or loop's target
    Address,       // a whole address in brackets: a direct offset, a displacement without a
                   // base register, or the address a RIP-relative operand forms
    Displacement,  // added to registers in brackets; its sign stands before it
};

// A number of the text, for readers that take the operands apart without reading the text:
// where it stands, its value as written (cut to its digits; a displacement's magnitude).
struct TextNumber {
    std::uint64_t value = 0;
    std::uint8_t begin = 0;  // [begin, end) of instructionText: its digits and the "h"
    std::uint8_t end = 0;
    NumberKind kind = NumberKind::Immediate;
};

// The numbers of one text in the order it shows them.
struct TextNumbers {
    static constexpr std::size_t kMax = 8;
    TextNumber at[kMax];
    std::uint8_t count = 0;
};

// Returns the instruction's length (1..15), -1 when the bytes are no instruction,
// 0 when the instruction needs a byte at or beyond readLimit (the text is then untouched).
std::int32_t DecodeInstruction(DecoderRecord& record);
// The same, and the numbers the text shows (none unless the length is above 0).
std::int32_t DecodeInstruction(DecoderRecord& record, TextNumbers& numbers);

}  // namespace ferlo
