#pragma once
// Our decoder of CIL, the instructions of managed methods (ECMA-335 partition III): every
// one-byte opcode and the FE-prefixed ones, each with its operand in structured form (an
// immediate, a local or argument index, a branch target, a metadata token, a switch table),
// so that callers name tokens from the metadata and compare operands by what they are.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ferlo::decoder::il {

enum class Operand : std::uint8_t {
    None,
    Int8,      // ldc.i4.s
    UInt8,     // a short argument or local index, unaligned., no.
    UInt16,    // a long argument or local index (FE-prefixed)
    Int32,     // ldc.i4
    Int64,     // ldc.i8
    Float32,   // ldc.r4
    Float64,   // ldc.r8
    Branch8,   // a short branch: its target in `target`
    Branch32,  // a long branch
    Token,     // a metadata token (a method, field, type, signature)
    String,    // ldstr: a #US token (0x70...)
    Switch,    // a table of `count` 32-bit branches; SwitchTarget reads them
};

struct Instruction {
    std::uint32_t offset = 0;  // from the start of the method's code
    std::uint32_t length = 0;
    std::uint16_t opcode = 0;  // one byte, or 0xFE00 | the second byte
    std::string_view mnemonic;
    Operand operand = Operand::None;
    std::int64_t value = 0;    // an immediate, an index, a token; the bits of a real
    double real = 0;           // ldc.r4, ldc.r8
    std::uint32_t target = 0;  // a branch's target offset (may lie outside the code)
    std::uint32_t count = 0;   // a switch's targets
};

// The instruction at `offset` of `code`; none for an opcode CIL does not have, or one whose
// operand the code ends inside.
std::optional<Instruction> Decode(std::span<const std::uint8_t> code, std::uint32_t offset);

// Target `index` (< count) of a switch decoded from the same code.
std::uint32_t SwitchTarget(std::span<const std::uint8_t> code, const Instruction& sw,
                           std::uint32_t index);

// The constant a constant-loading instruction pushes (ldc.i4.m1 .. ldc.i4.8, ldc.i4.s,
// ldc.i4, ldc.i8), none for any other.
std::optional<std::int64_t> IntegerConstant(const Instruction& instruction);

}  // namespace ferlo::decoder::il
