#include "engine/decoder/vector_length.h"

#include <array>

namespace ferlo {
namespace {

constexpr std::uint32_t kMaxLength = 15;

struct Escape {
    std::uint8_t byte;
    const char* family;
    std::uint8_t payload;  // bytes between the escape and the opcode
};
constexpr std::array<Escape, 4> kEscapes{{
    {0xC5, "vex", 1},
    {0xC4, "vex", 2},
    {0x62, "evex", 3},
    {0x8F, "xop", 2},
}};

bool IsPrefix(std::uint8_t b) {
    return b == 0x67 || b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65;
}

// Immediate bytes by family, map and opcode.
std::uint32_t ImmediateBytes(const Escape& escape, unsigned map, std::uint8_t opcode) {
    if (escape.byte == 0x8F) return map == 8 ? 1 : map == 0xA ? 4 : 0;
    if (map == 3) return 1;
    if (map == 1) {
        const bool withImm = (opcode >= 0x70 && opcode <= 0x73) || opcode == 0xC2 ||
                             opcode == 0xC4 || opcode == 0xC5 || opcode == 0xC6;
        return withImm ? 1 : 0;
    }
    return 0;
}

bool ValidMap(const Escape& escape, unsigned map) {
    switch (escape.byte) {
        case 0xC5:
            return true;
        case 0xC4:
            return map >= 1 && map <= 3;
        case 0x62:
            return (map >= 1 && map <= 3) || map == 5 || map == 6;
        default:
            return map >= 8 && map <= 0xA;
    }
}

}  // namespace

std::optional<VectorShape> MeasureVectorInstruction(std::span<const std::uint8_t> bytes,
                                                    bool is64) {
    std::uint32_t p = 0;
    bool address16 = false;
    while (p < bytes.size() && p < kMaxLength && IsPrefix(bytes[p])) {
        if (bytes[p] == 0x67 && !is64) address16 = true;
        ++p;
    }
    if (p + 1 >= bytes.size()) return std::nullopt;
    const Escape* escape = nullptr;
    for (const Escape& e : kEscapes)
        if (e.byte == bytes[p]) escape = &e;
    if (escape == nullptr) return std::nullopt;
    const std::uint8_t first = bytes[p + 1];
    // Outside 64-bit code C4 / C5 / 62 are LES / LDS / BOUND unless the next byte reads as a
    // register form; 8F is POP unless the map field says XOP.
    if (!is64 && escape->byte != 0x8F && (first & 0xC0) != 0xC0) return std::nullopt;
    const unsigned map = escape->byte == 0xC5   ? 1u
                         : escape->byte == 0x62 ? first & 7u
                                                : first & 0x1Fu;
    if (!ValidMap(*escape, map)) return std::nullopt;
    if (escape->byte == 0x62 && (p + 2 >= bytes.size() || (bytes[p + 2] & 4u) == 0))
        return std::nullopt;
    std::uint32_t pos = p + 1 + escape->payload;
    if (pos >= bytes.size()) return std::nullopt;
    const std::uint8_t opcode = bytes[pos++];
    VectorShape shape;
    shape.family = escape->family;
    // vzeroupper / vzeroall: the one VEX instruction without ModRM
    const bool noModrm =
        (escape->byte == 0xC5 || escape->byte == 0xC4) && map == 1 && opcode == 0x77;
    if (!noModrm) {
        if (pos >= bytes.size()) return std::nullopt;
        const std::uint8_t modrm = bytes[pos++];
        const unsigned mod = modrm >> 6, rm = modrm & 7u;
        std::uint8_t disp = 0;
        if (mod != 3) {
            if (address16) {
                disp = mod == 1 ? 1 : (mod == 2 || (mod == 0 && rm == 6)) ? 2 : 0;
            } else {
                unsigned base = rm;
                if (rm == 4) {
                    if (pos >= bytes.size()) return std::nullopt;
                    base = bytes[pos++] & 7u;
                }
                disp = mod == 1 ? 1 : (mod == 2 || (mod == 0 && base == 5)) ? 4 : 0;
                if (mod == 0 && base == 5) {
                    shape.ripRelative = is64 && rm == 5;
                    shape.absolute = !shape.ripRelative;
                }
            }
        }
        shape.dispOffset = pos;
        shape.dispSize = disp;
        pos += disp;
    }
    pos += ImmediateBytes(*escape, map, opcode);
    if (pos > kMaxLength || pos > bytes.size()) return std::nullopt;
    shape.length = pos;
    return shape;
}

}  // namespace ferlo
