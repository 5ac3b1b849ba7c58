#pragma once
// Our text conventions, as one table applied to Zydis's decoded operands: Zydis's view of an
// instruction (register names, operand sizes in bits, base/index/scale/displacement, raw
// immediates, relative targets) is converted into the operands our text must show, so that the
// comparison can check them field by field. Where our text departs from Zydis for one
// instruction rather than by a general rule, the departure is a deviation (deviations.h).

#include <Zydis/Zydis.h>

#include <cstdint>
#include <vector>

#include "tests/decoder/diff/operand_text.h"

namespace ferlo::diff {

// The visible operands of `instruction` written by our conventions, in Zydis's order.
std::vector<TextOperand> ExpectedOperands(const ZydisDecodedInstruction& instruction,
                                          const ZydisDecodedOperand* operands,
                                          std::uint64_t address);

}  // namespace ferlo::diff
