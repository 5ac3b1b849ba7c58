#pragma once
// The length of an instruction of the vector encodings that the decoder leaves out by design:
// XOP, AMD's FMA4 and vpermil2, the Xeon Phi forms of EVEX, and APX (REX2, and EVEX with APX's
// register bits or map 4), so that a listing keeps in step through such code and lists each
// as one item. For VEX, EVEX and XOP it finds the address field too (prefix, map and opcode,
// ModRM / SIB / displacement, the immediate); the address of a REX2 instruction is not told
// apart. Bytes the decoder rejects otherwise get no shape.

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
    const char* family = "vex";    // "vex", "evex", "xop" or "apx"
};

// The shape of the instruction at the start of `bytes`; none when the bytes hold no such
// instruction or it does not fit in them (or in 15 bytes).
std::optional<VectorShape> MeasureVectorInstruction(std::span<const std::uint8_t> bytes, bool is64);

}  // namespace ferlo
