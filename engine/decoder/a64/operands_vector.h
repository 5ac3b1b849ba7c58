#pragma once
// Operands of the FP and Advanced SIMD instructions (and the words measured only).

#include <cstdint>

#include "engine/decoder/a64/fields.h"

namespace ferlo::a64::detail {

Built BuildVectorOperand(Op op, std::uint32_t word, std::uint64_t address, Operand& out);

}  // namespace ferlo::a64::detail
