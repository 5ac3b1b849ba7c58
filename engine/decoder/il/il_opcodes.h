#pragma once
// The CIL opcode table: mnemonic and operand of every opcode, by its byte (one-byte opcodes)
// and by the byte after 0xFE.

#include <cstdint>
#include <string_view>

#include "engine/decoder/il/il_decoder.h"

namespace ferlo::decoder::il {

struct OpcodeInfo {
    std::string_view mnemonic;  // empty: no such opcode
    Operand operand = Operand::None;
};

const OpcodeInfo& OneByteOpcode(std::uint8_t byte);
const OpcodeInfo& PrefixedOpcode(std::uint8_t byte);  // after 0xFE

}  // namespace ferlo::decoder::il
