/*
 * Decodes one CIL instruction at a time from a method's code bytes. Decode looks the opcode up in
 * the opcode tables, whose operand kind sets how many bytes follow and how they are widened, and
 * returns nothing when the code ends too early. It holds no state: a caller steps forward by
 * adding length to offset. SwitchTarget reads the table entries that Decode only measures, so it
 * needs the same code and an Instruction that Decode returned for it.
 */
#include "engine/decoder/il/il_decoder.h"

#include <bit>
#include <cstring>

#include "engine/decoder/il/il_opcodes.h"

namespace ferlo::decoder::il {

namespace {

// Does no bounds check, so the caller must know that at + width lies within the code. Width 0
// gives 0.
std::uint64_t ReadLittle(std::span<const std::uint8_t> code, std::uint32_t at, unsigned width) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value |= std::uint64_t{code[at + i]} << (8 * i);
    return value;
}

// Bytes of the operand that follows the opcode; a switch's count alone.
unsigned OperandWidth(Operand operand) {
    switch (operand) {
        case Operand::None:
            return 0;
        case Operand::Int8:
        case Operand::UInt8:
        case Operand::Branch8:
            return 1;
        case Operand::UInt16:
            return 2;
        case Operand::Int32:
        case Operand::Float32:
        case Operand::Branch32:
        case Operand::Token:
        case Operand::String:
        case Operand::Switch:
            return 4;
        case Operand::Int64:
        case Operand::Float64:
            return 8;
    }
    return 0;
}

}  // namespace

std::optional<Instruction> Decode(std::span<const std::uint8_t> code, std::uint32_t offset) {
    if (offset >= code.size()) return std::nullopt;
    Instruction in;
    in.offset = offset;
    std::uint32_t at = offset + 1;
    const OpcodeInfo* info = &OneByteOpcode(code[offset]);
    in.opcode = code[offset];
    if (code[offset] == 0xFE) {
        if (at >= code.size()) return std::nullopt;
        info = &PrefixedOpcode(code[at]);
        in.opcode = static_cast<std::uint16_t>(0xFE00 | code[at]);
        ++at;
    }
    // An empty mnemonic marks an opcode the tables do not define.
    if (info->mnemonic.empty()) return std::nullopt;
    in.mnemonic = info->mnemonic;
    in.operand = info->operand;
    const unsigned width = OperandWidth(in.operand);
    // Cannot wrap below zero: the checks above keep at no greater than the code size.
    if (code.size() - at < width) return std::nullopt;
    const std::uint64_t raw = ReadLittle(code, at, width);
    at += width;
    switch (in.operand) {
        case Operand::Int8:
            // The narrow cast comes first so that the sign is extended: FF becomes -1, not 255.
            in.value = static_cast<std::int8_t>(raw);
            break;
        case Operand::Int32:
            in.value = static_cast<std::int32_t>(raw);
            break;
        case Operand::Float32: {
            in.value = static_cast<std::int64_t>(raw);
            in.real = std::bit_cast<float>(static_cast<std::uint32_t>(raw));
            break;
        }
        case Operand::Float64:
            in.value = static_cast<std::int64_t>(raw);
            in.real = std::bit_cast<double>(raw);
            break;
        case Operand::Branch8:
            in.value = static_cast<std::int8_t>(raw);
            break;
        case Operand::Branch32:
            in.value = static_cast<std::int32_t>(raw);
            break;
        case Operand::Switch: {
            // Counts the whole entries left; dividing here keeps a huge count from wrapping the
            // multiplication below.
            const std::uint64_t room = (code.size() - at) / 4;
            if (raw > room) return std::nullopt;
            in.count = static_cast<std::uint32_t>(raw);
            in.value = static_cast<std::int64_t>(raw);
            at += in.count * 4;
            break;
        }
        default:
            in.value = static_cast<std::int64_t>(raw);
            break;
    }
    in.length = at - offset;
    // Relative to the next instruction: a two-byte branch at offset 10 with operand FE (-2)
    // targets 12 - 2 = 10, itself.
    if (in.operand == Operand::Branch8 || in.operand == Operand::Branch32)
        in.target = static_cast<std::uint32_t>(static_cast<std::int64_t>(at) + in.value);
    return in;
}

std::uint32_t SwitchTarget(std::span<const std::uint8_t> code, const Instruction& sw,
                           std::uint32_t index) {
    const std::uint32_t end = sw.offset + sw.length;
    // Counts back from the table's end: with 3 targets, index 0 lies 12 bytes before it.
    const std::uint32_t at = end - (sw.count - index) * 4;
    const auto delta = static_cast<std::int32_t>(ReadLittle(code, at, 4));
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(end) + delta);
}

std::optional<std::int64_t> IntegerConstant(const Instruction& instruction) {
    // The opcode itself holds the constant: 15 gives -1, 16 gives 0, 1E gives 8.
    if (instruction.opcode >= 0x15 && instruction.opcode <= 0x1E)
        return static_cast<std::int64_t>(instruction.opcode) - 0x16;
    if (instruction.opcode >= 0x1F && instruction.opcode <= 0x21) return instruction.value;
    return std::nullopt;
}

}  // namespace ferlo::decoder::il
