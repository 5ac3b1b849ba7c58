#include "engine/aligned/listing_item.h"

#include <algorithm>

namespace ferlo::aligned {

std::uint32_t Listing::Length(const ListItem& item) const {
    const std::uint32_t length = item.ShortLength();
    if (length != ListItem::kLongLength) return length;
    const auto it = std::lower_bound(
        longLengths_.begin(), longLengths_.end(), item.rva,
        [](const LongLength& entry, std::uint32_t rva) { return entry.rva < rva; });
    return it != longLengths_.end() && it->rva == item.rva ? it->length : length;
}

std::size_t Listing::FirstSlot(std::size_t index) const {
    if (index >= items.size()) return slots.size();
    const std::size_t block = index / kSlotBlock;
    std::size_t first = slotBlocks_[block];
    for (std::size_t i = block * kSlotBlock; i < index; ++i) first += items[i].SlotCount();
    return first;
}

std::size_t Listing::ItemAt(std::uint32_t rva) const {
    const auto it = std::upper_bound(
        items.begin(), items.end(), rva,
        [](std::uint32_t value, const ListItem& item) { return value < item.rva; });
    if (it == items.begin()) return items.size();
    const ListItem& item = *(it - 1);
    return rva - item.rva < Length(item) ? static_cast<std::size_t>(it - 1 - items.begin())
                                         : items.size();
}

void Listing::SetLength(ListItem& item, std::uint32_t length) {
    const bool wasLong = item.ShortLength() == ListItem::kLongLength;
    item.word = (item.word & ~ListItem::kLongLength) | std::min(length, ListItem::kLongLength);
    if (length < ListItem::kLongLength) return;
    // Only the last item grows: its entry, if any, is the last one.
    if (wasLong && !longLengths_.empty() && longLengths_.back().rva == item.rva) {
        longLengths_.back().length = length;
    } else {
        longLengths_.push_back({item.rva, length});
    }
}

ListItem& Listing::Append(std::uint32_t rva, std::uint32_t length, ItemKind kind,
                          std::uint64_t key) {
    if (items.size() % kSlotBlock == 0)
        slotBlocks_.push_back(static_cast<std::uint32_t>(slots.size()));
    ListItem& item = items.emplace_back();
    item.rva = rva;
    item.key = key;
    item.word = static_cast<std::uint32_t>(kind) << ListItem::kKindShift;
    SetLength(item, length);
    return item;
}

void Listing::AddSlot(const Slot& slot) {
    slots.push_back(slot);
    items.back().word += 1u << ListItem::kSlotShift;
}

void Listing::Lengthen(std::uint32_t length) {
    ListItem& last = items.back();
    SetLength(last, Length(last) + length);
}

void Listing::AppendFrom(const Listing& other, std::size_t first, std::size_t last) {
    if (first >= last) return;
    const auto at = [](std::size_t k) { return static_cast<std::ptrdiff_t>(k); };
    std::size_t slot = slots.size();
    slots.insert(slots.end(), other.slots.begin() + at(other.FirstSlot(first)),
                 other.slots.begin() + at(other.FirstSlot(last)));
    const std::size_t begin = items.size();
    items.insert(items.end(), other.items.begin() + at(first), other.items.begin() + at(last));
    for (std::size_t i = begin; i < items.size(); ++i) {
        if (i % kSlotBlock == 0) slotBlocks_.push_back(static_cast<std::uint32_t>(slot));
        slot += items[i].SlotCount();
    }
    const auto from = std::lower_bound(
        other.longLengths_.begin(), other.longLengths_.end(), other.items[first].rva,
        [](const LongLength& entry, std::uint32_t rva) { return entry.rva < rva; });
    for (auto it = from; it != other.longLengths_.end() && it->rva <= other.items[last - 1].rva;
         ++it)
        longLengths_.push_back(*it);
}

void Listing::Truncate(std::size_t count) {
    if (count >= items.size()) return;
    slots.resize(FirstSlot(count));
    const std::uint32_t end = items[count].rva;
    items.resize(count);
    slotBlocks_.resize((count + kSlotBlock - 1) / kSlotBlock);
    longLengths_.erase(std::lower_bound(longLengths_.begin(), longLengths_.end(), end,
                                        [](const LongLength& entry, std::uint32_t rva) {
                                            return entry.rva < rva;
                                        }),
                       longLengths_.end());
}

}  // namespace ferlo::aligned
