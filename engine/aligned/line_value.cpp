/*
 * Turns the text of one instruction into a key that does not depend on where its addresses point.
 * NormaliseText lets FindHexTokens pick out the numbers, decides which of them are addresses, and
 * hashes the text between them while the addresses themselves go into slots. RoleOf tells how each
 * address is used, and ImportAt swaps an IAT address for the hash of the import's name. The hash
 * runs from left to right, so the order of text and operands counts.
 */
#include "engine/aligned/line_value.h"

#include <algorithm>
#include <cstring>

namespace ferlo::aligned {
namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;
constexpr std::uint64_t kSeed = 0xCBF29CE484222325ull;
constexpr std::uint64_t kSlotMark = 0x9E3779B97F4A7C15ull;

// Upper case only: lower-case letters belong to mnemonics and registers, so the "a" of "ah" is not
// taken for a digit.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
bool IsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Valid only for characters IsHexDigit accepts: '7' gives 7 and 'C' gives 12.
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

}  // namespace

// Needs imports sorted by iatRva. Only an exact match counts: an address in the middle of an entry
// gives null.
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
        // Multiplication carries changes only towards the higher bits; the shift brings the upper
        // half back down so that it affects the lower bits too.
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
        // An "h" inside a word, as in "short", ends no number.
        if (h + 1 < text.size() && IsWordChar(text[h + 1])) continue;
        std::size_t begin = h;
        while (begin > 0 && IsHexDigit(text[begin - 1])) --begin;
        // Skips an "h" with no digits before it, as in "push", and digits that are the tail of a
        // longer word.
        if (begin == h || (begin > 0 && IsWordChar(text[begin - 1]))) continue;
        // Tokens come in ascending order, so the bracket state is carried on from the last one and
        // no character is checked twice.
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

// Brackets are tested first, so "call [00403010h]" reads memory. In "call 00401000h" the space is
// at 4 and the number begins at 5, right behind it, which makes it a branch.
SlotRole RoleOf(std::string_view text, const HexToken& token) {
    if (token.inBrackets) return SlotRole::Memory;
    const std::size_t space = text.find(' ');
    if (space != std::string_view::npos && space + 1 == token.begin &&
        IsBranchMnemonic(text.substr(0, space)))
        return SlotRole::Branch;
    return SlotRole::Immediate;
}

LineValue NormaliseText(std::string_view text, const AddressSpace& space,
                        std::span<const std::uint64_t> relocatedWords) {
    // At most eight numbers are looked at and kMaxSlots of them become slots; any address beyond
    // that stays in the text and so counts in the key.
    std::array<HexToken, 8> tokens;
    const std::size_t count = FindHexTokens(text, tokens);
    LineValue value;
    std::uint64_t h = kSeed;
    std::size_t done = 0;  // text hashed so far
    for (std::size_t k = 0; k < count && value.slotCount < kMaxSlots; ++k) {
        const HexToken& token = tokens[k];
        // The token includes its "h", hence the minus one: "00401000h" is nine characters long but
        // has eight digits.
        if (token.end - token.begin - 1 < kMinAddressDigits || !space.Contains(token.value))
            continue;
        const auto rva = static_cast<std::uint32_t>(token.value - space.imageBase);
        Slot slot{rva, RoleOf(text, token), false};
        // RIP-relative addresses are the only memory operands written with 16 digits.
        const bool relative = slot.role == SlotRole::Branch ||
                              (token.inBrackets && token.end - token.begin - 1 == kRipDigits);
        if (!relative && space.relocated &&
            std::find(relocatedWords.begin(), relocatedWords.end(), token.value) ==
                relocatedWords.end())
            continue;
        // Hashes the text since the last slot and jumps over the address. Numbers passed over by
        // the checks above stay in that text, so a changed constant changes the key.
        h = HashBytes(h, text.substr(done, token.begin - done));
        done = token.end;
        if (const ImportSlot* import = space.ImportAt(rva)) {
            slot.import = true;
            h = HashWord(h, import->nameHash);
        } else {
            // The role stands in for the address, so "jmp 00401000h" and "jmp 00402000h" get the
            // same key and differ only in their slot's target.
            h = HashWord(h, kSlotMark + static_cast<std::uint64_t>(slot.role));
        }
        value.slots[value.slotCount++] = slot;
    }
    // The rest after the last slot, or the whole text when there was none.
    value.key = HashBytes(h, text.substr(done));
    return value;
}

}  // namespace ferlo::aligned
