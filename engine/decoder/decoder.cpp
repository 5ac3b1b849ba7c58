// DecodeInstruction: the decoding stages. Prefixes (and in the extended set the VEX and EVEX
// prefixes), then the opcode map and its selectors, then ModRM / SIB / displacement and the
// immediates, each byte through the bounded reader; the text writer then turns the
// instruction into text.

#include "engine/decoder/decoder.h"

#include <array>

#include "engine/decoder/byte_reader.h"
#include "engine/decoder/instruction.h"
#include "engine/decoder/text_writer.h"
#include "engine/decoder/vector_rules.h"

namespace ferlo {
namespace {

using decoder::ByteReader;
using decoder::Entry;
using decoder::Instruction;
using decoder::Kind;
using decoder::Loc;
using decoder::Op;

enum class Prefix : std::uint8_t {
    None,
    Lock,
    Repne,
    Rep,
    Segment,
    Ds,  // 3E: a segment, and CET's notrack on a near indirect call or jump
    Fs,
    OperandSize,
    AddressSize,
    Rex
};

constexpr std::array<Prefix, 256> MakePrefixTable() {
    std::array<Prefix, 256> t{};
    t[0xF0] = Prefix::Lock;
    t[0xF2] = Prefix::Repne;
    t[0xF3] = Prefix::Rep;
    for (std::size_t b : {0x26u, 0x2Eu, 0x36u, 0x65u}) t[b] = Prefix::Segment;
    t[0x3E] = Prefix::Ds;
    t[0x64] = Prefix::Fs;
    t[0x66] = Prefix::OperandSize;
    t[0x67] = Prefix::AddressSize;
    for (std::size_t b = 0x40; b <= 0x4F; ++b) t[b] = Prefix::Rex;
    return t;
}

constexpr auto kPrefixTable = MakePrefixTable();

// Selectors chain at most this deep (map cell, prefix, instruction set, group, register form by
// rm, REX.W).
constexpr int kMaxSelectorDepth = 6;

// The VEX maps by VEX.m-mmmm and the EVEX maps by EVEX.mmm; null: no map.
constexpr const decoder::OpcodeMap* kVexMaps[32] = {nullptr, &decoder::kVexMap0F,
                                                    &decoder::kVexMap0F38, &decoder::kVexMap0F3A};
constexpr const decoder::EvexMap* kEvexMaps[8] = {
    nullptr, &decoder::kEvexMap0F, &decoder::kEvexMap0F38, &decoder::kEvexMap0F3A,
    nullptr, &decoder::kEvexMap5,  &decoder::kEvexMap6,    nullptr};

// The mandatory-prefix column: the last of F2 / F3, else 66, else none.
unsigned PrefixColumn(const Instruction& ins) {
    // F2 and F3 win over 66: with 66 F2 the column is 3, and 66 keeps its meaning as an operand
    // size.
    if (ins.lastRepPrefix == 0xF3) return 2;
    if (ins.lastRepPrefix == 0xF2) return 3;
    return ins.prefixOperandSize ? 1 : 0;
}

// The order of the tests is the precedence: REX.W or a forced 64 beats 66, and 66 beats a default
// of 64. So 66 48 gives 64 bits, while 66 alone gives 16 even where the default is 64.
std::uint8_t OperandSize(const Instruction& ins, std::uint16_t marks) {
    if (ins.is64 && ((marks & decoder::kForce64) != 0 || ins.RexW())) return 64;
    if (ins.prefixOperandSize) return 16;
    if (ins.is64 && (marks & decoder::kDefault64) != 0) return 64;
    return 32;
}

bool InvalidInMode(const Instruction& ins, std::uint16_t marks) {
    return ins.is64 ? (marks & decoder::kInvalid64) != 0 : (marks & decoder::kOnly64) != 0;
}

// Whether an instruction cell with these marks is one in the asked-for set and prefixes.
bool Available(const Instruction& ins, std::uint16_t marks) {
    if ((marks & decoder::kExtension) != 0 && !ins.extended) return false;
    const bool prefixed = ins.prefixOperandSize || ins.prefixRep || ins.prefixRepne;
    return (marks & decoder::kNoPrefix) == 0 || !prefixed;
}

class Decoder {
  public:
    explicit Decoder(const DecoderRecord& record)
        : in_(record.instructionPointer, record.readLimit) {
        ins_.is64 = record.architecture == 64;
        ins_.extended = record.instructionSet == InstructionSet::Extended;
        ins_.address = record.virtualAddress;
    }

