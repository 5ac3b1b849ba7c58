#pragma once
// Which parts of two paired instruction lines differ: the address, the mnemonic and each
// operand are compared as units, so "mov eax, 1" beside "mov eax, 2" marks only the "1" and
// the "2".

#include <cstddef>
#include <string_view>
#include <vector>

namespace ferlo::core {

struct TextSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct DifferingSpans {
    std::vector<TextSpan> left;
    std::vector<TextSpan> right;
};

// Both lines are cut into the leading address, the mnemonic and the operands after it,
// split at ", "; units at the same place that differ are marked. When the
// two have different numbers of operands every operand is marked. The address is not
// compared: both sides of a row build on the same base and differ there only when the code
// moved, which the row's kind already tells.
DifferingSpans DiffOperands(std::string_view left, std::string_view right);

}  // namespace ferlo::core
