#include "engine/aligned/align/sequence_diff.h"

#include <algorithm>
#include <bit>

#include "engine/aligned/parallel.h"

namespace ferlo::aligned {
namespace {

// A line that occurs more often than this in a part is no anchor (as in git's histogram
// diff): it says little about where the parts correspond.
constexpr std::uint32_t kMaxOccurrences = 64;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// An anchor weighs itself and the equal lines around it, up to so many on each side.
constexpr std::uint32_t kMaxRunWeight = 64;
// Parts of at most DiffBudget::exactLines lines are aligned exactly (fewest lines left
// unmatched, Myers' greedy walk) when they differ in at most kMaxEdits lines; the walk's
// trace is then at most about kMaxEdits² / 2 entries.
constexpr std::int32_t kMaxEdits = 1024;
constexpr std::uint64_t kStepsPerLine = 64;
constexpr std::int32_t kOffGrid = -(1 << 30);  // a diagonal's reach that no path takes
// Sequences this long have the parts between their first anchors aligned in pieces at once.
constexpr std::size_t kLinesAtOnce = std::size_t{1} << 16;
constexpr std::size_t kPieces = 4;
constexpr std::size_t kSplits = 16;
// Lines of such sequences are counted in this many tables at once (a power of two).
constexpr std::size_t kShards = 8;

struct Region {
    std::uint32_t begin1, end1, begin2, end2;
};

// Occurrences of each line in the two parts of a region: open-addressing tables, kept
// between regions so that they are allocated once per size. A region of kLinesAtOnce lines or
// more is counted in kShards tables at once, each holding the lines whose hash falls in it:
// smaller tables, each walked by a thread of its own.
class LineTable {
  public:
    struct Entry {
        std::uint64_t key;
        std::uint32_t first1, first2;  // first occurrence in each part
        // Occurrences in each part, counted up to kCountLimit: beyond kMaxOccurrences a line
        // is no anchor of any kind, so the exact number is never needed.
        std::uint16_t count1, count2;
    };

    void Count(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
               const Region& r) {
        const std::size_t lines = std::size_t{r.end1 - r.begin1} + (r.end2 - r.begin2);
        const std::size_t shards = lines >= kLinesAtOnce ? kShards : 1;
        shardShift_ = shards == 1 ? 64u : 64u - static_cast<unsigned>(std::countr_zero(shards));
        shards_.resize(std::max(shards_.size(), shards));
        EachShard(shards, [&](std::size_t p) {
            Shard& shard = shards_[p];
            shard.Reset(lines / shards);
            for (std::uint32_t i = r.begin1; i < r.end1; ++i) {
                if (shards > 1 && ShardOf(a[i]) != p) continue;
                Entry& e = shard.At(a[i]);
                if (e.count1 == 0) e.first1 = i;
                e.count1 = static_cast<std::uint16_t>(e.count1 + (e.count1 < kCountLimit));
            }
            for (std::uint32_t j = r.begin2; j < r.end2; ++j) {
                if (shards > 1 && ShardOf(b[j]) != p) continue;
                Entry& e = shard.At(b[j]);
                if (e.count2 == 0) e.first2 = j;
                e.count2 = static_cast<std::uint16_t>(e.count2 + (e.count2 < kCountLimit));
            }
        });
        counted_ = shards;
    }

    const Entry* Find(std::uint64_t key) const { return shards_[ShardOf(key)].Find(key); }

    // Per line of the first part (from r.begin1): where the line stands in the second part
    // when it occurs exactly once in each, kNone otherwise. Looked up by shard at once.
    std::vector<std::uint32_t> UniqueTwins(std::span<const std::uint64_t> a,
                                           const Region& r) const {
        std::vector<std::uint32_t> twins(r.end1 - r.begin1, kNone);
        EachShard(counted_, [&](std::size_t p) {
            for (std::uint32_t i = r.begin1; i < r.end1; ++i) {
                if (counted_ > 1 && ShardOf(a[i]) != p) continue;
                const Entry* e = shards_[p].Find(a[i]);
                if (e->count1 == 1 && e->count2 == 1) twins[i - r.begin1] = e->first2;
            }
        });
        return twins;
    }

