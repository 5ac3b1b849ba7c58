#pragma once
// Test-only images that cost much for their size: many section headers, headers that map the
// same bytes again, code that is random bytes or jump-table words. Built with PeBuilder, as
// PE32 images at base 0x400000, each section one 4 KiB page further than the one before.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferlo::test {

// `headers` code section headers ".text" that all map the one block `bytes` (each at an
// address of its own, of the block's size).
std::vector<std::uint8_t> SharedBlockImage(std::size_t headers,
                                           const std::vector<std::uint8_t>& bytes);

// `size` bytes from a generator seeded with `seed`.
std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed);

// `size` bytes of little-endian words, each the address (base 0x400000) of a random place in
// a section of `size` bytes at RVA 0x1000: what a jump table of a large switch holds.
std::vector<std::uint8_t> JumpTableWords(std::size_t size, std::uint32_t seed);

}  // namespace ferlo::test
