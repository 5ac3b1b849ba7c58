#pragma once
// Field extraction from an instruction word, and the operand builders the decoder shares.

#include <cstdint>

#include "engine/decoder/a64/a64_decoder.h"
#include "engine/decoder/a64/operand_codes.h"

namespace ferlo::a64::detail {

constexpr std::uint32_t Bits(std::uint32_t word, unsigned low, unsigned width) {
    return (word >> low) & ((1u << width) - 1u);
}
constexpr bool Bit(std::uint32_t word, unsigned at) {
    return ((word >> at) & 1u) != 0;
}

constexpr std::int64_t SignExtend(std::uint64_t value, unsigned width) {
    const std::uint64_t sign = std::uint64_t{1} << (width - 1);
    return static_cast<std::int64_t>((value ^ sign) - sign);
}

// The bitmask immediate of the logical instructions (N:immr:imms) for a 32- or 64-bit
// register; false for the reserved encodings.
bool DecodeBitMask(std::uint32_t n, std::uint32_t immr, std::uint32_t imms, unsigned width,
                   std::uint64_t& value);

enum class Built : std::uint8_t { Fail, Skip, Ok };

// Builds one operand of the instruction at `address`; Fail when its fields are reserved,
// Skip when the operand is left out of this encoding.
Built BuildOperand(Op op, std::uint32_t word, std::uint64_t address, Operand& out);

}  // namespace ferlo::a64::detail
