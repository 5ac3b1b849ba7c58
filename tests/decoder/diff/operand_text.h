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

enum class OperandKind { kRegister, kMemory, kNumber, kOne, kFarPointer };

struct Number {
    std::uint64_t value = 0;
    unsigned digits = 0;

    bool operator==(const Number&) const = default;
};

struct TextOperand {
    OperandKind kind = OperandKind::kNumber;
    std::string reg;      // register
    std::string keyword;  // memory: "byte" ... "zmmword", empty for the one-blank keyword
    bool fs = false;
    std::string base, index;
    unsigned scale = 1;
    char dispSign = 0;  // '+' or '-' after a base or index, 0 for a leading (absolute) number
    std::optional<Number> disp;
    Number number;              // immediate, branch target; far pointer offset
    Number selector;            // far pointer
    bool branchTarget = false;  // a number that is a relative branch's target (Zydis side only)
};

// The operands of a whole instruction text (prefix words and mnemonic skipped), or nullopt
// when the text breaks the layout rules.
std::optional<std::vector<TextOperand>> ParseOperands(std::string_view text);

// The operand written back in our notation, for findings.
std::string Describe(const TextOperand& operand);

}  // namespace ferlo::diff
