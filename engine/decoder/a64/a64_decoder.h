#pragma once
// One A64 instruction in: what it is, its structured operands, and (by WriteText) its text in
// ARM's assembler syntax with the project's number style.
//
// Every A64 instruction is one little-endian 32-bit word. Decode reads the four bytes at
// `bytes` and returns 4, -1 when the word is no instruction we know (callers list it as "???"
// and go on by 4 bytes), or 0 when fewer than 4 bytes may be read (readLimit < 4).
// SVE and SME words are recognised, not taken apart: Kind Sve or Sme, one Immediate operand
// holding the word.

#include <cstddef>
#include <cstdint>

namespace ferlo::a64 {

inline constexpr std::uint32_t kInstructionLength = 4;
inline constexpr std::size_t kMaxOperands = 6;
inline constexpr std::size_t kTextCapacity = 96;

// What the words are, for callers that pick words apart by set.
enum class Kind : std::uint8_t { Base, FpSimd, Sve, Sme };

// How the instruction changes the flow; Target operands hold the direct destinations.
enum class Flow : std::uint8_t {
    Next,             // falls through only
    Jump,             // b
    ConditionalJump,  // b.cond, cbz, cbnz, tbz, tbnz
    Call,             // bl
    IndirectJump,     // br, braa, ...
    IndirectCall,     // blr, blraa, ...
    Return,           // ret, retaa, eret, ...
    Exception,        // brk, hlt, udf: traps that do not come back (svc, hvc, smc: Next)
};

enum class RegisterClass : std::uint8_t {
    None,
    X,    // x0..x30, 31 is xzr
    W,    // w0..w30, 31 is wzr
    XSp,  // x0..x30, 31 is sp
    WSp,  // w0..w30, 31 is wsp
    B,
    H,
    S,
    D,
    Q,       // scalar FP / SIMD views of v0..v31
    Vector,  // v0..v31 with an arrangement, or one element of it (lane >= 0)
};

// A vector register's arrangement; the element sizes alone (B, H, S, D) name the element of
// a lane operand or a list of single elements.
enum class Arrangement : std::uint8_t {
    None,
    B8,
    B16,
    H4,
    H8,
    S2,
    S4,
    D1,
    D2,
    Q1,
    B4,  // "4b": the dot product's element groups
    H2,  // "2h"
    B,
    H,
    S,
    D,
    Q,
};

// The shift or extend applied to a register or immediate operand.
enum class Shift : std::uint8_t {
    None,
    Lsl,
    Lsr,
    Asr,
    Ror,
    Msl,
    Uxtb,
    Uxth,
    Uxtw,
    Uxtx,
    Sxtb,
    Sxth,
    Sxtw,
    Sxtx,
};

enum class OperandKind : std::uint8_t {
    None,
    Register,         // regClass + reg (+ shift for the shifted and extended register forms)
    RegisterList,     // listCount vector registers from reg on (modulo 32), lane >= 0: one element
    Immediate,        // value (+ shift: "lsl #12", "msl #8")
    FloatImmediate,   // value: the 8-bit encoded constant (VFPExpandImm), shown as a decimal
    Memory,           // [base, offset | index, extend #amount], pre- or post-indexed
    Target,           // value: the address a PC-relative form names (branches, adr, adrp, literals)
    Condition,        // value: the condition code 0..15
    Name,             // name: a fixed word (prefetch, barrier, PSTATE field, sys operation)
    SystemRegister,   // value: op0:op1:CRn:CRm:op2 (bits 20:5); name when it has one
    ControlRegister,  // value: the n of sys's Cn / Cm
};

enum class AddressMode : std::uint8_t {
    Offset,     // [base, #offset] / [base, index]
    PreIndex,   // [base, #offset]!
    PostIndex,  // [base], #offset  or  [base], index
    Writeback,  // [base]!: the memory copy and set instructions move the base on
};

struct Operand {
    OperandKind kind = OperandKind::None;
    RegisterClass regClass = RegisterClass::None;  // Register; the list's elements are Vector
    std::uint8_t reg = 0;                          // Register, RegisterList: the (first) number
    Arrangement arrangement = Arrangement::None;   // Vector registers and lists
    std::int8_t lane = -1;                         // element index, or -1
    std::uint8_t listCount = 0;                    // RegisterList: 1..4
    Shift shift = Shift::None;
    std::uint8_t shiftAmount = 0;
    bool shiftAmountShown = false;  // an extend's "#0" written out (ldr x0, [x1, w2, uxtw #0])
    bool writeback = false;         // a Register the instruction moves on: "x2!" (cpyfp, setp)
    // Memory: the base is an X register or sp (regClass XSp, reg), the offset is value, the
    // index (if indexClass is set) indexReg with shift/shiftAmount as its extend.
    AddressMode mode = AddressMode::Offset;
    RegisterClass indexClass = RegisterClass::None;
    std::uint8_t indexReg = 0;
    std::int64_t value = 0;
    bool bitMask = false;        // an Immediate that is a bit pattern: shown unsigned
    const char* name = nullptr;  // Name operands; system registers with a name
};

struct Instruction {
    std::uint32_t word = 0;
    std::uint64_t address = 0;
    // Lower case; "sve" / "sme" for the words measured only. Some hold a fixed operand word
    // behind a blank, as the manual spells them: "bti c", "psb csync", "dc civac", "smstart za".
    const char* mnemonic = "";
    Kind kind = Kind::Base;
    Flow flow = Flow::Next;
    std::uint8_t operandCount = 0;
    Operand operands[kMaxOperands] = {};
};

// Decodes the word at bytes (readLimit bytes may be read) at `address`. Returns 4, -1 or 0.
std::int32_t Decode(const std::uint8_t* bytes, std::uint32_t readLimit, std::uint64_t address,
                    Instruction& out);

// Writes the instruction's text, zero-terminated, and returns its length (the longest, a tbx
// of four registers, has 58 characters). Numbers: see engine/decoder/a64/README.md.
std::size_t WriteText(const Instruction& instruction, char (&text)[kTextCapacity]);

}  // namespace ferlo::a64
