#include "tests/support/a64_code.h"

namespace ferlo::test {

void PutA64Word(std::vector<std::uint8_t>& code, std::size_t at, std::uint32_t word) {
    for (std::size_t i = 0; i < 4; ++i) code[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::vector<std::uint8_t> A64Nops(std::size_t bytes) {
    std::vector<std::uint8_t> code(bytes);
    for (std::size_t at = 0; at + 4 <= bytes; at += 4) PutA64Word(code, at, kA64Nop);
    return code;
}

void PutA64Thunk(std::vector<std::uint8_t>& code, std::uint32_t base, std::uint32_t rva,
                 std::uint32_t slot, std::uint32_t reg) {
    const std::int64_t pages = std::int64_t{slot >> 12} - std::int64_t{rva >> 12};
    const auto imm = static_cast<std::uint32_t>(pages) & 0x1FFFFF;
    const std::size_t at = rva - base;
    PutA64Word(code, at, 0x90000000 | (imm & 3) << 29 | (imm >> 2) << 5 | reg);          // adrp
    PutA64Word(code, at + 4, 0xF9400000 | ((slot & 0xFFF) / 8) << 10 | reg << 5 | reg);  // ldr
    PutA64Word(code, at + 8, 0xD61F0000 | reg << 5);                                     // br
}

}  // namespace ferlo::test
