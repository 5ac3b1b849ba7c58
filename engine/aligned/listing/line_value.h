#pragma once
// The value of one listing line: its text with every address operand taken out into a slot,
// hashed once. Two lines whose values are equal differ at most in where their slots point;
// what the slots refer to is resolved later, once both files are aligned.
//
// An address operand is a number of the decoder's text (upper-case hexadecimal with a
// trailing "h") that lies inside the image and is a branch or call target or a RIP-relative
// address, or an absolute address (memory operand, immediate, far pointer's offset): in an
// image with a relocation table the relocated words the instruction holds, in one without
// any number of eight or more digits inside the image.
// A slot at an import's IAT entry is resolved at once: the import's name goes into the hash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ferlo::aligned {

enum class SlotRole : std::uint8_t {
    Branch,     // the target of a jump, call or loop
    Memory,     // an address inside brackets
    Immediate,  // an immediate or far pointer that holds an address
    Word,       // a relocated word of data
};

struct Slot {
    std::uint32_t target = 0;  // RVA referred to
    SlotRole role = SlotRole::Immediate;
    bool import = false;  // an IAT entry: equal names are equal slots
    bool operator==(const Slot&) const = default;
};

// One IAT entry and a hash of the import's name.
struct ImportSlot {
    std::uint32_t iatRva = 0;
    std::uint64_t nameHash = 0;
};

// What tells an address from a number: the image's extent and its IAT entries.
struct AddressSpace {
    std::uint64_t imageBase = 0;
    std::uint32_t sizeOfImage = 0;
    std::span<const ImportSlot> imports;  // sorted by iatRva
    bool relocated = false;  // the image has relocations: absolute addresses are those words

    // The RVA of a full virtual address inside the image.
    bool Contains(std::uint64_t va) const {
        return va >= imageBase && va - imageBase < sizeOfImage;
    }
    const ImportSlot* ImportAt(std::uint32_t rva) const;
};

inline constexpr std::size_t kMaxSlots = 3;

struct LineValue {
    std::uint64_t key = 0;
    std::array<Slot, kMaxSlots> slots{};
    std::uint8_t slotCount = 0;
};

// A hexadecimal number of an instruction text: [begin, end) covers its digits and the "h".
struct HexToken {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint64_t value = 0;
    bool inBrackets = false;
};

// The numbers of `text`, in order; at most out.size() of them. Returns how many were found.
std::size_t FindHexTokens(std::string_view text, std::span<HexToken> out);

// A word of an instruction text as explanations compare texts: a number (as FindHexTokens
// finds it), a register, or any other word (the mnemonic, an operand size, a prefix).
struct TextWord {
    enum Kind : std::uint8_t { Other, Number, Register } kind = Other;
    std::uint32_t begin = 0;  // a displacement's sign in brackets ("+08h", "-08h") included
    std::uint32_t end = 0;
    HexToken number;  // Number: its digits and the "h"
};

// The words of `text`, in order.
std::vector<TextWord> FindWords(std::string_view text);

// The stack and frame pointers: esp, rsp, ebp, rbp (and their 16-bit names).
bool IsStackRegister(std::string_view word);

// What a register stands for in a loose value: a letter of its width ('q', 'd', 'w', 'b';
// 'x', 'm' for vector registers), 0 for the stack pointer and any other word.
char RegisterWidth(std::string_view word);

// The role an address token plays: Branch for the first operand of a jump, call or loop.
SlotRole RoleOf(std::string_view text, const HexToken& token);

// A number of an instruction's text, as its instruction set tells it.
struct CodeNumber {
    std::uint64_t value = 0;  // as written (a displacement's magnitude)
    std::uint8_t begin = 0;   // [begin, end) of the text; begin == end: a number the text
    std::uint8_t end = 0;     // does not show (an address two instructions form)
    SlotRole role = SlotRole::Immediate;  // Branch: a target; Memory: in a memory operand
    bool relative = false;  // formed from the instruction's own address: an address whatever
                            // the relocations say
    bool wide = false;      // written as addresses are: only wide numbers are addresses
};

// The value of a line whose numbers are `numbers` (in text order). `relocatedWords`: the
// values of the relocated words inside the instruction.
LineValue ValueOf(std::string_view text, std::span<const CodeNumber> numbers,
                  const AddressSpace& space, std::span<const std::uint64_t> relocatedWords = {});

// The numbers of an x86 text read from its spelling (FindHexTokens, RoleOf), as the decoder
// tells them; at most out.size(). Returns how many were found.
std::size_t NumbersOfText(std::string_view text, std::span<CodeNumber> out);

// ValueOf over NumbersOfText: the value of a text without its decoder.
LineValue NormaliseText(std::string_view text, const AddressSpace& space,
                        std::span<const std::uint64_t> relocatedWords = {});

// A weaker value of `text` for telling which functions are the same one when the compiler
// gave it other registers or another stack frame: every general and vector register but the
// stack pointer stands for its width only, every number inside brackets (displacements and
// addresses) and every address outside them is blanked. Only ever used to pair functions and
// to lay changed lines side by side, never to tell lines equal.
std::uint64_t LooseKey(std::string_view text, const AddressSpace& space);

// The hash used for every value, exposed so that other stages fold bytes the same way.
std::uint64_t HashBytes(std::uint64_t seed, std::string_view bytes);
std::uint64_t HashWord(std::uint64_t seed, std::uint64_t word);

}  // namespace ferlo::aligned
