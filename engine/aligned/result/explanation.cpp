#include "engine/aligned/result/explanation.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kMinAddressDigits = 8;
constexpr std::size_t kChangesNamed = 3;
const char* const kArrow = " \xE2\x86\x92 ";  // " → "

// The class each kind of operand change gives a function.
constexpr ChangeClass kClassOf[] = {
    ChangeClass::Calls,                // call target
    ChangeClass::Logic,                // jump target: the control flow differs
    ChangeClass::Calls,                // tail call
    ChangeClass::Data,                 // reads
    ChangeClass::Data,                 // writes
    ChangeClass::Data,                 // address
    ChangeClass::Data,                 // pointer
    ChangeClass::Calls,                // import
    ChangeClass::Constants,            // constant
    ChangeClass::RegistersAndOffsets,  // stack offset
    ChangeClass::RegistersAndOffsets,  // field offset
    ChangeClass::RegistersAndOffsets,  // register
    ChangeClass::Constants,            // relocation removed
    ChangeClass::Constants,            // relocation added
    ChangeClass::Logic,                // vector length: the instruction works on more lanes
    ChangeClass::Constants,            // string: IL's literal
};

// "xmm", "ymm" or "zmm" of a vector register ("ymm3") or memory keyword ("ymmword"); empty
// for any other word. The rest of the word says which register or that it is the keyword.
std::string_view VectorClass(std::string_view word) {
    if (word.size() < 4 || word.substr(1, 2) != "mm") return {};
    const char c = word.front();
    return c == 'x' || c == 'y' || c == 'z' ? word.substr(0, 3) : std::string_view{};
}

// Two words that name the same register or keyword over another vector length.
std::optional<OperandChange> VectorLengthChange(std::string_view word1, std::string_view word2) {
    const std::string_view class1 = VectorClass(word1), class2 = VectorClass(word2);
    if (class1.empty() || class2.empty() || class1 == class2 || word1.substr(3) != word2.substr(3))
        return std::nullopt;
    return OperandChange{OperandKind::VectorLength, std::string(class1), std::string(class2)};
}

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

// What an address operand does.
OperandKind RoleKind(std::string_view text, const HexToken& token) {
    const std::string_view mnemonic = Mnemonic(text);
    if (mnemonic == "dd" || mnemonic == "dq") return OperandKind::Pointer;
    switch (RoleOf(text, token)) {
        case SlotRole::Branch:
            return mnemonic == "call" ? OperandKind::CallTarget : OperandKind::JumpTarget;
        case SlotRole::Memory: {
            if (mnemonic == "lea") return OperandKind::Address;
            const bool firstOperand =
                text.find(',') == std::string_view::npos || token.begin < text.find(',');
            const bool onlyReads = mnemonic == "cmp" || mnemonic == "test" || mnemonic == "push" ||
                                   mnemonic == "call" || mnemonic == "jmp" || mnemonic == "bt";
            return firstOperand && !onlyReads && text.find(',') != std::string_view::npos
                       ? OperandKind::Writes
                       : OperandKind::Reads;
        }
        default:
            return OperandKind::Address;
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
// numbers, or addresses of the same thing). Addresses whose names cannot tell them apart are
// given by their numbers, marked unnamed.
std::optional<OperandChange> NumberChange(const ExplainSide& side1, const TextWord& w1,
                                          const ExplainSide& side2, const TextWord& w2,
                                          const AddressMap& map) {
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
        OperandKind what = import1 && import2 ? OperandKind::Import : RoleKind(side1.text, a);
        if (what == OperandKind::JumpTarget && side1.names->StartsFunction(rva1) &&
            side2.names->StartsFunction(rva2))
            what = OperandKind::TailCall;
        // Equal names say nothing about where the two differ.
        if (place1 == place2)
            return OperandChange{what, std::string(text1), std::string(text2), true};
        return OperandChange{what, place1, place2};
    }
    if (text1 == text2) {
        if (address1 == address2) return std::nullopt;
        return OperandChange{
            address1 ? OperandKind::RelocationRemoved : OperandKind::RelocationAdded,
            std::string(text1), ""};
    }
    if (!address1 && !address2 && a.inBrackets && b.inBrackets) {
        bool stack1 = false, stack2 = false;
        const std::string_view in1 = Brackets(side1.text, a, stack1);
        const std::string_view in2 = Brackets(side2.text, b, stack2);
        if (!in1.empty() && !in2.empty() && stack1 == stack2)
            return OperandChange{stack1 ? OperandKind::StackOffset : OperandKind::FieldOffset,
                                 std::string(in1), std::string(in2)};
    }
    return OperandChange{OperandKind::Constant,
                         std::string(side1.text.substr(a.begin, a.end - a.begin)),
                         std::string(side2.text.substr(b.begin, b.end - b.begin))};
}

// The operands in which a pair of lines differs; none when they differ in anything else.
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
            if (auto change = NumberChange(side1, w1, side2, w2, map))
                changes.push_back(std::move(*change));
        } else if (text1 != text2) {
            if (auto longer = VectorLengthChange(text1, text2))
                changes.push_back(std::move(*longer));
            else if (w1.kind == TextWord::Register)
                changes.push_back({OperandKind::Register, std::string(text1), std::string(text2)});
            else
                return std::nullopt;
        }
    }
    return changes;
}

}  // namespace

LinesDifference CompareLines(std::span<const ExplainSide> lines1,
                             std::span<const ExplainSide> lines2, const AddressMap& map) {
    LinesDifference out;
    if (lines1.size() != lines2.size()) return out;
    std::vector<OperandChange> distinct;
    for (std::size_t k = 0; k < lines1.size(); ++k) {
        const auto changes = LineChanges(lines1[k], lines2[k], map);
        if (!changes) return out;
        for (const OperandChange& c : *changes)
            if (std::find(distinct.begin(), distinct.end(), c) == distinct.end())
                distinct.push_back(c);
    }
    if (!distinct.empty()) out.change = ChangeClass::RegistersAndOffsets;
    for (const OperandChange& c : distinct) {
        // Another register width, or the stack pointer for another register, is another
        // shape: the registers the loose values keep apart.
        const bool otherShape =
            c.what == OperandKind::Register && RegisterWidth(c.from) != RegisterWidth(c.to);
        out.change = std::min(out.change, otherShape ? ChangeClass::Logic
                                                     : kClassOf[static_cast<std::size_t>(c.what)]);
    }
    out.operands = std::move(distinct);
    return out;
}

std::optional<std::string> ExplanationText(std::span<const OperandChange> operands) {
    if (operands.empty()) return std::nullopt;
    for (const OperandChange& c : operands)
        if (c.what != operands.front().what || c.unnamed) return std::nullopt;
    std::string words = OperandKindName(operands.front().what);
    for (std::size_t k = 0; k < std::min(operands.size(), kChangesNamed); ++k) {
        words += k == 0 ? " " : ", ";
        words += operands[k].from;
        if (!operands[k].to.empty()) words += kArrow + operands[k].to;
    }
    if (operands.size() > kChangesNamed)
        words += " and " + std::to_string(operands.size() - kChangesNamed) + " more";
    return words;
}

std::optional<std::string> ExplainChange(std::span<const ExplainSide> lines1,
                                         std::span<const ExplainSide> lines2,
                                         const AddressMap& map) {
    const LinesDifference difference = CompareLines(lines1, lines2, map);
    if (!difference.operands) return std::nullopt;
    return ExplanationText(*difference.operands);
}

}  // namespace ferlo::aligned