    // Returns the length, -1 or 0 as DecodeInstruction does.
    std::int32_t Run() {
        const Entry* cell = nullptr;
        if (!ReadPrefixesAndOpcode(cell)) return failure_;
        if (!Resolve(cell)) return failure_;
        if (!ReadOperands()) return failure_;
        // The reader stops at 15 bytes, so the position fits in eight bits.
        ins_.length = static_cast<std::uint8_t>(in_.Position());
        return ins_.length;
    }

    const Instruction& Result() const { return ins_; }

  private:
    // For a missing byte: the reader tells a cut-off instruction (0) from one that is too long
    // (-1). Returns false so that callers can return the call itself.
    bool Fail() {
        failure_ = in_.FailureResult();
        return false;
    }
    // For bytes that are present but encode nothing in this mode; more input would not help, so
    // the result is -1.
    bool Invalid() {
        failure_ = -1;
        return false;
    }

    bool ReadPrefixesAndOpcode(const Entry*& cell) {
        std::uint8_t b = 0;
        for (;;) {
            if (!in_.Next(b)) return Fail();
            const Prefix kind = kPrefixTable[b];
            if (kind == Prefix::None || (kind == Prefix::Rex && !ins_.is64)) break;
            if (kind == Prefix::Rex) {
                ins_.rex = b;
                continue;
            }
            ins_.rex = 0;  // a REX prefix counts only right before the opcode
            switch (kind) {
                case Prefix::Lock:
                    ins_.prefixLock = true;
                    break;
                case Prefix::Repne:
                    ins_.prefixRepne = true;
                    ins_.lastRepPrefix = b;
                    break;
                case Prefix::Rep:
                    ins_.prefixRep = true;
                    ins_.lastRepPrefix = b;
                    break;
                case Prefix::Ds:
                    ins_.prefixDs = true;
                    break;
                case Prefix::Fs:
                    ins_.prefixFs = true;
                    break;
                case Prefix::OperandSize:
                    ins_.prefixOperandSize = true;
                    break;
                case Prefix::AddressSize:
                    ins_.prefixAddressSize = true;
                    break;
                default:
                    break;
            }
        }
        ins_.addressSize =
            ins_.is64 ? (ins_.prefixAddressSize ? 32 : 64) : (ins_.prefixAddressSize ? 16 : 32);
        if (ins_.extended && (b == 0xC4 || b == 0xC5 || b == 0x62) && IsVectorPrefix())
            return b == 0x62 ? ReadEvex(cell) : ReadVex(b, cell);
        ins_.opcode = b;
        cell = &decoder::kOneByteMap[b];
        if (cell->kind == Kind::Escape0F) {
            const decoder::OpcodeMap* map = &decoder::kMap0F;
            if (!in_.Next(b)) return Fail();
            cell = &map->column[0][b];
            if (cell->kind == Kind::Escape0F38 || cell->kind == Kind::Escape0F3A) {
                map = cell->kind == Kind::Escape0F38 ? &decoder::kMap0F38 : &decoder::kMap0F3A;
                if (!in_.Next(b)) return Fail();
                cell = &map->column[0][b];
            }
            ins_.opcode = b;
            if ((cell->marks & decoder::kMandatoryPrefix) != 0) {
                const unsigned column = PrefixColumn(ins_);
                if (column == 1) ins_.prefixOperandSize = false;  // 66 selects, not resizes
                cell = &map->column[column][b];
            }
        }
        return true;
    }

