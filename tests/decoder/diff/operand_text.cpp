/*
 * Takes an instruction's text apart into operands and writes a single operand back as text.
 * ParseOperands drops prefix words and the mnemonic, cuts the rest at ", " and hands each piece to
 * ParseOperand, which tries the operand forms in a fixed order, since some tests rely on earlier
 * ones having failed. The helpers fill in one TextOperand as they go and report a layout error by
 * their return value; one bad operand makes the whole text fail. Describe goes the other way, but
 * adds the digit count to numbers, so ParseOperands does not read its output back.
 */
#include "tests/decoder/diff/operand_text.h"

#include <cstdio>

namespace ferlo::diff {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// "1234ABh": upper-case digits and a lower-case h, nothing else.
std::optional<Number> ParseNumber(std::string_view text) {
    // At least one digit must stand before the h. Seventeen characters mean sixteen digits, the
    // most that fit 64 bits, so the shift below never pushes a set bit out.
    if (text.size() < 2 || text.back() != 'h' || text.size() > 17) return std::nullopt;
    Number number;
    for (const char c : text.substr(0, text.size() - 1)) {
        if (!IsHexDigit(c)) return std::nullopt;
        // "1Fh" gives 1, then 1 << 4 | 15 = 31.
        number.value =
            number.value << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    // The digit count keeps leading zeros, which the value alone loses: "00FFh" is 255 with 4
    // digits.
    number.digits = static_cast<unsigned>(text.size() - 1);
    return number;
}

// Checks the characters, not a list of names, so an unknown name in lower case passes too.
// Parentheses admit "st(1)"; the first character must be a letter, so "1(2)" fails.
bool IsRegisterName(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')' ||
                        c == '?' || c == 'L';
        if (!ok) return false;
    }
    return text[0] >= 'a' && text[0] <= 'z';
}

// "base+index*scale+disp" and its absolute forms.
bool ParseAddress(std::string_view text, TextOperand& operand) {
    // Sign in front of the current term; it stays 0 for the first one, which is how a leading
    // number gets dispSign 0.
    char sign = 0;
    bool first = true;
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && text[end] != '+' && text[end] != '-') ++end;
        const std::string_view term = text.substr(0, end);
        if (const auto number = ParseNumber(term)) {
            // A number is the last term, or the first one when no base stands before it.
            if (operand.disp || (!first && end != text.size())) return false;
            operand.disp = number;
            operand.dispSign = sign;
        } else {
            const std::size_t star = term.find('*');
            const std::string_view name = term.substr(0, star);
            // A minus may only stand before a number, so "eax-ecx" is rejected. An empty term, as
            // a leading sign or two signs in a row would give, fails the name test as well.
            if (!IsRegisterName(name) || sign == '-') return false;
            if (star != std::string_view::npos) {
                const std::string_view scale = term.substr(star + 1);
                if (scale != "2" && scale != "4" && scale != "8") return false;
                if (!operand.index.empty()) return false;
                operand.index = name;
                operand.scale = static_cast<unsigned>(scale[0] - '0');
            } else if (operand.base.empty() && operand.index.empty() && !operand.disp) {
                operand.base = name;
            } else if (operand.index.empty()) {
                operand.index = name;
            } else {
                return false;
            }
        }
        if (end == text.size()) break;
        sign = text[end];
        text.remove_prefix(end + 1);
        first = false;
        // A sign with no term behind it, as in "eax+", is an error.
        if (text.empty()) return false;
    }
    // With a single term, only a number or a plain base will do: "[]" and a lone "[eax*4]" both
    // fail here.
    return !first || operand.disp || !operand.base.empty();
}

constexpr std::string_view kKeywords[] = {"byte",  "word",   "dword",   "qword",   "tbyte",
                                          "fword", "dqword", "xmmword", "ymmword", "zmmword"};

// Takes the EVEX decorations off the end of an operand: "{k1}", "{z}", "{1to16}".
bool TakeDecorations(std::string_view& text, TextOperand& operand) {
    // Works from the end towards the front, so "zmm1{k1}{z}" loses "{z}" first and then "{k1}",
    // leaving "zmm1". Each kind is accepted once, and a brace at position 0 fails because no
    // operand would be left.
    while (!text.empty() && text.back() == '}') {
        const std::size_t open = text.rfind('{');
        if (open == std::string_view::npos || open == 0) return false;
        const std::string_view inner = text.substr(open + 1, text.size() - open - 2);
        if (inner == "z" && !operand.zeroing) {
            // Both braces are excluded from the inner text, hence the 2 taken off its length
            // above.
            operand.zeroing = true;
        } else if (inner.size() == 2 && inner[0] == 'k' && inner[1] >= '1' && inner[1] <= '7' &&
                   operand.opmask.empty()) {
            // Only k1 to k7 can appear: in EVEX, mask number 0 means no masking.
            operand.opmask = inner;
        } else if (inner.substr(0, 3) == "1to" && inner.size() > 3 && operand.broadcast == 0) {
            for (const char c : inner.substr(3)) {
                if (c < '0' || c > '9') return false;
                operand.broadcast = operand.broadcast * 10 + static_cast<unsigned>(c - '0');
            }
        } else {
            return false;
        }
        text.remove_suffix(text.size() - open);
    }
    return true;
}

constexpr std::string_view kRoundings[] = {"{rn-sae}", "{rd-sae}", "{ru-sae}", "{rz-sae}", "{sae}"};

