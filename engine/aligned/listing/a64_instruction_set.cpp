// A64 as the listings read it: our A64 decoder, the numbers of its text (found by their
// spelling, their roles from the decoder's operands), the addresses adrp forms with an add,
// load or store after it, the nop words compilers pad with, and what user-mode code never
// holds.

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/aligned/listing/instruction_set.h"
#include "engine/decoder/a64/a64_decoder.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kNopWord = 0xD503201F;
constexpr unsigned kAddressDigits = 8;  // targets are written with nine digits, offsets shorter

// Mnemonics no compiler writes into user-mode code.
constexpr std::array<std::string_view, 8> kSystemMnemonics = {"hvc",    "smc",  "eret", "eretaa",
                                                              "eretab", "drps", "sve",  "sme"};

bool IsBranch(a64::Flow flow) {
    return flow == a64::Flow::Jump || flow == a64::Flow::ConditionalJump || flow == a64::Flow::Call;
}

Flow FlowOf(const a64::Instruction& ins) {
    switch (ins.flow) {
        case a64::Flow::Return:
            return Flow::Returns;
        case a64::Flow::Jump:
        case a64::Flow::IndirectJump:
            return Flow::Ends;
        case a64::Flow::Exception:
            // brk and udf end the code; svc goes on after the call.
            return std::string_view(ins.mnemonic) == "svc" ? Flow::Goes : Flow::Ends;
        default:
            return Flow::Goes;
    }
}

const a64::Operand* FindOperand(const a64::Instruction& ins, a64::OperandKind kind) {
    for (std::uint8_t k = 0; k < ins.operandCount; ++k)
        if (ins.operands[k].kind == kind) return &ins.operands[k];
    return nullptr;
}

// The register whose page `ins` adds its offset to (an add of an immediate, or a load or
// store at an offset from a base register), and the offset.
struct PageUse {
    std::uint8_t reg;
    std::uint64_t offset;
};
std::optional<PageUse> PageUseOf(const a64::Instruction& ins) {
    if (std::string_view(ins.mnemonic) == "add" && ins.operandCount == 3 &&
        ins.operands[1].kind == a64::OperandKind::Register &&
        ins.operands[2].kind == a64::OperandKind::Immediate &&
        ins.operands[2].shift == a64::Shift::None)
        return PageUse{ins.operands[1].reg, static_cast<std::uint64_t>(ins.operands[2].value)};
    const a64::Operand* memory = FindOperand(ins, a64::OperandKind::Memory);
    if (memory != nullptr && memory->indexClass == a64::RegisterClass::None &&
        memory->mode == a64::AddressMode::Offset && memory->value >= 0)
        return PageUse{memory->reg, static_cast<std::uint64_t>(memory->value)};
    return std::nullopt;
}

// Whether `ins` writes its first operand (data processing and loads do; stores, compares
// and branches do not).
bool WritesFirstOperand(const a64::Instruction& ins) {
    const std::string_view m(ins.mnemonic);
    return ins.operandCount > 0 && ins.operands[0].kind == a64::OperandKind::Register &&
           !m.starts_with("st") && !m.starts_with("cmp") && !m.starts_with("cmn") &&
           !m.starts_with("tst") && !m.starts_with("prfm");
}

// The pages adrp put in registers, as the code runs on word by word: an add, load or store
// from such a register forms an address with it, however many instructions stand between.
// Forgotten where the register is written, at any branch, and where the listing does not go
// on from the word before.
class A64Set final : public InstructionSet {
  public:
    void Decode(ByteSpan bytes, std::uint64_t va, CodeInstruction& out) override {
        out.numberCount = 0;
        out.call = out.padding = false;
        out.flow = Flow::Goes;
        out.length = a64::Decode(bytes.data(), static_cast<std::uint32_t>(bytes.size()), va, last_);
        if (va != next_) pages_ = {};
        next_ = va + a64::kInstructionLength;
        if (out.length <= 0) {
            pages_ = {};
            out.text = {};
            return;
        }
        const std::size_t length = a64::WriteText(last_, text_);
        out.text = std::string_view(text_, length);
        out.flow = FlowOf(last_);
        out.call = last_.flow == a64::Flow::Call;
        out.padding = last_.word == kNopWord;
        const a64::Operand* target = FindOperand(last_, a64::OperandKind::Target);
        std::array<HexToken, CodeInstruction::kMaxNumbers> tokens{};
        const std::size_t count = FindHexTokens(out.text, tokens);
        for (std::size_t k = 0; k < count; ++k) {
            const HexToken& t = tokens[k];
            const bool isTarget =
                target != nullptr && t.value == static_cast<std::uint64_t>(target->value);
            const SlotRole role = isTarget && IsBranch(last_.flow) ? SlotRole::Branch
                                  : isTarget || t.inBrackets       ? SlotRole::Memory
                                                                   : SlotRole::Immediate;
            out.numbers[out.numberCount++] = {t.value,
                                              static_cast<std::uint8_t>(t.begin),
                                              static_cast<std::uint8_t>(t.end),
                                              role,
                                              isTarget,
                                              t.end - t.begin - 1u >= kAddressDigits};
        }
        FormAddress(out);
        if (last_.flow != a64::Flow::Next) {
            pages_ = {};
        } else if (std::string_view(last_.mnemonic) == "adrp" && target != nullptr) {
            const auto page = static_cast<std::uint64_t>(target->value);
            pages_[last_.operands[0].reg & 31] = page;
            // The page alone names no object: the adrp stands for the address its first use
            // forms, so that data moving across a page boundary changes neither line.
            if (const std::optional<std::uint64_t> formed =
                    FirstUse(bytes, va, last_.operands[0].reg, page))
                for (std::uint8_t k = 0; k < out.numberCount; ++k)
                    if (out.numbers[k].relative) out.numbers[k].value = *formed;
        } else if (WritesFirstOperand(last_)) {
            pages_[last_.operands[0].reg & 31].reset();
        }
    }

