// The text stage: prefix words, mnemonic, then each shown operand by its operand code; for
// EVEX the opmask and zeroing behind the first operand, the broadcast behind the memory
// operand and the rounding as an operand of its own before the immediate.

#include "engine/decoder/text_writer.h"

#include "engine/decoder/text_cursor.h"
#include "engine/decoder/vector_rules.h"

namespace ferlo::decoder {
namespace {

// clang-format off
constexpr Token kReg8Legacy[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
constexpr Token kReg8Rex[16] = {"al", "cl", "dl", "bl", "spl", "bpl", "sil", "dil",
    "r8L", "r9L", "r10L", "r11L", "r12L", "r13L", "r14L", "r15L"};
constexpr Token kReg16[16] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di",
    "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"};
constexpr Token kReg32[16] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi",
    "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
constexpr Token kReg64[16] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
    "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15"};
constexpr Token kSegment[8] = {"es", "cs", "ss", "ds", "fs", "gs", "seg?", "seg?"};
constexpr Token kControl[16] = {"cr0", "cr1", "cr2", "cr3", "cr4", "cr5", "cr6", "cr7",
    "cr8", "cr9", "cr10", "cr11", "cr12", "cr13", "cr14", "cr15"};
constexpr Token kDebug[16] = {"dr0", "dr1", "dr2", "dr3", "dr4", "dr5", "dr6", "dr7",
    "dr8", "dr9", "dr10", "dr11", "dr12", "dr13", "dr14", "dr15"};
constexpr Token kX87[8] = {"st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"};
constexpr Token kMmx[8] = {"mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"};
constexpr Token kXmm[32] = {"xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
    "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15",
    "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23",
    "xmm24", "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31"};
constexpr Token kYmm[32] = {"ymm0", "ymm1", "ymm2", "ymm3", "ymm4", "ymm5", "ymm6", "ymm7",
    "ymm8", "ymm9", "ymm10", "ymm11", "ymm12", "ymm13", "ymm14", "ymm15",
    "ymm16", "ymm17", "ymm18", "ymm19", "ymm20", "ymm21", "ymm22", "ymm23",
    "ymm24", "ymm25", "ymm26", "ymm27", "ymm28", "ymm29", "ymm30", "ymm31"};
constexpr Token kZmm[32] = {"zmm0", "zmm1", "zmm2", "zmm3", "zmm4", "zmm5", "zmm6", "zmm7",
    "zmm8", "zmm9", "zmm10", "zmm11", "zmm12", "zmm13", "zmm14", "zmm15",
    "zmm16", "zmm17", "zmm18", "zmm19", "zmm20", "zmm21", "zmm22", "zmm23",
    "zmm24", "zmm25", "zmm26", "zmm27", "zmm28", "zmm29", "zmm30", "zmm31"};
constexpr const Token* kVectorRegisters[3] = {kXmm, kYmm, kZmm};
constexpr Token kMask[8] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"};
constexpr Token kTile[8] = {"tmm0", "tmm1", "tmm2", "tmm3", "tmm4", "tmm5", "tmm6", "tmm7"};
// EVEX.aaa behind the first operand, and the rounding of EVEX.L'L
constexpr Token kOpmask[8] = {"", "{k1}", "{k2}", "{k3}", "{k4}", "{k5}", "{k6}", "{k7}"};
constexpr Token kRoundingNames[4] = {"{rn-sae}", "{rd-sae}", "{ru-sae}", "{rz-sae}"};
// 16-bit address forms by rm
constexpr Token kAddress16[8] = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"};
// Size keywords of memory operands
constexpr Token kByte = "byte ptr ", kWord = "word ptr ", kDword = "dword ptr ", kQword = "qword ptr ",
    kTbyte = "tbyte ptr ", kFword = "fword ptr ", kDqword = "dqword ptr ", kZmmword = "zmmword ptr ",
    kXmmword = "xmmword ptr ", kYmmword = "ymmword ptr ", kBlank = " ";
// Size keywords of VEX and EVEX memory operands by log2 of their bytes
constexpr const Token* kVectorKeywords[7] = {&kByte, &kWord, &kDword, &kQword, &kXmmword, &kYmmword,
    &kZmmword};
// clang-format on

// The carry-less multiply names for the immediates 00, 01, 10 and 11, of the VEX and EVEX
// form; the legacy form's name is the same without the "v".
struct PclmulAlias {
    std::uint64_t imm;
    std::string_view name;
};
constexpr PclmulAlias kPclmulAliases[4] = {{0x00, "vpclmullqlqdq"},
                                           {0x01, "vpclmulhqlqdq"},
                                           {0x10, "vpclmullqhqdq"},
                                           {0x11, "vpclmulhqhqdq"}};

// Number 4 at size 8 is "spl" with `rex` and "ah" without. `number` must be 0 to 15; only the
// legacy byte table masks it, having eight entries. The reference points into the static tables
// and stays valid.
const Token& GprName(unsigned size, unsigned number, bool rex) {
    switch (size) {
        case 8:
            return rex ? kReg8Rex[number] : kReg8Legacy[number & 7u];
        case 16:
            return kReg16[number];
        case 32:
            return kReg32[number];
        default:
            return kReg64[number];
    }
}

// Register classes whose numbers REX does not extend.
bool Unextended(RegClass reg) {
    return reg == RegClass::Seg || reg == RegClass::St || reg == RegClass::Mm ||
           reg == RegClass::Mask || reg == RegClass::Tile;
}

// Register classes that EVEX extends to 32 registers.
bool HasThirtyTwo(RegClass reg) {
    return reg == RegClass::Xmm || reg == RegClass::Vec || reg == RegClass::VecHalf ||
           reg == RegClass::Ymm || reg == RegClass::Zmm;
}

unsigned Log2(unsigned bytes) {
    unsigned log = 0;
    while ((1u << log) < bytes) ++log;
    return log;
}

// kEvex: the instruction is EVEX encoded (opmask, broadcast, rounding, disp8*N); the writer is
// compiled once for it and once for everything else, which then pays nothing for them.
template <bool kEvex>
class Writer {
  public:
    Writer(const Instruction& ins, char* text, std::size_t capacity, TextNumbers* numbers)
        : ins_(ins), out_(text, capacity), numbers_(numbers) {}

