#include "engine/aligned/listing/line_value.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/decoder/text_writer.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;
constexpr std::uint64_t kSeed = 0xCBF29CE484222325ull;
constexpr std::uint64_t kSlotMark = 0x9E3779B97F4A7C15ull;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
bool IsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
unsigned DigitValue(char c) {
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
}

bool IsBranchMnemonic(std::string_view mnemonic) {
    return mnemonic.starts_with('j') || mnemonic == "call" || mnemonic.starts_with("loop") ||
           mnemonic == "xbegin";
}

// Addresses are written with 8 or 16 digits; shorter numbers are displacements and constants.
constexpr std::uint32_t kMinAddressDigits = 8;
constexpr std::uint32_t kRipDigits = 16;

// Registers by width: the letter a register of the decoder's classes stands for in a loose
// value, for the first `count` names of the class (0: all of them). The stack pointer
// (register 4 of the 16-, 32- and 64-bit classes) keeps its name: what is kept on the stack
// tells functions apart. r8L..r15L keep theirs too, as loose keys have always read them:
// blanking them re-pairs functions of x64 code.
struct RegisterFamily {
    char width;
    decoder::RegClass reg;
    bool rex = false;
    std::size_t count = 0;
    bool leavesOutStackPointer = false;
};
constexpr RegisterFamily kRegisterFamilies[] = {
    {'q', decoder::RegClass::Q, false, 0, true},
    {'d', decoder::RegClass::D, false, 0, true},
    {'w', decoder::RegClass::W, false, 0, true},
    {'b', decoder::RegClass::B, true, 8},
    {'b', decoder::RegClass::B},
    {'m', decoder::RegClass::Mm},
    {'x', decoder::RegClass::Xmm},
    {'y', decoder::RegClass::Ymm},
    {'z', decoder::RegClass::Zmm},
    {'k', decoder::RegClass::Mask},
    {'t', decoder::RegClass::Tile},
};
constexpr std::size_t kStackPointer = 4;

// A word of up to eight characters as a number, for looking it up without comparing text.
constexpr std::uint64_t Packed(std::string_view word) {
    std::uint64_t packed = 0;
    for (std::size_t k = word.size(); k-- > 0;)
        packed = packed << 8 | static_cast<std::uint8_t>(word[k]);
    return packed;
}

bool IsHexNumber(std::string_view word) {
    return word.size() >= 2 && word.back() == 'h' &&
           std::all_of(word.begin(), word.end() - 1, IsHexDigit);
}

constexpr std::uint64_t kLooseSeed = 0x4C4F4F5345ull;

}  // namespace

char RegisterWidth(std::string_view word) {
    static const std::vector<std::pair<std::uint64_t, char>> sorted = [] {
        std::vector<std::pair<std::uint64_t, char>> names;
        for (const RegisterFamily& family : kRegisterFamilies) {
            const std::vector<std::string_view> known =
                decoder::RegisterNames(family.reg, family.rex);
            const std::size_t count = family.count != 0 ? family.count : known.size();
            for (std::size_t number = 0; number < count; ++number) {
                if (family.leavesOutStackPointer && number == kStackPointer) continue;
                names.emplace_back(Packed(known[number]), family.width);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }();
    if (word.size() > 8) return '\0';
    const std::uint64_t packed = Packed(word);
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair{packed, '\0'});
    return it != sorted.end() && it->first == packed ? it->second : '\0';
}

// The text between blanked words is hashed as it stands, each blanked word as its mark.
std::uint64_t LooseKey(std::string_view text, const AddressSpace& space) {
    std::uint64_t h = kLooseSeed;
    std::size_t done = 0;  // text hashed so far
    bool inBrackets = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!IsWordChar(c)) {
            inBrackets = c == '[' || (inBrackets && c != ']');
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsWordChar(text[end])) ++end;
        const std::string_view word = text.substr(i, end - i);
        std::uint64_t mark = 0;
        if (const char width = RegisterWidth(word)) {
            mark = static_cast<std::uint8_t>(width);
        } else if (IsHexNumber(word) && inBrackets) {
            mark = '#';
        } else if (IsHexNumber(word) && word.size() - 1 >= kMinAddressDigits) {
            std::uint64_t value = 0;
            for (std::size_t k = 0; k + 1 < word.size(); ++k)
                value = value << 4 | DigitValue(word[k]);
            if (space.Contains(value)) mark = '@';
        }
        if (mark != 0) {
            h = HashWord(HashBytes(h, text.substr(done, i - done)), kSlotMark + mark);
            done = end;
        }
        i = end;
    }
    return HashBytes(h, text.substr(done));
}

const ImportSlot* AddressSpace::ImportAt(std::uint32_t rva) const {
    const auto it = std::lower_bound(
        imports.begin(), imports.end(), rva,
        [](const ImportSlot& slot, std::uint32_t value) { return slot.iatRva < value; });
    return it != imports.end() && it->iatRva == rva ? &*it : nullptr;
}

// Eight bytes at a time, then the rest one by one.
std::uint64_t HashBytes(std::uint64_t seed, std::string_view bytes) {
    std::uint64_t h = seed;
    std::size_t k = 0;
    for (; k + 8 <= bytes.size(); k += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + k, 8);
        h = (h ^ word) * kFnvPrime;
        h ^= h >> 32;
    }
    for (; k < bytes.size(); ++k) h = (h ^ static_cast<std::uint8_t>(bytes[k])) * kFnvPrime;
    return h;
}