    // Runs of nop words, of zero words (two or more) and of int3-like CC fill between
    // functions; whole words only.
    std::uint32_t PaddingRun(ByteSpan bytes) const override {
        const auto word = [&](std::size_t at) {
            std::uint32_t w = 0;
            std::memcpy(&w, bytes.data() + at, 4);
            return w;
        };
        if (bytes.size() < 4) return 0;
        const std::uint32_t first = word(0);
        if (first != kNopWord && first != 0 && first != 0xCCCCCCCC) return 0;
        std::uint32_t n = 0;
        while (n + 4 <= bytes.size() && word(n) == first) n += 4;
        return first == 0 && n < 8 ? 0 : n;
    }

    std::optional<VectorShape> Measure(ByteSpan bytes) const override {
        (void)bytes;
        return std::nullopt;
    }

    bool Plausible(std::string_view text) const override {
        const std::string_view mnemonic = text.substr(0, text.find(' '));
        return std::find(kSystemMnemonics.begin(), kSystemMnemonics.end(), mnemonic) ==
               kSystemMnemonics.end();
    }

  private:
    static constexpr std::size_t kUseWindow = 8;  // words after an adrp searched for its use

    // The address the first add, load or store from `reg` within a few words after the adrp
    // at the start of `bytes` forms with `page`; none where the code branches, `reg` is
    // written first, or no use comes.
    static std::optional<std::uint64_t> FirstUse(ByteSpan bytes, std::uint64_t va, std::uint8_t reg,
                                                 std::uint64_t page) {
        a64::Instruction next;
        for (std::size_t k = 1; k <= kUseWindow && 4 * k + 4 <= bytes.size(); ++k) {
            if (a64::Decode(bytes.data() + 4 * k, 4, va + 4 * k, next) <= 0 ||
                next.flow != a64::Flow::Next)
                return std::nullopt;
            const std::optional<PageUse> use = PageUseOf(next);
            if (use && use->reg == reg) return page + use->offset;
            if (WritesFirstOperand(next) && next.operands[0].reg == reg) return std::nullopt;
        }
        return std::nullopt;
    }

    // The offset of an add, load or store from a register adrp gave a page is the low part
    // of the address the two form: its number stands for that address.
    void FormAddress(CodeInstruction& out) const {
        const std::optional<PageUse> use = PageUseOf(last_);
        if (!use || !pages_[use->reg & 31]) return;
        const std::uint64_t address = *pages_[use->reg & 31] + use->offset;
        for (std::uint8_t k = out.numberCount; k-- > 0;) {
            CodeNumber& n = out.numbers[k];
            if (n.role == SlotRole::Branch || n.value != use->offset) continue;
            n = {address, n.begin, n.end, SlotRole::Memory, true, true};
            return;
        }
        if (out.numberCount < CodeInstruction::kMaxNumbers)
            out.numbers[out.numberCount++] = {address, 0, 0, SlotRole::Memory, true, true};
    }

    a64::Instruction last_{};
    char text_[a64::kTextCapacity] = {};
    std::array<std::optional<std::uint64_t>, 32> pages_{};
    std::uint64_t next_ = 0;  // where the word after the last one decoded starts
};

}  // namespace

std::unique_ptr<InstructionSet> A64InstructionSet() {
    return std::make_unique<A64Set>();
}

}  // namespace ferlo::aligned
