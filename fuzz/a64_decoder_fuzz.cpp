// Fuzz target for the A64 decoder. Input: eight bytes of address, then instruction words,
// each decoded from a copy of exactly its bytes (AddressSanitizer stops any read past them).
//
// Checked per word: the result is 4 or -1 (0 only with fewer than 4 bytes); decoding again
// gives the same instruction and text; at most six operands; the text is terminated within
// the buffer, uses only the characters instruction texts are made of, and starts with the
// mnemonic; SVE / SME words say so; a Target operand is 4-byte aligned relative to the
// instruction (branches, literals) or page aligned (adrp), or any byte (adr).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/decoder/a64/a64_decoder.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsTextCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return true;
    constexpr char kOthers[] = " []{},#!-._";
    return std::memchr(kOthers, c, sizeof kOthers - 1) != nullptr;
}

std::int32_t DecodeCopy(const std::uint8_t* bytes, std::uint32_t size, std::uint64_t address,
                        ferlo::a64::Instruction& out) {
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(copy.get(), bytes, size);
    return ferlo::a64::Decode(size == 0 ? nullptr : copy.get(), size, address, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < 8; ++i) address = address << 8 | data[i];
    address &= ~std::uint64_t{3};
    for (std::size_t at = 8; at < size; at += 4, address += 4) {
        const auto limit = static_cast<std::uint32_t>(size - at < 4 ? size - at : 4);
        ferlo::a64::Instruction first;
        const std::int32_t result = DecodeCopy(data + at, limit, address, first);
        if (limit < 4) {
            Require(result == 0);
            break;
        }
        Require(result == 4 || result == -1);
        if (result < 0) continue;
        Require(first.operandCount <= ferlo::a64::kMaxOperands);
        char text[ferlo::a64::kTextCapacity];
        std::memset(text, 0x7F, sizeof text);
        const std::size_t length = ferlo::a64::WriteText(first, text);
        Require(length < sizeof text && text[length] == '\0' && std::strlen(text) == length);
        for (std::size_t i = 0; i < length; ++i) Require(IsTextCharacter(text[i]));
        Require(first.mnemonic[0] != '\0' && text[length - 1] != ' ');
        Require(std::strncmp(text, first.mnemonic, std::strlen(first.mnemonic)) == 0);
        const bool measured =
            first.kind == ferlo::a64::Kind::Sve || first.kind == ferlo::a64::Kind::Sme;
        Require(measured == (std::strcmp(first.mnemonic, "sve") == 0 ||
                             std::strcmp(first.mnemonic, "sme") == 0));

        ferlo::a64::Instruction again;
        Require(DecodeCopy(data + at, 4, address, again) == 4);
        char againText[ferlo::a64::kTextCapacity];
        ferlo::a64::WriteText(again, againText);
        Require(std::strcmp(text, againText) == 0 && again.flow == first.flow);

        for (std::uint8_t i = 0; i < first.operandCount; ++i) {
            const ferlo::a64::Operand& op = first.operands[i];
            Require(op.kind != ferlo::a64::OperandKind::None);
            if (op.kind == ferlo::a64::OperandKind::Target &&
                std::strcmp(first.mnemonic, "adr") != 0) {
                const std::uint64_t step = std::strcmp(first.mnemonic, "adrp") == 0 ? 0xFFF : 3;
                Require((static_cast<std::uint64_t>(op.value) & step) == 0);
            }
        }
    }
    return 0;
}
