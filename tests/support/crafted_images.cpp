#include "tests/support/crafted_images.h"

#include <algorithm>
#include <random>

#include "tests/support/pe_builder.h"

namespace ferlo::test {
namespace {

constexpr std::uint32_t kFirstRva = 0x1000;
constexpr std::uint32_t kImageBase = 0x400000;

std::uint32_t PagesOf(std::size_t size) {
    return static_cast<std::uint32_t>((size + 0xFFF) / 0x1000 * 0x1000);
}

}  // namespace

std::vector<std::uint8_t> SharedBlockImage(std::size_t headers,
                                           const std::vector<std::uint8_t>& bytes) {
    PeBuilder builder = PeBuilder::Pe32().ImageBase(kImageBase);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t step = PagesOf(std::max<std::size_t>(bytes.size(), 1));
    // The block right behind the section table, which holds every header.
    const std::uint32_t at =
        (builder.SectionTableOffset() + 40 * static_cast<std::uint32_t>(headers) + 0x1FF) / 0x200 *
        0x200;
    builder.AddSection(
        {.name = ".text", .virtualAddress = kFirstRva, .bytes = bytes, .pointerToRawData = at});
    for (std::size_t k = 1; k < headers; ++k)
        builder.AddSection({.name = ".text",
                            .virtualAddress = kFirstRva + static_cast<std::uint32_t>(k) * step,
                            .virtualSize = size,
                            .sizeOfRawData = size,
                            .pointerToRawData = at});
    return builder.Build();
}

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::vector<std::uint8_t> JumpTableWords(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size / 4 * 4);
    std::uniform_int_distribution<std::uint32_t> place(0, static_cast<std::uint32_t>(size) - 1);
    for (std::size_t k = 0; k < bytes.size(); k += 4) {
        const std::uint32_t word = kImageBase + kFirstRva + place(random);
        for (std::size_t i = 0; i < 4; ++i)
            bytes[k + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
    return bytes;
}

}  // namespace ferlo::test
