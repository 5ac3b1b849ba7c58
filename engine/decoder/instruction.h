#pragma once
// One decoded instruction: what the decoding stages found, and all the text writer reads.

#include <cstdint>

#include "engine/decoder/opcode_table.h"

namespace ferlo::decoder {

// How the instruction is encoded: legacy (with the 0F maps' escapes), VEX (C4 / C5) or EVEX (62).
enum class Encoding : std::uint8_t { Legacy, Vex, Evex };

struct Instruction {
    const Entry* entry = nullptr;  // the instruction's cell
    const Op* ops = nullptr;       // its operand codes (from the cell or a selector above it)
    std::uint64_t address = 0;
    std::uint64_t imm[2] = {0, 0};  // immediates in operand order, as stored (zero-extended)
    std::uint64_t disp = 0;         // displacement or direct offset, as stored (zero-extended)
    std::uint16_t marks = 0;        // the marks of the cell and its selectors
    std::uint8_t length = 0;
    std::uint8_t opcode = 0;  // last opcode byte (register number of the Z operands)
    std::uint8_t operandSize = 32;
    std::uint8_t addressSize = 32;
    std::uint8_t dispSize = 0;  // bytes
    std::uint8_t rex = 0;       // the REX byte that counts, or 0
    std::uint8_t modrm = 0;
    std::uint8_t sib = 0;
    bool is64 = false;
    bool extended = false;  // the extended instruction set is asked for
    bool hasModrm = false;
    bool hasSib = false;
    bool prefixLock = false;
    bool prefixRep = false;    // F3
    bool prefixRepne = false;  // F2
    bool prefixDs = false;     // 3E
    bool prefixFs = false;
    bool prefixOperandSize = false;  // 66, unless consumed as a mandatory prefix
    bool prefixAddressSize = false;  // 67
    std::uint8_t lastRepPrefix = 0;  // F2 or F3, whichever came last, or 0
    // VEX and EVEX. R, X, B and W go into `rex` as a REX prefix would hold them.
    Encoding encoding = Encoding::Legacy;
    std::uint16_t rules = 0;           // the VectorRule bits of the cell and its selectors
    std::uint8_t vectorLength = 0;     // 0, 1, 2: 128, 256, 512 bits
    std::uint8_t vvvv = 0;             // vvvv (and EVEX.V') as a number: 1111 is 0
    std::uint8_t opmask = 0;           // EVEX.aaa
    std::uint8_t roundingControl = 0;  // EVEX.L'L, the rounding when EVEX.b is set on registers
    bool regHigh = false;              // EVEX.R': ModRM.reg names register 16-31
    bool vvvvHigh = false;             // EVEX.V': vvvv, or a vector index, names register 16-31
    bool zeroing = false;              // EVEX.z
    bool evexB = false;                // EVEX.b: broadcast, or rounding / SAE on a register form

    unsigned Mod() const { return modrm >> 6; }
    unsigned RegField() const { return (modrm >> 3) & 7u; }
    unsigned RmField() const { return modrm & 7u; }
    bool RexW() const { return (rex & 8u) != 0; }
    bool RexR() const { return (rex & 4u) != 0; }
    bool RexX() const { return (rex & 2u) != 0; }
    bool RexB() const { return (rex & 1u) != 0; }
    bool Vector() const { return encoding != Encoding::Legacy; }
    // The register vvvv names: 32-bit code ignores its top bit.
    unsigned VvvvRegister() const { return is64 ? vvvv : vvvv & 7u; }
    bool Evex() const { return encoding == Encoding::Evex; }
};

}  // namespace ferlo::decoder
