/*
 * Produces instruction byte strings for comparing decoders, in three sets: legacy prefixes with
 * opcode maps, VEX, and EVEX. A sample is a full 15-byte buffer built from prefix, opcode and
 * ModRM byte with random filler behind, and goes to the caller's callback together with the ModRM
 * offset. Nested loops take the field values from the constant tables here, chosen by mode. Each
 * call makes its own generator with a constant seed and its samples draw from it in turn, so a
 * change to a table or to the loop order also changes the filler of later samples.
 */
#include "tests/decoder/diff/sweep_samples.h"

#include <algorithm>
#include <random>
#include <span>
#include <vector>

namespace ferlo::diff {
namespace {

// Up to three bytes, of which the first `size` count; the rest are zero and are not copied into a
// sample.
struct ByteString {
    std::uint8_t size;
    std::uint8_t bytes[3];
};

// The empty entry is the one-byte map. The 0F entry also runs through opcodes 38 and 3A, where the
// sample's ModRM byte is really the opcode in the longer map.
constexpr ByteString kMaps[] = {{0, {}}, {1, {0x0F}}, {2, {0x0F, 0x38}}, {2, {0x0F, 0x3A}}};

// Operand size, mandatory prefixes, address size, lock, FS, and (64-bit) REX forms.
const std::vector<ByteString> kPrefixes32 = {
    {0, {}},     {1, {0x66}}, {1, {0xF2}},       {1, {0xF3}},       {1, {0x67}},
    {1, {0xF0}}, {1, {0x64}}, {2, {0x66, 0xF2}}, {2, {0x66, 0x67}},
};
// In the two-byte entries REX stands last, because a REX that is not directly before the opcode or
// its escape bytes is ignored.
const std::vector<ByteString> kPrefixes64 = {
    {0, {}},           {1, {0x66}},       {1, {0xF2}},       {1, {0xF3}},
    {1, {0x67}},       {1, {0xF0}},       {1, {0x40}},       {1, {0x41}},
    {1, {0x44}},       {1, {0x48}},       {1, {0x4F}},       {2, {0x66, 0x48}},
    {2, {0xF3, 0x48}}, {2, {0xF2, 0x41}}, {2, {0x66, 0x45}}, {2, {0x67, 0x4B}},
};

// True for bytes that cannot end a one-byte opcode, since decoding would go on to the next byte.
// 0x48 is a REX prefix in 64-bit code and is left out there; in 32-bit code it is dec eax and
// stays in. C4, C5 and 62 are not listed, so the legacy sweep emits them as opcodes too.
bool IsPrefixOrEscape(std::uint8_t opcode, bool is64) {
    constexpr std::uint8_t kLegacy[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65,
                                        0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x0F};
    if (std::find(std::begin(kLegacy), std::end(kLegacy), opcode) != std::end(kLegacy)) {
        return true;
    }
    return is64 && (opcode & 0xF0) == 0x40;
}

// ModRM bytes for the field settings beyond the first: register and memory forms, SIB,
// displacements, RIP-relative.
constexpr std::uint8_t kFewModrm[] = {0x00, 0x04, 0x05, 0x0C, 0x44, 0x4C, 0x84, 0x94,
                                      0xC0, 0xC1, 0xC8, 0xD1, 0xDA, 0xE3, 0xF4, 0xFF};

// The VEX field settings: inverted R X B (the C4 form's top bits) and the inverted vvvv.
struct VexFields {
    // Bit 2 is R, bit 1 X and bit 0 B: 0x3 turns R on, 0x7 turns none on.
    unsigned rxb;
    // 0xA is register 5, as 1010 inverts to 0101; 0xF is register 0 or an unused field.
    unsigned vvvv;
};
constexpr VexFields kVexFirst = {0x7, 0xF};
constexpr VexFields kVexOthers64[] = {{0x7, 0xA}, {0x3, 0xF}, {0x5, 0xF}, {0x6, 0xF}, {0x0, 0x0}};
// 32-bit code: R and X must read as set (the top bits of les's ModRM), B and vvvv's top bit
// are ignored.
constexpr VexFields kVexOthers32[] = {{0x7, 0xA}, {0x6, 0xF}, {0x7, 0x7}, {0x6, 0x2}};

// The EVEX field settings: inverted R X B R' (P0's top bits), inverted vvvv and V', then
// z, b and aaa.
struct EvexFields {
    unsigned rxbr;
    unsigned vvvv;
    // Fifth bit of the vvvv register, inverted too: vvvv 0xC with vHigh 0 is register 16 + 3 = 19.
    unsigned vHigh;
    // Not inverted, unlike the fields above, so zero means off.
    unsigned z, b, aaa;
};
constexpr EvexFields kEvexFirst = {0xF, 0xF, 1, 0, 0, 0};
constexpr EvexFields kEvexMasking[] = {
    {0xF, 0xF, 1, 0, 0, 3}, {0xF, 0xF, 1, 1, 0, 3}, {0xF, 0xF, 1, 1, 0, 0},
    {0xF, 0xF, 1, 0, 1, 0}, {0xF, 0xF, 1, 1, 1, 5}, {0xF, 0xF, 1, 0, 1, 1},
};
constexpr EvexFields kEvexRegisters64[] = {
    {0xF, 0xA, 1, 0, 0, 0}, {0xF, 0xF, 0, 0, 0, 0}, {0xF, 0xC, 0, 0, 0, 0}, {0x7, 0xF, 1, 0, 0, 0},
    {0xB, 0xF, 1, 0, 0, 0}, {0xD, 0xF, 1, 0, 0, 0}, {0xE, 0xF, 1, 0, 0, 0}, {0x0, 0x0, 0, 0, 0, 0},
};
// 32-bit code: R and X must read as set (the top bits of bound's ModRM); B, R' and vvvv's top
// bit are ignored, V' must be set.
constexpr EvexFields kEvexRegisters32[] = {
    {0xF, 0xA, 1, 0, 0, 0}, {0xD, 0xF, 1, 0, 0, 0}, {0xE, 0xF, 1, 0, 0, 0},
    {0xF, 0x7, 1, 0, 0, 0}, {0xF, 0xF, 0, 0, 0, 0}, {0xC, 0x2, 1, 0, 0, 0},
};
constexpr unsigned kEvexMaps[] = {1, 2, 3, 5, 6};

// Draws one value per byte from the caller's generator and keeps its low eight bits. A `from` at
// or past the end draws nothing.
void FillRandom(SweepSample& sample, std::size_t from, std::mt19937& random) {
    for (std::size_t at = from; at < sizeof sample.bytes; ++at)
        sample.bytes[at] = static_cast<std::uint8_t>(random());
}

}  // namespace

// Each map, pp, opcode, L and W gets 256 samples with the plain fields, then 16 per extra setting.
// A C4 combination thus gives 256 + 5 * 16 = 336 samples in 64-bit code and 256 + 4 * 16 = 320 in
// 32-bit code.
void ForEachVexSample(bool is64, const std::function<void(const SweepSample&)>& visit) {
    std::mt19937 random(is64 ? 0x5E64u : 0x5E32u);
    const auto others =
        is64 ? std::span<const VexFields>(kVexOthers64) : std::span<const VexFields>(kVexOthers32);
    const auto emit = [&](bool shortForm, unsigned map, unsigned pp, unsigned opcode, unsigned l,
                          unsigned w, const VexFields& fields, std::uint8_t modrm) {
        SweepSample sample{};
        std::size_t at = 0;
        // The last payload byte without its top bit, which is W after C4 and R after C5. With vvvv
        // 0xF, L 1 and pp 1 it is 0x78 + 4 + 1 = 0x7D.
        const unsigned tail = (fields.vvvv << 3) | (l << 2) | pp;
        if (shortForm) {
            sample.bytes[at++] = 0xC5;
            sample.bytes[at++] = static_cast<std::uint8_t>(((fields.rxb & 4u) << 5) | tail);
        } else {
            sample.bytes[at++] = 0xC4;
            sample.bytes[at++] = static_cast<std::uint8_t>((fields.rxb << 5) | map);
            sample.bytes[at++] = static_cast<std::uint8_t>((w << 7) | tail);
        }
        sample.bytes[at++] = static_cast<std::uint8_t>(opcode);
        sample.modrmOffset = at;
        sample.bytes[at++] = modrm;
        FillRandom(sample, at, random);
        // `sample` is a local, so the callback must copy what it wants to keep.
        visit(sample);
    };
    for (unsigned form = 0; form < 4; ++form) {
        // C5 has no map field and implies map 1 (0F); forms 0 to 2 are C4 with maps 1 to 3.
        const bool shortForm = form == 3;
        const unsigned map = shortForm ? 1 : form + 1;
        for (unsigned pp = 0; pp < 4; ++pp) {
            for (unsigned opcode = 0; opcode < 256; ++opcode) {
                for (unsigned l = 0; l < 2; ++l) {
                    // C5 has no W, so a second pass would repeat the same encoding.
                    for (unsigned w = 0; w < (shortForm ? 1u : 2u); ++w) {
                        for (unsigned modrm = 0; modrm < 256; ++modrm)
                            emit(shortForm, map, pp, opcode, l, w, kVexFirst,
                                 static_cast<std::uint8_t>(modrm));
                        // After C5, 64-bit code keeps {0x7, 0xA} and {0x3, 0xF}, and 32-bit code
                        // keeps {0x7, 0xA} alone.
                        for (const VexFields& fields : others) {
                            // C5 holds no X and B, and 32-bit code wants its vvvv top bit set.
                            if (shortForm &&
                                ((fields.rxb & 3u) != 3u || (!is64 && fields.vvvv < 8)))
                                continue;
                            for (const std::uint8_t modrm : kFewModrm)
                                emit(shortForm, map, pp, opcode, l, w, fields, modrm);
                        }
                    }
                }
            }
        }
    }
}

// For one map, pp, opcode and W in 64-bit code, L'L 0 to 2 give 256 + 8 * 16 + 6 * 16 = 480
// samples apiece and L'L 3 gives 96, together 1536.
void ForEachEvexSample(bool is64, const std::function<void(const SweepSample&)>& visit) {
    std::mt19937 random(is64 ? 0xE64u : 0xE32u);
    const auto registers = is64 ? std::span<const EvexFields>(kEvexRegisters64)
                                : std::span<const EvexFields>(kEvexRegisters32);
    const auto emit = [&](unsigned map, unsigned pp, unsigned opcode, unsigned w, unsigned ll,
                          const EvexFields& f, std::uint8_t modrm) {
        SweepSample sample{};
        sample.bytes[0] = 0x62;
        sample.bytes[1] = static_cast<std::uint8_t>((f.rxbr << 4) | map);
        // The 4 is the bit that EVEX keeps set between vvvv and pp.
        sample.bytes[2] = static_cast<std::uint8_t>((w << 7) | (f.vvvv << 3) | 4u | pp);
        sample.bytes[3] =
            static_cast<std::uint8_t>((f.z << 7) | (ll << 5) | (f.b << 4) | (f.vHigh << 3) | f.aaa);
        sample.bytes[4] = static_cast<std::uint8_t>(opcode);
        sample.modrmOffset = 5;
        sample.bytes[5] = modrm;
        FillRandom(sample, 6, random);
        visit(sample);
    };
    for (const unsigned map : kEvexMaps) {
        for (unsigned pp = 0; pp < 4; ++pp) {
            for (unsigned opcode = 0; opcode < 256; ++opcode) {
                for (unsigned w = 0; w < 2; ++w) {
                    for (unsigned ll = 0; ll < 4; ++ll) {
                        // L'L 11 encodes only the rounding of a register form.
                        if (ll < 3) {
                            for (unsigned modrm = 0; modrm < 256; ++modrm)
                                emit(map, pp, opcode, w, ll, kEvexFirst,
                                     static_cast<std::uint8_t>(modrm));
                            for (const EvexFields& fields : registers)
                                for (const std::uint8_t modrm : kFewModrm)
                                    emit(map, pp, opcode, w, ll, fields, modrm);
                        }
                        // Runs for L'L 11 as well, because three of these settings have b set,
                        // which is what gives 11 its rounding meaning. The three with b clear go
                        // out with 11 too.
                        for (const EvexFields& fields : kEvexMasking)
                            for (const std::uint8_t modrm : kFewModrm)
                                emit(map, pp, opcode, w, ll, fields, modrm);
                    }
                }
            }
        }
    }
}

void ForEachSweepSample(bool is64, const std::function<void(const SweepSample&)>& visit) {
    std::mt19937 random(is64 ? 64u : 32u);
    const std::vector<ByteString>& prefixes = is64 ? kPrefixes64 : kPrefixes32;
    for (const ByteString& map : kMaps) {
        for (unsigned opcode = 0; opcode < 256; ++opcode) {
            // Applies to the empty map alone: behind 0F, values such as 0x66 are ordinary opcodes.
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
                    // At most 2 + 2 + 1 + 1 = 6 bytes are set by now, so 9 or more are filler:
                    // room for a SIB byte, a 4-byte displacement and a 4-byte immediate.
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
