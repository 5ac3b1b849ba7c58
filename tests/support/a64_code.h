#pragma once
// A64 code for test images: nops to fill a section, and the import thunk a linker writes
// (adrp xN / ldr xN, [xN, #off] / br xN through an IAT slot).

#include <cstdint>
#include <vector>

namespace ferlo::test {

inline constexpr std::uint32_t kA64Nop = 0xD503201F;

void PutA64Word(std::vector<std::uint8_t>& code, std::size_t at, std::uint32_t word);
// `bytes` bytes of nops.
std::vector<std::uint8_t> A64Nops(std::size_t bytes);
// The thunk at `rva` of `code` (whose first byte is at `base`) jumping through `slot`;
// x16 as linkers write it, or another register for a near miss.
void PutA64Thunk(std::vector<std::uint8_t>& code, std::uint32_t base, std::uint32_t rva,
                 std::uint32_t slot, std::uint32_t reg = 16);

}  // namespace ferlo::test
