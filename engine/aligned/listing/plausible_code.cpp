#include "engine/aligned/listing/plausible_code.h"

#include <algorithm>
#include <array>

namespace ferlo::aligned {
namespace {

// Mnemonics no compiler writes into user-mode code.
constexpr std::array<std::string_view, 38> kSystemMnemonics = {
    "in",   "out",  "insb",  "insw",  "insd", "outsb", "outsw", "outsd", "hlt",  "cli",
    "sti",  "into", "arpl",  "bound", "daa",  "das",   "aaa",   "aas",   "aam",  "aad",
    "salc", "iret", "iretd", "iretq", "retf", "les",   "lds",   "lss",   "sgdt", "sidt",
    "sldt", "lgdt", "lidt",  "lldt",  "ltr",  "lmsw",  "int1",  "smsw"};
// The software interrupts compilers do write: debug break, fail-fast, assertion, and the
// system call gate of old Windows.
constexpr std::array<std::string_view, 4> kUserInterrupts = {"03h", "29h", "2Ch", "2Eh"};
// Segment registers: loading one (a move, a pop) is system code, and so is pushing one.
constexpr std::array<std::string_view, 6> kSegments = {"es", "cs", "ss", "ds", "fs", "gs"};

bool IsSegment(std::string_view operand) {
    return std::find(kSegments.begin(), kSegments.end(), operand) != kSegments.end();
}

}  // namespace

bool PlausibleInstruction(std::string_view text) {
    const std::size_t space = text.find(' ');
    const std::string_view mnemonic = text.substr(0, space);
    std::string_view operands = space == std::string_view::npos ? "" : text.substr(space + 1);
    while (!operands.empty() && operands.back() == ' ') operands.remove_suffix(1);
    if (std::find(kSystemMnemonics.begin(), kSystemMnemonics.end(), mnemonic) !=
        kSystemMnemonics.end())
        return false;
    if ((mnemonic == "call" || mnemonic == "jmp") && operands.starts_with("far ")) return false;
    if (mnemonic == "int")
        return std::find(kUserInterrupts.begin(), kUserInterrupts.end(), operands) !=
               kUserInterrupts.end();
    if (mnemonic == "push" || mnemonic == "pop") return !IsSegment(operands);
    if (mnemonic == "mov") return !IsSegment(operands.substr(0, operands.find(',')));
    return true;
}

}  // namespace ferlo::aligned
