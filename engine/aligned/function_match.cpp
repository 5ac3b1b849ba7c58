/*
 * Pairs the functions of two listings and aligns the items of each pair. Every round records its
 * finds through Pair, which fills both counterpart tables and queues the file-1 index. Propagate
 * empties that queue, aligns the queued pairs and may queue more by following their branches.
 * Names and hashes therefore seed the queue, and the neighbour round refills it once propagation
 * has run dry. All rounds draw on one step budget, and cancelling leaves the pairs found so far in
 * the result.
 */
#include "engine/aligned/function_match.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "engine/aligned/parallel.h"

namespace ferlo::aligned {
namespace {

// Unmatched neighbours are paired only when they share at least this much.
constexpr double kMinSimilarityOneToOne = 0.25;
// Stricter than the one-to-one bound, because with several candidates in a gap the position alone
// says little about which belongs to which.
constexpr double kMinSimilarityInGap = 0.5;
// Gaps with more unmatched functions than this on a side are left to the other rounds.
constexpr std::size_t kMaxGapPairs = 4096;
// Newly matched pairs are aligned in this many pieces at once when there are this many.
constexpr std::size_t kAlignPieces = 4;
// Smaller batches run as a single piece.
constexpr std::size_t kMinPairsAtOnce = 64;

// One key per item in listing order, so position k stands for item firstItem + k.
// AlignFunctionPair relies on this when it shifts runs back to listing indices.
std::vector<std::uint64_t> Keys(const Listing& listing, const Function& f) {
    std::vector<std::uint64_t> keys;
    keys.reserve(f.endItem - f.firstItem);
    for (std::uint32_t i = f.firstItem; i < f.endItem; ++i) keys.push_back(listing.items[i].key);
    return keys;
}

// Holds references to the listings, the budget and the functions' storage, so these must outlive
// it. It serves one Run.
class Matcher {
  public:
    Matcher(const Listing& l1, std::span<const Function> f1, const Listing& l2,
            std::span<const Function> f2, DiffBudget& budget, AlignedProgress* progress)
        : l1_(l1), l2_(l2), f1_(f1), f2_(f2), budget_(budget), progress_(progress) {
        // -1 marks a function as unmatched, and every round tests for a negative value before it
        // pairs. The tables must have their full size before the first Pair.
        match_.counterpart1.assign(f1.size(), -1);
        match_.counterpart2.assign(f2.size(), -1);
        match_.runs.resize(f1.size());
    }

    FunctionMatch Run() {
        ByNames();
        ByHashes();
        // Pairs found between neighbours can reveal new branch targets, so propagation runs again
        // after each successful neighbour round. The loop ends because every further turn needs at
        // least one new pair and the functions are finite.
        for (;;) {
            Propagate();
            if (Cancelled() || !ByNeighbours()) break;
        }
        // Moves the result out, so Run cannot be called a second time.
        return std::move(match_);
    }

  private:
    bool Cancelled() const { return progress_ != nullptr && progress_->Cancelled(); }

    // Both functions must still be unmatched; otherwise an earlier partner would keep pointing at
    // one of them. Queuing `a` is what gets the pair aligned later.
    void Pair(std::size_t a, std::size_t b) {
        match_.counterpart1[a] = static_cast<std::int32_t>(b);
        match_.counterpart2[b] = static_cast<std::int32_t>(a);
        queue_.push_back(a);
    }

    void ByNames() {
        std::unordered_map<std::string_view, std::int64_t> names;
        for (std::size_t b = 0; b < f2_.size(); ++b) {
            if (f2_[b].name.empty()) continue;
            // The map keeps the index of the one file-2 function with this name. A second one
            // turns it into -1, which the lookup below rejects.
            auto [it, fresh] = names.try_emplace(f2_[b].name, static_cast<std::int64_t>(b));
            if (!fresh) it->second = -1;  // a name given twice names nothing for sure
        }
        // Uniqueness is needed in file 1 too: two functions named alike there could both claim the
        // same file-2 function.
        std::unordered_map<std::string_view, int> seen1;
        for (const Function& f : f1_)
            if (!f.name.empty()) ++seen1[f.name];
        for (std::size_t a = 0; a < f1_.size(); ++a) {
            if (f1_[a].name.empty() || seen1[f1_[a].name] != 1) continue;
            const auto it = names.find(f1_[a].name);
            if (it != names.end() && it->second >= 0 &&
                match_.counterpart2[static_cast<std::size_t>(it->second)] < 0)
                Pair(a, static_cast<std::size_t>(it->second));
        }
    }

