// Fuzz target for the instruction decoder. Input: one byte of mode (bit 0: 64-bit code, bit 1:
// the extended instruction set, bits 2-3: the bytes start behind a C5, C4 or 62 escape, so that
// the VEX and EVEX prefixes get their share of the runs), eight bytes of address, then the
// instruction bytes, which are copied into an allocation of exactly their size, so that
// AddressSanitizer stops any read at or past readLimit.
//
// Checked: the result is -1, 0 or a length 1..15 within readLimit; the same call gives the
// same result and text again (also with architecture 32 for 0); a cut-off call leaves the text
// alone; a positive result decodes the same from exactly its own bytes and is cut off one byte
// short of them; the text is terminated within 66 bytes (the extended set: 87) and uses only
// the characters instruction texts are made of.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/decoder/decoder.h"

namespace {

constexpr std::size_t kMaxBaseText = 65;
constexpr std::size_t kMaxExtendedText =
    86;  // EVEX: opmask, zeroing and broadcast beside the longest operands
constexpr std::uint8_t kEscapes[4] = {0, 0xC5, 0xC4, 0x62};

bool IsTextCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) return true;
    // Upper case beyond the hex digits: r8L .. r15L, prefetchNTA, prefetchT0 .. T2; braces:
    // EVEX's opmask, broadcast and rounding.
    constexpr char kOthers[] = " []+-*,:()?_LNT{}";
    return std::memchr(kOthers, c, sizeof kOthers - 1) != nullptr;
}

void Require(bool condition) {
    if (!condition) std::abort();
}

struct Decoded {
    std::int32_t result;
    char text[sizeof(ferlo::DecoderRecord{}.instructionText)];
};

// Decodes `size` bytes from an exactly sized copy, with the text field preset to `fill`.
Decoded Decode(const std::uint8_t* bytes, std::size_t size, std::uint32_t architecture,
               ferlo::InstructionSet set, std::uint64_t address, char fill) {
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(copy.get(), bytes, size);
    ferlo::DecoderRecord record{};
    std::memset(record.instructionText, fill, sizeof record.instructionText);
    record.architecture = architecture;
    record.instructionSet = set;
    record.instructionPointer = size == 0 ? nullptr : copy.get();
    record.virtualAddress = address;
    record.readLimit = static_cast<std::uint32_t>(size);
    Decoded decoded{ferlo::DecodeInstruction(record), {}};
    std::memcpy(decoded.text, record.instructionText, sizeof decoded.text);
    if (decoded.result == 0) {
        for (const char c : decoded.text) Require(c == fill);  // cut off: text untouched
    }
    return decoded;
}

void CheckText(const char* text, std::size_t maxText) {
    const void* end = std::memchr(text, '\0', maxText + 1);
    Require(end != nullptr);
    for (const char* c = text; c != end; ++c) Require(IsTextCharacter(*c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    const std::uint32_t architecture = (data[0] & 1) ? 64 : 0;
    // 32 means the same as 0, so the repeated call of 32-bit code uses the other spelling.
    const std::uint32_t sameArchitecture = architecture == 64 ? 64 : 32;
    const auto set = (data[0] & 2) ? ferlo::InstructionSet::Extended : ferlo::InstructionSet::Base;
    std::uint64_t address = 0;
    for (std::size_t i = 1; i < 9; ++i) address = address << 8 | data[i];
    std::vector<std::uint8_t> input;
    if (const std::uint8_t escape = kEscapes[(data[0] >> 2) & 3u]) input.push_back(escape);
    input.insert(input.end(), data + 9, data + size);
    const std::uint8_t* bytes = input.data();
    const std::size_t count = input.size();
    const std::size_t maxText =
        set == ferlo::InstructionSet::Extended ? kMaxExtendedText : kMaxBaseText;

    const Decoded first = Decode(bytes, count, architecture, set, address, '\x7F');
    Require(first.result >= -1 && first.result <= 15);
    Require(first.result <= static_cast<std::int64_t>(count));
    if (first.result > 0) CheckText(first.text, maxText);

    const Decoded again = Decode(bytes, count, sameArchitecture, set, address, '\x01');
    Require(again.result == first.result);
    if (first.result <= 0) return 0;
    Require(std::strcmp(again.text, first.text) == 0);

    const auto length = static_cast<std::size_t>(first.result);
    const Decoded exact = Decode(bytes, length, architecture, set, address, '\x02');
    Require(exact.result == first.result && std::strcmp(exact.text, first.text) == 0);
    Require(Decode(bytes, length - 1, architecture, set, address, '\x03').result == 0);
    return 0;
}