    void Write() {
        const std::uint16_t marks = ins_.marks;
        const char* name = ins_.entry->name;
        std::size_t nameLength = ins_.entry->nameLength;
        bool immInName = false;  // the alias name says the immediate
        if ((marks & kPclmulAlias) != 0) {
            for (const PclmulAlias& alias : kPclmulAliases) {
                if (ins_.imm[0] == alias.imm) {
                    const std::size_t legacy = ins_.Vector() ? 0 : 1;
                    name = alias.name.data() + legacy;
                    nameLength = alias.name.size() - legacy;
                    immInName = true;
                }
            }
        }
        if (ins_.extended && ins_.prefixDs && (marks & kNoTrack) != 0) out_.Put(Token("notrack "));
        if (ins_.prefixRepne && (marks & kRepne) != 0) out_.Put(Token("repne "));
        if (ins_.prefixRep && (marks & kRep) != 0) out_.Put(Token("rep "));
        if (ins_.prefixLock && (marks & kLock) != 0 && FirstOperandIsMemory())
            out_.Put(Token("lock "));
        out_.Put(name, nameLength);
        out_.Put(' ');
        bool first = true;
        unsigned immIndex = 0;
        // EVEX.b on a register form: the rounding or {sae}, behind the last register operand
        bool rounding = kEvex && ins_.evexB && ins_.Mod() == 3;
        for (int i = 0; i < 4 && ins_.ops[i] != Op::None; ++i) {
            const OperandInfo& info = InfoOf(ins_.ops[i]);
            if (info.loc == Loc::Imm) {
                if (rounding) Rounding(first, rounding);
                const std::uint64_t value = ins_.imm[immIndex++];
                const bool aamDefault =
                    static_cast<ImmForm>(info.extra) == ImmForm::IbAam && value == 0x0A;
                if (aamDefault || immInName) continue;
                Separator(first);
                Immediate(static_cast<ImmForm>(info.extra), value);
                continue;
            }
            Separator(first);
            if (info.loc == Loc::Is4) {
                Register(info.reg,
                         static_cast<unsigned>(ins_.imm[immIndex++] >> 4) & (ins_.is64 ? 15u : 7u));
                continue;
            }
            Operand(info);
            if (i == 0 && kEvex) {
                out_.Put(kOpmask[ins_.opmask]);
                if (ins_.zeroing) out_.Put(Token("{z}"));
            }
        }
        if (rounding) Rounding(first, rounding);
        out_.Finish();
    }

