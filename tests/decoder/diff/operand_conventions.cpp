/*
 * Builds, from an instruction decoded by Zydis, the operands that our text is expected to show.
 * ExpectedOperands walks the visible operands in order and sends each to the helper for its type:
 * Memory, Immediate or BranchTarget. Tables keyed by opcode map and opcode decide how many digits
 * a number takes and how it is extended. The result depends only on the arguments and the constant
 * tables.
 */
#include "tests/decoder/diff/operand_conventions.h"

#include <string>
#include <string_view>

namespace ferlo::diff {
namespace {

// Register names: Zydis's names except for these spellings.
struct RegisterSpelling {
    std::string_view zydis;
    std::string_view ours;
};
constexpr RegisterSpelling kRegisterSpellings[] = {
    {"r8b", "r8L"},   {"r9b", "r9L"},   {"r10b", "r10L"}, {"r11b", "r11L"},
    {"r12b", "r12L"}, {"r13b", "r13L"}, {"r14b", "r14L"}, {"r15b", "r15L"},
    {"st0", "st(0)"}, {"st1", "st(1)"}, {"st2", "st(2)"}, {"st3", "st(3)"},
    {"st4", "st(4)"}, {"st5", "st(5)"}, {"st6", "st(6)"}, {"st7", "st(7)"},
};

std::string RegisterName(ZydisRegister reg) {
    const char* name = ZydisRegisterGetString(reg);
    // A register for which Zydis has no name becomes "?", so the string is never built from a null
    // pointer.
    std::string text = name ? name : "?";
    for (const RegisterSpelling& spelling : kRegisterSpellings) {
        if (spelling.zydis == text) return std::string(spelling.ours);
    }
    return text;
}

// Size keywords by the memory operand's size in bits; every other size (x87 environment and
// state, the fxsave and xsave areas, tile rows) takes the one-blank keyword. 128 bits are a
// dqword in the legacy maps, an xmmword in VEX and EVEX.
struct SizeKeyword {
    unsigned bits;
    std::string_view keyword;
};
constexpr SizeKeyword kSizeKeywords[] = {
    {8, "byte"},   {16, "word"},    {32, "dword"},    {64, "qword"},    {80, "tbyte"},
    {48, "fword"}, {128, "dqword"}, {256, "ymmword"}, {512, "zmmword"},
};

bool IsVectorEncoding(const ZydisDecodedInstruction& instruction) {
    return instruction.encoding == ZYDIS_INSTRUCTION_ENCODING_VEX ||
           instruction.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX;
}

std::string KeywordFor(const ZydisDecodedInstruction& instruction, unsigned bits) {
    // Must precede the table, whose 128-bit row holds the legacy name. A size absent from the
    // table, such as the 224 bits of a 28-byte x87 environment, gets an empty keyword.
    if (bits == 128 && IsVectorEncoding(instruction)) return "xmmword";
    for (const SizeKeyword& row : kSizeKeywords) {
        if (row.bits == bits) return std::string(row.keyword);
    }
    return "";
}

// EVEX: the broadcast's element count, the rounding's text.
unsigned BroadcastCount(ZydisBroadcastMode mode) {
    switch (mode) {
        case ZYDIS_BROADCAST_MODE_1_TO_2:
            return 2;
        case ZYDIS_BROADCAST_MODE_1_TO_4:
            return 4;
        case ZYDIS_BROADCAST_MODE_1_TO_8:
            return 8;
        case ZYDIS_BROADCAST_MODE_1_TO_16:
            return 16;
        case ZYDIS_BROADCAST_MODE_1_TO_32:
            return 32;
        case ZYDIS_BROADCAST_MODE_1_TO_64:
            return 64;
        default:
            // Zero stands for no broadcast.
            return 0;
    }
}

std::string_view RoundingText(const ZydisDecodedInstruction& instruction) {
    switch (instruction.avx.rounding.mode) {
        case ZYDIS_ROUNDING_MODE_RN:
            return "{rn-sae}";
        case ZYDIS_ROUNDING_MODE_RD:
            return "{rd-sae}";
        case ZYDIS_ROUNDING_MODE_RU:
            return "{ru-sae}";
        case ZYDIS_ROUNDING_MODE_RZ:
            return "{rz-sae}";
        default:
            // A rounding mode implies the suppression of exceptions, so "{sae}" is shown only when
            // no mode is set.
            return instruction.avx.has_sae ? "{sae}" : "";
    }
}

// Immediate forms: how many digits, and how the stored bytes are extended first.
// kSign64: sign-extended at operand size 64 only (the accumulator forms' 32-bit immediate).
enum class Extend { kNone, kSign32, kSignWidth, kSign64, kZero };
// The three counts are for operand widths 16, 32 and 64; SizeColumn picks one of them.
struct ImmDigits {
    Extend extend;
    unsigned digits16, digits32, digits64;
    bool shortPositive;  // a stored byte 01-7F in 2 digits
};
constexpr ImmDigits kByte2 = {Extend::kNone, 2, 2, 2, false};
// For opcode 05 the stored FFFFFFF0 becomes FFFFFFFFFFFFFFF0 in 16 digits at width 64. At width 16
// a stored 1234 is only padded, to 00001234.
constexpr ImmDigits kAccumulator = {Extend::kSign64, 8, 8, 16, false};
// The width plays no part: a stored F0 gives FFFFFFF0 even for a byte operation.
constexpr ImmDigits kByteSigned32 = {Extend::kSign32, 8, 8, 8, false};
// For opcode 83 a stored FE gives FFFE, FFFFFFFE or FFFFFFFFFFFFFFFE by width. A stored 10 gives
// 0010 at width 16, but just 10 at widths 32 and 64.
constexpr ImmDigits kByteBySize = {Extend::kSignWidth, 4, 8, 16, true};
constexpr ImmDigits kFullSigned = {Extend::kSignWidth, 4, 8, 16, false};
constexpr ImmDigits kMultiply = {Extend::kNone, 4, 8, 8, false};
constexpr ImmDigits kPush = {Extend::kNone, 4, 8, 8, false};
constexpr ImmDigits kMoveWide = {Extend::kNone, 4, 8, 16, false};
// kZero needs no step of its own in Immediate, where the stored bits are already zero-extended: a
// count of 05 shows as 00000005.
constexpr ImmDigits kByteZero32 = {Extend::kZero, 8, 8, 8, false};
constexpr ImmDigits kWord4 = {Extend::kNone, 4, 4, 4, false};

struct ImmRow {
    ZydisOpcodeMap map;
    unsigned first, last;  // opcode range
    unsigned step;         // 8 for the ALU rows 04 0C 14 ..., else 1
    ImmDigits digits;
};
constexpr auto kOneByte = ZYDIS_OPCODE_MAP_DEFAULT;
// ImmDigitsFor takes the first row that fits. The step keeps neighbours apart: 0C lies 8 above 04
// and fits the first row, while 05 lies 1 above it and falls through to the accumulator row.
constexpr ImmRow kImmRows[] = {
    {kOneByte, 0x04, 0x3C, 8, kByte2},
    {kOneByte, 0xA8, 0xA8, 1, kByte2},
    {kOneByte, 0xB0, 0xB7, 1, kByte2},
    {kOneByte, 0x05, 0x3D, 8, kAccumulator},
    {kOneByte, 0xA9, 0xA9, 1, kAccumulator},
    {kOneByte, 0x80, 0x80, 1, kByteSigned32},
    {kOneByte, 0x82, 0x82, 1, kByteSigned32},
    {kOneByte, 0xC0, 0xC0, 1, kByteSigned32},
    {kOneByte, 0xC6, 0xC6, 1, kByteSigned32},
    {kOneByte, 0xF6, 0xF6, 1, kByteSigned32},
    {kOneByte, 0x83, 0x83, 1, kByteBySize},
    {kOneByte, 0xC1, 0xC1, 1, kByteBySize},
    {ZYDIS_OPCODE_MAP_0F, 0xBA, 0xBA, 1, kByteBySize},
    {kOneByte, 0x81, 0x81, 1, kFullSigned},
    {kOneByte, 0xC7, 0xC7, 1, kFullSigned},
    {kOneByte, 0xF7, 0xF7, 1, kFullSigned},
    {kOneByte, 0x69, 0x69, 1, kMultiply},
    {kOneByte, 0x68, 0x68, 1, kPush},
    {kOneByte, 0x6A, 0x6A, 1, kByteSigned32},
    {kOneByte, 0xB8, 0xBF, 1, kMoveWide},
    {ZYDIS_OPCODE_MAP_0F, 0xA4, 0xA4, 1, kByteZero32},
    {ZYDIS_OPCODE_MAP_0F, 0xAC, 0xAC, 1, kByteZero32},
    {kOneByte, 0xC2, 0xC2, 1, kWord4},
    {kOneByte, 0xCA, 0xCA, 1, kWord4},
};

const ImmDigits& ImmDigitsFor(const ZydisDecodedInstruction& instruction, unsigned index) {
    if (instruction.opcode_map == kOneByte && instruction.opcode == 0xC8) {
        // The first immediate is the 16-bit frame size, the second the nesting level in one byte.
        return index == 0 ? kWord4 : kByte2;  // enter
    }
    // Tested before the table because the row for C6 would give 8 digits.
    if (instruction.mnemonic == ZYDIS_MNEMONIC_XABORT) return kByte2;  // C6 F8, not mov
    for (const ImmRow& row : kImmRows) {
        if (row.map == instruction.opcode_map && instruction.opcode >= row.first &&
            instruction.opcode <= row.last && (instruction.opcode - row.first) % row.step == 0) {
            return row.digits;
        }
    }
    return kByte2;  // int, in/out, aam/aad, the MMX and SSE immediates
}

unsigned SizeColumn(unsigned width, unsigned d16, unsigned d32, unsigned d64) {
    // A width of 8 has no column and shares the one for 32.
    return width == 16 ? d16 : width == 64 ? d64 : d32;
}

std::uint64_t Mask(unsigned digits) {
    // 16 digits are handled apart, because shifting a 64-bit value by 64 is undefined. 8 digits
    // give FFFFFFFF.
    return digits >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (digits * 4)) - 1;
}

std::uint64_t SignExtend(std::uint64_t value, unsigned bits) {
    if (bits >= 64) return value;
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    // Clears whatever lies above the field. The last step then works by borrow: for F0 in 8 bits,
    // F0 ^ 80 is 70, and 70 - 80 wraps to FFFFFFFFFFFFFFF0. `bits` must be at least 1.
    value &= (sign << 1) - 1;
    return (value ^ sign) - sign;
}

Number Immediate(const ZydisDecodedInstruction& instruction, unsigned index) {
    const auto& raw = instruction.raw.imm[index];
    const unsigned bits = raw.size;
    const std::uint64_t stored = raw.value.u & (bits >= 64 ? ~0ull : (1ull << bits) - 1);
    const ImmDigits& rule = ImmDigitsFor(instruction, index);
    const unsigned width = instruction.operand_width;
    unsigned digits = SizeColumn(width, rule.digits16, rule.digits32, rule.digits64);
    // A stored 00 and the negative bytes 80 to FF keep the full digit count, and so does every
    // value at width 16.
    if (rule.shortPositive && width != 16 && stored >= 0x01 && stored <= 0x7F) digits = 2;
    std::uint64_t value = stored;
    // The middle condition extends only when more digits are shown than the stored bytes fill. For
    // opcode 81 a stored 80000000 stays as it is in 8 digits and becomes FFFFFFFF80000000 in 16.
    if (rule.extend == Extend::kSign32 ||
        (rule.extend == Extend::kSignWidth && digits > 2 * (bits / 8)) ||
        (rule.extend == Extend::kSign64 && width == 64)) {
        value = SignExtend(stored, bits);
    }
    // The extension runs to 64 bits, so the mask cuts it back to the shown digits: FE in 8 digits
    // ends as FFFFFFFE.
    return {value & Mask(digits), digits};
}

// Branch-target digits: the 16-bit column, and when the target needs 16 digits.
enum class Wide { kFromBit31, kUpperHalf };
struct BranchRow {
    ZydisOpcodeMap map;
    unsigned first, last;
    Wide wide;
    unsigned digits16;
};
constexpr BranchRow kBranchRows[] = {
    {kOneByte, 0xE8, 0xE8, Wide::kFromBit31, 8},  // call
    {kOneByte, 0xE9, 0xE9, Wide::kUpperHalf, 4},  // jmp rel32
    {ZYDIS_OPCODE_MAP_0F, 0x80, 0x8F, Wide::kUpperHalf, 4},
    {kOneByte, 0xEB, 0xEB, Wide::kUpperHalf, 8},  // jmp rel8
    {kOneByte, 0x70, 0x7F, Wide::kUpperHalf, 8},
    {kOneByte, 0xE0, 0xE3, Wide::kUpperHalf, 4},  // loop family
    {kOneByte, 0xC7, 0xC7, Wide::kUpperHalf, 4},  // xbegin
};

Number BranchTarget(const ZydisDecodedInstruction& instruction, std::uint64_t address) {
    const auto& raw = instruction.raw.imm[0];
    // Branches count from the end of the instruction. EB FE at 140001000h is 2 bytes long and
    // jumps by -2, so the target is 140001000h again.
    std::uint64_t target = address + instruction.length + SignExtend(raw.value.u, raw.size);
    // An opcode without a row of its own follows the rule for call.
    const BranchRow* row = &kBranchRows[0];
    for (const BranchRow& candidate : kBranchRows) {
        if (candidate.map == instruction.opcode_map && instruction.opcode >= candidate.first &&
            instruction.opcode <= candidate.last) {
            row = &candidate;
        }
    }
    // The target wraps to 16 bits, yet some rows still show it in 8 digits: 1234h is 00001234 for
    // a short jmp and 1234 for a near one.
    if (instruction.operand_width == 16) return {target & 0xFFFF, row->digits16};
    // The threshold depends on the opcode: 80001000h takes 16 digits as the target of a call, but
    // 8 as that of a jmp.
    const bool wide = row->wide == Wide::kFromBit31 ? target >= 0x80000000u : (target >> 32) != 0;
    return {wide ? target : target & 0xFFFFFFFFu, wide ? 16u : 8u};
}

// Displacement after a base or index: "+" or "-" and the magnitude, 2 digits for an 8-bit
// displacement, else 8 (a 16-bit one sign-extended). EVEX scales an 8-bit displacement: 2
// digits while the magnitude fits them.
void RelativeDisplacement(const ZydisDecodedInstruction& instruction, std::int64_t value,
                          TextOperand& out) {
    const bool negative = value < 0;
    // Negated in unsigned arithmetic, because the smallest std::int64_t has no positive
    // counterpart.
    const auto magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value)
                                    : static_cast<std::uint64_t>(value);
    // A stored byte 01 scaled by 64 is 40h and fits 2 digits; a stored 04 becomes 100h and is
    // shown as 00000100.
    const unsigned digits = instruction.raw.disp.size == 8 && magnitude <= 0xFF ? 2 : 8;
    out.dispSign = negative ? '-' : '+';
    out.disp = Number{magnitude & Mask(digits), digits};
}