    // Groups of equal hashes that are equally large on both sides, paired in address order.
    void ByHashes() {
        // Filled in ascending index order, which is what makes the k-th members of two equally
        // large groups correspond. With two members on each side, first goes to first and second
        // to second; with two against three, the whole group stays unmatched.
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> groups1, groups2;
        for (std::uint32_t a = 0; a < f1_.size(); ++a)
            if (match_.counterpart1[a] < 0) groups1[f1_[a].hash].push_back(a);
        for (std::uint32_t b = 0; b < f2_.size(); ++b)
            if (match_.counterpart2[b] < 0) groups2[f2_[b].hash].push_back(b);
        for (std::uint32_t a = 0; a < f1_.size(); ++a) {
            if (match_.counterpart1[a] >= 0) continue;
            // Always found, since a function still unmatched here was also unmatched when the
            // groups were filled.
            const auto it1 = groups1.find(f1_[a].hash);
            const auto it2 = groups2.find(f1_[a].hash);
            if (it2 == groups2.end() || it1->second.size() != it2->second.size()) continue;
            for (std::size_t k = 0; k < it1->second.size(); ++k)
                Pair(it1->second[k], it2->second[k]);
            groups2.erase(it2);
        }
    }

    // Index of the function that begins exactly at `rva`, or functions.size() when none does, as
    // for a jump into the middle of a function. The binary search needs the functions sorted by
    // rva.
    std::size_t StartAt(std::span<const Function> functions, std::uint32_t rva) const {
        const auto it =
            std::lower_bound(functions.begin(), functions.end(), rva,
                             [](const Function& f, std::uint32_t value) { return f.rva < value; });
        return it != functions.end() && it->rva == rva
                   ? static_cast<std::size_t>(it - functions.begin())
                   : functions.size();
    }

    // Aligns every newly matched pair; the branches of its aligned instructions to functions
    // still unmatched on both sides match those functions. The pairs matched so far are
    // aligned at once, then their branches followed in the order they were matched.
    void Propagate() {
        while (!queue_.empty() && !Cancelled()) {
            // Copied out before the queue is cleared, because FollowBranches queues new pairs
            // while the batch is being walked. Those form the next batch. Cancellation is tested
            // between batches, so pairs still queued then stay matched with empty runs.
            const std::vector<std::size_t> batch(queue_.begin(), queue_.end());
            queue_.clear();
            AlignAll(batch);
            for (const std::size_t a : batch) FollowBranches(a);
        }
    }

    // Cuts the batch into contiguous pieces whose bounds come from integer division, so no index
    // is lost or taken twice. A batch of 66 in four pieces gives [0,16), [16,33), [33,49) and
    // [49,66).
    void AlignAll(std::span<const std::size_t> batch) {
        const std::size_t pieces = batch.size() < kMinPairsAtOnce ? 1 : kAlignPieces;
        // Each piece spends from a copy of the budget; their sum is then spent from it.
        std::vector<DiffBudget> budgets(pieces, budget_);
        // The pieces need no lock: each index occurs once in the batch, so they write different
        // elements of `runs`, and each spends from its own budget copy. The counterpart tables are
        // only read here.
        OnThreads(pieces, [&](std::size_t p) {
            for (std::size_t k = batch.size() * p / pieces; k < batch.size() * (p + 1) / pieces;
                 ++k) {
                const std::size_t a = batch[k];
                const std::size_t b = static_cast<std::size_t>(match_.counterpart1[a]);
                match_.runs[a] = AlignFunctionPair(l1_, f1_[a], l2_, f2_[b], budgets[p]);
                // A plain counter that orders no other data, so relaxed is enough.
                if (progress_ != nullptr) progress_->pos.fetch_add(1, std::memory_order_relaxed);
            }
        });
        std::uint64_t spent = 0;
        for (const DiffBudget& b : budgets) {
            // budget_ is unchanged until the loop ends, so this difference is exactly what one
            // piece spent.
            spent += budget_.steps - b.steps;
            budget_.exhausted = budget_.exhausted || b.exhausted;
        }
        // Each piece could spend the full remainder, so the sum may exceed it. With 100 steps left
        // and four pieces spending 40 each, 160 is over the limit: the budget is marked exhausted
        // and falls to 0. The min keeps the unsigned subtraction from wrapping.
        budget_.exhausted = budget_.exhausted || spent > budget_.steps;
        budget_.steps -= std::min(spent, budget_.steps);
    }