std::optional<TextOperand> ParseOperand(std::string_view text) {
    TextOperand operand;
    // These must be matched before the decorations are taken off, since TakeDecorations refuses
    // text that begins with its only brace.
    for (const std::string_view rounding : kRoundings) {
        if (text == rounding) {
            operand.kind = OperandKind::kRounding;
            operand.reg = rounding;
            return operand;
        }
    }
    if (!TakeDecorations(text, operand)) return std::nullopt;
    // The trailing blank belongs to this form and tells it apart from the number "1h".
    if (text == "1 ") {
        operand.kind = OperandKind::kOne;
        return operand;
    }
    const std::size_t bracket = text.find('[');
    if (bracket != std::string_view::npos) {
        operand.kind = OperandKind::kMemory;
        std::string_view head = text.substr(0, bracket);
        // The segment stands directly before the bracket, so removing it leaves the same head as
        // without it: "dword ptr fs:[" becomes "dword ptr ".
        if (head.size() >= 3 && head.substr(head.size() - 3) == "fs:") {
            operand.fs = true;
            head.remove_suffix(3);
        }
        // A head of one blank means no size keyword, and the field stays empty. Otherwise the head
        // must be exactly a known keyword and the five characters of " ptr ".
        if (head != " ") {
            bool known = false;
            for (const std::string_view keyword : kKeywords) {
                if (head.size() == keyword.size() + 5 &&
                    head.substr(0, keyword.size()) == keyword &&
                    head.substr(keyword.size()) == " ptr ") {
                    operand.keyword = keyword;
                    known = true;
                }
            }
            if (!known) return std::nullopt;
        }
        if (text.back() != ']') return std::nullopt;
        if (!ParseAddress(text.substr(bracket + 1, text.size() - bracket - 2), operand))
            return std::nullopt;
        return operand;
    }
    const std::size_t colon = text.find(" : ");
    if (colon != std::string_view::npos) {
        const auto selector = ParseNumber(text.substr(0, colon));
        const auto offset = ParseNumber(text.substr(colon + 3));
        if (!selector || !offset) return std::nullopt;
        operand.kind = OperandKind::kFarPointer;
        operand.selector = *selector;
        operand.number = *offset;
        return operand;
    }
    // Trying numbers before registers does not swallow names such as "ah" or "bh", because hex
    // digits count only in upper case.
    if (const auto number = ParseNumber(text)) {
        operand.kind = OperandKind::kNumber;
        operand.number = *number;
        return operand;
    }
    if (!IsRegisterName(text)) return std::nullopt;
    operand.kind = OperandKind::kRegister;
    operand.reg = text;
    return operand;
}

// The order is fixed whatever order the text had: opmask, zeroing, broadcast.
std::string Decorations(const TextOperand& operand) {
    std::string out;
    if (!operand.opmask.empty()) out += "{" + operand.opmask + "}";
    if (operand.zeroing) out += "{z}";
    if (operand.broadcast != 0) out += "{1to" + std::to_string(operand.broadcast) + "}";
    return out;
}

// Pads to the digit count and shows that count, so two numbers that differ only in width look
// different: value 10h with 4 digits gives "0010(4)h". Sixteen digits, "(16)h" and the terminator
// take 22 of the 24 bytes.
std::string Hex(const Number& number) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX(%u)h", static_cast<int>(number.digits),
                  static_cast<unsigned long long>(number.value), number.digits);
    return text;
}

}  // namespace

// The result holds copies of the text's parts, so it may outlive the string it was parsed from.
std::optional<std::vector<TextOperand>> ParseOperands(std::string_view text) {
    // Each prefix is tried once, in this order, so several can be removed in one pass when they
    // follow the list: "repne lock " goes completely.
    for (const std::string_view prefix : {"notrack ", "repne ", "rep ", "lock "}) {
        if (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
    }
    // The blank after the mnemonic is required even without operands: "ret " gives an empty list,
    // "ret" gives nullopt.
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    text.remove_prefix(blank + 1);
    // "call far" and "jmp far": the second word belongs to the mnemonic.
    if (text.substr(0, 4) == "far ") text.remove_prefix(4);
    std::vector<TextOperand> operands;
    while (!text.empty()) {
        const std::size_t comma = text.find(", ");
        const auto operand = ParseOperand(text.substr(0, comma));
        if (!operand) return std::nullopt;
        operands.push_back(*operand);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 2);
    }
    return operands;
}

std::string Describe(const TextOperand& operand) {
    switch (operand.kind) {
        case OperandKind::kRegister:
            return operand.reg + Decorations(operand);
        case OperandKind::kRounding:
            return operand.reg;
        case OperandKind::kOne:
            return "1 ";
        case OperandKind::kNumber:
            return Hex(operand.number);
        case OperandKind::kFarPointer:
            return Hex(operand.selector) + " : " + Hex(operand.number);
        // Memory is the only kind that leaves the switch; it is put together below.
        case OperandKind::kMemory:
            break;
    }
    std::string out = (operand.keyword.empty() ? std::string(" ") : operand.keyword + " ptr ");
    out += operand.fs ? "fs:[" : "[";
    out += operand.base;
    if (!operand.index.empty()) {
        if (!operand.base.empty()) out += '+';
        out += operand.index;
        if (operand.scale != 1) out += "*" + std::to_string(operand.scale);
    }
    if (operand.disp) {
        // An absolute number has sign 0, which must not get into the string as a NUL character.
        if (operand.dispSign) out += operand.dispSign;
        out += Hex(*operand.disp);
    }
    return out + "]" + Decorations(operand);
}

}  // namespace ferlo::diff