  private:
    // A number written as TextCursor::PutHex writes it, noted when asked for.
    void Number(std::uint64_t value, unsigned digits, NumberKind kind) {
        const std::size_t begin = out_.Written();
        out_.PutHex(value, digits);
        if (numbers_ == nullptr || out_.Written() == begin || numbers_->count == TextNumbers::kMax)
            return;
        const std::uint64_t shown = digits >= 16 ? value : value & ((1ull << (4 * digits)) - 1);
        numbers_->at[numbers_->count++] = {shown, static_cast<std::uint8_t>(begin),
                                           static_cast<std::uint8_t>(out_.Written()), kind};
    }

    // "+" or "-" and the magnitude, for displacements.
    void Signed(std::int64_t value, unsigned digits) {
        out_.Put(value < 0 ? '-' : '+');
        Number(
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value),
            digits, NumberKind::Displacement);
    }

    void Rounding(bool& first, bool& pending) {
        Separator(first);
        out_.Put((ins_.rules & kRounding) != 0 ? kRoundingNames[ins_.roundingControl]
                                               : Token("{sae}"));
        pending = false;
    }

    void Separator(bool& first) {
        if (!first) out_.Put(Token(", "));
        first = false;
    }

    bool FirstOperandIsMemory() const {
        const Loc loc = InfoOf(ins_.ops[0]).loc;
        return (loc == Loc::Rm || loc == Loc::Mem) && ins_.Mod() != 3;
    }

    unsigned Size(RegClass reg) const {
        switch (reg) {
            case RegClass::B:
                return 8;
            case RegClass::W:
                return 16;
            case RegClass::D:
                return 32;
            case RegClass::Q:
                return 64;
            case RegClass::V:
                return ins_.operandSize;
            case RegClass::Y:
                return ins_.operandSize == 64 ? 64 : 32;
            case RegClass::Z:
                return ins_.operandSize == 16 ? 16 : 32;
            case RegClass::A:
                return ins_.addressSize;
            default:
                return ins_.is64 ? 64 : 32;  // Mode
        }
    }

    void Register(RegClass reg, unsigned number) {
        switch (reg) {
            case RegClass::Seg:
                out_.Put(kSegment[number & 7u]);
                break;
            case RegClass::Cr:
                out_.Put(kControl[number]);
                break;
            case RegClass::Dr:
                out_.Put(kDebug[number]);
                break;
            case RegClass::St:
                out_.Put(kX87[number & 7u]);
                break;
            case RegClass::Mm:
                out_.Put(kMmx[number & 7u]);
                break;
            case RegClass::Xmm:
                out_.Put(kXmm[number]);
                break;
            case RegClass::Vec:
                out_.Put(kVectorRegisters[ins_.vectorLength][number]);
                break;
            case RegClass::VecHalf:
                out_.Put(kVectorRegisters[ins_.vectorLength == 2 ? 1 : 0][number]);
                break;
            case RegClass::Ymm:
                out_.Put(kYmm[number]);
                break;
            case RegClass::Zmm:
                out_.Put(kZmm[number]);
                break;
            case RegClass::Mask:
                out_.Put(kMask[number & 7u]);
                break;
            case RegClass::Tile:
                out_.Put(kTile[number & 7u]);
                break;
            default:
                out_.Put(GprName(Size(reg), number, ins_.rex != 0));
                break;
        }
    }