    // Slots are compared by position within two aligned items, up to the smaller slot count so
    // that neither item's slots are overrun.
    void FollowBranches(std::size_t a) {
        for (const MatchedRun& run : match_.runs[a]) {
            for (std::uint32_t k = 0; k < run.length; ++k) {
                const ListItem& x = l1_.items[run.first1 + k];
                const ListItem& y = l2_.items[run.first2 + k];
                const std::uint8_t slots = std::min(x.slotCount, y.slotCount);
                for (std::uint8_t s = 0; s < slots; ++s) {
                    const Slot& sx = l1_.slots[x.firstSlot + s];
                    const Slot& sy = l2_.slots[y.firstSlot + s];
                    if (sx.role != SlotRole::Branch) continue;
                    const std::size_t ta = StartAt(f1_, sx.target);
                    const std::size_t tb = StartAt(f2_, sy.target);
                    // Both targets must be starts of functions that are still free. The first
                    // branch to reach a function decides its partner; later branches to it change
                    // nothing.
                    if (ta < f1_.size() && tb < f2_.size() && match_.counterpart1[ta] < 0 &&
                        match_.counterpart2[tb] < 0)
                        Pair(ta, tb);
                }
            }
        }
    }

    // Between two matched pairs that keep their order, unmatched functions that share enough
    // of their lines. Returns whether anything was matched.
    bool ByNeighbours() {
        // Walks file 1 and treats each matched pair as the border of a gap, with one imaginary
        // pair behind the last functions to close the final gap. Given matches 0→0, 2→7, 3→4 and
        // 4→9, function 1 is compared with 1 to 6. The pair 3→4 is then passed over because 4 lies
        // before b0 = 8.
        bool found = false;
        std::size_t b0 = 0;  // first file-2 function of the current gap
        std::size_t a0 = 0;
        for (std::size_t a = 0; a <= f1_.size(); ++a) {
            const bool end = a == f1_.size();
            if (!end && match_.counterpart1[a] < 0) continue;
            const std::size_t b =
                end ? f2_.size() : static_cast<std::size_t>(match_.counterpart1[a]);
            if (b < b0) continue;  // out of order: no neighbour of this gap
            // MatchGap stands first so that it still runs once `found` is true.
            found = MatchGap(a0, a, b0, b) || found;
            a0 = a + 1;
            b0 = b + 1;
        }
        return found;
    }

    // Takes half-open index ranges. Functions inside them that are already matched, such as
    // out-of-order ones, are left out of both lists.
    bool MatchGap(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        std::vector<std::size_t> left, right;
        for (std::size_t a = a0; a < a1; ++a)
            if (match_.counterpart1[a] < 0) left.push_back(a);
        for (std::size_t b = b0; b < b1; ++b)
            if (match_.counterpart2[b] < 0) right.push_back(b);
        // The product bounds the number of Similarity calls: 64 by 64 is still compared, 65 by 64
        // is not.
        if (left.empty() || right.empty() || left.size() * right.size() > kMaxGapPairs)
            return false;
        const double threshold =
            left.size() == 1 && right.size() == 1 ? kMinSimilarityOneToOne : kMinSimilarityInGap;
        bool found = false;
        std::size_t from = 0;  // keep the order: each match only looks right of the last one
        for (const std::size_t a : left) {
            // Starting at the threshold with >= below accepts a score exactly on it. Among equal
            // scores the later candidate wins.
            double best = threshold;
            std::size_t pick = right.size();
            for (std::size_t k = from; k < right.size(); ++k) {
                if (match_.counterpart2[right[k]] >= 0) continue;
                const double s = Similarity(l1_, f1_[a], l2_, f2_[right[k]]);
                if (s >= best) {
                    best = s;
                    pick = k;
                }
            }
            if (pick == right.size()) continue;
            Pair(a, right[pick]);
            // Candidates before the pick are given up for the rest of this gap. If the first
            // function takes right[2], the next one starts at right[3]; one that finds no partner
            // leaves `from` where it was.
            from = pick + 1;
            found = true;
        }
        return found;
    }