std::uint64_t HashWord(std::uint64_t seed, std::uint64_t word) {
    std::uint64_t h = (seed ^ word) * kFnvPrime;
    return h ^ (h >> 29);
}

// Numbers end in 'h', so the scan goes from one 'h' to the next and reads the digits before
// it backwards: most of a line is never looked at twice.
std::size_t FindHexTokens(std::string_view text, std::span<HexToken> out) {
    std::size_t count = 0;
    bool inBrackets = false;
    std::size_t bracketsSeen = 0;  // text before this was looked at for brackets
    for (std::size_t h = text.find('h'); h != std::string_view::npos && count < out.size();
         h = text.find('h', h + 1)) {
        if (h + 1 < text.size() && IsWordChar(text[h + 1])) continue;
        std::size_t begin = h;
        while (begin > 0 && IsHexDigit(text[begin - 1])) --begin;
        if (begin == h || (begin > 0 && IsWordChar(text[begin - 1]))) continue;
        for (; bracketsSeen < begin; ++bracketsSeen) {
            if (text[bracketsSeen] == '[') inBrackets = true;
            if (text[bracketsSeen] == ']') inBrackets = false;
        }
        std::uint64_t value = 0;
        for (std::size_t k = begin; k < h; ++k) value = value << 4 | DigitValue(text[k]);
        out[count++] = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(h + 1), value,
                        inBrackets};
    }
    return count;
}

std::vector<TextWord> FindWords(std::string_view text) {
    std::vector<TextWord> words;
    bool inBrackets = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!IsWordChar(c)) {
            inBrackets = c == '[' || (inBrackets && c != ']');
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsWordChar(text[end])) ++end;
        const std::string_view word = text.substr(i, end - i);
        TextWord w{
            TextWord::Other, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end), {}};
        if (IsHexNumber(word)) {
            w.kind = TextWord::Number;
            w.number = {w.begin, w.end, 0, inBrackets};
            for (std::size_t k = i; k + 1 < end; ++k)
                w.number.value = w.number.value << 4 | DigitValue(text[k]);
            if (inBrackets && i > 0 && (text[i - 1] == '+' || text[i - 1] == '-')) --w.begin;
        } else if (RegisterWidth(word) != '\0' || IsStackRegister(word)) {
            w.kind = TextWord::Register;
        }
        words.push_back(w);
        i = end;
    }
    return words;
}

bool IsStackRegister(std::string_view word) {
    return word == "esp" || word == "rsp" || word == "sp" || word == "ebp" || word == "rbp" ||
           word == "bp";
}

SlotRole RoleOf(std::string_view text, const HexToken& token) {
    if (token.inBrackets) return SlotRole::Memory;
    const std::size_t space = text.find(' ');
    if (space != std::string_view::npos && space + 1 == token.begin &&
        IsBranchMnemonic(text.substr(0, space)))
        return SlotRole::Branch;
    return SlotRole::Immediate;
}

std::size_t NumbersOfText(std::string_view text, std::span<CodeNumber> out) {
    std::array<HexToken, 8> tokens;
    const std::size_t count =
        FindHexTokens(text, {tokens.data(), std::min(out.size(), tokens.size())});
    for (std::size_t k = 0; k < count; ++k) {
        const HexToken& token = tokens[k];
        const std::uint32_t digits = token.end - token.begin - 1;
        const SlotRole role = RoleOf(text, token);
        out[k] = {token.value,
                  static_cast<std::uint8_t>(token.begin),
                  static_cast<std::uint8_t>(token.end),
                  role,
                  role == SlotRole::Branch || (token.inBrackets && digits == kRipDigits),
                  digits >= kMinAddressDigits};
    }
    return count;
}

LineValue ValueOf(std::string_view text, std::span<const CodeNumber> numbers,
                  const AddressSpace& space, std::span<const std::uint64_t> relocatedWords) {
    LineValue value;
    std::uint64_t h = kSeed;
    std::size_t done = 0;  // text hashed so far
    for (std::size_t k = 0; k < numbers.size() && value.slotCount < kMaxSlots; ++k) {
        const CodeNumber& number = numbers[k];
        if (!number.wide || !space.Contains(number.value)) continue;
        if (!number.relative && space.relocated &&
            std::find(relocatedWords.begin(), relocatedWords.end(), number.value) ==
                relocatedWords.end())
            continue;
        const auto rva = static_cast<std::uint32_t>(number.value - space.imageBase);
        Slot slot{rva, number.role, false};
        if (number.begin > done) h = HashBytes(h, text.substr(done, number.begin - done));
        done = std::max<std::size_t>(done, number.end);
        if (const ImportSlot* import = space.ImportAt(rva)) {
            slot.import = true;
            h = HashWord(h, import->nameHash);
        } else {
            h = HashWord(h, kSlotMark + static_cast<std::uint64_t>(slot.role));
        }
        value.slots[value.slotCount++] = slot;
    }
    value.key = HashBytes(h, text.substr(done));
    return value;
}

LineValue NormaliseText(std::string_view text, const AddressSpace& space,
                        std::span<const std::uint64_t> relocatedWords) {
    std::array<CodeNumber, 8> numbers;
    const std::size_t count = NumbersOfText(text, numbers);
    return ValueOf(text, {numbers.data(), count}, space, relocatedWords);
}

}  // namespace ferlo::aligned
