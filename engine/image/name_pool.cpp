#include "engine/image/name_pool.h"

#include <algorithm>
#include <cstring>

namespace ferlo::image {

namespace {

// Blocks grow from small (a DLL with a few exports) to this size, past which a larger block
// saves no allocations worth having.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

}  // namespace

std::string_view NamePool::Add(std::string_view text) {
    if (text.empty()) return {};
    if (capacity_ - used_ < text.size()) {
        const std::size_t grown =
            std::min(capacity_ == 0 ? kFirstBlock : 2 * capacity_, kLargestBlock);
        capacity_ = std::max(grown, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

void NamePool::Absorb(NamePool&& other) {
    // Before the last block, which Add goes on filling.
    const auto at = blocks_.empty() ? blocks_.end() : blocks_.end() - 1;
    blocks_.insert(at, std::make_move_iterator(other.blocks_.begin()),
                   std::make_move_iterator(other.blocks_.end()));
    other = NamePool();
}

}  // namespace ferlo::image
