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

// Returns the instruction's length (1..15), -1 when the bytes are no instruction,
// 0 when the instruction needs a byte at or beyond readLimit (the text is then untouched).
std::int32_t DecodeInstruction(DecoderRecord& record);

}  // namespace ferlo
