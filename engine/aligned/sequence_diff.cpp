#include "engine/aligned/sequence_diff.h"

#include <algorithm>

#include "engine/aligned/parallel.h"

namespace ferlo::aligned {
namespace {

// A line that occurs more often than this in a part is no anchor (as in git's histogram
// diff): it says little about where the parts correspond.
constexpr std::uint32_t kMaxOccurrences = 64;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Parts of at most DiffBudget::exactLines lines are aligned exactly (fewest lines left
// unmatched, Myers' greedy walk) when they differ in at most kMaxEdits lines; the walk's
// trace is then at most about kMaxEdits² entries.
constexpr std::int32_t kMaxEdits = 1024;
constexpr std::uint64_t kStepsPerLine = 64;
constexpr std::int32_t kOffGrid = -(1 << 30);  // a diagonal's reach that no path takes
// Sequences this long have the parts between their first anchors aligned in pieces at once.
constexpr std::size_t kLinesAtOnce = std::size_t{1} << 16;
constexpr std::size_t kPieces = 4;

struct Region {
    std::uint32_t begin1, end1, begin2, end2;
};

// Occurrences of each line in the two parts of a region: an open-addressing table, kept
// between regions so that it is allocated once per size.
class LineTable {
  public:
    struct Entry {
        std::uint64_t key;
        std::uint32_t count1, count2;
        std::uint32_t first1, first2;  // first occurrence in each part
    };

    void Reset(std::size_t lines) {
        std::size_t capacity = 16;
        while (capacity < 2 * lines) capacity *= 2;
        mask_ = capacity - 1;
        if (slots_.size() < capacity) slots_.resize(capacity);
        for (std::size_t k = 0; k <= mask_; ++k) slots_[k].used = false;
    }

    Entry& At(std::uint64_t key) {
        std::size_t k = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
        while (slots_[k].used && slots_[k].entry.key != key) k = (k + 1) & mask_;
        if (!slots_[k].used) {
            slots_[k].used = true;
            slots_[k].entry = {key, 0, 0, kNone, kNone};
        }
        return slots_[k].entry;
    }

    const Entry* Find(std::uint64_t key) const {
        std::size_t k = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
        while (slots_[k].used) {
            if (slots_[k].entry.key == key) return &slots_[k].entry;
            k = (k + 1) & mask_;
        }
        return nullptr;
    }

  private:
    struct Slot {
        Entry entry;
        bool used;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

class Aligner {
  public:
    Aligner(std::span<const std::uint64_t> keys1, std::span<const std::uint64_t> keys2,
            DiffBudget& budget)
        : a_(keys1), b_(keys2), budget_(budget) {}

    std::vector<MatchedRun> Run() {
        std::vector<Region> pending{
            {0, static_cast<std::uint32_t>(a_.size()), 0, static_cast<std::uint32_t>(b_.size())}};
        if (a_.size() + b_.size() >= kLinesAtOnce) {
            if (Step(pending)) InPieces(pending);
        } else {
            Drain(pending);
        }
        std::sort(runs_.begin(), runs_.end(),
                  [](const MatchedRun& x, const MatchedRun& y) { return x.first1 < y.first1; });
        return Merged();
    }

  private:
    void Drain(std::vector<Region>& pending) {
        while (!pending.empty() && Step(pending)) {
        }
    }

    // Aligns the region on top of `pending`: its runs recorded, the parts between them pushed
    // (the first on top). False when the budget ran out.
    bool Step(std::vector<Region>& pending) {
        Region r = pending.back();
        pending.pop_back();
        TrimCommon(r);
        if (r.begin1 == r.end1 || r.begin2 == r.end2) return true;
        if (!Spend(std::uint64_t{r.end1 - r.begin1} + (r.end2 - r.begin2))) return false;
        if ((r.end1 - r.begin1) + (r.end2 - r.begin2) <= budget_.exactLines && Exact(r))
            return true;
        std::vector<MatchedRun> anchors = UniqueAnchors(r);
        if (anchors.empty()) {
            const MatchedRun rare = RarestAnchor(r);
            if (rare.length == 0) return true;
            anchors.push_back(rare);
        }
        // The parts between the anchors, last first so that the stack does the first next.
        std::uint32_t end1 = r.end1, end2 = r.end2;
        for (std::size_t k = anchors.size(); k-- > 0;) {
            const MatchedRun& anchor = anchors[k];
            runs_.push_back(anchor);
            pending.push_back(
                {anchor.first1 + anchor.length, end1, anchor.first2 + anchor.length, end2});
            end1 = anchor.first1;
            end2 = anchor.first2;
        }
        pending.push_back({r.begin1, end1, r.begin2, end2});
        return true;
    }

    // The parts aligned in kPieces groups of about equal lines at once, each spending from a
    // copy of the budget; their sum is then spent from it.
    void InPieces(const std::vector<Region>& pending) {
        std::uint64_t total = 0;
        for (const Region& r : pending) total += LinesOf(r);
        std::vector<std::vector<Region>> groups(kPieces);
        std::uint64_t seen = 0;
        for (const Region& r : pending) {
            groups[std::min<std::uint64_t>(kPieces - 1,
                                           seen * kPieces / std::max<std::uint64_t>(total, 1))]
                .push_back(r);
            seen += LinesOf(r);
        }
        std::vector<DiffBudget> budgets(kPieces, budget_);
        std::vector<Aligner> aligners;
        aligners.reserve(kPieces);
        for (DiffBudget& b : budgets) aligners.emplace_back(a_, b_, b);
        OnThreads(kPieces, [&](std::size_t p) { aligners[p].Drain(groups[p]); });
        std::uint64_t spent = 0;
        for (std::size_t p = 0; p < kPieces; ++p) {
            spent += budget_.steps - budgets[p].steps;
            budget_.exhausted = budget_.exhausted || budgets[p].exhausted;
            runs_.insert(runs_.end(), aligners[p].runs_.begin(), aligners[p].runs_.end());
        }
        budget_.exhausted = budget_.exhausted || spent > budget_.steps;
        budget_.steps -= std::min(spent, budget_.steps);
    }

    static std::uint64_t LinesOf(const Region& r) {
        return std::uint64_t{r.end1 - r.begin1} + (r.end2 - r.begin2);
    }

  private:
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

    // Myers' greedy walk over the part: the furthest reach on each diagonal for each number
    // of edits, kept per step so that the path can be walked back. False when the part needs
    // more than kMaxEdits edits (nothing is recorded then).
    bool Exact(const Region& r) {
        const auto n = static_cast<std::int32_t>(r.end1 - r.begin1);
        const auto m = static_cast<std::int32_t>(r.end2 - r.begin2);
        const std::int32_t limit = std::min(n + m, kMaxEdits);
        const auto at = [](std::int32_t d, std::int32_t k) {  // index of (d, k) in the trace
            return static_cast<std::size_t>(d) * static_cast<std::size_t>(d) +
                   static_cast<std::size_t>(k + d);
        };
        // Each step writes its entries before the next reads them: the trace needs no clearing,
        // and grows only as far as the walk goes (most parts need few edits).
        // The walk may cost no more than this (as many steps per line as the budget allows).
        std::uint64_t allowed = kStepsPerLine * static_cast<std::uint64_t>(n + m);
        for (std::int32_t d = 0; d <= limit; ++d) {
            if (trace_.size() < at(d + 1, -(d + 1))) trace_.resize(at(d + 1, -(d + 1)));
            std::uint64_t steps = static_cast<std::uint64_t>(2 * d + 1);
            for (std::int32_t k = -d; k <= d; k += 2) {
                std::int32_t x = 0;
                if (d > 0) {
                    const bool down =
                        k == -d || (k != d && trace_[at(d - 1, k - 1)] < trace_[at(d - 1, k + 1)]);
                    x = down ? trace_[at(d - 1, k + 1)] : trace_[at(d - 1, k - 1)] + 1;
                }
                std::int32_t y = x - k;
                if (x < 0 || x > n || y > m) {  // off the grid: this diagonal leads nowhere
                    trace_[at(d, k)] = kOffGrid;
                    continue;
                }
                const std::int32_t from = x;
                while (x < n && y < m &&
                       a_[r.begin1 + static_cast<std::uint32_t>(x)] ==
                           b_[r.begin2 + static_cast<std::uint32_t>(y)])
                    ++x, ++y;
                steps += static_cast<std::uint64_t>(x - from);
                trace_[at(d, k)] = x;
                if (x == n && y == m) {
                    WalkBack(r, d, k);
                    return Spend(steps) || true;
                }
            }
            if (steps > allowed || !Spend(steps)) return false;
            allowed -= steps;
        }
        return false;
    }

    // The diagonal runs of the path that ends at (n, m) after `d` edits on diagonal `k`.
    void WalkBack(const Region& r, std::int32_t d, std::int32_t k) {
        const auto at = [](std::int32_t dd, std::int32_t kk) {
            return static_cast<std::size_t>(dd) * static_cast<std::size_t>(dd) +
                   static_cast<std::size_t>(kk + dd);
        };
        std::int32_t x = trace_[at(d, k)];
        for (; d >= 0; --d) {
            std::int32_t start = 0;  // where the diagonal run into (x, x - k) begins
            std::int32_t previousK = k;
            if (d > 0) {
                const bool down =
                    k == -d || (k != d && trace_[at(d - 1, k - 1)] < trace_[at(d - 1, k + 1)]);
                previousK = down ? k + 1 : k - 1;
                const std::int32_t previousX = trace_[at(d - 1, previousK)];
                start = down ? previousX : previousX + 1;
            }
            if (x > start)
                runs_.push_back({r.begin1 + static_cast<std::uint32_t>(start),
                                 r.begin2 + static_cast<std::uint32_t>(start - k),
                                 static_cast<std::uint32_t>(x - start)});
            if (d > 0) x = trace_[at(d - 1, previousK)];
            k = previousK;
        }
    }

    void Count(const Region& r) {
        table_.Reset(std::size_t{r.end1 - r.begin1} + (r.end2 - r.begin2));
        for (std::uint32_t i = r.begin1; i < r.end1; ++i) {
            LineTable::Entry& e = table_.At(a_[i]);
            if (e.count1++ == 0) e.first1 = i;
        }
        for (std::uint32_t j = r.begin2; j < r.end2; ++j) {
            LineTable::Entry& e = table_.At(b_[j]);
            if (e.count2++ == 0) e.first2 = j;
        }
    }

    // The lines found exactly once in each part, the longest chain of them that keeps its
    // order in both (patience sorting over File 2's positions in File 1's order).
    std::vector<MatchedRun> UniqueAnchors(const Region& r) {
        Count(r);
        std::vector<std::uint32_t> pos1, pos2;  // candidates in File 1's order
        for (std::uint32_t i = r.begin1; i < r.end1; ++i) {
            const LineTable::Entry* e = table_.Find(a_[i]);
            if (e->count1 == 1 && e->count2 == 1) {
                pos1.push_back(i);
                pos2.push_back(e->first2);
            }
        }
        std::vector<std::uint32_t> tails;  // candidate index ending a chain of each length
        std::vector<std::uint32_t> previous(pos1.size(), kNone);
        for (std::uint32_t k = 0; k < pos1.size(); ++k) {
            const auto it =
                std::lower_bound(tails.begin(), tails.end(), pos2[k],
                                 [&](std::uint32_t t, std::uint32_t v) { return pos2[t] < v; });
            if (it != tails.begin()) previous[k] = *(it - 1);
            if (it == tails.end()) {
                tails.push_back(k);
            } else {
                *it = k;
            }
        }
        std::vector<MatchedRun> anchors;
        for (std::uint32_t k = tails.empty() ? kNone : tails.back(); k != kNone; k = previous[k])
            anchors.push_back({pos1[k], pos2[k], 1});
        std::reverse(anchors.begin(), anchors.end());
        return anchors;
    }

    // The longest run around the rarest line both parts share; length 0 when none is rare
    // enough.
    MatchedRun RarestAnchor(const Region& r) {
        MatchedRun best;
        std::uint32_t bestCount = kMaxOccurrences + 1;
        for (std::uint32_t j = r.begin2; j < r.end2; ++j) {
            const LineTable::Entry* e = table_.Find(b_[j]);
            if (e->count1 == 0 || e->count1 > bestCount) continue;
            // Each line's first occurrence in File 1 against its occurrences in File 2.
            const std::uint32_t i = e->first1;
            if (!Spend(1)) return best;
            std::uint32_t s1 = i, s2 = j;
            while (s1 > r.begin1 && s2 > r.begin2 && a_[s1 - 1] == b_[s2 - 1]) --s1, --s2;
            std::uint32_t e1 = i + 1, e2 = j + 1;
            while (e1 < r.end1 && e2 < r.end2 && a_[e1] == b_[e2]) ++e1, ++e2;
            if (!Spend(e1 - s1)) return best;
            if (e->count1 < bestCount || (e->count1 == bestCount && e1 - s1 > best.length)) {
                best = {s1, s2, e1 - s1};
                bestCount = e->count1;
            }
            j = e2 - 1;  // the lines of this run need no look of their own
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
    LineTable table_;
    std::vector<std::int32_t> trace_;
    std::vector<MatchedRun> runs_;
};

}  // namespace

std::vector<MatchedRun> AlignSequences(std::span<const std::uint64_t> keys1,
                                       std::span<const std::uint64_t> keys2, DiffBudget& budget) {
    if (keys1.size() >= kNone || keys2.size() >= kNone) return {};
    return Aligner(keys1, keys2, budget).Run();
}

}  // namespace ferlo::aligned