    // Gives the tables' memory back.
    void Release() { shards_ = {}; }

  private:
    static constexpr std::uint16_t kCountLimit = 0xFFFF;
    static_assert(kCountLimit > kMaxOccurrences);

    // A table that grows with the distinct lines it holds, kept at most three quarters
    // full: data sections repeat their lines, so that sizing it by the lines would waste most
    // of it.
    class Shard {
      public:
        // Empty, at a capacity for about `lines` distinct lines but no more than a start.
        void Reset(std::size_t lines) {
            std::size_t capacity = 16;
            while (capacity < 2 * std::min(lines, kStartLines)) capacity *= 2;
            Clear(capacity);
        }

        // The entry of `key`, a new one (counts zero) when the key is not held yet.
        Entry& At(std::uint64_t key) {
            std::size_t k = SlotOf(key);
            if (!Used(slots_[k]) && 4 * (held_ + 1) > 3 * (mask_ + 1)) {
                Grow();
                k = SlotOf(key);
            }
            held_ += !Used(slots_[k]);
            slots_[k].key = key;  // a slot is in use once a count is set, right after
            return slots_[k];
        }

        const Entry* Find(std::uint64_t key) const {
            const Entry& e = slots_[SlotOf(key)];
            return Used(e) ? &e : nullptr;
        }

      private:
        static constexpr std::size_t kStartLines = std::size_t{1} << 12;

        static bool Used(const Entry& e) { return (e.count1 | e.count2) != 0; }
        std::size_t Home(std::uint64_t key) const {
            return static_cast<std::size_t>((key * kGolden) >> 20) & mask_;
        }
        // The slot that holds `key`, or the free one where it would go.
        std::size_t SlotOf(std::uint64_t key) const {
            std::size_t k = Home(key);
            while (Used(slots_[k]) && slots_[k].key != key) k = (k + 1) & mask_;
            return k;
        }

        void Clear(std::size_t capacity) {
            mask_ = capacity - 1;
            held_ = 0;
            if (slots_.size() < capacity) {
                slots_ = {};  // given back before the larger one is taken
                slots_.resize(capacity);
            } else {
                std::fill_n(slots_.begin(), capacity, Entry{});
            }
        }

        // Twice the capacity, the entries placed again.
        void Grow() {
            const std::size_t capacity = mask_ + 1;
            std::vector<Entry> old;
            if (slots_.size() < 2 * capacity) {
                old = std::move(slots_);
            } else {
                old.assign(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(capacity));
            }
            Clear(2 * capacity);
            for (std::size_t k = 0; k < capacity; ++k)
                if (Used(old[k])) {
                    slots_[SlotOf(old[k].key)] = old[k];
                    ++held_;
                }
        }

        std::vector<Entry> slots_;
        std::size_t mask_ = 0;
        std::size_t held_ = 0;  // slots in use
    };

    std::size_t ShardOf(std::uint64_t key) const {
        return shardShift_ >= 64 ? 0 : static_cast<std::size_t>((key * kGolden) >> shardShift_);
    }

    template <typename Work>
    static void EachShard(std::size_t shards, Work&& work) {
        if (shards == 1) {
            work(0);
        } else {
            OnThreads(shards, work);
        }
    }

    static constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    std::vector<Shard> shards_;
    unsigned shardShift_ = 64;
    std::size_t counted_ = 1;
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
        SortRuns();
        const auto before = static_cast<std::ptrdiff_t>(runs_.size());
        runs_.insert(runs_.end(), pieceRuns_.begin(), pieceRuns_.end());
        std::inplace_merge(runs_.begin(), runs_.begin() + before, runs_.end(), ByFirst1);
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

