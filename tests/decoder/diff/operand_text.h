#pragma once
// One operand of an instruction text, taken apart: what the operand comparison checks field by
// field. Our texts are parsed into this form, and Zydis's decoded operands are converted into
// it by the convention table (operand_conventions.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo::diff {

// kRounding: EVEX's rounding or exception suppression, an operand of its own ("{rn-sae}").
enum class OperandKind { kRegister, kMemory, kNumber, kOne, kFarPointer, kRounding };

struct Number {
    std::uint64_t value = 0;
    unsigned digits = 0;

    bool operator==(const Number&) const = default;
};

struct TextOperand {
    OperandKind kind = OperandKind::kNumber;
    std::string reg;      // register; kRounding: the text in braces
    std::string keyword;  // memory: "byte" ... "zmmword", empty for the one-blank keyword
    bool fs = false;
    std::string base, index;
    unsigned scale = 1;
    char dispSign = 0;  // '+' or '-' after a base or index, 0 for a leading (absolute) number
    std::optional<Number> disp;
    Number number;              // immediate, branch target; far pointer offset
    Number selector;            // far pointer
    bool branchTarget = false;  // a number that is a relative branch's target (Zydis side only)
    // EVEX: the opmask ("k1", empty for none) and zeroing behind the first operand, the
    // broadcast's element count behind a memory operand ("{1to16}"; 0 for none).
    std::string opmask;
    bool zeroing = false;
    unsigned broadcast = 0;
};

// The operands of a whole instruction text (prefix words and mnemonic skipped), or nullopt
// when the text breaks the layout rules.
std::optional<std::vector<TextOperand>> ParseOperands(std::string_view text);

// The operand written back in our notation, for findings.
std::string Describe(const TextOperand& operand);

}  // namespace ferlo::diff