// Looks at the raw prefix bytes, so an fs prefix is found whatever segment the operand itself
// reports. Other segment prefixes are not looked for.
bool HasFsPrefix(const ZydisDecodedInstruction& instruction) {
    for (unsigned i = 0; i < instruction.raw.prefix_count; ++i) {
        if (instruction.raw.prefixes[i].value == 0x64) return true;
    }
    return false;
}

TextOperand Memory(const ZydisDecodedInstruction& instruction, const ZydisDecodedOperand& operand,
                   std::uint64_t address) {
    TextOperand out;
    out.kind = OperandKind::kMemory;
    out.keyword = KeywordFor(instruction, operand.size);
    // A static broadcast is part of what the instruction does, as in vbroadcastss, so it gets no
    // "{1toN}".
    if (!instruction.avx.broadcast.is_static)
        out.broadcast = BroadcastCount(instruction.avx.broadcast.mode);
    out.fs = HasFsPrefix(instruction);
    const auto& mem = operand.mem;
    const std::int64_t disp = mem.disp.value;
    // The computed target takes the place of the base and the displacement. At 140001000h, with
    // length 8 and displacement 10h, it is 0000000140001018.
    if (mem.base == ZYDIS_REGISTER_RIP || mem.base == ZYDIS_REGISTER_EIP) {
        // Computed in 64-bit arithmetic, as for RIP, whatever the address size.
        const std::uint64_t target =
            address + instruction.length + static_cast<std::uint64_t>(disp);
        out.disp = Number{target, 16};
        return out;
    }
    if (mem.base != ZYDIS_REGISTER_NONE) out.base = RegisterName(mem.base);
    if (mem.index != ZYDIS_REGISTER_NONE) {
        out.index = RegisterName(mem.index);
        // A scale of 0 beside an index is recorded as 1, so that an unscaled index has a single
        // value.
        out.scale = mem.scale == 0 ? 1 : mem.scale;
    }
    // Leaves `disp` empty, which the comparison keeps apart from a displacement of zero.
    if (!mem.disp.has_displacement) return out;
    // The base alone decides: an index without a base takes this branch too and gets no sign.
    if (mem.base == ZYDIS_REGISTER_NONE) {
        // Absolute: the stored displacement (or direct offset) in its own width, no sign.
        const unsigned digits = instruction.raw.disp.size / 4;
        // The stored size is in bits and a digit covers four, so 32 bits give 8 digits and 64 give
        // 16. The mask removes the sign extension of the decoded value.
        out.disp = Number{static_cast<std::uint64_t>(disp) & Mask(digits), digits};
    } else {
        RelativeDisplacement(instruction, disp, out);
    }
    return out;
}

