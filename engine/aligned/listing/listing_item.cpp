#include "engine/aligned/listing/listing_item.h"

#include <algorithm>

namespace ferlo::aligned {

std::size_t Listing::FirstSlot(std::size_t index) const {
    if (index >= items.size()) return slots.size();
    const std::size_t block = index / kSlotBlock;
    std::size_t first = slotBlocks_[block];
    for (std::size_t i = block * kSlotBlock; i < index; ++i) first += SlotCount(i);
    return first;
}

std::size_t Listing::ItemAt(std::uint32_t rva) const {
    if (!blocks_.empty()) {
        const std::uint32_t base = items.front().rva;
        if (rva - base >= end_ - base) return items.size();
        std::size_t i = blocks_[(rva - base) >> kIndexShift];
        while (i + 1 < items.size() && items[i + 1].rva <= rva) ++i;
        return i;
    }
    const auto it = std::upper_bound(
        items.begin(), items.end(), rva,
        [](std::uint32_t value, const ListItem& item) { return value < item.rva; });
    if (it == items.begin()) return items.size();
    const auto index = static_cast<std::size_t>(it - 1 - items.begin());
    return rva - items[index].rva < Length(index) ? index : items.size();
}

void Listing::Index() {
    blocks_.clear();
    if (items.empty() || end_ == items.front().rva) return;
    const std::uint32_t base = items.front().rva;
    blocks_.resize(((end_ - base - 1) >> kIndexShift) + 1);
    std::size_t i = 0;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const auto at = static_cast<std::uint32_t>(base + (b << kIndexShift));
        while (i + 1 < items.size() && items[i + 1].rva <= at) ++i;
        blocks_[b] = static_cast<std::uint32_t>(i);
    }
}

void Listing::Reserve(std::size_t count) {
    items.reserve(count);
    marks_.reserve(count);
}

ListItem& Listing::Append(std::uint32_t rva, std::uint32_t length, ItemKind kind,
                          std::uint64_t key) {
    if (items.size() % kSlotBlock == 0)
        slotBlocks_.push_back(static_cast<std::uint32_t>(slots.size()));
    marks_.push_back(static_cast<std::uint8_t>(kind));
    end_ = rva + length;
    blocks_.clear();
    ListItem& item = items.emplace_back();
    item.rva = rva;
    item.SetKey(key);
    return item;
}

void Listing::SetEnds(bool terminator, bool returns) {
    std::uint8_t& marks = marks_.back();
    marks = static_cast<std::uint8_t>((marks & ~(kTerminator | kReturns)) |
                                      (terminator ? kTerminator : 0u) | (returns ? kReturns : 0u));
}

void Listing::AddSlot(const Slot& slot) {
    slots.push_back(slot);
    marks_.back() = static_cast<std::uint8_t>(marks_.back() + (1u << kSlotShift));
}

void Listing::AppendFrom(const Listing& other, std::size_t first, std::size_t last) {
    if (first >= last) return;
    const auto at = [](std::size_t k) { return static_cast<std::ptrdiff_t>(k); };
    std::size_t slot = slots.size();
    slots.insert(slots.end(), other.slots.begin() + at(other.FirstSlot(first)),
                 other.slots.begin() + at(other.FirstSlot(last)));
    const std::size_t begin = items.size();
    items.insert(items.end(), other.items.begin() + at(first), other.items.begin() + at(last));
    marks_.insert(marks_.end(), other.marks_.begin() + at(first), other.marks_.begin() + at(last));
    for (std::size_t i = begin; i < items.size(); ++i) {
        if (i % kSlotBlock == 0) slotBlocks_.push_back(static_cast<std::uint32_t>(slot));
        slot += SlotCount(i);
    }
    end_ = other.items[last - 1].rva + other.Length(last - 1);
    blocks_.clear();
}

void Listing::Truncate(std::size_t count) {
    if (count >= items.size()) return;
    slots.resize(FirstSlot(count));
    end_ = items[count].rva;
    items.resize(count);
    marks_.resize(count);
    slotBlocks_.resize((count + kSlotBlock - 1) / kSlotBlock);
    blocks_.clear();
}

}  // namespace ferlo::aligned
