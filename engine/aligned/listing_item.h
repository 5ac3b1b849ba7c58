#pragma once
// A section as a sequence of items with values: instructions, padding runs, vector
// instructions, relocated words and loose bytes in code; byte blocks and relocated words in
// data. One shape for both, so that alignment, address maps and hunks treat them alike.

#include <cstdint>
#include <vector>

#include "engine/aligned/line_value.h"

namespace ferlo::aligned {

enum class ItemKind : std::uint8_t {
    Instruction,  // decoded by our decoder
    Padding,      // a run of CC, 90, multi-byte nops or zero bytes: never a difference alone
    Vector,       // VEX / EVEX / XOP: measured, shown by its bytes
    DataWord,     // a relocated word (an address) that no instruction covers
    Bytes,        // bytes that are no instruction; in data sections, a block of bytes
    Skipped,      // bytes compared apart (directories, build noise): never a difference alone
};

// Items that are never a difference on their own.
inline bool IsFiller(ItemKind kind) {
    return kind == ItemKind::Padding || kind == ItemKind::Skipped;
}

struct RvaRange {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
    bool Contains(std::uint32_t at) const { return at - rva < size; }
};

struct ListItem {
    std::uint32_t rva = 0;
    std::uint32_t length = 0;
    std::uint64_t key = 0;        // the address-free value
    std::uint32_t firstSlot = 0;  // into Listing::slots
    std::uint8_t slotCount = 0;
    ItemKind kind = ItemKind::Instruction;
    bool terminator = false;  // ret, jmp, ud2: the code does not go on to the next item
    bool returns = false;     // ret, retn, retf, iret
};

struct Listing {
    std::uint32_t sectionRva = 0;
    std::uint32_t sectionSize = 0;  // bytes listed
    std::vector<ListItem> items;    // ascending, never overlapping
    std::vector<Slot> slots;
    std::vector<std::uint32_t> callTargets;  // RVAs of direct call targets inside the section

    // Index of the item holding `rva`; items.size() when none does.
    std::size_t ItemAt(std::uint32_t rva) const;
    // Appends an item at `rva` whose slots (if any) are the ones appended next.
    ListItem& Append(std::uint32_t rva, std::uint32_t length, ItemKind kind, std::uint64_t key) {
        ListItem item;
        item.rva = rva;
        item.length = length;
        item.kind = kind;
        item.key = key;
        item.firstSlot = static_cast<std::uint32_t>(slots.size());
        items.push_back(item);
        return items.back();
    }
};

}  // namespace ferlo::aligned