    // Whether C4, C5 or 62 starts a VEX or EVEX prefix: always in 64-bit code; in 32-bit code
    // when the next byte's top bits are 11, which as les's, lds's or bound's ModRM byte would
    // be a register form (these take memory only).
    bool IsVectorPrefix() const {
        std::uint8_t next = 0;
        return ins_.is64 || (in_.Peek(next) && (next & 0xC0) == 0xC0);
    }

    // No 66, F2, F3, LOCK or REX before a VEX or EVEX prefix.
    bool PrefixesAllowVector() const {
        return !ins_.prefixOperandSize && !ins_.prefixRep && !ins_.prefixRepne &&
               !ins_.prefixLock && ins_.rex == 0;
    }

    // The inverted register bits R, X, B of VEX and EVEX, as a REX prefix holds them; 32-bit
    // code has eight registers and ignores them.
    void SetRegisterBits(std::uint8_t inverted) {
        if (ins_.is64) ins_.rex = static_cast<std::uint8_t>(ins_.rex | ((~inverted >> 5) & 7u));
    }

    // C5: R vvvv L pp, map 0F. C4: R X B m-mmmm, then W vvvv L pp.
    bool ReadVex(std::uint8_t escape, const Entry*& cell) {
        if (!PrefixesAllowVector()) return Invalid();
        ins_.encoding = decoder::Encoding::Vex;
        std::uint8_t p0 = 0, p1 = 0;
        if (!in_.Next(p0)) return Fail();
        unsigned map = 1;
        if (escape == 0xC5) {
            p1 = p0;
            SetRegisterBits(static_cast<std::uint8_t>(p0 | 0x60));
        } else {
            if (!in_.Next(p1)) return Fail();
            SetRegisterBits(p0);
            map = p0 & 0x1Fu;
            if ((p1 & 0x80) != 0) ins_.rex = static_cast<std::uint8_t>(ins_.rex | 8u);
        }
        ins_.vvvv = static_cast<std::uint8_t>((~p1 >> 3) & 15u);
        ins_.vectorLength = static_cast<std::uint8_t>((p1 >> 2) & 1u);
        return ReadVectorOpcode(kVexMaps[map], p1 & 3u, cell);
    }

    // 62, then P0: R X B R' 0 m m m, P1: W vvvv 1 pp, P2: z L'L b V' aaa.
    bool ReadEvex(const Entry*& cell) {
        if (!PrefixesAllowVector()) return Invalid();
        ins_.encoding = decoder::Encoding::Evex;
        std::uint8_t p0 = 0, p1 = 0, p2 = 0;
        if (!in_.Next(p0) || !in_.Next(p1) || !in_.Next(p2)) return Fail();
        // Set P0 bit 3 or clear P1 bit 2: the APX extension of EVEX, not decoded.
        if ((p0 & 0x08) != 0 || (p1 & 0x04) == 0) return Invalid();
        SetRegisterBits(p0);
        if ((p1 & 0x80) != 0) ins_.rex = static_cast<std::uint8_t>(ins_.rex | 8u);
        ins_.regHigh = ins_.is64 && (p0 & 0x10) == 0;
        ins_.vvvvHigh = (p2 & 0x08) == 0;
        if (ins_.vvvvHigh && !ins_.is64) return Invalid();
        ins_.vvvv = static_cast<std::uint8_t>(((~p1 >> 3) & 15u) | (ins_.vvvvHigh ? 16u : 0u));
        ins_.zeroing = (p2 & 0x80) != 0;
        ins_.roundingControl = static_cast<std::uint8_t>((p2 >> 5) & 3u);
        ins_.evexB = (p2 & 0x10) != 0;
        ins_.opmask = static_cast<std::uint8_t>(p2 & 7u);
        const decoder::EvexMap* map = kEvexMaps[p0 & 7u];
        if (map == nullptr) return Invalid();
        if (!in_.Next(ins_.opcode)) return Fail();
        cell = &map->cell[(p1 >> 7) & 1u][p1 & 3u][ins_.opcode];
        // Every EVEX instruction has a ModRM byte; on a register form EVEX.b makes L'L the
        // rounding and the vector length 512 bits.
        if (!ReadModrm()) return false;
        const bool rounding = ins_.evexB && ins_.Mod() == 3;
        if (!rounding && ins_.roundingControl == 3) return Invalid();
        ins_.vectorLength = rounding ? 2 : ins_.roundingControl;
        return true;
    }

