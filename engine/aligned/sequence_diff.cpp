#include "engine/aligned/sequence_diff.h"

#include <algorithm>
#include <unordered_map>

namespace ferlo::aligned {
namespace {

// Lines that occur more often than this in a region are no anchors (as in git's histogram
// diff): they say little about where the regions correspond.
constexpr std::uint32_t kMaxOccurrences = 64;

struct Region {
    std::uint32_t begin1, end1, begin2, end2;
};

class Aligner {
  public:
    Aligner(std::span<const std::uint64_t> keys1, std::span<const std::uint64_t> keys2,
            DiffBudget& budget)
        : a_(keys1), b_(keys2), budget_(budget), next_(keys1.size(), kNone) {}

    std::vector<MatchedRun> Run() {
        std::vector<Region> pending{
            {0, static_cast<std::uint32_t>(a_.size()), 0, static_cast<std::uint32_t>(b_.size())}};
        while (!pending.empty()) {
            Region r = pending.back();
            pending.pop_back();
            TrimCommon(r);
            if (r.begin1 == r.end1 || r.begin2 == r.end2) continue;
            if (!Spend(std::uint64_t{r.end1 - r.begin1} + (r.end2 - r.begin2))) break;
            const MatchedRun anchor = FindAnchor(r);
            if (anchor.length == 0) continue;
            runs_.push_back(anchor);
            // Right part first on the stack so that the left part is done first.
            pending.push_back(
                {anchor.first1 + anchor.length, r.end1, anchor.first2 + anchor.length, r.end2});
            pending.push_back({r.begin1, anchor.first1, r.begin2, anchor.first2});
        }
        std::sort(runs_.begin(), runs_.end(),
                  [](const MatchedRun& x, const MatchedRun& y) { return x.first1 < y.first1; });
        return Merged();
    }

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    bool Spend(std::uint64_t steps) {
        if (budget_.exhausted || steps > budget_.steps) {
            budget_.exhausted = true;
            return false;
        }
        budget_.steps -= steps;
        return true;
    }

    void TrimCommon(Region& r) {
        std::uint32_t n = 0;
        while (r.begin1 + n < r.end1 && r.begin2 + n < r.end2 &&
               a_[r.begin1 + n] == b_[r.begin2 + n])
            ++n;
        if (n > 0) runs_.push_back({r.begin1, r.begin2, n});
        r.begin1 += n;
        r.begin2 += n;
        std::uint32_t m = 0;
        while (r.end1 - m > r.begin1 && r.end2 - m > r.begin2 &&
               a_[r.end1 - m - 1] == b_[r.end2 - m - 1])
            ++m;
        if (m > 0) runs_.push_back({r.end1 - m, r.end2 - m, m});
        r.end1 -= m;
        r.end2 -= m;
    }

    // The longest run around the rarest shared line of the region; length 0 when the two
    // parts share no line rare enough.
    MatchedRun FindAnchor(const Region& r) {
        struct Chain {
            std::uint32_t head;
            std::uint32_t count;
        };
        std::unordered_map<std::uint64_t, Chain> chains;
        chains.reserve(r.end1 - r.begin1);
        for (std::uint32_t i = r.end1; i-- > r.begin1;) {
            auto [it, fresh] = chains.try_emplace(a_[i], Chain{i, 0});
            next_[i] = fresh ? kNone : it->second.head;
            it->second.head = i;
            ++it->second.count;
        }
        MatchedRun best;
        std::uint32_t bestCount = kMaxOccurrences + 1;
        for (std::uint32_t j = r.begin2; j < r.end2;) {
            const auto it = chains.find(b_[j]);
            if (it == chains.end() || it->second.count > bestCount) {
                ++j;
                continue;
            }
            std::uint32_t furthest = j + 1;
            for (std::uint32_t i = it->second.head; i != kNone; i = next_[i]) {
                if (!Spend(1)) return best;
                std::uint32_t s1 = i, s2 = j;
                while (s1 > r.begin1 && s2 > r.begin2 && a_[s1 - 1] == b_[s2 - 1]) --s1, --s2;
                std::uint32_t e1 = i + 1, e2 = j + 1;
                while (e1 < r.end1 && e2 < r.end2 && a_[e1] == b_[e2]) ++e1, ++e2;
                const std::uint32_t length = e1 - s1;
                if (!Spend(length)) return best;
                furthest = std::max(furthest, e2);
                const std::uint32_t count = it->second.count;
                if (count < bestCount || (count == bestCount && length > best.length)) {
                    best = {s1, s2, length};
                    bestCount = count;
                }
            }
            j = furthest;
        }
        return best;
    }

    // Adjacent runs joined, so that callers see each equal stretch once.
    std::vector<MatchedRun> Merged() const {
        std::vector<MatchedRun> out;
        for (const MatchedRun& run : runs_) {
            if (run.length == 0) continue;
            if (!out.empty() && out.back().first1 + out.back().length == run.first1 &&
                out.back().first2 + out.back().length == run.first2) {
                out.back().length += run.length;
            } else {
                out.push_back(run);
            }
        }
        return out;
    }

    std::span<const std::uint64_t> a_, b_;
    DiffBudget& budget_;
    std::vector<std::uint32_t> next_;
    std::vector<MatchedRun> runs_;
};

}  // namespace

std::vector<MatchedRun> AlignSequences(std::span<const std::uint64_t> keys1,
                                       std::span<const std::uint64_t> keys2, DiffBudget& budget) {
    if (keys1.size() >= 0xFFFFFFFFu || keys2.size() >= 0xFFFFFFFFu) return {};
    return Aligner(keys1, keys2, budget).Run();
}

}  // namespace ferlo::aligned
