#pragma once
// The length of a VEX, EVEX or XOP encoded instruction (AVX and later), which the decoder
// does not take: the prefix, map and opcode, ModRM / SIB / displacement and the immediate,
// so that a listing keeps in step through vector code and can resolve its address field.

#include <cstdint>
#include <optional>
#include <span>

namespace ferlo {

struct VectorShape {
    std::uint32_t length = 0;
    std::uint32_t dispOffset = 0;  // where the displacement starts, from the first byte
    std::uint8_t dispSize = 0;     // bytes: 0, 1, 2 or 4
    bool ripRelative = false;      // 64-bit code, disp32 relative to the next instruction
    bool absolute = false;         // 32-bit code, disp32 that is an address by itself
    const char* family = "vex";    // "vex", "evex" or "xop"
};

// The shape of the instruction at the start of `bytes`; none when the bytes hold no such
// instruction or it does not fit in them (or in 15 bytes).
std::optional<VectorShape> MeasureVectorInstruction(std::span<const std::uint8_t> bytes, bool is64);

}  // namespace ferlo
