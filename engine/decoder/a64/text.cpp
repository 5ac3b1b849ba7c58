// The text stage: an Instruction in ARM's assembler syntax, numbers in the project's style
// (README.md): "#" and upper-case hexadecimal padded to 2, 4, 8 or 16 digits with "h" behind,
// a "-" before negative values; targets as 16-digit addresses; FP constants in decimal.

#include <cstdio>

#include "engine/decoder/a64/a64_decoder.h"

namespace ferlo::a64 {
namespace {

// Turns a decoded instruction into text in a caller's fixed-size buffer. WriteText puts the
// mnemonic and then passes each operand to PutOperand, which picks a helper by operand kind; all
// of them append through one Cursor, whose write position is the only shared state. The Cursor
// drops characters once the buffer is full, so the helpers need no length checks or error paths,
// and text that is too long is cut at the end. Finish has to come last, because nothing terminates
// the string before it.
class Cursor {
  public:
    // The end mark is the last byte of the array, not one past it, which leaves room for the
    // terminator that Finish writes.
    explicit Cursor(char (&text)[kTextCapacity])
        : begin_(text), p_(text), end_(text + kTextCapacity - 1) {}

    void Put(char c) {
        if (p_ < end_) *p_++ = c;
    }
    void Put(const char* s) {
        while (*s != '\0' && p_ < end_) *p_++ = *s++;
    }
    // Digits come out lowest first and are then put in reverse. The largest 64-bit value has
    // exactly 20 digits, and the do loop makes zero print as one "0".
    void PutDecimal(std::uint64_t value) {
        char digits[20];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) Put(digits[--count]);
    }
    // Prints exactly the given number of digits, highest first; higher bits that do not fit are
    // left out, so the caller picks a width that holds the value.
    void PutHex(std::uint64_t value, unsigned digits) {
        for (unsigned i = digits; i > 0; --i)
            Put("0123456789ABCDEF"[(value >> (4 * (i - 1))) & 0xFu]);
        Put('h');
    }
    // The smallest of 2, 4, 8 and 16 digits that holds the value.
    void PutNumber(std::uint64_t value) {
        // 255 gives "FFh", while 256 needs the next width and gives "0100h".
        const unsigned digits = value <= 0xFF          ? 2
                                : value <= 0xFFFF      ? 4
                                : value <= 0xFFFFFFFFu ? 8
                                                       : 16;
        PutHex(value, digits);
    }
    void PutSigned(std::int64_t value) {
        if (value < 0) {
            Put('-');
            // Negating after the cast to unsigned is defined even for the lowest 64-bit value,
            // whose positive counterpart does not fit a signed type. -16 becomes "-10h".
            PutNumber(0 - static_cast<std::uint64_t>(value));
        } else {
            PutNumber(static_cast<std::uint64_t>(value));
        }
    }
    void PutImmediate(std::int64_t value) {
        Put('#');
        PutSigned(value);
    }
    std::size_t Finish() {
        *p_ = '\0';
        return static_cast<std::size_t>(p_ - begin_);
    }