    // EVEX extends the register in r/m with X and the one in reg with R'.
    unsigned RmRegister(RegClass reg) const {
        return ins_.RmField() | (ins_.RexB() && !Unextended(reg) ? 8u : 0u) |
               (kEvex && ins_.RexX() && HasThirtyTwo(reg) ? 16u : 0u);
    }
    unsigned RegRegister(RegClass reg) const {
        return ins_.RegField() | (ins_.RexR() && !Unextended(reg) ? 8u : 0u) |
               (ins_.regHigh && HasThirtyTwo(reg) ? 16u : 0u);
    }

    void Operand(const OperandInfo& info) {
        switch (info.loc) {
            case Loc::Rm:
            case Loc::Mem:
            case Loc::Vsib:
                if (ins_.Mod() == 3) {
                    Register(info.reg, RmRegister(info.reg));
                } else {
                    Memory(info);
                }
                break;
            case Loc::RmReg:
                Register(info.reg, RmRegister(info.reg));
                break;
            case Loc::Reg:
                Register(info.reg, RegRegister(info.reg));
                break;
            case Loc::Vvvv:
                Register(info.reg, ins_.VvvvRegister() & (HasThirtyTwo(info.reg) ? 31u : 15u));
                break;
            case Loc::OpReg:
                Register(info.reg, (ins_.opcode & 7u) | (ins_.RexB() ? 8u : 0u));
                break;
            case Loc::Fixed:
                Register(info.reg, info.extra);
                break;
            case Loc::One:
                out_.Put(Token("1 "));
                break;
            case Loc::Rel:
                Relative(static_cast<RelForm>(info.extra));
                break;
            case Loc::Far:
                Number(ins_.imm[1], 4, NumberKind::Immediate);
                out_.Put(Token(" : "));
                Number(ins_.imm[0], 8, NumberKind::Immediate);
                break;
            case Loc::Moffs:
                Keyword(info.mem);
                out_.Put('[');
                Number(ins_.disp, ins_.addressSize / 4u, NumberKind::Address);
                out_.Put(']');
                break;
            default:
                break;
        }
    }

    void Keyword(MemSize mem) {
        const unsigned size = ins_.operandSize;
        switch (mem) {
            case MemSize::B:
                out_.Put(kByte);
                break;
            case MemSize::W:
                out_.Put(kWord);
                break;
            case MemSize::D:
                out_.Put(kDword);
                break;
            case MemSize::Q:
                out_.Put(kQword);
                break;
            case MemSize::T:
                out_.Put(kTbyte);
                break;
            case MemSize::F:
                out_.Put(kFword);
                break;
            case MemSize::DQ:
                out_.Put(kDqword);
                break;
            case MemSize::V:
                out_.Put(size == 16 ? kWord : size == 32 ? kDword : kQword);
                break;
            case MemSize::Y:
                out_.Put(size == 64 ? kQword : kDword);
                break;
            case MemSize::P:
                out_.Put(size == 16 ? kDword : size == 32 ? kFword : kTbyte);
                break;
            case MemSize::A:
                out_.Put(size == 16 ? kDword : kQword);
                break;
            case MemSize::Z:
                out_.Put(size == 16 ? kWord : kDword);
                break;
            case MemSize::Zmm:
                out_.Put(kZmmword);
                break;
            case MemSize::Xmm:
            case MemSize::Ymm:
            case MemSize::Vec:
            case MemSize::VecHalf:
            case MemSize::VecQuarter:
            case MemSize::VecEighth:
                out_.Put(*kVectorKeywords[Log2(VectorBytes(mem))]);
                break;
            default:
                out_.Put(kBlank);
                break;
        }
        if (ins_.prefixFs) out_.Put(Token("fs:"));
    }

