#include "engine/aligned/result/explanation.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kMinAddressDigits = 8;
constexpr std::size_t kChangesNamed = 3;
const char* const kArrow = " \xE2\x86\x92 ";  // " → "

// One operand that differs between a pair of lines, in words.
struct OperandChange {
    std::string kind;  // "call target", "stack offset", ...
    std::string from, to;
    bool operator==(const OperandChange&) const = default;
};

// A number is an address when one of the line's slots holds it.
bool IsAddress(const HexToken& token, const ExplainSide& side) {
    if (token.end - token.begin - 1 < kMinAddressDigits || !side.space->Contains(token.value))
        return false;
    const auto rva = static_cast<std::uint32_t>(token.value - side.space->imageBase);
    return std::any_of(side.slots.begin(), side.slots.end(),
                       [rva](const Slot& slot) { return slot.target == rva; });
}

std::uint32_t RvaOf(const HexToken& token, const ExplainSide& side) {
    return static_cast<std::uint32_t>(token.value - side.space->imageBase);
}

std::string_view Mnemonic(std::string_view text) {
    return text.substr(0, text.find(' '));
}

std::string_view WordText(std::string_view text, const TextWord& w) {
    return text.substr(w.begin, w.end - w.begin);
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

// The brackets around `token`, "[esi+10h]", and whether a stack or frame pointer is in them.
std::string_view Brackets(std::string_view text, const HexToken& token, bool& stack) {
    const std::size_t open = text.rfind('[', token.begin);
    const std::size_t close = text.find(']', token.end);
    const std::string_view inside = text.substr(open, close + 1 - open);
    stack = false;
    bool registers = false;
    for (const TextWord& w : FindWords(inside)) {
        if (w.kind != TextWord::Register) continue;
        registers = true;
        stack = stack || IsStackRegister(WordText(inside, w));
    }
    return registers ? inside : std::string_view{};
}

// Two numbers at one place of a pair of lines; none when they are the same operand (equal
// numbers, or addresses of the same thing). Sets `unnamed` when they are addresses whose
// names cannot tell them apart.
std::optional<OperandChange> NumberChange(const ExplainSide& side1, const TextWord& w1,
                                          const ExplainSide& side2, const TextWord& w2,
                                          const AddressMap& map, bool& unnamed) {
    const HexToken& a = w1.number;
    const HexToken& b = w2.number;
    const std::string_view text1 = WordText(side1.text, w1), text2 = WordText(side2.text, w2);
    const bool address1 = IsAddress(a, side1), address2 = IsAddress(b, side2);
    if (address1 && address2) {
        const std::uint32_t rva1 = RvaOf(a, side1), rva2 = RvaOf(b, side2);
        const bool import1 = side1.space->ImportAt(rva1) != nullptr;
        const bool import2 = side2.space->ImportAt(rva2) != nullptr;
        const std::string place1 = side1.names->Describe(rva1);
        const std::string place2 = side2.names->Describe(rva2);
        if (import1 || import2) {
            if (import1 && import2 && place1 == place2) return std::nullopt;
        } else if (const auto mapped = map.Translate(rva1); mapped && *mapped == rva2) {
            return std::nullopt;
        }
        // Equal names say nothing about where the two differ.
        if (place1 == place2) unnamed = true;
        return OperandChange{import1 && import2 ? "import" : RoleWords(side1.text, a), place1,
                             place2};
    }
    if (text1 == text2) {
        if (address1 == address2) return std::nullopt;
        return OperandChange{address1 ? "relocation removed" : "relocation added",
                             std::string(text1), ""};
    }
    if (!address1 && !address2 && a.inBrackets && b.inBrackets) {
        bool stack1 = false, stack2 = false;
        const std::string_view in1 = Brackets(side1.text, a, stack1);
        const std::string_view in2 = Brackets(side2.text, b, stack2);
        if (!in1.empty() && !in2.empty() && stack1 == stack2)
            return OperandChange{stack1 ? "stack offset" : "field offset", std::string(in1),
                                 std::string(in2)};
    }
    return OperandChange{"constant", std::string(side1.text.substr(a.begin, a.end - a.begin)),
                         std::string(side2.text.substr(b.begin, b.end - b.begin))};
}

// The operands in which a pair of lines differs; none when they differ in anything else or
// where names cannot tell two addresses apart.
std::optional<std::vector<OperandChange>> LineChanges(const ExplainSide& side1,
                                                      const ExplainSide& side2,
                                                      const AddressMap& map) {
    const std::vector<TextWord> words1 = FindWords(side1.text);
    const std::vector<TextWord> words2 = FindWords(side2.text);
    if (words1.size() != words2.size()) return std::nullopt;
    std::vector<OperandChange> changes;
    std::size_t at1 = 0, at2 = 0;  // behind the previous word
    for (std::size_t k = 0; k <= words1.size(); ++k) {
        const std::size_t end1 = k < words1.size() ? words1[k].begin : side1.text.size();
        const std::size_t end2 = k < words2.size() ? words2[k].begin : side2.text.size();
        // The text between the words must be equal.
        if (side1.text.substr(at1, end1 - at1) != side2.text.substr(at2, end2 - at2))
            return std::nullopt;
        if (k == words1.size()) break;
        const TextWord& w1 = words1[k];
        const TextWord& w2 = words2[k];
        at1 = w1.end;
        at2 = w2.end;
        if (w1.kind != w2.kind) return std::nullopt;
        const std::string_view text1 = WordText(side1.text, w1), text2 = WordText(side2.text, w2);
        if (w1.kind == TextWord::Number) {
            bool unnamed = false;
            if (auto change = NumberChange(side1, w1, side2, w2, map, unnamed))
                changes.push_back(std::move(*change));
            if (unnamed) return std::nullopt;
        } else if (text1 != text2) {
            if (w1.kind != TextWord::Register) return std::nullopt;
            changes.push_back({"register", std::string(text1), std::string(text2)});
        }
    }
    return changes;
}

}  // namespace

std::optional<std::string> ExplainChange(std::span<const ExplainSide> lines1,
                                         std::span<const ExplainSide> lines2,
                                         const AddressMap& map) {
    if (lines1.size() != lines2.size()) return std::nullopt;
    std::vector<OperandChange> distinct;
    for (std::size_t k = 0; k < lines1.size(); ++k) {
        const auto changes = LineChanges(lines1[k], lines2[k], map);
        if (!changes) return std::nullopt;
        for (const OperandChange& c : *changes) {
            if (!distinct.empty() && c.kind != distinct.front().kind) return std::nullopt;
            if (std::find(distinct.begin(), distinct.end(), c) == distinct.end())
                distinct.push_back(c);
        }
    }
    if (distinct.empty()) return std::nullopt;
    std::string words = distinct.front().kind;
    for (std::size_t k = 0; k < std::min(distinct.size(), kChangesNamed); ++k) {
        words += k == 0 ? " " : ", ";
        words += distinct[k].from;
        if (!distinct[k].to.empty()) words += kArrow + distinct[k].to;
    }
    if (distinct.size() > kChangesNamed)
        words += " and " + std::to_string(distinct.size() - kChangesNamed) + " more";
    return words;
}

}  // namespace ferlo::aligned