    bool ReadVectorOpcode(const decoder::OpcodeMap* map, unsigned pp, const Entry*& cell) {
        if (map == nullptr) return Invalid();
        if (!in_.Next(ins_.opcode)) return Fail();
        cell = &map->column[pp][ins_.opcode];
        return true;
    }

    bool ReadModrm() {
        // Several selectors and ReadOperands may each ask for ModRM; the byte must be consumed
        // only once.
        if (ins_.hasModrm) return true;
        if (!in_.Next(ins_.modrm)) return Fail();
        ins_.hasModrm = true;
        return true;
    }

    // Follows the selectors from the map cell to the instruction's cell.
    bool Resolve(const Entry* cell) {
        ins_.marks = cell->marks;
        ins_.rules = cell->rules;
        ins_.ops = cell->op;
        for (int depth = 0; depth < kMaxSelectorDepth; ++depth) {
            if (InvalidInMode(ins_, ins_.marks)) return Invalid();
            unsigned index = 0;
            switch (cell->kind) {
                case Kind::Instruction:
                    if (!Available(ins_, ins_.marks)) return Invalid();
                    ins_.entry = cell;
                    return true;
                case Kind::Group:
                    if (!ReadModrm()) return false;
                    index = ins_.RegField();
                    break;
                case Kind::GroupByMod:
                    if (!ReadModrm()) return false;
                    index = (ins_.Mod() == 3 ? 8u : 0u) + ins_.RegField();
                    break;
                case Kind::ByMod:
                    if (!ReadModrm()) return false;
                    index = ins_.Mod() == 3 ? 1u : 0u;
                    break;
                case Kind::ByRm:
                    if (!ReadModrm()) return false;
                    index = ins_.RmField();
                    break;
                case Kind::ByRexW:
                    index = ins_.RexW() ? 1u : 0u;
                    break;
                case Kind::ByRexB:
                    index = ins_.RexB() ? 1u : 0u;
                    break;
                case Kind::ByMode:
                    index = ins_.is64 ? 1u : 0u;
                    break;
                case Kind::ByOperandSize:
                    index = decoder::SizeIndex(OperandSize(ins_, ins_.marks));
                    break;
                case Kind::ByAddressSize:
                    index = decoder::SizeIndex(ins_.addressSize);
                    break;
                case Kind::ByPrefix:
                    index = PrefixColumn(ins_);
                    break;
                case Kind::BySet:
                    index = ins_.extended ? 1u : 0u;
                    break;
                case Kind::ByLength:
                    index = ins_.vectorLength;
                    break;
                default:
                    return Invalid();  // failures and escapes out of place
            }
            cell = &cell->next[index];
            ins_.marks = static_cast<std::uint16_t>(ins_.marks | cell->marks);
            ins_.rules = static_cast<std::uint16_t>(ins_.rules | cell->rules);
            if (cell->op[0] != Op::None) ins_.ops = cell->op;
        }
        return Invalid();
    }

