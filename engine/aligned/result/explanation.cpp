#include "engine/aligned/result/explanation.h"

#include <algorithm>
#include <array>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kMinAddressDigits = 8;
const char* const kArrow = " \xE2\x86\x92 ";  // " → "

struct Operand {
    HexToken token;
    std::optional<std::uint32_t> rva;  // set when the number is an address
};

// A number is an address when one of the line's slots holds it.
bool IsAddress(const HexToken& token, const ExplainSide& side) {
    if (token.end - token.begin - 1 < kMinAddressDigits || !side.space->Contains(token.value))
        return false;
    const auto rva = static_cast<std::uint32_t>(token.value - side.space->imageBase);
    return std::any_of(side.slots.begin(), side.slots.end(),
                       [rva](const Slot& slot) { return slot.target == rva; });
}

std::string_view Mnemonic(std::string_view text) {
    return text.substr(0, text.find(' '));
}

// What an address operand does, in words.
std::string RoleWords(std::string_view text, const HexToken& token) {
    const std::string_view mnemonic = Mnemonic(text);
    if (mnemonic == "dd" || mnemonic == "dq") return "pointer";
    switch (RoleOf(text, token)) {
        case SlotRole::Branch:
            return mnemonic == "call" ? "call target" : "jump target";
        case SlotRole::Memory: {
            if (mnemonic == "lea") return "address";
            const bool firstOperand =
                text.find(',') == std::string_view::npos || token.begin < text.find(',');
            const bool onlyReads = mnemonic == "cmp" || mnemonic == "test" || mnemonic == "push" ||
                                   mnemonic == "call" || mnemonic == "jmp" || mnemonic == "bt";
            return firstOperand && !onlyReads && text.find(',') != std::string_view::npos ? "writes"
                                                                                          : "reads";
        }
        default:
            return "address";
    }
}

}  // namespace

std::optional<std::string> ExplainChange(const ExplainSide& side1, const ExplainSide& side2,
                                         const AddressMap& map) {
    std::array<HexToken, 8> tokens1, tokens2;
    const std::size_t n1 = FindHexTokens(side1.text, tokens1);
    const std::size_t n2 = FindHexTokens(side2.text, tokens2);
    if (n1 != n2 || n1 == 0) return std::nullopt;
    // The words around the numbers must be equal.
    std::size_t at1 = 0, at2 = 0;
    for (std::size_t k = 0; k <= n1; ++k) {
        const std::size_t end1 = k < n1 ? tokens1[k].begin : side1.text.size();
        const std::size_t end2 = k < n2 ? tokens2[k].begin : side2.text.size();
        if (side1.text.substr(at1, end1 - at1) != side2.text.substr(at2, end2 - at2))
            return std::nullopt;
        if (k < n1) {
            at1 = tokens1[k].end;
            at2 = tokens2[k].end;
        }
    }
    std::optional<std::size_t> differing;
    for (std::size_t k = 0; k < n1; ++k) {
        const HexToken& a = tokens1[k];
        const HexToken& b = tokens2[k];
        const bool address1 = IsAddress(a, side1);
        const bool address2 = IsAddress(b, side2);
        bool same = false;
        if (address1 && address2) {
            const auto rva1 = static_cast<std::uint32_t>(a.value - side1.space->imageBase);
            const auto rva2 = static_cast<std::uint32_t>(b.value - side2.space->imageBase);
            const bool import1 = side1.space->ImportAt(rva1) != nullptr;
            const bool import2 = side2.space->ImportAt(rva2) != nullptr;
            if (import1 || import2) {
                same = import1 && import2 &&
                       side1.names->Describe(rva1) == side2.names->Describe(rva2);
            } else {
                const auto mapped = map.Translate(rva1);
                same = mapped && *mapped == rva2;
            }
        } else if (!address1 && !address2) {
            same = a.value == b.value && a.end - a.begin == b.end - b.begin;
        }
        if (same) continue;
        if (differing) return std::nullopt;
        differing = k;
    }
    if (!differing) return std::nullopt;
    const HexToken& a = tokens1[*differing];
    const HexToken& b = tokens2[*differing];
    if (IsAddress(a, side1) && IsAddress(b, side2)) {
        const std::string place1 =
            side1.names->Describe(static_cast<std::uint32_t>(a.value - side1.space->imageBase));
        const std::string place2 =
            side2.names->Describe(static_cast<std::uint32_t>(b.value - side2.space->imageBase));
        // Equal names say nothing about where the two differ.
        if (place1 == place2) return std::nullopt;
        return RoleWords(side1.text, a) + " " + place1 + kArrow + place2;
    }
    return "constant " + std::string(side1.text.substr(a.begin, a.end - a.begin)) + kArrow +
           std::string(side2.text.substr(b.begin, b.end - b.begin));
}

}  // namespace ferlo::aligned
