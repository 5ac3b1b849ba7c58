#pragma once
// Field-by-field comparison of the operands our text shows with those our conventions derive
// from Zydis's decoding; the first difference is reported by the aspect it concerns.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/decoder/diff/operand_text.h"

namespace ferlo::diff {

enum class OperandAspect {
    kNone,
    kUnparsed,  // our text breaks the layout rules
    kCount,     // number of shown operands
    kKind,      // register / memory / number / far pointer in that place
    kRegister,
    kSizeKeyword,
    kSegment,       // "fs:"
    kAddress,       // base, index, scale
    kDisplacement,  // sign and value
    kDisplacementDigits,
    kImmediate,
    kImmediateDigits,
    kBranchTarget,
    kBranchDigits,
    kFarPointer,
    kDecoration,  // EVEX: opmask, zeroing, broadcast
    kRounding,    // EVEX: rounding or {sae}
};

std::string_view AspectName(OperandAspect aspect);

struct OperandDifference {
    OperandAspect aspect = OperandAspect::kNone;
    std::size_t index = 0;     // which operand
    std::string detail;        // "expected -> ours"
    std::size_t agreeing = 0;  // operands that agree in every field
};

OperandDifference FirstDifference(const std::vector<TextOperand>& expected,
                                  const std::vector<TextOperand>& ours);

}  // namespace ferlo::diff