    // Bytes of a memory operand of VEX and EVEX sizes.
    unsigned VectorBytes(MemSize mem) const {
        const unsigned vector = 16u << ins_.vectorLength;
        switch (mem) {
            case MemSize::Xmm:
                return 16;
            case MemSize::Ymm:
                return 32;
            case MemSize::Zmm:
                return 64;
            case MemSize::Vec:
                return vector;
            case MemSize::VecHalf:
                return vector / 2;
            case MemSize::VecQuarter:
                return vector / 4;
            case MemSize::VecEighth:
                return vector / 8;
            case MemSize::B:
                return 1;
            case MemSize::W:
                return 2;
            case MemSize::D:
                return 4;
            case MemSize::Q:
                return 8;
            case MemSize::Y:
                return ins_.operandSize == 64 ? 8 : 4;
            default:
                return 0;
        }
    }

    // Moves the sign bit up to bit 63 and shifts back arithmetically: 0xF0 as one byte becomes
    // -16. `bytes` must be 1 to 8, since 0 would shift by 64.
    static std::int64_t SignExtend(std::uint64_t value, unsigned bytes) {
        const unsigned shift = 64 - 8 * bytes;
        return static_cast<std::int64_t>(value << shift) >> shift;
    }

    // EVEX.b broadcasts one element: its keyword, then "{1toN}" behind the brackets.
    void Memory(const OperandInfo& info) {
        const unsigned broadcast = kEvex && ins_.evexB ? BroadcastBytes(ins_) : 0;
        if (broadcast != 0) {
            out_.Put(*kVectorKeywords[Log2(broadcast)]);
            if (ins_.prefixFs) out_.Put(Token("fs:"));
        } else {
            Keyword(info.mem);
        }
        // EVEX scales an 8-bit displacement by the bytes the operand reads (disp8*N); a
        // vector index reads one element per register, expand and compress one element.
        dispScale_ = 1;
        if (kEvex) {
            const unsigned element = ElementDispBytes(ins_);
            dispScale_ = broadcast != 0 ? broadcast
                         : element != 0 ? element
                                        : VectorBytes(info.mem);
        }
        vsib_ = info.loc == Loc::Vsib ? &info : nullptr;
        out_.Put('[');
        if (ins_.addressSize == 16) {
            Address16();
        } else {
            Address32Or64();
        }
        out_.Put(']');
        if (broadcast != 0) {
            out_.Put(Token("{1to"));
            const unsigned count = VectorBytes(info.mem) / broadcast;
            if (count >= 10) out_.Put(static_cast<char>('0' + count / 10));
            out_.Put(static_cast<char>('0' + count % 10));
            out_.Put('}');
        }
    }

    // An 8-bit displacement, scaled under EVEX: two digits while it fits them, else eight.
    void ShortDisplacement() {
        const std::int64_t value = SignExtend(ins_.disp, 1) * static_cast<std::int64_t>(dispScale_);
        const bool fits = value >= -0xFF && value <= 0xFF;
        Signed(value, fits ? 2 : 8);
    }

    void Address16() {
        const unsigned mod = ins_.Mod();
        if (mod == 0 && ins_.RmField() == 6) {
            Number(ins_.disp, 4, NumberKind::Address);
            return;
        }
        out_.Put(kAddress16[ins_.RmField()]);
        if (mod == 1) ShortDisplacement();
        if (mod == 2) Signed(SignExtend(ins_.disp, 2), 8);
    }

    // A vector index: the register of the operand's index class, 32 under EVEX.
    void VectorIndex() {
        const unsigned index =
            ((ins_.sib >> 3) & 7u) | (ins_.RexX() ? 8u : 0u) | (ins_.vvvvHigh ? 16u : 0u);
        Register(vsib_->reg, index);
    }