    // The parts aligned in kPieces groups of about equal lines, each spending from a copy of
    // the budget; their sum is then spent from it. A group's parts are aligned in kSplits
    // smaller groups at once, all of them together on the threads there are: where the group's
    // copy would not have run out, that gives the same runs and the same steps as aligning the
    // group whole; where it would have, the group is aligned again whole.
    void InPieces(const std::vector<Region>& pending) {
        table_.Release();
        const std::vector<std::vector<Region>> groups = ByLines(pending, kPieces);
        std::vector<std::vector<Region>> splits;
        for (const std::vector<Region>& group : groups)
            for (std::vector<Region>& split : ByLines(group, kSplits))
                splits.push_back(std::move(split));
        const std::vector<Outcome> parts = DrainEach(splits);
        std::uint64_t spent = 0;
        bool exhausted = false;  // budget_ stays as it is while groups may be aligned again
        std::vector<std::vector<MatchedRun>> runs;
        for (std::size_t g = 0; g < kPieces; ++g) {
            Outcome whole;
            for (std::size_t k = g * kSplits; k < (g + 1) * kSplits; ++k) {
                whole.exhausted = whole.exhausted || parts[k].exhausted;
                whole.spent += parts[k].spent;
            }
            if (whole.exhausted || whole.spent > budget_.steps) {
                whole = DrainEach({groups[g]}).front();
                runs.push_back(std::move(whole.runs));
            } else {
                for (std::size_t k = g * kSplits; k < (g + 1) * kSplits; ++k)
                    runs.push_back(std::move(parts[k].runs));
            }
            spent += whole.spent;
            exhausted = exhausted || whole.exhausted;
        }
        // The parts of one group lie apart from those of any other: taken in the order of
        // their first lines, the groups' sorted runs are sorted together.
        std::erase_if(runs, [](const std::vector<MatchedRun>& r) { return r.empty(); });
        std::sort(runs.begin(), runs.end(),
                  [](const auto& x, const auto& y) { return x.front().first1 < y.front().first1; });
        for (const std::vector<MatchedRun>& r : runs)
            pieceRuns_.insert(pieceRuns_.end(), r.begin(), r.end());
        budget_.exhausted = budget_.exhausted || exhausted || spent > budget_.steps;
        budget_.steps -= std::min(spent, budget_.steps);
    }

    struct Outcome {
        std::vector<MatchedRun> runs;  // sorted
        std::uint64_t spent = 0;
        bool exhausted = false;
    };

    // Each group of parts aligned at once from a copy of the budget.
    std::vector<Outcome> DrainEach(std::vector<std::vector<Region>> groups) const {
        std::vector<Outcome> out(groups.size());
        OnThreads(groups.size(), [&](std::size_t k) {
            DiffBudget budget = budget_;
            Aligner aligner(a_, b_, budget);
            aligner.Drain(groups[k]);
            aligner.SortRuns();
            out[k] = {std::move(aligner.runs_), budget_.steps - budget.steps, budget.exhausted};
        });
        return out;
    }

    // `regions` in `count` groups of about equal lines, in their order.
    static std::vector<std::vector<Region>> ByLines(const std::vector<Region>& regions,
                                                    std::size_t count) {
        std::uint64_t total = 0;
        for (const Region& r : regions) total += LinesOf(r);
        std::vector<std::vector<Region>> groups(count);
        std::uint64_t seen = 0;
        for (const Region& r : regions) {
            groups[std::min<std::uint64_t>(count - 1,
                                           seen * count / std::max<std::uint64_t>(total, 1))]
                .push_back(r);
            seen += LinesOf(r);
        }
        return groups;
    }

    static bool ByFirst1(const MatchedRun& x, const MatchedRun& y) { return x.first1 < y.first1; }
    void SortRuns() { std::sort(runs_.begin(), runs_.end(), ByFirst1); }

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

    // Where the reach on diagonal k after d edits is kept: step d reaches the d + 1 diagonals
    // -d, -d + 2, ..., d, one after the other, after those of the steps before.
    static std::size_t TraceIndex(std::int32_t d, std::int32_t k) {
        const auto steps = static_cast<std::size_t>(d);
        return steps * (steps + 1) / 2 + static_cast<std::size_t>((k + d) / 2);
    }