    const Listing& l1_;
    const Listing& l2_;
    std::span<const Function> f1_, f2_;
    DiffBudget& budget_;
    // May be null, in which case nothing is counted and nothing cancels.
    AlignedProgress* progress_;
    FunctionMatch match_;
    // File-1 indices of pairs that are matched but not yet aligned.
    std::deque<std::size_t> queue_;
};

}  // namespace

// Functions with equal key sequences become one run without touching the budget. Keys alone decide
// here, so lines in a run may still differ in their addresses; DifferingStretches checks those
// later.
std::vector<MatchedRun> AlignFunctionPair(const Listing& listing1, const Function& f1,
                                          const Listing& listing2, const Function& f2,
                                          DiffBudget& budget) {
    const std::uint32_t n1 = f1.endItem - f1.firstItem;
    const std::uint32_t n2 = f2.endItem - f2.firstItem;
    bool same = n1 == n2;
    for (std::uint32_t k = 0; same && k < n1; ++k)
        same = listing1.items[f1.firstItem + k].key == listing2.items[f2.firstItem + k].key;
    if (same)
        return n1 == 0 ? std::vector<MatchedRun>{}
                       : std::vector<MatchedRun>{{f1.firstItem, f2.firstItem, n1}};
    const std::vector<std::uint64_t> keys1 = Keys(listing1, f1);
    const std::vector<std::uint64_t> keys2 = Keys(listing2, f2);
    std::vector<MatchedRun> runs = AlignSequences(keys1, keys2, budget);
    // AlignSequences counts from the start of each key vector. A run at 3 in a function whose
    // firstItem is 200 becomes 203 in the listing.
    for (MatchedRun& run : runs) {
        run.first1 += f1.firstItem;
        run.first2 += f2.firstItem;
    }
    return runs;
}

double Similarity(const Listing& listing1, const Function& f1, const Listing& listing2,
                  const Function& f2) {
    std::vector<std::uint64_t> keys1 = Keys(listing1, f1);
    std::vector<std::uint64_t> keys2 = Keys(listing2, f2);
    // An empty function resembles nothing, and returning here also avoids dividing zero by zero.
    if (keys1.empty() || keys2.empty()) return 0.0;
    std::sort(keys1.begin(), keys1.end());
    std::sort(keys2.begin(), keys2.end());
    std::size_t common = 0;
    // Merges the sorted keys so that each occurrence counts once. Keys {1,1,2,5} and {1,2,2} share
    // one 1 and one 2, giving 2 / 4 = 0.5, just enough inside a gap.
    for (std::size_t i = 0, j = 0; i < keys1.size() && j < keys2.size();) {
        if (keys1[i] == keys2[j]) {
            ++common, ++i, ++j;
        } else if (keys1[i] < keys2[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    // Dividing by the larger size keeps a short function from scoring high merely because a long
    // one contains it: 10 shared keys out of 10 and 100 give 0.1.
    return static_cast<double>(common) / static_cast<double>(std::max(keys1.size(), keys2.size()));
}

// Both function lists must be sorted by rva, since branch targets are looked up by binary search.
// Steps spent here are gone from the caller's budget afterwards.
FunctionMatch MatchFunctions(const Listing& listing1, std::span<const Function> functions1,
                             const Listing& listing2, std::span<const Function> functions2,
                             DiffBudget& budget, AlignedProgress* progress) {
    return Matcher(listing1, functions1, listing2, functions2, budget, progress).Run();
}

}  // namespace ferlo::aligned