// String instructions show no operands; their size is in the mnemonic.
bool IsStringInstruction(const ZydisDecodedInstruction& instruction) {
    switch (instruction.mnemonic) {
        case ZYDIS_MNEMONIC_MOVSB:
        case ZYDIS_MNEMONIC_MOVSW:
        case ZYDIS_MNEMONIC_MOVSQ:
        case ZYDIS_MNEMONIC_CMPSB:
        case ZYDIS_MNEMONIC_CMPSW:
        case ZYDIS_MNEMONIC_CMPSQ:
        case ZYDIS_MNEMONIC_SCASB:
        case ZYDIS_MNEMONIC_SCASW:
        case ZYDIS_MNEMONIC_SCASD:
        case ZYDIS_MNEMONIC_SCASQ:
        case ZYDIS_MNEMONIC_LODSB:
        case ZYDIS_MNEMONIC_LODSW:
        case ZYDIS_MNEMONIC_LODSD:
        case ZYDIS_MNEMONIC_LODSQ:
        case ZYDIS_MNEMONIC_STOSB:
        case ZYDIS_MNEMONIC_STOSW:
        case ZYDIS_MNEMONIC_STOSD:
        case ZYDIS_MNEMONIC_STOSQ:
        case ZYDIS_MNEMONIC_INSB:
        case ZYDIS_MNEMONIC_INSW:
        case ZYDIS_MNEMONIC_INSD:
        case ZYDIS_MNEMONIC_OUTSB:
        case ZYDIS_MNEMONIC_OUTSW:
        case ZYDIS_MNEMONIC_OUTSD:
            return true;
        case ZYDIS_MNEMONIC_MOVSD:
        case ZYDIS_MNEMONIC_CMPSD:  // also SSE names
            // The string forms are in the one-byte map, while the SSE movsd and cmpsd are in the
            // 0F map and do show operands.
            return instruction.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT;
        default:
            return false;
    }
}

}  // namespace