    // Myers' greedy walk over the part: the furthest reach on each diagonal for each number
    // of edits, kept per step so that the path can be walked back. False when the part needs
    // more than kMaxEdits edits (nothing is recorded then).
    bool Exact(const Region& r) {
        const auto n = static_cast<std::int32_t>(r.end1 - r.begin1);
        const auto m = static_cast<std::int32_t>(r.end2 - r.begin2);
        const std::int32_t limit = std::min(n + m, kMaxEdits);
        const auto at = TraceIndex;
        // Each step writes its entries before the next reads them: the trace needs no clearing,
        // and grows only as far as the walk goes (most parts need few edits).
        // The walk may cost no more than this (as many steps per line as the budget allows).
        std::uint64_t allowed = kStepsPerLine * static_cast<std::uint64_t>(n + m);
        const std::uint64_t* const a = a_.data() + r.begin1;
        const std::uint64_t* const b = b_.data() + r.begin2;
        for (std::int32_t d = 0; d <= limit; ++d) {
            if (trace_.size() < at(d + 1, -(d + 1))) trace_.resize(at(d + 1, -(d + 1)));
            std::uint64_t steps = static_cast<std::uint64_t>(2 * d + 1);
            // Step d's reaches, and step d - 1's: diagonal k is entry (k + d) / 2 of its step,
            // so k - 1 and k + 1 are entries j - 1 and j of the step before.
            std::int32_t* const row = trace_.data() + at(d, -d);
            const std::int32_t* const before = d > 0 ? trace_.data() + at(d - 1, 1 - d) : nullptr;
            // Only diagonals -m..n cross the grid: on the others the reach is off it, whatever
            // the step before reached.
            const std::int32_t first = std::max(0, (d - m + 1) / 2);
            const std::int32_t last = std::min(d, (n + d) / 2);
            std::fill(row, row + first, kOffGrid);
            std::fill(row + std::max(first, last + 1), row + d + 1, kOffGrid);
            for (std::int32_t j = first; j <= last; ++j) {
                const std::int32_t k = 2 * j - d;
                std::int32_t x = 0;
                if (d > 0) {
                    const bool down = j == 0 || (j != d && before[j - 1] < before[j]);
                    x = down ? before[j] : before[j - 1] + 1;
                }
                std::int32_t y = x - k;
                if (x < 0 || x > n || y > m) {  // off the grid: this diagonal leads nowhere
                    row[j] = kOffGrid;
                    continue;
                }
                const std::int32_t from = x;
                while (x < n && y < m && a[x] == b[y]) ++x, ++y;
                steps += static_cast<std::uint64_t>(x - from);
                row[j] = x;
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
        const auto at = TraceIndex;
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

    // The lines found exactly once in each part, the longest chain of them that keeps its
    // order in both, or with weighed anchors the one with the most equal lines around its
    // anchors: counting anchors alone, a chain of lines that agree by chance (a stretch of
    // records whose counters coincide a record further on) ties with the chain of lines that
    // say where the records went, and may win.
    std::vector<MatchedRun> UniqueAnchors(const Region& r) {
        table_.Count(a_, b_, r);
        std::vector<std::uint32_t> pos1, pos2;  // candidates in File 1's order
        const std::vector<std::uint32_t> twins = table_.UniqueTwins(a_, r);
        for (std::uint32_t i = r.begin1; i < r.end1; ++i) {
            if (twins[i - r.begin1] != kNone) {
                pos1.push_back(i);
                pos2.push_back(twins[i - r.begin1]);
            }
        }
        std::vector<MatchedRun> anchors;
        const std::vector<std::uint32_t> chain =
            budget_.weighedAnchors ? HeaviestChain(pos2, RunWeights(r, twins, pos1, pos2))
                                   : LongestChain(pos2);
        for (const std::uint32_t k : chain) anchors.push_back({pos1[k], pos2[k], 1});
        return anchors;
    }

    // The candidates (indices) of the longest chain ascending in both files, in order
    // (patience sorting over File 2's positions in File 1's order).
    static std::vector<std::uint32_t> LongestChain(std::span<const std::uint32_t> pos2) {
        std::vector<std::uint32_t> tails;  // candidate index ending a chain of each length
        std::vector<std::uint32_t> previous(pos2.size(), kNone);
        for (std::uint32_t k = 0; k < pos2.size(); ++k) {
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
        std::vector<std::uint32_t> chain;
        for (std::uint32_t k = tails.empty() ? kNone : tails.back(); k != kNone; k = previous[k])
            chain.push_back(k);
        std::reverse(chain.begin(), chain.end());
        return chain;
    }

    // Per candidate: itself and the equal lines after it up to the next candidate, and those
    // before it when no candidate is there (each equal line counted once), at most
    // kMaxRunWeight each way.
    std::vector<std::uint32_t> RunWeights(const Region& r, std::span<const std::uint32_t> twins,
                                          std::span<const std::uint32_t> pos1,
                                          std::span<const std::uint32_t> pos2) {
        const auto candidate = [&](std::uint32_t i) { return twins[i - r.begin1] != kNone; };
        std::vector<std::uint32_t> weights(pos1.size(), 1);
        std::uint64_t steps = 0;
        for (std::size_t k = 0; k < pos1.size(); ++k) {
            std::uint32_t after = 0;
            for (std::uint32_t x = pos1[k] + 1, y = pos2[k] + 1;
                 after < kMaxRunWeight && x < r.end1 && y < r.end2 && !candidate(x) &&
                 a_[x] == b_[y];
                 ++x, ++y)
                ++after;
            std::uint32_t before = 0;
            bool led = false;  // by a candidate, which counts these lines already
            for (std::uint32_t x = pos1[k], y = pos2[k];
                 before < kMaxRunWeight && x > r.begin1 && y > r.begin2 && a_[x - 1] == b_[y - 1];
                 --x, --y) {
                if ((led = candidate(x - 1))) break;
                ++before;
            }
            weights[k] += after + (led ? 0 : before);
            steps += after + before;
        }
        Spend(steps);
        return weights;
    }

    // The candidates (indices) of the chain ascending in both files whose weights add up the
    // most, in order: for each candidate in File 1's order, the heaviest chain ending before
    // it in File 2, from a tree of prefix maxima over File 2's order.
    static std::vector<std::uint32_t> HeaviestChain(std::span<const std::uint32_t> pos2,
                                                    std::span<const std::uint32_t> weights) {
        const auto n = static_cast<std::uint32_t>(pos2.size());
        std::vector<std::uint32_t> byPos2(n);
        for (std::uint32_t k = 0; k < n; ++k) byPos2[k] = k;
        std::sort(byPos2.begin(), byPos2.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return pos2[x] < pos2[y]; });
        std::vector<std::uint32_t> rank(n);
        for (std::uint32_t k = 0; k < n; ++k) rank[byPos2[k]] = k;
        struct Best {
            std::uint64_t weight = 0;
            std::uint32_t end = kNone;  // the chain's last candidate
        };
        std::vector<Best> tree(n + 1);  // Fenwick tree over ranks, 1-based
        std::vector<std::uint32_t> previous(n, kNone);
        Best heaviest;
        for (std::uint32_t k = 0; k < n; ++k) {
            Best before;
            for (std::uint32_t t = rank[k]; t > 0; t &= t - 1)
                if (tree[t].weight > before.weight) before = tree[t];
            previous[k] = before.end;
            const Best mine{before.weight + weights[k], k};
            for (std::uint32_t t = rank[k] + 1; t <= n; t += t & (~t + 1))
                if (mine.weight > tree[t].weight) tree[t] = mine;
            if (mine.weight > heaviest.weight) heaviest = mine;
        }
        std::vector<std::uint32_t> chain;
        for (std::uint32_t k = heaviest.end; k != kNone; k = previous[k]) chain.push_back(k);
        std::reverse(chain.begin(), chain.end());
        return chain;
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
    std::vector<MatchedRun> pieceRuns_;  // the pieces' runs, sorted
};

}  // namespace

std::vector<MatchedRun> AlignSequences(std::span<const std::uint64_t> keys1,
                                       std::span<const std::uint64_t> keys2, DiffBudget& budget) {
    if (keys1.size() >= kNone || keys2.size() >= kNone) return {};
    return Aligner(keys1, keys2, budget).Run();
}

}  // namespace ferlo::aligned
