// x86 and x86-64 as the listings read them: our decoder's extended set, its numbers, and the
// rules of the spelling it writes (where the code goes, the padding forms, what compilers
// never write).

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/aligned/listing/instruction_set.h"
#include "engine/decoder/decoder.h"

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

// Instructions after which the code does not go on: the returns, and the others.
constexpr std::array<std::string_view, 4> kReturns = {"ret ", "retn ", "retf ", "iret"};
constexpr std::array<std::string_view, 3> kOtherEnds = {"jmp ", "notrack jmp ", "ud2 "};
constexpr std::array<std::string_view, 2> kCalls = {"call ", "notrack call "};

bool StartsWithAny(std::string_view text, std::span<const std::string_view> openings) {
    return std::any_of(openings.begin(), openings.end(),
                       [text](std::string_view t) { return text.starts_with(t); });
}

// Multi-byte nops as compilers write them between functions and before loops:
// "nop ...", and "lea r, dword ptr [r+00h]" / "[r+00000000h]" of one register.
bool IsPaddingText(std::string_view text) {
    if (text.starts_with("nop ")) return true;
    if (!text.starts_with("lea ")) return false;
    const std::size_t comma = text.find(", dword ptr [");
    if (comma == std::string_view::npos) return false;
    const std::string_view reg = text.substr(4, comma - 4);
    const std::string_view rest = text.substr(comma + 13);
    return rest.starts_with(reg) &&
           (rest.substr(reg.size()) == "+00h]" || rest.substr(reg.size()) == "+00000000h]");
}

bool X86Plausible(std::string_view text) {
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

// Addresses are written with 8 or 16 digits; shorter numbers are displacements and constants.
// A memory operand of 16 digits counts as relative, as line values have always counted it:
// RIP-relative addresses, and the rare 64-bit direct offset.
constexpr unsigned kAddressDigits = 8;
constexpr unsigned kRipDigits = 16;

CodeNumber NumberOf(const TextNumber& n) {
    const unsigned digits = n.end - n.begin - 1u;
    const bool memory = n.kind == NumberKind::Address || n.kind == NumberKind::Displacement;
    const SlotRole role = n.kind == NumberKind::Target ? SlotRole::Branch
                          : memory                     ? SlotRole::Memory
                                                       : SlotRole::Immediate;
    return {n.value,
            n.begin,
            n.end,
            role,
            role == SlotRole::Branch || (memory && digits == kRipDigits),
            digits >= kAddressDigits};
}

// The extended instruction set, so that each later instruction (tzcnt, SHA, CET, AVX, ...) is
// one item with its own text.
class X86InstructionSet final : public InstructionSet {
  public:
    explicit X86InstructionSet(bool is64) : is64_(is64) {
        record_.architecture = is64 ? 64 : 32;
        record_.instructionSet = ferlo::InstructionSet::Extended;
    }

    void Decode(ByteSpan bytes, std::uint64_t va, CodeInstruction& out) override {
        record_.instructionPointer = bytes.data();
        record_.readLimit = static_cast<std::uint32_t>(bytes.size());
        record_.virtualAddress = va;
        out.length = DecodeInstruction(record_, numbers_);
        out.numberCount = 0;
        if (out.length <= 0) {
            out.text = {};
            out.flow = Flow::Goes;
            out.call = out.padding = false;
            return;
        }
        const std::string_view text(record_.instructionText);
        out.text = text;
        out.flow = StartsWithAny(text, kReturns)     ? Flow::Returns
                   : StartsWithAny(text, kOtherEnds) ? Flow::Ends
                                                     : Flow::Goes;
        out.call = StartsWithAny(text, kCalls);
        out.padding = IsPaddingText(text);
        for (std::uint8_t k = 0; k < numbers_.count; ++k)
            out.numbers[out.numberCount++] = NumberOf(numbers_.at[k]);
    }

    std::uint32_t PaddingRun(ByteSpan bytes) const override {
        if (bytes.empty()) return 0;
        const std::uint8_t first = bytes[0];
        if (first != 0xCC && first != 0x90 && first != 0x00) return 0;
        std::uint32_t n = 0;
        while (n < bytes.size() && bytes[n] == first) ++n;
        // A single zero byte starts an instruction; runs of zeros are filler.
        return first == 0x00 && n < 2 ? 0 : n;
    }

    std::optional<VectorShape> Measure(ByteSpan bytes) const override {
        return MeasureVectorInstruction(bytes, is64_);
    }

    bool Plausible(std::string_view text) const override { return X86Plausible(text); }

  private:
    bool is64_;
    DecoderRecord record_;
    TextNumbers numbers_;
};

}  // namespace

std::unique_ptr<InstructionSet> InstructionSetFor(bool is64, bool a64) {
    if (a64) return A64InstructionSet();
    return std::make_unique<X86InstructionSet>(is64);
}

}  // namespace ferlo::aligned
