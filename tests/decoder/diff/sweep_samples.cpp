#include "tests/decoder/diff/sweep_samples.h"

#include <algorithm>
#include <random>
#include <vector>

namespace ferlo::diff {
namespace {

struct ByteString {
    std::uint8_t size;
    std::uint8_t bytes[3];
};

constexpr ByteString kMaps[] = {{0, {}}, {1, {0x0F}}, {2, {0x0F, 0x38}}, {2, {0x0F, 0x3A}}};

// Operand size, mandatory prefixes, address size, lock, FS, and (64-bit) REX forms.
const std::vector<ByteString> kPrefixes32 = {
    {0, {}},     {1, {0x66}}, {1, {0xF2}},       {1, {0xF3}},       {1, {0x67}},
    {1, {0xF0}}, {1, {0x64}}, {2, {0x66, 0xF2}}, {2, {0x66, 0x67}},
};
const std::vector<ByteString> kPrefixes64 = {
    {0, {}},           {1, {0x66}},       {1, {0xF2}},       {1, {0xF3}},
    {1, {0x67}},       {1, {0xF0}},       {1, {0x40}},       {1, {0x41}},
    {1, {0x44}},       {1, {0x48}},       {1, {0x4F}},       {2, {0x66, 0x48}},
    {2, {0xF3, 0x48}}, {2, {0xF2, 0x41}}, {2, {0x66, 0x45}}, {2, {0x67, 0x4B}},
};

bool IsPrefixOrEscape(std::uint8_t opcode, bool is64) {
    constexpr std::uint8_t kLegacy[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65,
                                        0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x0F};
    if (std::find(std::begin(kLegacy), std::end(kLegacy), opcode) != std::end(kLegacy)) {
        return true;
    }
    return is64 && (opcode & 0xF0) == 0x40;
}

}  // namespace

void ForEachSweepSample(bool is64, const std::function<void(const SweepSample&)>& visit) {
    std::mt19937 random(is64 ? 64u : 32u);
    const std::vector<ByteString>& prefixes = is64 ? kPrefixes64 : kPrefixes32;
    for (const ByteString& map : kMaps) {
        for (unsigned opcode = 0; opcode < 256; ++opcode) {
            if (map.size == 0 && IsPrefixOrEscape(static_cast<std::uint8_t>(opcode), is64)) {
                continue;
            }
            for (unsigned modrm = 0; modrm < 256; ++modrm) {
                for (const ByteString& prefix : prefixes) {
                    SweepSample sample{};
                    std::size_t at = 0;
                    for (std::size_t i = 0; i < prefix.size; ++i)
                        sample.bytes[at++] = prefix.bytes[i];
                    for (std::size_t i = 0; i < map.size; ++i) sample.bytes[at++] = map.bytes[i];
                    sample.bytes[at++] = static_cast<std::uint8_t>(opcode);
                    sample.modrmOffset = at;
                    sample.bytes[at++] = static_cast<std::uint8_t>(modrm);
                    while (at < sizeof sample.bytes) {
                        sample.bytes[at++] = static_cast<std::uint8_t>(random());
                    }
                    visit(sample);
                }
            }
        }
    }
}

}  // namespace ferlo::diff
