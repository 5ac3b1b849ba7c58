#include "engine/aligned/listing/listing_item.h"

#include <algorithm>

#include "engine/aligned/parallel.h"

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

Listing Listing::Joined(std::span<const ItemSpan> spans, std::uint32_t sectionRva,
                        std::uint32_t sectionSize) {
    // Where each span's items and slots go.
    std::vector<std::size_t> itemAt(spans.size() + 1, 0), slotAt(spans.size() + 1, 0);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const ItemSpan& s = spans[k];
        const std::size_t count = s.last > s.first ? s.last - s.first : 0;
        itemAt[k + 1] = itemAt[k] + count;
        slotAt[k + 1] =
            slotAt[k] + (count != 0 ? s.from->FirstSlot(s.last) - s.from->FirstSlot(s.first) : 0);
    }
    Listing out;
    out.sectionRva = sectionRva;
    out.sectionSize = sectionSize;
    const std::size_t total = itemAt.back();
    if (total == 0) return out;
    out.items.resize(total);
    out.marks_.resize(total);
    out.slots.resize(slotAt.back());
    out.slotBlocks_.resize((total + kSlotBlock - 1) / kSlotBlock);
    // Pieces of whole slot blocks, so that each block's first slot is written by one piece.
    constexpr std::size_t kItemsPerPiece = std::size_t{1} << 16;
    const std::size_t pieces = PiecesOf(total, kItemsPerPiece, 64);
    const auto bound = [&](std::size_t p) {
        return std::min(total, (total * p / pieces + kSlotBlock - 1) / kSlotBlock * kSlotBlock);
    };
    const auto at = [](std::size_t k) { return static_cast<std::ptrdiff_t>(k); };
    OnThreads(pieces, [&](std::size_t p) {
        const std::size_t end = p + 1 == pieces ? total : bound(p + 1);
        std::size_t pos = bound(p);
        auto k = static_cast<std::size_t>(std::upper_bound(itemAt.begin(), itemAt.end(), pos) -
                                          itemAt.begin()) -
                 1;
        for (; pos < end; ++k) {
            if (itemAt[k + 1] <= pos) continue;
            const ItemSpan& s = spans[k];
            const std::size_t from = s.first + (pos - itemAt[k]);
            const std::size_t count = std::min(end, itemAt[k + 1]) - pos;
            std::copy_n(s.from->items.begin() + at(from), count, out.items.begin() + at(pos));
            std::copy_n(s.from->marks_.begin() + at(from), count, out.marks_.begin() + at(pos));
            const std::size_t base = slotAt[k] - s.from->FirstSlot(s.first);
            const std::size_t slot = s.from->FirstSlot(from);
            std::copy(s.from->slots.begin() + at(slot),
                      s.from->slots.begin() + at(s.from->FirstSlot(from + count)),
                      out.slots.begin() + at(base + slot));
            for (std::size_t i = (pos + kSlotBlock - 1) / kSlotBlock * kSlotBlock; i < pos + count;
                 i += kSlotBlock)
                out.slotBlocks_[i / kSlotBlock] =
                    static_cast<std::uint32_t>(base + s.from->FirstSlot(s.first + (i - itemAt[k])));
            pos += count;
        }
    });
    const ItemSpan* last = &spans.back();
    while (last->last <= last->first) --last;
    out.end_ = last->from->items[last->last - 1].rva + last->from->Length(last->last - 1);
    return out;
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
