#pragma once
// The bytes of an image model's many names (exports, forwarders, COFF symbols, function
// starts), kept once in large blocks that never move: the tables hold string_views into
// them, so a name shared by an export, a symbol and a function start costs one copy, and
// a model with a million names makes a few dozen allocations instead of a million.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ferlo::image {

class NamePool {
  public:
    // A copy of `text` that lives as long as the pool.
    std::string_view Add(std::string_view text);
    // Takes `other`'s names over: the views into them stay valid, now as long as this pool.
    void Absorb(NamePool&& other);

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;      // bytes taken of the last block
    std::size_t capacity_ = 0;  // size of the last block
};

}  // namespace ferlo::image