  private:
    char* begin_;
    char* p_;
    char* end_;
};

constexpr const char* kConditions[16] = {"eq", "ne", "hs", "lo", "mi", "pl", "vs", "vc",
                                         "hi", "ls", "ge", "lt", "gt", "le", "al", "nv"};

// Indexed by the numeric value of Shift, so both must keep the same order; kArrangements depends
// on Arrangement in the same way.
constexpr const char* kShifts[] = {"",     "lsl",  "lsr",  "asr",  "ror",  "msl",  "uxtb",
                                   "uxth", "uxtw", "uxtx", "sxtb", "sxth", "sxtw", "sxtx"};

constexpr const char* kArrangements[] = {"",   "8b", "16b", "4h", "8h", "2s", "4s", "1d", "2d",
                                         "1q", "4b", "2h",  "b",  "h",  "s",  "d",  "q"};

void PutRegister(Cursor& c, RegisterClass cls, unsigned number) {
    switch (cls) {
        case RegisterClass::X:
        case RegisterClass::XSp:
            // Number 31 has no numbered name: the class decides whether it reads as the zero
            // register or the stack pointer.
            if (number == 31) {
                c.Put(cls == RegisterClass::X ? "xzr" : "sp");
                return;
            }
            c.Put('x');
            break;
        case RegisterClass::W:
        case RegisterClass::WSp:
            if (number == 31) {
                c.Put(cls == RegisterClass::W ? "wzr" : "wsp");
                return;
            }
            c.Put('w');
            break;
        case RegisterClass::B:
            c.Put('b');
            break;
        case RegisterClass::H:
            c.Put('h');
            break;
        case RegisterClass::S:
            c.Put('s');
            break;
        case RegisterClass::D:
            c.Put('d');
            break;
        case RegisterClass::Q:
            c.Put('q');
            break;
        case RegisterClass::Vector:
        case RegisterClass::None:
            c.Put('v');
            break;
    }
    c.PutDecimal(number);
}

void PutVector(Cursor& c, unsigned number, Arrangement arrangement, int lane) {
    c.Put('v');
    c.PutDecimal(number);
    c.Put('.');
    c.Put(kArrangements[static_cast<unsigned>(arrangement)]);
    // A negative lane means the whole vector, and lane 0 is a real index that must be printed.
    if (lane >= 0) {
        c.Put('[');
        c.PutDecimal(static_cast<unsigned>(lane));
        c.Put(']');
    }
}

// ", lsl #amount", or ", uxtw" with the amount only when there is one (or it is asked for).
void PutShift(Cursor& c, const Operand& op) {
    if (op.shift == Shift::None) return;
    c.Put(", ");
    c.Put(kShifts[static_cast<unsigned>(op.shift)]);
    // Relies on the extends following all plain shifts in the enum. A plain shift prints its
    // amount even when it is zero.
    const bool extend = op.shift >= Shift::Uxtb;
    if (!extend || op.shiftAmount != 0 || op.shiftAmountShown) {
        c.Put(" #");
        c.PutNumber(op.shiftAmount);
    }
}

void PutMemory(Cursor& c, const Operand& op) {
    c.Put('[');
    PutRegister(c, RegisterClass::XSp, op.reg);
    // Post-indexing closes the bracket before the offset, as in "[x0], #10h", and returns early so
    // that the closing bracket below is not printed twice.
    if (op.mode == AddressMode::PostIndex) {
        c.Put("], ");
        if (op.indexClass != RegisterClass::None) {
            PutRegister(c, op.indexClass, op.indexReg);
        } else {
            c.PutImmediate(op.value);
        }
        return;
    }
    // An index register takes precedence over the immediate. A zero offset is dropped in the plain
    // form but kept with pre-indexing, giving "[x0, #00h]!", while Writeback prints no offset at
    // all: "[x0]!".
    if (op.indexClass != RegisterClass::None) {
        c.Put(", ");
        PutRegister(c, op.indexClass, op.indexReg);
        PutShift(c, op);
    } else if (op.mode != AddressMode::Writeback &&
               (op.value != 0 || op.mode == AddressMode::PreIndex)) {
        c.Put(", ");
        c.PutImmediate(op.value);
    }
    c.Put(']');
    if (op.mode == AddressMode::PreIndex || op.mode == AddressMode::Writeback) c.Put('!');
}

// VFPExpandImm of the 8-bit constant, in the shortest decimal that reads back the same.
// (-1: the #0.0 of the compares with zero.)
void PutFloat(Cursor& c, std::int64_t imm8) {
    if (imm8 < 0) {
        c.Put("#0.0");
        return;
    }
    const auto bits = static_cast<unsigned>(imm8);
    // Bits 6 to 4 hold the exponent with its top bit inverted. For 70h they are 7, 7 ^ 4 = 3 and 3
    // - 3 = 0, so the value is 1.0; for 00h, 0 ^ 4 = 4 gives exponent 1 and 2.0.
    const int exponent = static_cast<int>(((bits >> 4) & 7u) ^ 4u) - 3;  // -3 .. 4
    double value = (16.0 + (bits & 15u)) / 16.0;
    for (int i = 0; i < exponent; ++i) value *= 2;
    for (int i = 0; i > exponent; --i) value /= 2;
    if (bits & 0x80u) value = -value;
    char buffer[32];
    // Eight significant digits are enough for an exact result: the longest values, such as
    // 0.1328125, need seven.
    std::snprintf(buffer, sizeof buffer, "%.8g", value);
    c.Put('#');
    c.Put(buffer);
    // %g prints whole numbers without a point, so "2" gets ".0" added to still read as floating
    // point.
    bool point = false;
    for (const char* p = buffer; *p != '\0'; ++p) point = point || *p == '.' || *p == 'e';
    if (!point) c.Put(".0");
}

void PutSystemRegister(Cursor& c, const Operand& op) {
    if (op.name != nullptr) {
        c.Put(op.name);
        return;
    }
    // Without a name, the register is spelled from its packed fields, of 3, 4, 4 and 3 bits below
    // the topmost one. C212h splits into 3, 0, 4, 2 and 2 and prints as "S3_0_C4_C2_2".
    const auto key = static_cast<std::uint32_t>(op.value);
    c.Put('S');
    c.PutDecimal(key >> 14);
    c.Put('_');
    c.PutDecimal((key >> 11) & 7u);
    c.Put("_C");
    c.PutDecimal((key >> 7) & 15u);
    c.Put("_C");
    c.PutDecimal((key >> 3) & 15u);
    c.Put('_');
    c.PutDecimal(key & 7u);
}

void PutList(Cursor& c, const Operand& op) {
    c.Put('{');
    for (unsigned i = 0; i < op.listCount; ++i) {
        if (i != 0) c.Put(", ");
        // Register numbers wrap, so a list of two that starts at v31 continues with v0.
        PutVector(c, (op.reg + i) & 31u, op.arrangement, -1);
    }
    c.Put('}');
    if (op.lane >= 0) {
        c.Put('[');
        c.PutDecimal(static_cast<unsigned>(op.lane));
        c.Put(']');
    }
}

void PutOperand(Cursor& c, const Operand& op) {
    switch (op.kind) {
        case OperandKind::None:
            break;
        case OperandKind::Register:
            if (op.regClass == RegisterClass::Vector) {
                PutVector(c, op.reg, op.arrangement, op.lane);
            } else {
                PutRegister(c, op.regClass, op.reg);
            }
            if (op.writeback) c.Put('!');
            PutShift(c, op);
            break;
        case OperandKind::RegisterList:
            PutList(c, op);
            break;
        case OperandKind::Immediate:
            // A bit mask is shown as its unsigned pattern: -16 prints as "#FFFFFFFFFFFFFFF0h" here
            // and as "#-10h" in the other branch.
            if (op.bitMask) {
                c.Put('#');
                c.PutNumber(static_cast<std::uint64_t>(op.value));
            } else {
                c.PutImmediate(op.value);
            }
            PutShift(c, op);
            break;
        case OperandKind::FloatImmediate:
            PutFloat(c, op.value);
            break;
        case OperandKind::Memory:
            PutMemory(c, op);
            break;
        case OperandKind::Target:
            c.PutHex(static_cast<std::uint64_t>(op.value), 16);
            break;
        case OperandKind::Condition:
            // The mask keeps the index inside the 16 entries whatever the operand holds.
            c.Put(kConditions[op.value & 15]);
            break;
        case OperandKind::Name:
            c.Put(op.name);
            break;
        case OperandKind::SystemRegister:
            PutSystemRegister(c, op);
            break;
        case OperandKind::ControlRegister:
            c.Put('c');
            c.PutDecimal(static_cast<std::uint64_t>(op.value));
            break;
    }
}

}  // namespace

// Returns the length without the terminator, at most kTextCapacity - 1. A result of that size may
// be a cut text, which is not reported separately.
std::size_t WriteText(const Instruction& instruction, char (&text)[kTextCapacity]) {
    Cursor c(text);
    c.Put(instruction.mnemonic);
    for (unsigned i = 0; i < instruction.operandCount; ++i) {
        c.Put(i == 0 ? " " : ", ");
        PutOperand(c, instruction.operands[i]);
    }
    return c.Finish();
}

}  // namespace ferlo::a64
