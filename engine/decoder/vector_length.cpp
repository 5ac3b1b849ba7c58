#include "engine/decoder/vector_length.h"

#include <algorithm>
#include <array>

#include "engine/decoder/decoder.h"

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

// The immediate of an EVEX map 4 instruction (APX: the legacy instructions promoted to EVEX),
// as the one-byte map's instruction of that opcode has it; `operand16`: EVEX.pp is 66.
std::uint32_t PromotedImmediateBytes(std::uint8_t opcode, std::uint8_t modrm, bool operand16) {
    const std::uint32_t full = operand16 ? 2 : 4;
    const unsigned reg = (modrm >> 3) & 7u;
    switch (opcode) {
        case 0x24:  // shld, shrd by an immediate
        case 0x2C:
        case 0x6B:  // imul Ib
        case 0x80:  // group 1
        case 0x83:
        case 0xC0:  // group 2
        case 0xC1:
            return 1;
        case 0x69:  // imul Iz
        case 0x81:
            return full;
        case 0xF6:  // test, the only group 3 form with an immediate
            return reg < 2 ? 1 : 0;
        case 0xF7:
            return reg < 2 ? full : 0;
        default:
            return 0;
    }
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
            return (map >= 1 && map <= 6);
        default:
            return map >= 8 && map <= 0xA;
    }
}

// What the decoder leaves out of the VEX and EVEX maps by design: AMD's FMA4 and vpermil2
// (VEX map 0F 3A) and the Xeon Phi sets (EVEX map 0F 38: 4VNNIW, 4FMAPS, PF, ER). Other bytes
// that fail to decode behind C4, C5 or 62 are no instruction (as often as not data).
bool LeftOut(const Escape& escape, unsigned map, std::uint8_t opcode) {
    switch (escape.byte) {
        case 0xC4:
        case 0xC5:
            return map == 3 &&
                   (opcode == 0x48 || opcode == 0x49 || (opcode >= 0x5C && opcode <= 0x5F) ||
                    (opcode >= 0x68 && opcode <= 0x6F) || opcode >= 0x78);
        case 0x62:
            return map == 2 && (opcode == 0x52 || opcode == 0x53 || opcode == 0x9A ||
                                opcode == 0x9B || opcode == 0xAA || opcode == 0xAB ||
                                (opcode >= 0xC6 && opcode <= 0xCD && opcode != 0xC9));
        default:
            return true;
    }
}

// Whether the EVEX instruction at `at` decodes with APX's register bits cleared.
bool DecodesWithoutApx(std::span<const std::uint8_t> bytes, std::uint32_t at) {
    std::array<std::uint8_t, kMaxLength> copy{};
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), kMaxLength));
    if (at + 3 >= size) return false;
    for (std::uint32_t k = 0; k < size; ++k) copy[k] = bytes[k];
    copy[at + 1] = static_cast<std::uint8_t>(copy[at + 1] & ~0x08u);
    copy[at + 2] = static_cast<std::uint8_t>(copy[at + 2] | 0x04u);
    DecoderRecord record;
    record.architecture = 64;
    record.instructionSet = InstructionSet::Extended;
    record.instructionPointer = copy.data();
    record.readLimit = size;
    return DecodeInstruction(record) > 0;
}

// REX2 (D5, 64-bit code): a REX prefix of two bytes, its payload M0 R4 X4 B4 W R3 X3 B3, before
// an opcode of the one-byte map (or of the 0F map with M0). Measured as the legacy instruction
// with a REX prefix (and 0F) in its place; the address field is not told apart.
std::optional<VectorShape> MeasureRex2(std::span<const std::uint8_t> bytes, std::uint32_t at) {
    if (at + 2 >= bytes.size()) return std::nullopt;
    const std::uint8_t payload = bytes[at + 1];
    const bool map0F = (payload & 0x80) != 0;
    if (!map0F && bytes[at + 2] == 0x0F) return std::nullopt;
    std::array<std::uint8_t, kMaxLength + 1> legacy{};
    std::uint32_t size = 0;
    for (std::uint32_t k = 0; k < at; ++k) legacy[size++] = bytes[k];
    legacy[size++] = static_cast<std::uint8_t>(0x40 | (payload & 0x0F));
    if (map0F) legacy[size++] = 0x0F;
    const std::uint32_t rest =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(bytes.size()) - at - 2,
                                static_cast<std::uint32_t>(legacy.size()) - size);
    for (std::uint32_t k = 0; k < rest; ++k) legacy[size++] = bytes[at + 2 + k];
    DecoderRecord record;
    record.architecture = 64;
    record.instructionSet = InstructionSet::Extended;
    record.instructionPointer = legacy.data();
    record.readLimit = size;
    const std::int32_t decoded = DecodeInstruction(record);
    if (decoded <= 0) return std::nullopt;
    // D5 xx stands for the REX byte and, with M0, the 0F escape
    const auto length = static_cast<std::uint32_t>(decoded) + (map0F ? 0u : 1u);
    if (length > kMaxLength) return std::nullopt;
    VectorShape shape;
    shape.length = length;
    shape.dispOffset = length;
    shape.family = "apx";
    return shape;
}

}  // namespace

std::optional<VectorShape> MeasureVectorInstruction(std::span<const std::uint8_t> bytes,
                                                    bool is64) {
    std::uint32_t p = 0;
    bool address16 = false;
    // REX2 may follow any legacy prefix.
    std::uint32_t legacy = 0;
    while (legacy < bytes.size() && legacy < kMaxLength &&
           (IsPrefix(bytes[legacy]) || bytes[legacy] == 0x66 || bytes[legacy] == 0xF2 ||
            bytes[legacy] == 0xF3 || bytes[legacy] == 0xF0))
        ++legacy;
    if (is64 && legacy < bytes.size() && bytes[legacy] == 0xD5) return MeasureRex2(bytes, legacy);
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
    // EVEX with P0 bit 3 set, P1 bit 2 clear (the APX register bits) or map 4 (the legacy
    // instructions APX promotes) is an APX form: in map 4 z, L'L and aaa's low bits are clear;
    // elsewhere the instruction without APX's bits is one the decoder takes.
    bool apx = false;
    if (escape->byte == 0x62) {
        if (p + 3 >= bytes.size()) return std::nullopt;
        apx = map == 4 || (first & 0x08) != 0 || (bytes[p + 2] & 4u) == 0;
        if (apx &&
            (!is64 || (map == 4 ? (bytes[p + 3] & 0xE3) != 0 : !DecodesWithoutApx(bytes, p))))
            return std::nullopt;
    }
    std::uint32_t pos = p + 1 + escape->payload;
    if (pos >= bytes.size()) return std::nullopt;
    const std::uint8_t opcode = bytes[pos++];
    if (!apx && !LeftOut(*escape, map, opcode)) return std::nullopt;
    VectorShape shape;
    shape.family = apx ? "apx" : escape->family;
    // vzeroupper / vzeroall: the one VEX instruction without ModRM
    const bool noModrm =
        (escape->byte == 0xC5 || escape->byte == 0xC4) && map == 1 && opcode == 0x77;
    std::uint8_t modrm = 0;
    if (!noModrm) {
        if (pos >= bytes.size()) return std::nullopt;
        modrm = bytes[pos++];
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
    pos += map == 4 ? PromotedImmediateBytes(opcode, modrm, (bytes[p + 2] & 3u) == 1)
                    : ImmediateBytes(*escape, map, opcode);
    if (pos > kMaxLength || pos > bytes.size()) return std::nullopt;
    shape.length = pos;
    return shape;
}

}  // namespace ferlo
