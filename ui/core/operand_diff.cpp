/*
 * Cuts two instruction lines into mnemonic and operands and collects the spans that differ. Cut
 * records positions rather than text, so each span can be used directly as a range in its own
 * line.
 */
#include "ui/core/operand_diff.h"

namespace ferlo::core {

namespace {

struct Units {
    TextSpan mnemonic;
    std::vector<TextSpan> operands;
};

// The mnemonic is the word after the address; a prefix ("rep movsb") makes the word after
// it count as the first operand, which compares just as well.
Units Cut(std::string_view line) {
    // In "00401000 mov eax, 1" the mnemonic is start 9, length 3, and the operands are 13, length
    // 3, and 18, length 1. A line without a blank gives an empty mnemonic at its end and no
    // operands.
    Units units;
    std::size_t start = line.find(' ');
    start = start == std::string_view::npos ? line.size() : start + 1;
    std::size_t mnemonicEnd = line.find(' ', start);
    if (mnemonicEnd == std::string_view::npos) mnemonicEnd = line.size();
    units.mnemonic = {start, mnemonicEnd - start};
    std::size_t at = mnemonicEnd < line.size() ? mnemonicEnd + 1 : line.size();
    while (at < line.size()) {
        const std::size_t end = line.find(", ", at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        units.operands.push_back({at, stop - at});
        at = end == std::string_view::npos ? line.size() : end + 2;
    }
    return units;
}

std::string_view Of(std::string_view line, TextSpan span) {
    return line.substr(span.start, span.length);
}

}  // namespace

DifferingSpans DiffOperands(std::string_view left, std::string_view right) {
    const Units a = Cut(left);
    const Units b = Cut(right);
    DifferingSpans spans;
    if (Of(left, a.mnemonic) != Of(right, b.mnemonic)) {
        spans.left.push_back(a.mnemonic);
        spans.right.push_back(b.mnemonic);
    }
    const bool sameCount = a.operands.size() == b.operands.size();
    // Runs to the longer list, so surplus operands on one side are marked too.
    for (std::size_t k = 0; k < a.operands.size() || k < b.operands.size(); ++k) {
        const bool inA = k < a.operands.size();
        const bool inB = k < b.operands.size();
        // The equal count is tested first; it guarantees that k is valid in both lists before they
        // are indexed.
        if (sameCount && Of(left, a.operands[k]) == Of(right, b.operands[k])) continue;
        if (inA) spans.left.push_back(a.operands[k]);
        if (inB) spans.right.push_back(b.operands[k]);
    }
    return spans;
}

}  // namespace ferlo::core