    void Address32Or64() {
        const Token* regs = ins_.addressSize == 64 ? kReg64 : kReg32;
        const unsigned mod = ins_.Mod();
        if (!ins_.hasSib && mod == 0 && ins_.RmField() == 5) {
            if (ins_.is64) {
                Number(ins_.address + ins_.length +
                           static_cast<std::uint64_t>(SignExtend(ins_.disp, 4)),
                       16, NumberKind::Address);
            } else {
                Number(ins_.disp, 8, NumberKind::Address);
            }
            return;
        }
        if (ins_.hasSib) {
            const unsigned base = ins_.sib & 7u;
            const unsigned index = ((ins_.sib >> 3) & 7u) | (ins_.RexX() ? 8u : 0u);
            const bool noBase = mod == 0 && base == 5;
            if (noBase) {
                Number(ins_.disp, 8, NumberKind::Address);
            } else {
                out_.Put(regs[base | (ins_.RexB() ? 8u : 0u)]);
            }
            if (index != 4 || vsib_ != nullptr) {
                out_.Put('+');
                if (vsib_ != nullptr) {
                    VectorIndex();
                } else {
                    out_.Put(regs[index]);
                }
                const unsigned scale = ins_.sib >> 6;
                if (scale != 0) {
                    out_.Put('*');
                    out_.Put("1248"[scale]);
                }
            }
            if (noBase) return;
        } else {
            out_.Put(regs[ins_.RmField() | (ins_.RexB() ? 8u : 0u)]);
        }
        if (mod == 1) ShortDisplacement();
        if (mod == 2) Signed(SignExtend(ins_.disp, 4), 8);
    }

    void Immediate(ImmForm form, std::uint64_t stored) {
        const ImmRule& rule = kImmRules[static_cast<unsigned>(form)][SizeIndex(ins_.operandSize)];
        if (rule.shortPositive && stored >= 0x01 && stored <= 0x7F) {
            Number(stored, 2, NumberKind::Immediate);
            return;
        }
        const std::uint64_t value =
            rule.signExtend ? static_cast<std::uint64_t>(SignExtend(stored, rule.bytes)) : stored;
        Number(value, rule.digits, NumberKind::Immediate);
    }

    void Relative(RelForm form) {
        const unsigned bytes = RelBytes(form, ins_.operandSize);
        const std::uint64_t target =
            ins_.address + ins_.length + static_cast<std::uint64_t>(SignExtend(ins_.imm[0], bytes));
        if (ins_.operandSize == 16) {
            const bool fourDigits = form == RelForm::Jz || form == RelForm::JbLoop;
            Number(target & 0xFFFFu, fourDigits ? 4 : 8, NumberKind::Target);
            return;
        }
        const bool wide = form == RelForm::JzCall ? target >= 0x80000000u : (target >> 32) != 0;
        Number(target, wide ? 16 : 8, NumberKind::Target);
    }

    const Instruction& ins_;
    TextCursor out_;
    TextNumbers* numbers_;
    unsigned dispScale_ = 1;
    const OperandInfo* vsib_ = nullptr;  // the memory operand being written has a vector index
};

template <std::size_t N>
std::vector<std::string_view> Names(const Token (&tokens)[N]) {
    std::vector<std::string_view> names;
    for (const Token& token : tokens) names.emplace_back(token.text, token.size);
    return names;
}

}  // namespace

std::vector<std::string_view> RegisterNames(RegClass reg, bool rex) {
    switch (reg) {
        case RegClass::B:
            return rex ? Names(kReg8Rex) : Names(kReg8Legacy);
        case RegClass::W:
            return Names(kReg16);
        case RegClass::D:
            return Names(kReg32);
        case RegClass::Q:
            return Names(kReg64);
        case RegClass::Mm:
            return Names(kMmx);
        case RegClass::Xmm:
            return Names(kXmm);
        case RegClass::Ymm:
            return Names(kYmm);
        case RegClass::Zmm:
            return Names(kZmm);
        case RegClass::Mask:
            return Names(kMask);
        case RegClass::Tile:
            return Names(kTile);
        default:
            return {};
    }
}

void WriteInstructionText(const Instruction& ins, char* text, std::size_t capacity,
                          TextNumbers* numbers) {
    if (ins.Evex()) {
        Writer<true>(ins, text, capacity, numbers).Write();
    } else {
        Writer<false>(ins, text, capacity, numbers).Write();
    }
}

}  // namespace ferlo::decoder
