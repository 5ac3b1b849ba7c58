#pragma once
// A section as a sequence of items with values: instructions, padding runs, vector
// instructions, relocated words and loose bytes in code; byte blocks and relocated words in
// data. One shape for both, so that alignment, address maps and hunks treat them alike.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/aligned/listing/line_value.h"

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

// One item in 12 bytes: a large image lists tens of millions of them. Its length (to the next
// item, or the listing's end), kind, ends and slot count are the listing's to give: the items
// of a listing follow one another without gaps.
struct ListItem {
    std::uint32_t rva = 0;

    // The address-free value (in two halves: a 64-bit field would take 16 bytes).
    std::uint64_t Key() const { return std::uint64_t{keyHigh_} << 32 | keyLow_; }
    void SetKey(std::uint64_t key) {
        keyLow_ = static_cast<std::uint32_t>(key);
        keyHigh_ = static_cast<std::uint32_t>(key >> 32);
    }

  private:
    std::uint32_t keyLow_ = 0;
    std::uint32_t keyHigh_ = 0;
};
static_assert(sizeof(ListItem) == 12);
static_assert(kMaxSlots <= 3, "the slot count has two bits");

struct Listing;

// Items [first, last) of a listing, for Listing::Joined.
struct ItemSpan {
    const Listing* from = nullptr;
    std::size_t first = 0, last = 0;
};

struct Listing {
    std::uint32_t sectionRva = 0;
    std::uint32_t sectionSize = 0;           // bytes listed
    std::vector<ListItem> items;             // ascending, each ending where the next starts
    std::vector<Slot> slots;                 // the items' slots, in item order
    std::vector<std::uint32_t> callTargets;  // RVAs of direct call targets inside the section

    // What the listing knows of items[index], and of the item `item` refers to (one of items).
    std::uint32_t Length(std::size_t index) const {
        return (index + 1 < items.size() ? items[index + 1].rva : end_) - items[index].rva;
    }
    std::uint32_t Length(const ListItem& item) const { return Length(IndexOf(item)); }
    std::uint32_t End(const ListItem& item) const { return item.rva + Length(item); }
    ItemKind Kind(std::size_t index) const { return static_cast<ItemKind>(marks_[index] & 7u); }
    ItemKind Kind(const ListItem& item) const { return Kind(IndexOf(item)); }
    // ret, jmp, ud2: the code does not go on to the next item.
    bool Terminator(const ListItem& item) const { return (Marks(item) & kTerminator) != 0; }
    // ret, retn, retf, iret.
    bool Returns(const ListItem& item) const { return (Marks(item) & kReturns) != 0; }
    std::uint32_t SlotCount(std::size_t index) const { return marks_[index] >> kSlotShift; }
    std::uint32_t SlotCount(const ListItem& item) const { return SlotCount(IndexOf(item)); }
    std::span<const Slot> SlotsOf(std::size_t index) const {
        return {slots.data() + FirstSlot(index), SlotCount(index)};
    }
    std::span<const Slot> SlotsOf(const ListItem& item) const { return SlotsOf(IndexOf(item)); }
    // Index into slots of items[index]'s first slot; slots.size() for items.size().
    std::size_t FirstSlot(std::size_t index) const;

    // Index of the item holding `rva`; items.size() when none does.
    std::size_t ItemAt(std::uint32_t rva) const;
    // Makes ItemAt a few steps instead of a search over all items; once the listing is made
    // (a change drops it).
    void Index();

    void Reserve(std::size_t count);
    // Appends an item at `rva` (where the last one ends) whose slots (if any) are the ones
    // added next.
    ListItem& Append(std::uint32_t rva, std::uint32_t length, ItemKind kind, std::uint64_t key);
    void SetEnds(bool terminator, bool returns);  // of the last item
    // Adds a slot to the last item.
    void AddSlot(const Slot& slot);
    // The last item made longer by `length` bytes.
    void Lengthen(std::uint32_t length) {
        end_ += length;
        blocks_.clear();
    }
    // Items [first, last) of `other` appended (the first where the last one ends), their
    // slots with them.
    void AppendFrom(const Listing& other, std::size_t first, std::size_t last);
    // Keeps the first `count` items and their slots.
    void Truncate(std::size_t count);
    // The items of `spans` one after the other (each span's first where the one before
    // ends), their slots with them, copied in pieces at once; no call targets.
    static Listing Joined(std::span<const ItemSpan> spans, std::uint32_t sectionRva,
                          std::uint32_t sectionSize);

  private:
    static constexpr std::size_t kSlotBlock = 16;
    // A mark per item: the kind (3 bits), the two ends, the slot count (2 bits).
    static constexpr std::uint8_t kTerminator = 1u << 3;
    static constexpr std::uint8_t kReturns = 1u << 4;
    static constexpr std::uint32_t kSlotShift = 5;
    std::size_t IndexOf(const ListItem& item) const {
        return static_cast<std::size_t>(&item - items.data());
    }
    std::uint8_t Marks(const ListItem& item) const { return marks_[IndexOf(item)]; }
    std::vector<std::uint8_t> marks_;
    std::vector<std::uint32_t> slotBlocks_;  // first slot of items 0, 16, 32, ...
    std::uint32_t end_ = 0;                  // of the last item
    // Index: the item holding the first byte of each kIndexBlock bytes from the first item.
    static constexpr unsigned kIndexShift = 6;
    std::vector<std::uint32_t> blocks_;
};

}  // namespace ferlo::aligned
