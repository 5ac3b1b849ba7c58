/*
 * Packs lines back to back into blocks and finds them again from their end offsets. Append copies
 * a line into the room Reserve hands out and records where it ends in that block; reading finds
 * the block by its first line number, then cuts the text between two neighbouring ends.
 * AppendStore joins two stores, copying a small one and taking over the blocks of a large one.
 */
#include "engine/foundation/line_store.h"

#include <algorithm>
#include <cstring>

namespace ferlo {

namespace {

// Blocks double from the first size to the largest: a short list (one region's piece) takes
// little, a long one (a whole result) few allocations.
constexpr std::size_t kFirstBlockBytes = std::size_t{4} << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t{1} << 20;
// A store holding less text than this is appended line by line rather than taking over its
// partly used blocks.
constexpr std::size_t kCopyBelowBytes = kLargestBlockBytes / 4;

}  // namespace

LineStore::LineStore(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) Append(line);
}

LineStore::LineStore(const LineStore& other) : ends_(other.ends_) {
    blocks_.reserve(other.blocks_.size());
    for (const Block& block : other.blocks_) {
        Block copy{std::make_unique_for_overwrite<char[]>(block.used), block.used, block.used,
                   block.firstLine};
        if (block.used != 0) std::memcpy(copy.text.get(), block.text.get(), block.used);
        blocks_.push_back(std::move(copy));
    }
}

LineStore& LineStore::operator=(const LineStore& other) {
    // The copy is complete before the move replaces anything, so a failed allocation leaves this
    // store as it was.
    if (this != &other) *this = LineStore(other);
    return *this;
}

char* LineStore::Reserve(std::size_t length) {
    // A line never spans blocks: when the last block has too little room left, the rest of it
    // stays unused. size() is the number of the line about to be added, so its end must be pushed
    // only after this call.
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < length) {
        const std::size_t grown = blocks_.empty()
                                      ? kFirstBlockBytes
                                      : std::min(kLargestBlockBytes, 2 * blocks_.back().capacity);
        const std::size_t capacity = std::max(grown, length);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0, size()});
    }
    Block& block = blocks_.back();
    char* at = block.text.get() + block.used;
    block.used += length;
    return at;
}

void LineStore::Append(std::string_view line) {
    char* at = Reserve(line.size());
    if (!line.empty()) std::memcpy(at, line.data(), line.size());
    ends_.push_back(static_cast<std::uint32_t>(blocks_.back().used));
}

void LineStore::AppendStore(LineStore&& other) {
    if (other.TextBytes() < kCopyBelowBytes) {
        // Each block's text copied at once, its line ends moved to where it went.
        ends_.reserve(ends_.size() + other.size());
        for (std::size_t b = 0; b < other.blocks_.size(); ++b) {
            const Block& block = other.blocks_[b];
            const std::size_t last =
                b + 1 < other.blocks_.size() ? other.blocks_[b + 1].firstLine : other.size();
            char* at = Reserve(block.used);
            if (block.used != 0) std::memcpy(at, block.text.get(), block.used);
            // A block copied to offset 100 turns its ends 5 and 12 into 105 and 112.
            const auto base = static_cast<std::uint32_t>(at - blocks_.back().text.get());
            for (std::size_t line = block.firstLine; line < last; ++line)
                ends_.push_back(base + other.ends_[line]);
        }
    } else {
        const std::size_t offset = size();
        for (Block& block : other.blocks_) {
            // Ends count from the start of their block, so they stay right; only the first line
            // number shifts, from 0 to 10 when 10 lines are already here.
            block.firstLine += offset;
            blocks_.push_back(std::move(block));
        }
        ends_.insert(ends_.end(), other.ends_.begin(), other.ends_.end());
    }
    other.Clear();
}

std::size_t LineStore::BlockOf(std::size_t index) const {
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), index,
        [](std::size_t line, const Block& block) { return line < block.firstLine; });
    return static_cast<std::size_t>(after - blocks_.begin()) - 1;
}

std::string_view LineStore::operator[](std::size_t index) const {
    const Block& block = blocks_[BlockOf(index)];
    const std::size_t start = index == block.firstLine ? 0 : ends_[index - 1];
    return {block.text.get() + start, ends_[index] - start};
}

std::size_t LineStore::TextBytes() const {
    std::size_t bytes = 0;
    for (const Block& block : blocks_) bytes += block.used;
    return bytes;
}

void LineStore::Clear() {
    std::vector<Block>().swap(blocks_);
    std::vector<std::uint32_t>().swap(ends_);
}

bool operator==(const LineStore& a, const LineStore& b) {
    // Sizes go first because this form of std::equal has no end for the second range.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const LineStore& store, const std::vector<std::string>& lines) {
    return store.size() == lines.size() && std::equal(store.begin(), store.end(), lines.begin());
}

}  // namespace ferlo