// `operands` must hold at least operand_count_visible entries. `address` is where the instruction
// starts, and branch and RIP-relative targets are computed from it.
std::vector<TextOperand> ExpectedOperands(const ZydisDecodedInstruction& instruction,
                                          const ZydisDecodedOperand* operands,
                                          std::uint64_t address) {
    std::vector<TextOperand> expected;
    if (IsStringInstruction(instruction)) return expected;
    // Index of the next stored immediate in raw.imm. It separates the two of enter, which follow
    // different digit rules.
    unsigned immediates = 0;
    // EVEX's rounding stands behind the last operand that is no immediate.
    const std::string_view rounding =
        instruction.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX ? RoundingText(instruction) : "";
    // Starts as true when there is nothing to show, which turns the lambda into a no-op.
    bool roundingShown = rounding.empty();
    const auto showRounding = [&] {
        if (roundingShown) return;
        TextOperand out;
        out.kind = OperandKind::kRounding;
        out.reg = rounding;
        expected.push_back(std::move(out));
        roundingShown = true;
    };
    for (unsigned i = 0; i < instruction.operand_count_visible; ++i) {
        const ZydisDecodedOperand& operand = operands[i];
        // The EVEX opmask is shown behind the first operand.
        if (operand.encoding == ZYDIS_OPERAND_ENCODING_MASK) continue;
        TextOperand out;
        // Puts the rounding ahead of the first immediate, as in "vcmpps k0, zmm0, zmm2, {sae},
        // 01h". A second immediate finds it already shown.
        if (operand.type == ZYDIS_OPERAND_TYPE_IMMEDIATE) showRounding();
        switch (operand.type) {
            case ZYDIS_OPERAND_TYPE_REGISTER:
                out.kind = OperandKind::kRegister;
                out.reg = RegisterName(operand.reg.value);
                break;
            case ZYDIS_OPERAND_TYPE_MEMORY:
                out = Memory(instruction, operand, address);
                break;
            case ZYDIS_OPERAND_TYPE_POINTER:
                out.kind = OperandKind::kFarPointer;
                out.selector = {operand.ptr.segment, 4};
                out.number = {operand.ptr.offset, 8};
                break;
            case ZYDIS_OPERAND_TYPE_IMMEDIATE:
                // This 1 is implied by the opcode and not stored, so `immediates` must not
                // advance.
                if (operand.encoding == ZYDIS_OPERAND_ENCODING_NONE) {
                    out.kind = OperandKind::kOne;  // the count of the shifts by one
                } else if (operand.imm.is_relative) {
                    out.number = BranchTarget(instruction, address);
                    out.branchTarget = true;
                    ++immediates;
                } else {
                    out.number = Immediate(instruction, immediates++);
                }
                break;
            default:
                // Leaves the switch and the rest of the loop body, so an operand of another type
                // adds nothing to the list.
                continue;
        }
        // An empty list marks the first shown operand. The decorations are set after the switch
        // because the memory case assigns the whole of `out` and would erase them.
        if (expected.empty() && instruction.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX) {
            // k0 in the mask field means no masking, so it is not shown.
            const ZydisRegister mask = instruction.avx.mask.reg;
            if (mask != ZYDIS_REGISTER_NONE && mask != ZYDIS_REGISTER_K0)
                out.opmask = RegisterName(mask);
            out.zeroing = instruction.raw.evex.z != 0;
        }
        expected.push_back(std::move(out));
    }
    // Without an immediate the rounding has not been placed yet and goes to the end, as in "vaddps
    // zmm0, zmm1, zmm2, {rn-sae}".
    showRounding();
    return expected;
}

}  // namespace ferlo::diff