    // Called only for mod 0 to 2. Reads the SIB byte, if there is one, before the displacement, as
    // they are encoded.
    bool ReadMemoryOperand() {
        const unsigned mod = ins_.Mod();
        const unsigned rm = ins_.RmField();
        if (ins_.addressSize == 16) {
            // With 16-bit addressing, mod 0 with rm 6 is a bare two-byte address instead of a base
            // register.
            ins_.dispSize = mod == 1 ? 1 : (mod == 2 || (mod == 0 && rm == 6)) ? 2 : 0;
        } else {
            unsigned base = rm;
            if (rm == 4) {
                if (!in_.Next(ins_.sib)) return Fail();
                ins_.hasSib = true;
                // REX.B is left out on purpose of the size: base 5 with mod 0 means a four-byte
                // displacement whether or not REX.B is set.
                base = ins_.sib & 7u;
            }
            ins_.dispSize = mod == 1 ? 1 : (mod == 2 || (mod == 0 && base == 5)) ? 4 : 0;
        }
        // A size of 0 succeeds and sets the displacement to 0.
        return in_.Take(ins_.dispSize, ins_.disp) || Fail();
    }

    bool ReadOperands() {
        if ((ins_.marks & decoder::kNeedsModrm) != 0 && !ReadModrm()) return false;
        if (ins_.hasModrm) {
            const bool registerForm = ins_.Mod() == 3;
            if (registerForm && (ins_.marks & decoder::kMemoryOnly) != 0) return Invalid();
            if (!registerForm && (ins_.marks & decoder::kRegisterOnly) != 0) return Invalid();
        }
        ins_.operandSize = OperandSize(ins_, ins_.marks);
        if (ins_.Vector() && !decoder::VectorRulesHold(ins_)) return Invalid();
        if (ins_.hasModrm && ins_.Mod() != 3 && !ReadMemoryOperand()) return false;
        if (ins_.Vector() && !decoder::VectorAddressHolds(ins_)) return Invalid();
        unsigned immCount = 0;
        for (int i = 0; i < 4 && ins_.ops[i] != Op::None; ++i) {
            const decoder::OperandInfo& info = decoder::InfoOf(ins_.ops[i]);
            std::uint32_t size = 0;
            switch (info.loc) {
                case Loc::Imm:
                    size =
                        decoder::kImmRules[info.extra][decoder::SizeIndex(ins_.operandSize)].bytes;
                    break;
                case Loc::Is4:
                    size = 1;
                    break;
                case Loc::Rel:
                    size = decoder::RelBytes(static_cast<decoder::RelForm>(info.extra),
                                             ins_.operandSize);
                    break;
                case Loc::Far:
                    // offset, then the selector as a second immediate
                    if (!in_.Take(ins_.operandSize == 16 ? 2u : 4u, ins_.imm[0])) return Fail();
                    if (!in_.Take(2, ins_.imm[1])) return Fail();
                    continue;
                case Loc::Moffs:
                    ins_.dispSize = static_cast<std::uint8_t>(ins_.addressSize / 8);
                    if (!in_.Take(ins_.dispSize, ins_.disp)) return Fail();
                    continue;
                default:
                    continue;
            }
            if (!in_.Take(size, ins_.imm[immCount++])) return Fail();
        }
        return true;
    }

    ByteReader in_;
    Instruction ins_;
    std::int32_t failure_ = -1;
};

}  // namespace

namespace {

std::int32_t Decode(DecoderRecord& record, TextNumbers* numbers) {
    Decoder decoder(record);
    const std::int32_t result = decoder.Run();
    if (numbers != nullptr) numbers->count = 0;
    if (result > 0) {
        decoder::WriteInstructionText(decoder.Result(), record.instructionText,
                                      sizeof record.instructionText, numbers);
    } else if (result < 0) {
        record.instructionText[0] = '\0';
    }
    return result;
}

}  // namespace

std::int32_t DecodeInstruction(DecoderRecord& record) {
    return Decode(record, nullptr);
}

std::int32_t DecodeInstruction(DecoderRecord& record, TextNumbers& numbers) {
    return Decode(record, &numbers);
}

}  // namespace ferlo
