#pragma once
// A section as a sequence of items with values: instructions, padding runs, vector
// instructions, relocated words and loose bytes in code; byte blocks and relocated words in
// data. One shape for both, so that alignment, address maps and hunks treat them alike.

#include <cstddef>
#include <cstdint>
#include <span>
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

// One item in 16 bytes: a large image lists tens of millions of them. The length, the kind,
// the two ends and the slot count share one word; the length of a run too long for its field
// and the first slot are the listing's to give (Listing::Length, Listing::SlotsOf).
struct ListItem {
    std::uint32_t rva = 0;
    std::uint32_t word = 0;
    std::uint64_t key = 0;  // the address-free value

    static constexpr std::uint32_t kLengthBits = 25;
    static constexpr std::uint32_t kLongLength = (1u << kLengthBits) - 1;  // in longLengths

    ItemKind Kind() const { return static_cast<ItemKind>(word >> kKindShift & 7u); }
    // ret, jmp, ud2: the code does not go on to the next item.
    bool Terminator() const { return (word & kTerminator) != 0; }
    // ret, retn, retf, iret.
    bool Returns() const { return (word & kReturns) != 0; }
    std::uint32_t SlotCount() const { return word >> kSlotShift; }
    void SetEnds(bool terminator, bool returns) {
        word = (word & ~(kTerminator | kReturns)) | (terminator ? kTerminator : 0u) |
               (returns ? kReturns : 0u);
    }

  private:
    friend struct Listing;
    static constexpr std::uint32_t kKindShift = kLengthBits;
    static constexpr std::uint32_t kTerminator = 1u << (kLengthBits + 3);
    static constexpr std::uint32_t kReturns = 1u << (kLengthBits + 4);
    static constexpr std::uint32_t kSlotShift = kLengthBits + 5;
    std::uint32_t ShortLength() const { return word & kLongLength; }
};
static_assert(sizeof(ListItem) == 16);
static_assert(kMaxSlots <= 3, "the slot count has two bits");

struct Listing {
    std::uint32_t sectionRva = 0;
    std::uint32_t sectionSize = 0;           // bytes listed
    std::vector<ListItem> items;             // ascending, never overlapping
    std::vector<Slot> slots;                 // the items' slots, in item order
    std::vector<std::uint32_t> callTargets;  // RVAs of direct call targets inside the section

    std::uint32_t Length(const ListItem& item) const;
    std::uint32_t End(const ListItem& item) const { return item.rva + Length(item); }
    // The slots of items[index], and of the item `item` refers to (one of items).
    std::span<const Slot> SlotsOf(std::size_t index) const {
        return {slots.data() + FirstSlot(index), items[index].SlotCount()};
    }
    std::span<const Slot> SlotsOf(const ListItem& item) const {
        return SlotsOf(static_cast<std::size_t>(&item - items.data()));
    }
    // Index into slots of items[index]'s first slot; slots.size() for items.size().
    std::size_t FirstSlot(std::size_t index) const;

    // Index of the item holding `rva`; items.size() when none does.
    std::size_t ItemAt(std::uint32_t rva) const;

    // Appends an item at `rva` whose slots (if any) are the ones added next.
    ListItem& Append(std::uint32_t rva, std::uint32_t length, ItemKind kind, std::uint64_t key);
    // Adds a slot to the last item.
    void AddSlot(const Slot& slot);
    // The last item made longer by `length` bytes.
    void Lengthen(std::uint32_t length);
    // Items [first, last) of `other` appended, their slots with them.
    void AppendFrom(const Listing& other, std::size_t first, std::size_t last);
    // Keeps the first `count` items and their slots.
    void Truncate(std::size_t count);

  private:
    static constexpr std::size_t kSlotBlock = 16;
    struct LongLength {
        std::uint32_t rva = 0;
        std::uint32_t length = 0;
    };
    void SetLength(ListItem& item, std::uint32_t length);
    std::vector<std::uint32_t> slotBlocks_;  // first slot of items 0, 16, 32, ...
    std::vector<LongLength> longLengths_;    // by rva: the items of kLongLength
};

}  // namespace ferlo::aligned
