// Operands of the general-purpose instructions: registers, shifts and extends, immediates,
// PC-relative targets, system operands and the load / store address forms. The FP and SIMD
// codes go on to operands_vector.cpp.

#include "engine/decoder/a64/fields.h"
#include "engine/decoder/a64/operands_vector.h"
#include "engine/decoder/a64/system_names.h"

namespace ferlo::a64::detail {
namespace {

// Turns the bit fields of an instruction word into one Operand, as the operand code of an encoding
// row asks. BuildOperand is the entry: its switch reads the fields and mostly hands them to a
// small helper that sets the operand's kind and returns Ok. The helpers set only what differs from
// a default Operand, so the caller must pass in a fresh one. Fail makes the decoder give up the
// row and try the next, which is how reserved field values are kept out; Skip drops just the
// operand. DecodeBitMask also serves the decoder's guard for orr shown as mov.
Built Register(Operand& out, RegisterClass cls, std::uint32_t number) {
    out.kind = OperandKind::Register;
    out.regClass = cls;
    out.reg = static_cast<std::uint8_t>(number);
    return Built::Ok;
}

Built Immediate(Operand& out, std::int64_t value) {
    out.kind = OperandKind::Immediate;
    out.value = value;
    return Built::Ok;
}

Built Target(Operand& out, std::uint64_t value) {
    out.kind = OperandKind::Target;
    out.value = static_cast<std::int64_t>(value);
    return Built::Ok;
}

Built Name(Operand& out, const char* name) {
    out.kind = OperandKind::Name;
    out.name = name;
    return Built::Ok;
}

// The base is the Rn field (9:5) in every form built here, with 31 read as sp. The offset must
// already be in bytes; an index register is added by the caller.
Built Memory(Operand& out, std::uint32_t word, std::int64_t offset, AddressMode mode) {
    out.kind = OperandKind::Memory;
    out.regClass = RegisterClass::XSp;
    out.reg = static_cast<std::uint8_t>(Bits(word, 5, 5));
    out.value = offset;
    out.mode = mode;
    return Built::Ok;
}

RegisterClass BySf(std::uint32_t word, RegisterClass w, RegisterClass x) {
    return Bit(word, 31) ? x : w;
}

// The bytes one load or store moves: size (31:30), and for SIMD & FP registers (V, bit 26)
// 16 when opc<1> (bit 23) is set with size 00.
unsigned AccessSize(std::uint32_t word) {
    const unsigned size = Bits(word, 30, 2);
    // Without this case a q register would count as one byte. With it, imm12 2 of a q load gives
    // offset 32.
    if (Bit(word, 26) && size == 0 && Bit(word, 23)) return 16;
    return 1u << size;
}

// Load / store pair: opc (31:30) gives 4 or 8 bytes (16 for SIMD & FP q, and for stgp).
unsigned PairSize(std::uint32_t word) {
    const unsigned opc = Bits(word, 30, 2);
    if (Bit(word, 26)) return 4u << opc;
    if (opc == 1 && !Bit(word, 22)) return 16;  // stgp
    // opc 1 that gets here is the load ldpsw, which reads two 4-byte words although it fills X
    // registers.
    return opc == 2 ? 8 : 4;
}

// Rounds down, and gives 0 for 0 as well as for 1. The access sizes passed in are powers of two: 8
// gives 3, 16 gives 4.
unsigned Log2(unsigned value) {
    unsigned log = 0;
    while (value > 1) {
        value >>= 1;
        ++log;
    }
    return log;
}

// The 32-bit forms of the bitfield and extract instructions need N = 0 and immr, imms < 32;
// the 64-bit forms N = 1.
bool BitfieldFieldsValid(std::uint32_t word) {
    const bool sf = Bit(word, 31);
    if (Bit(word, 22) != sf) return false;
    return sf || (Bits(word, 16, 6) < 32 && Bits(word, 10, 6) < 32);
}

Built ShiftedRegister(Operand& out, std::uint32_t word) {
    const std::uint32_t shift = Bits(word, 22, 2);
    const std::uint32_t amount = Bits(word, 10, 6);
    const bool sf = Bit(word, 31);
    if (!sf && amount >= 32) return Built::Fail;
    // Add / subtract (bit 24 set) have no ror; the logical forms have.
    if (shift == 3 && Bit(word, 24)) return Built::Fail;
    Register(out, BySf(word, RegisterClass::W, RegisterClass::X), Bits(word, 16, 5));
    static constexpr Shift kShifts[4] = {Shift::Lsl, Shift::Lsr, Shift::Asr, Shift::Ror};
    // Only lsl #0 is left as a plain register. A shift of another type with amount 0, such as lsr
    // #0, is a different encoding and keeps its shift.
    if (shift != 0 || amount != 0) {
        out.shift = kShifts[shift];
        out.shiftAmount = static_cast<std::uint8_t>(amount);
    }
    return Built::Ok;
}

// Indexed by the option field (15:13), so the order must stay that of the encoding. RegisterOffset
// handles option 3 itself, because uxtx is written as lsl there.
constexpr Shift kExtends[8] = {Shift::Uxtb, Shift::Uxth, Shift::Uxtw, Shift::Uxtx,
                               Shift::Sxtb, Shift::Sxth, Shift::Sxtw, Shift::Sxtx};

// Add / subtract (extended register). With sp as Rd or Rn (wsp in 32-bit forms) uxtx (uxtw)
// is written as lsl, and left out with amount 0.
Built ExtendedRegister(Operand& out, std::uint32_t word) {
    const std::uint32_t option = Bits(word, 13, 3);
    const std::uint32_t amount = Bits(word, 10, 3);
    // The field can hold 0 to 7, but only shifts up to 4 are allocated.
    if (amount > 4) return Built::Fail;
    const bool sf = Bit(word, 31);
    // Only uxtx (3) and sxtx (7) read a whole X register, and only in the 64-bit form; the
    // narrower extends name a W register.
    Register(out, sf && (option & 3u) == 3 ? RegisterClass::X : RegisterClass::W,
             Bits(word, 16, 5));
    const bool rdIsSp = Bits(word, 0, 5) == 31 && !Bit(word, 29);  // adds / subs: Rd is xzr
    const bool spInvolved = rdIsSp || Bits(word, 5, 5) == 31;
    // The option that extends nothing is 3 for 64 bits and 2 for 32 bits. So add x0, sp, x1 with
    // option 3 gets no shift at amount 0 and lsl #2 at amount 2; other options keep their extend,
    // even with sp.
    if (spInvolved && option == (sf ? 3u : 2u)) {
        if (amount != 0) {
            out.shift = Shift::Lsl;
            out.shiftAmount = static_cast<std::uint8_t>(amount);
        }
        return Built::Ok;
    }
    out.shift = kExtends[option];
    out.shiftAmount = static_cast<std::uint8_t>(amount);
    return Built::Ok;
}

// [Xn|SP, Rm{, extend {#amount}}]: option 011 is lsl, written only with S; 010, 110 and 111
// are uxtw, sxtw, sxtx; the others are reserved.
Built RegisterOffset(Operand& out, std::uint32_t word) {
    const std::uint32_t option = Bits(word, 13, 3);
    if ((option & 2u) == 0) return Built::Fail;
    Memory(out, word, 0, AddressMode::Offset);
    // The low bit of option tells the index width: 2 and 6 take a W register, 3 and 7 an X
    // register.
    out.indexClass = (option & 1u) ? RegisterClass::X : RegisterClass::W;
    out.indexReg = static_cast<std::uint8_t>(Bits(word, 16, 5));
    const bool s = Bit(word, 12);
    // S selects a shift by the access size: 3 for an 8-byte load. For a byte load the amount is 0
    // with S set or clear, so shiftAmountShown has to carry S to keep the two encodings apart in
    // the text.
    const auto amount = static_cast<std::uint8_t>(s ? Log2(AccessSize(word)) : 0);
    if (option == 3) {
        if (s) {
            out.shift = Shift::Lsl;
            out.shiftAmount = amount;
            out.shiftAmountShown = true;
        }
        return Built::Ok;
    }
    out.shift = kExtends[option];
    out.shiftAmount = amount;
    out.shiftAmountShown = s;
    return Built::Ok;
}

Built Pair(Operand& out, std::uint32_t word, AddressMode mode) {
    // The 7-bit field counts in units of one register's access: 0x7E is -2, which for a pair of X
    // registers is offset -16.
    const std::int64_t offset = SignExtend(Bits(word, 15, 7), 7) * PairSize(word);
    return Memory(out, word, offset, mode);
}

// sys: the at / dc / ic / tlbi operations by op1:CRn:CRm:op2 (Xt as the operation needs it).
const SysOperation* SysAlias(std::uint32_t word) {
    return FindSysOperation(Bits(word, 5, 14));
}

}  // namespace

// Works out a run of s + 1 ones in an element of 2 to 64 bits, turns it right by r and repeats it
// over the register. With n 0, immr 1 and imms 0x33, the highest set bit of combined (0x0C) is bit
// 3, so the element has 8 bits; s is 3, the run 0x0F turns into 0x87, and a 32-bit register gets
// 0x87878787.
bool DecodeBitMask(std::uint32_t n, std::uint32_t immr, std::uint32_t imms, unsigned width,
                   std::uint64_t& value) {
    // N set means a 64-bit element, which a 32-bit register cannot hold.
    if (width == 32 && n != 0) return false;
    const std::uint32_t combined = n << 6 | (~imms & 0x3Fu);
    // The search for the highest set bit below needs one to find; with none, length would run past
    // 0.
    if (combined == 0) return false;
    unsigned length = 6;
    while ((combined & (1u << length)) == 0) --length;
    const unsigned size = 1u << length;
    const std::uint32_t levels = size - 1;
    const std::uint32_t s = imms & levels;
    // An element of all ones is reserved. Refusing it also rules out 1-bit elements, where s and
    // levels are both 0, and keeps the shift by s + 1 below 64.
    if (s == levels) return false;
    const std::uint32_t r = immr & levels;
    std::uint64_t element = (std::uint64_t{1} << (s + 1)) - 1;
    // A 64-bit element needs its own case, since shifting a 64-bit value by 64 is undefined.
    const std::uint64_t sizeMask = size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
    // r 0 is left out for the same reason: size - r would be 64 for the widest element. The mask
    // drops the bits that the left shift pushes past the element.
    if (r != 0) element = ((element >> r) | (element << (size - r))) & sizeMask;
    // Each pass doubles the filled part, so an 8-bit element reaches 64 bits in three passes.
    for (unsigned filled = size; filled < width; filled *= 2) element |= element << filled;
    value = width == 32 ? element & 0xFFFFFFFFu : element;
    return true;
}

Built BuildOperand(Op op, std::uint32_t word, std::uint64_t address, Operand& out) {
    using enum Op;
    const std::uint32_t d = Bits(word, 0, 5);
    const std::uint32_t n = Bits(word, 5, 5);
    const std::uint32_t m = Bits(word, 16, 5);
    const std::uint32_t a = Bits(word, 10, 5);
    const unsigned width = Bit(word, 31) ? 64 : 32;
    switch (op) {
        case Rd:
            return Register(out, BySf(word, RegisterClass::W, RegisterClass::X), d);
        case Rn:
            return Register(out, BySf(word, RegisterClass::W, RegisterClass::X), n);
        case Rm:
            return Register(out, BySf(word, RegisterClass::W, RegisterClass::X), m);
        case Ra:
            return Register(out, BySf(word, RegisterClass::W, RegisterClass::X), a);
        case RdSp:
            return Register(out, BySf(word, RegisterClass::WSp, RegisterClass::XSp), d);
        case RnSp:
            return Register(out, BySf(word, RegisterClass::WSp, RegisterClass::XSp), n);
        case Wd:
        case Wt:
            return Register(out, RegisterClass::W, d);
        case Wn:
            return Register(out, RegisterClass::W, n);
        case Wm:
        case Ws:
            return Register(out, RegisterClass::W, m);
        case Wt2:
            return Register(out, RegisterClass::W, a);
        case Xd:
        case Xt:
            return Register(out, RegisterClass::X, d);
        case Xn:
            return Register(out, RegisterClass::X, n);
        case Xm:
        case Xs:
            return Register(out, RegisterClass::X, m);
        case Xa:
        case Xt2:
            return Register(out, RegisterClass::X, a);
        case XdSp:
        case XtSp:
            return Register(out, RegisterClass::XSp, d);
        case XnSp:
            return Register(out, RegisterClass::XSp, n);
        case XmSp:
            return Register(out, RegisterClass::XSp, m);
        // casp: Rs and Rt name even registers, each with the next one.
        case Ws1:
        case Xs1:
            // Both parities are tested here, for the register after Rs. Wt1 and Xt1 do not test
            // again, so a row that uses them needs Ws1 or Xs1 too.
            if ((m & 1u) != 0 || (d & 1u) != 0) return Built::Fail;
            return Register(out, op == Ws1 ? RegisterClass::W : RegisterClass::X, m + 1);
        case Wt1:
            return Register(out, RegisterClass::W, d + 1);
        case Xt1:
            return Register(out, RegisterClass::X, d + 1);
        case XtEight:
            // The operand stands for eight registers in a row, so 22 is the last start that ends
            // at x29.
            if ((d & 1u) != 0 || d > 22) return Built::Fail;
            return Register(out, RegisterClass::X, d);
        case RtB5:
            // b5 lies in bit 31, the place of sf, so the same choice serves: bits 32 to 63 can
            // only be tested in an X register.
            return Register(out, BySf(word, RegisterClass::W, RegisterClass::X), d);
        case RmShifted:
            return ShiftedRegister(out, word);
        case RmExtended:
            return ExtendedRegister(out, word);
        case Cond:
            out.kind = OperandKind::Condition;
            out.value = Bits(word, 12, 4);
            return Built::Ok;
        case InvCond:
            out.kind = OperandKind::Condition;
            // Conditions come in pairs that differ in the low bit: a csinc on ne (1) is shown as
            // cset eq (0). The cond guards keep out al and nv, which have no useful opposite.
            out.value = Bits(word, 12, 4) ^ 1u;
            return Built::Ok;
        case AddImm:
            Immediate(out, Bits(word, 10, 12));
            // The immediate stays unscaled beside its shift: imm12 1 with sh set is #1, lsl #12,
            // meaning 4096.
            if (Bit(word, 22)) {
                out.shift = Shift::Lsl;
                out.shiftAmount = 12;
            }
            return Built::Ok;
        case LogImm: {
            std::uint64_t value = 0;
            if (!DecodeBitMask(Bits(word, 22, 1), Bits(word, 16, 6), Bits(word, 10, 6), width,
                               value)) {
                return Built::Fail;
            }
            out.kind = OperandKind::Immediate;
            out.value = static_cast<std::int64_t>(value);
            // Marks the value as a bit pattern, since a 64-bit mask with its top bit set is
            // negative in the signed value field.
            out.bitMask = true;
            return Built::Ok;
        }
        case MovImm: {
            const std::uint32_t hw = Bits(word, 21, 2);
            // A 32-bit register has only two 16-bit halves, so hw 2 and 3 are reserved.
            if (width == 32 && hw >= 2) return Built::Fail;
            Immediate(out, Bits(word, 5, 16));
            if (hw != 0) {
                out.shift = Shift::Lsl;
                out.shiftAmount = static_cast<std::uint8_t>(hw * 16);
            }
            return Built::Ok;
        }
        case MovzValue:
        case MovnValue: {
            const std::uint32_t hw = Bits(word, 21, 2);
            if (width == 32 && hw >= 2) return Built::Fail;
            std::uint64_t value = std::uint64_t{Bits(word, 5, 16)} << (hw * 16);
            if (op == MovnValue) value = ~value;
            // The 32-bit result is cut to the register and then read as signed: movn w0, #0 gives
            // 0xFFFFFFFF, which becomes -1.
            return Immediate(out, width == 32 ? SignExtend(value & 0xFFFFFFFFu, 32)
                                              : static_cast<std::int64_t>(value));
        }
        case Immr:
            if (!BitfieldFieldsValid(word)) return Built::Fail;
            return Immediate(out, Bits(word, 16, 6));
        case ShiftLeftAmount:
            if (!BitfieldFieldsValid(word)) return Built::Fail;
            // Undoes the encoding that Guard::ShiftLeft recognises: imms 28 in a 32-bit form is
            // lsl #3.
            return Immediate(out, width - 1 - Bits(word, 10, 6));
        case InsertLsb:
            if (!BitfieldFieldsValid(word)) return Built::Fail;
            // The mask turns immr 0 into position 0 instead of width, a case Guard::InsertZero
            // lets through. immr 28 in a 32-bit form gives 4.
            return Immediate(out, (width - Bits(word, 16, 6)) & (width - 1));
        case InsertWidth:
            if (!BitfieldFieldsValid(word)) return Built::Fail;
            return Immediate(out, Bits(word, 10, 6) + 1);
        case ExtractWidth:
            if (!BitfieldFieldsValid(word)) return Built::Fail;
            // Subtracted as signed 64-bit numbers, so no unsigned wrap can occur. immr 4 with imms
            // 11 is a field of 8 bits.
            return Immediate(out, std::int64_t{Bits(word, 10, 6)} - Bits(word, 16, 6) + 1);
        case ExtrLsb:
            // N must equal sf, and in the 32-bit form the top bit of imms must be clear, which
            // keeps the position below 32.
            if (Bit(word, 22) != (width == 64) || (width == 32 && Bit(word, 15))) {
                return Built::Fail;
            }
            return Immediate(out, Bits(word, 10, 6));
        case Imm16:
            return Immediate(out, Bits(word, 5, 16));
        case Udf16:
            return Immediate(out, Bits(word, 0, 16));
        case HintImm:
            return Immediate(out, Bits(word, 5, 7));
        case CrmImm:
            return Immediate(out, Bits(word, 8, 4));
        case BarrierOption: {
            const std::uint32_t crm = Bits(word, 8, 4);
            if (const char* name = BarrierName(crm)) return Name(out, name);
            return Immediate(out, crm);
        }
        case BarrierNxs: {
            static constexpr const char* kNames[4] = {"oshnxs", "nshnxs", "ishnxs", "synxs"};
            return Name(out, kNames[Bits(word, 10, 2)]);
        }
        case TestBit:
            // b5 is the high bit of a 6-bit number: b5 1 with b40 1 tests bit 33.
            return Immediate(out, Bits(word, 31, 1) << 5 | Bits(word, 19, 5));
        case Nzcv:
            return Immediate(out, Bits(word, 0, 4));
        case CcmpImm:
            return Immediate(out, m);
        case RmifShift:
            return Immediate(out, Bits(word, 15, 6));
        case RmifMask:
            return Immediate(out, Bits(word, 0, 4));
        case TagOffset:
            return Immediate(out, std::int64_t{Bits(word, 16, 6)} << 4);
        case TagCount:
            return Immediate(out, Bits(word, 10, 4));
        case Branch26:
            // The offset counts instructions, hence the factor 4. The sum is unsigned and wraps,
            // so a backward branch works: a field of all ones is -1 and names address - 4.
            return Target(
                out, address + static_cast<std::uint64_t>(SignExtend(Bits(word, 0, 26), 26) * 4));
        case Branch19:
        case LiteralTarget:
            return Target(
                out, address + static_cast<std::uint64_t>(SignExtend(Bits(word, 5, 19), 19) * 4));
        case Branch14:
            return Target(
                out, address + static_cast<std::uint64_t>(SignExtend(Bits(word, 5, 14), 14) * 4));
        case AdrTarget:
            // The low two bits lie apart in 30:29. adr counts bytes, so nothing is scaled, and the
            // reach is 1 MiB either way.
            return Target(out, address + static_cast<std::uint64_t>(SignExtend(
                                             Bits(word, 5, 19) << 2 | Bits(word, 29, 2), 21)));
        case AdrpTarget:
            // Counts 4 KiB pages from the page that holds the instruction, so the address loses
            // its low 12 bits first: at 0x401234 an immediate of 1 names 0x402000.
            return Target(
                out, (address & ~std::uint64_t{0xFFF}) +
                         static_cast<std::uint64_t>(
                             SignExtend(Bits(word, 5, 19) << 2 | Bits(word, 29, 2), 21) * 4096));
        case SysReg: {
            out.kind = OperandKind::SystemRegister;
            out.value = Bits(word, 5, 16);
            // Bit 21 is set for mrs and clear for msr, so the second argument is true when the
            // register is written.
            out.name = SystemRegisterName(Bits(word, 5, 16), !Bit(word, 21));
            return Built::Ok;
        }
        case PstateField: {
            // op1 (18:16) goes above op2 (7:5) to make one key: SSBS, with op1 3 and op2 1, is
            // 0x19.
            const std::uint32_t field = Bits(word, 16, 3) << 3 | Bits(word, 5, 3);
            const char* name = PstateFieldName(field);
            // UAO, PAN and SSBS take 0 or 1; the others all four bits of CRm.
            const bool oneBit = field == 0x03 || field == 0x04 || field == 0x19;
            if (name == nullptr || (oneBit && Bits(word, 8, 4) > 1)) return Built::Fail;
            return Name(out, name);
        }
        case SysOp1:
            return Immediate(out, Bits(word, 16, 3));
        case SysCn:
            out.kind = OperandKind::ControlRegister;
            out.value = Bits(word, 12, 4);
            return Built::Ok;
        case SysCm:
            out.kind = OperandKind::ControlRegister;
            out.value = Bits(word, 8, 4);
            return Built::Ok;
        case SysOp2:
            return Immediate(out, Bits(word, 5, 3));
        case SysAliasName:
            // The lookup result is used without a null test. A row with this code or SysAliasXt
            // must carry Guard::SysAlias, which has already found the same operation.
            return Name(out, SysAlias(word)->operation);
        case SysAliasXt:  // as the operation takes it
            return SysAlias(word)->rt == SysRegister::Taken ? Register(out, RegisterClass::X, d)
                                                            : Built::Skip;
        case SysXtOptional:
            // Register 31 is what sys encodes when no register is given, so the operand is dropped
            // and the count is one less.
            return d != 31 ? Register(out, RegisterClass::X, d) : Built::Skip;
        case MemBase:
            return Memory(out, word, 0, AddressMode::Offset);
        case MemU12:
            // The field is unsigned and counts accesses: imm12 3 of an X register load is offset
            // 24. The simm9 forms below count bytes instead, from -256 to 255.
            return Memory(out, word, std::int64_t{Bits(word, 10, 12)} * AccessSize(word),
                          AddressMode::Offset);
        case MemS9:
            return Memory(out, word, SignExtend(Bits(word, 12, 9), 9), AddressMode::Offset);
        case MemS9Pre:
            return Memory(out, word, SignExtend(Bits(word, 12, 9), 9), AddressMode::PreIndex);
        case MemS9Post:
            return Memory(out, word, SignExtend(Bits(word, 12, 9), 9), AddressMode::PostIndex);
        case MemRegister:
            return RegisterOffset(out, word);
        case MemPair:
            return Pair(out, word, AddressMode::Offset);
        case MemPairPre:
            return Pair(out, word, AddressMode::PreIndex);
        case MemPairPost:
            return Pair(out, word, AddressMode::PostIndex);
        case MemPac:
            // Bit 22 is the sign above the nine bits in 20:12. The ten bits count 8-byte units,
            // giving -4096 to 4088.
            return Memory(out, word, SignExtend(Bits(word, 22, 1) << 9 | Bits(word, 12, 9), 10) * 8,
                          Bit(word, 11) ? AddressMode::PreIndex : AddressMode::Offset);
        case MemTag: {
            static constexpr AddressMode kModes[4] = {AddressMode::Offset, AddressMode::PostIndex,
                                                      AddressMode::Offset, AddressMode::PreIndex};
            // Offsets count 16-byte tag granules. Bits 11:10 pick the mode: 1 post-indexed, 2
            // plain offset, 3 pre-indexed.
            return Memory(out, word, SignExtend(Bits(word, 12, 9), 9) * 16,
                          kModes[Bits(word, 10, 2)]);
        }
        // Memory copy and set: Rd, Rs and Rn, moved on by the instruction; three registers
        // apart; Rd is no 31, nor is Rs of a copy (a count or a value to set may be xzr).
        case MopsDestination: {
            // Bits 23:22 equal to 3 mark the set forms, whose Rs is a value and not an address.
            const bool set = Bits(word, 22, 2) == 3;
            if (d == 31 || d == n || m == d || m == n || (!set && m == 31)) {
                return Built::Fail;
            }
            // The register checks for all three operands are done here only; MopsSource and
            // MopsCount accept what they find, so their rows must also list MopsDestination.
            [[fallthrough]];
        }
        case MopsSource:
            out.kind = OperandKind::Memory;
            out.regClass = RegisterClass::XSp;
            out.reg = static_cast<std::uint8_t>(op == MopsDestination ? d : m);
            out.mode = AddressMode::Writeback;
            return Built::Ok;
        case MopsCount:
            Register(out, RegisterClass::X, n);
            out.writeback = true;
            return Built::Ok;
        case PrfOp: {
            if (const char* name = PrefetchName(d)) return Name(out, name);
            return Immediate(out, d);
        }
        case Word:
            Immediate(out, word);
            out.bitMask = true;
            return Built::Ok;
        default:
            // Also takes the codes made by Reg and List, which have no enumerators of their own;
            // Op's fixed underlying type lets it hold them.
            return BuildVectorOperand(op, word, address, out);
    }
}

}  // namespace ferlo::a64::detail
