#include "engine/aligned/input/repeated_bytes.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace ferlo::aligned {
namespace {

// The file cut at every range's ends into pieces, each covered or not; covering a piece
// happens once, so that n ranges cost O(n log n) however they overlap.
class Coverage {
  public:
    explicit Coverage(std::span<const FileRange> ranges) {
        for (const FileRange& r : ranges) {
            cuts_.push_back(r.offset);
            cuts_.push_back(r.offset + r.size);
        }
        std::sort(cuts_.begin(), cuts_.end());
        cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
        sums_.assign(cuts_.size() + 1, 0);
        next_.resize(cuts_.size() + 1);
        std::iota(next_.begin(), next_.end(), std::size_t{0});
    }

    // Bytes of `r` covered so far.
    std::uint64_t Covered(const FileRange& r) const {
        return Sum(Piece(r.offset + r.size)) - Sum(Piece(r.offset));
    }

    void Cover(const FileRange& r) {
        const std::size_t end = Piece(r.offset + r.size);
        for (std::size_t p = Uncovered(Piece(r.offset)); p < end; p = Uncovered(p + 1)) {
            Add(p, cuts_[p + 1] - cuts_[p]);
            next_[p] = p + 1;
        }
    }

  private:
    std::size_t Piece(std::uint64_t cut) const {
        return static_cast<std::size_t>(std::lower_bound(cuts_.begin(), cuts_.end(), cut) -
                                        cuts_.begin());
    }
    // The first piece from `p` on that is not covered (the path to it halved on the way).
    std::size_t Uncovered(std::size_t p) {
        while (next_[p] != p) {
            next_[p] = next_[next_[p]];
            p = next_[p];
        }
        return p;
    }
    // A Fenwick tree of the covered bytes of pieces [0, p).
    std::uint64_t Sum(std::size_t p) const {
        std::uint64_t sum = 0;
        for (; p > 0; p -= p & (~p + 1)) sum += sums_[p];
        return sum;
    }
    void Add(std::size_t p, std::uint64_t bytes) {
        for (++p; p < sums_.size(); p += p & (~p + 1)) sums_[p] += bytes;
    }

    std::vector<std::uint64_t> cuts_;
    std::vector<std::uint64_t> sums_;
    std::vector<std::size_t> next_;  // a covered piece points further on
};

}  // namespace

std::vector<bool> RepeatedRanges(std::span<const FileRange> ranges) {
    Coverage coverage(ranges);
    std::vector<bool> repeated(ranges.size(), false);
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        repeated[k] = 2 * coverage.Covered(ranges[k]) > ranges[k].size;
        if (!repeated[k]) coverage.Cover(ranges[k]);
    }
    return repeated;
}

}  // namespace ferlo::aligned
