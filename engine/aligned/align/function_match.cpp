#include "engine/aligned/align/function_match.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/aligned/parallel.h"

namespace ferlo::aligned {
namespace {

// Unmatched neighbours are paired only when they share at least this much, or the first when
// each is the other's best in their gap (a function that grew or shrank much shares little).
constexpr double kMinSimilarityBestInGap = 0.25;
constexpr double kMinSimilarityInGap = 0.5;
// Functions a call pairs share at least this much exactly, or the second loosely (unrelated
// functions of one compiler share about a third of their loose lines), unless they are small.
constexpr double kMinSimilarityByCall = 0.2;
constexpr double kMinLooseSimilarityByCall = 0.5;
// Functions anywhere are paired only when each is the other's best loose match, they share
// at least this much loosely and the second exactly (what is left unmatched of one compiler's
// code shares half its loose lines easily), and have at least this many lines: small ones
// look too much alike.
constexpr double kMinSimilarityAnywhere = 0.5;
constexpr double kMinExactSimilarityAnywhere = 0.3;
constexpr std::size_t kMinLinesAnywhere = 16;
// Functions smaller than this are paired by a call whatever they share: thunks and stubs.
constexpr std::size_t kSmallFunction = 8;
// A loose value found in more unmatched functions than this tells none of them apart; the
// candidates for a function are the few that share the most of the others.
constexpr std::size_t kMaxFunctionsPerValue = 16;
constexpr std::size_t kCandidates = 4;
// Gaps with more unmatched functions than this on a side are left to the other rounds.
constexpr std::size_t kMaxGapPairs = 4096;
// Newly matched pairs are aligned in this many pieces at once when there are this many.
constexpr std::size_t kAlignPieces = 4;
constexpr std::size_t kMinPairsAtOnce = 64;

std::vector<std::uint64_t> Keys(const Listing& listing, const Function& f) {
    std::vector<std::uint64_t> keys;
    keys.reserve(f.endItem - f.firstItem);
    for (std::uint32_t i = f.firstItem; i < f.endItem; ++i) keys.push_back(listing.items[i].Key());
    return keys;
}

std::vector<std::uint64_t> SortedKeys(const Listing& listing, const Function& f) {
    std::vector<std::uint64_t> keys;
    keys.reserve(f.endItem - f.firstItem);
    for (std::uint32_t i = f.firstItem; i < f.endItem; ++i)
        if (!IsFiller(listing.Kind(i))) keys.push_back(listing.items[i].Key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The values of a function's lines but padding, sorted: exact, or loose.
std::vector<std::uint64_t> SortedValues(const CodeSide& side, const Function& f, bool loose) {
    if (!loose) return SortedKeys(side.listing, f);
    std::vector<std::uint64_t> values;
    values.reserve(f.endItem - f.firstItem);
    for (std::uint32_t i = f.firstItem; i < f.endItem; ++i) {
        const ListItem& item = side.listing.items[i];
        if (!IsFiller(side.listing.Kind(i)))
            values.push_back(LooseKey(
                ItemText(side.section, side.space.imageBase, side.listing, item), side.space));
    }
    std::sort(values.begin(), values.end());
    return values;
}

// Share of two sorted multisets that they have in common, 0..1; 0 at once when it cannot
// reach `floor`, the smaller holding too few values: a small function is a candidate of a
// huge one often, and counting through the huge one each time would cost its size each time.
double SharedShare(std::span<const std::uint64_t> values1, std::span<const std::uint64_t> values2,
                   double floor = 0.0) {
    if (values1.empty() || values2.empty()) return 0.0;
    const std::size_t fewer = std::min(values1.size(), values2.size());
    const std::size_t more = std::max(values1.size(), values2.size());
    if (static_cast<double>(fewer) < floor * static_cast<double>(more)) return 0.0;
    std::size_t common = 0;
    for (std::size_t i = 0, j = 0; i < values1.size() && j < values2.size();) {
        if (values1[i] == values2[j]) {
            ++common, ++i, ++j;
        } else if (values1[i] < values2[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return static_cast<double>(common) /
           static_cast<double>(std::max(values1.size(), values2.size()));
}

// What two functions of a gap share: exact lines, loose lines, or their place (the same start
// and end: a function edited in place, one of a single instruction rewritten).
enum class Evidence : std::uint8_t { Exact, Loose, Place };

class Matcher {
  public:
    Matcher(const CodeSide& side1, const CodeSide& side2, DiffBudget& budget,
            AlignedProgress* progress)
        : side1_(side1),
          side2_(side2),
          l1_(side1.listing),
          l2_(side2.listing),
          f1_(side1.functions),
          f2_(side2.functions),
          budget_(budget),
          progress_(progress) {
        match_.counterpart1.assign(f1_.size(), -1);
        match_.counterpart2.assign(f2_.size(), -1);
        match_.runs.resize(f1_.size());
        exact1_.resize(f1_.size());
        exact2_.resize(f2_.size());
        loose1_.resize(f1_.size());
        loose2_.resize(f2_.size());
        for (const auto& [side, byTarget] :
             {std::pair{&side1, &byTarget1_}, std::pair{&side2, &byTarget2_}}) {
            byTarget->assign(side->pointers.begin(), side->pointers.end());
            std::sort(
                byTarget->begin(), byTarget->end(),
                [](const CodePointer& x, const CodePointer& y) { return x.target < y.target; });
        }
    }

    // Each weaker round only when the stronger ones find nothing more.
    FunctionMatch Run() {
        ByNames();
        ByHashes(false);
        for (;;) {
            Propagate();
            if (Cancelled()) break;
            if (ByTargets(false) || ByTargets(true) || ByHashes(true)) continue;
            if (!ByNeighbours(Evidence::Exact) && !ByNeighbours(Evidence::Loose) &&
                !ByNeighbours(Evidence::Place) && !Anywhere() && !ByDoubtfulCalls())
                break;
        }
        return std::move(match_);
    }

  private:
    bool Cancelled() const { return progress_ != nullptr && progress_->Cancelled(); }

    // Pairs two functions, or two tables; never a table with a function.
    bool Pair(std::size_t a, std::size_t b) {
        if (f1_[a].table != f2_[b].table) return false;
        match_.counterpart1[a] = static_cast<std::int32_t>(b);
        match_.counterpart2[b] = static_cast<std::int32_t>(a);
        queue_.push_back(a);
        return true;
    }

    void ByNames() {
        std::unordered_map<std::string_view, std::int64_t> names;
        for (std::size_t b = 0; b < f2_.size(); ++b) {
            if (f2_[b].name.empty()) continue;
            auto [it, fresh] = names.try_emplace(f2_[b].name, static_cast<std::int64_t>(b));
            if (!fresh) it->second = -1;  // a name given twice names nothing for sure
        }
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

    // Groups of equal hashes that are equally large on both sides, paired in address order;
    // without `twins`, only the groups of one function on each side. Returns whether anything
    // was matched.
    bool ByHashes(bool twins) {
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> groups1, groups2;
        for (std::uint32_t a = 0; a < f1_.size(); ++a)
            if (match_.counterpart1[a] < 0) groups1[f1_[a].hash].push_back(a);
        for (std::uint32_t b = 0; b < f2_.size(); ++b)
            if (match_.counterpart2[b] < 0) groups2[f2_[b].hash].push_back(b);
        bool found = false;
        for (std::uint32_t a = 0; a < f1_.size(); ++a) {
            if (match_.counterpart1[a] >= 0) continue;
            const auto it1 = groups1.find(f1_[a].hash);
            const auto it2 = groups2.find(f1_[a].hash);
            if (it2 == groups2.end() || it1->second.size() != it2->second.size() ||
                (!twins && it1->second.size() != 1))
                continue;
            for (std::size_t k = 0; k < it1->second.size(); ++k)
                found = Pair(it1->second[k], it2->second[k]) || found;
            groups2.erase(it2);
        }
        return found;
    }

    // What the calls and jumps of function `index` lead to, folded into its hash: the other
    // functions (File 1's by their counterparts) and itself; with `pointers`, who points at
    // it too. None while one of those is unmatched. Jumps inside the function are its own
    // blocks and stand for nothing.
    std::optional<std::uint64_t> TargetsOf(bool first, std::size_t index, bool pointers) const {
        const Listing& listing = first ? l1_ : l2_;
        const std::span<const Function> functions = first ? f1_ : f2_;
        const std::vector<std::int32_t>& counterpart =
            first ? match_.counterpart1 : match_.counterpart2;
        const Function& f = functions[index];
        std::uint64_t signature = f.hash;
        for (std::uint32_t i = f.firstItem; i < f.endItem; ++i) {
            if (listing.SlotCount(i) == 0) continue;
            for (const Slot& slot : listing.SlotsOf(i)) {
                if (slot.role != SlotRole::Branch || slot.import) continue;
                const std::size_t t = StartAt(functions, slot.target);
                if (t >= functions.size()) continue;
                if (t == index) {
                    signature = HashWord(signature, ~std::uint64_t{0});
                    continue;
                }
                if (counterpart[t] < 0) return std::nullopt;
                signature =
                    HashWord(signature, first ? static_cast<std::size_t>(counterpart[t]) : t);
            }
        }
        if (!pointers) return signature;
        const std::optional<std::vector<std::uint64_t>> referrers = PointedFrom(first, index);
        if (!referrers) return std::nullopt;
        for (const std::uint64_t referrer : *referrers) signature = HashWord(signature, referrer);
        return signature;
    }

    // Who points at function `index`: the slots beside each word that does (a vtable's other
    // methods), by the functions they point at (File 1's by their counterparts); sorted.
    // None while one of those is unmatched.
    std::optional<std::vector<std::uint64_t>> PointedFrom(bool first, std::size_t index) const {
        const CodeSide& side = first ? side1_ : side2_;
        const std::vector<CodePointer>& byTarget = first ? byTarget1_ : byTarget2_;
        const std::span<const Function> functions = first ? f1_ : f2_;
        const std::vector<std::int32_t>& counterpart =
            first ? match_.counterpart1 : match_.counterpart2;
        const std::uint32_t width = side.section.is64 ? 8 : 4;
        const std::uint32_t rva = functions[index].rva;
        auto word = std::lower_bound(
            byTarget.begin(), byTarget.end(), rva,
            [](const CodePointer& p, std::uint32_t value) { return p.target < value; });
        std::vector<std::uint64_t> referrers;
        for (; word != byTarget.end() && word->target == rva; ++word) {
            for (const bool after : {false, true}) {
                const std::uint32_t place = after ? word->place + width : word->place - width;
                const auto beside = std::lower_bound(
                    side.pointers.begin(), side.pointers.end(), place,
                    [](const CodePointer& p, std::uint32_t value) { return p.place < value; });
                if (beside == side.pointers.end() || beside->place != place) continue;
                const std::size_t t = StartAt(functions, beside->target);
                if (t >= functions.size()) continue;
                if (counterpart[t] < 0) return std::nullopt;
                referrers.push_back(
                    HashWord(after ? 1 : 0, first ? static_cast<std::size_t>(counterpart[t]) : t));
            }
        }
        std::sort(referrers.begin(), referrers.end());
        return referrers;
    }

    // Twins (unmatched functions whose hash more than one has on a side) told apart by what
    // they call and jump to (a thunk by the method it adjusts for, a wrapper by what it
    // wraps), then with `pointers` also by who points at them (a destructor by its vtable's
    // other methods). Signatures found once on each side are paired. Returns whether any was.
    bool ByTargets(bool pointers) {
        std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> counts;
        for (std::size_t a = 0; a < f1_.size(); ++a)
            if (match_.counterpart1[a] < 0) ++counts[f1_[a].hash].first;
        for (std::size_t b = 0; b < f2_.size(); ++b)
            if (match_.counterpart2[b] < 0) ++counts[f2_[b].hash].second;
        const auto twin = [&](std::uint64_t hash) {
            const auto& [n1, n2] = counts[hash];
            return n1 > 0 && n2 > 0 && (n1 > 1 || n2 > 1);
        };
        constexpr std::int64_t kNone = -1, kMany = -2;
        std::unordered_map<std::uint64_t, std::pair<std::int64_t, std::int64_t>> bySignature;
        const auto note = [&](bool first, std::size_t index) {
            const std::optional<std::uint64_t> signature = TargetsOf(first, index, pointers);
            if (!signature) return;
            auto [it, fresh] = bySignature.try_emplace(*signature, kNone, kNone);
            std::int64_t& slot = first ? it->second.first : it->second.second;
            slot = slot == kNone ? static_cast<std::int64_t>(index) : kMany;
        };
        for (std::size_t a = 0; a < f1_.size(); ++a)
            if (match_.counterpart1[a] < 0 && twin(f1_[a].hash)) note(true, a);
        for (std::size_t b = 0; b < f2_.size(); ++b)
            if (match_.counterpart2[b] < 0 && twin(f2_[b].hash)) note(false, b);
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (const auto& [signature, sides] : bySignature)
            if (sides.first >= 0 && sides.second >= 0)
                pairs.emplace_back(static_cast<std::size_t>(sides.first),
                                   static_cast<std::size_t>(sides.second));
        std::sort(pairs.begin(), pairs.end());  // in File 1's order, whatever the hashing
        bool found = false;
        for (const auto& [a, b] : pairs) found = Pair(a, b) || found;
        return found;
    }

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
            const std::vector<std::size_t> batch(queue_.begin(), queue_.end());
            queue_.clear();
            AlignAll(batch);
            for (const std::size_t a : batch) FollowBranches(a);
        }
    }

    void AlignAll(std::span<const std::size_t> batch) {
        const std::size_t pieces = batch.size() < kMinPairsAtOnce ? 1 : kAlignPieces;
        // Each piece spends from a copy of the budget; their sum is then spent from it.
        std::vector<DiffBudget> budgets(pieces, budget_);
        OnThreads(pieces, [&](std::size_t p) {
            for (std::size_t k = batch.size() * p / pieces; k < batch.size() * (p + 1) / pieces;
                 ++k) {
                const std::size_t a = batch[k];
                const std::size_t b = static_cast<std::size_t>(match_.counterpart1[a]);
                match_.runs[a] = AlignFunctionPair(l1_, f1_[a], l2_, f2_[b], budgets[p]);
                if (progress_ != nullptr) progress_->pos.fetch_add(1, std::memory_order_relaxed);
            }
        });
        std::uint64_t spent = 0;
        for (const DiffBudget& b : budgets) {
            spent += budget_.steps - b.steps;
            budget_.exhausted = budget_.exhausted || b.exhausted;
        }
        budget_.exhausted = budget_.exhausted || spent > budget_.steps;
        budget_.steps -= std::min(spent, budget_.steps);
    }

    void FollowBranches(std::size_t a) {
        for (const MatchedRun& run : match_.runs[a]) {
            for (std::uint32_t k = 0; k < run.length; ++k) {
                const ListItem& x = l1_.items[run.first1 + k];
                const ListItem& y = l2_.items[run.first2 + k];
                const std::uint32_t slots = std::min(l1_.SlotCount(x), l2_.SlotCount(y));
                if (slots == 0) continue;
                const std::span<const Slot> slots1 = l1_.SlotsOf(x), slots2 = l2_.SlotsOf(y);
                for (std::uint32_t s = 0; s < slots; ++s) {
                    const Slot& sx = slots1[s];
                    const Slot& sy = slots2[s];
                    if (sx.role != SlotRole::Branch) continue;
                    const std::size_t ta = StartAt(f1_, sx.target);
                    const std::size_t tb = StartAt(f2_, sy.target);
                    if (ta >= f1_.size() || tb >= f2_.size() || match_.counterpart1[ta] >= 0 ||
                        match_.counterpart2[tb] >= 0)
                        continue;
                    if (Plausible(ta, tb)) {
                        Pair(ta, tb);
                    } else {
                        doubtful_.emplace_back(ta, tb);
                    }
                }
            }
        }
    }

    // The pairs calls made that share too little, as far as both sides are still unmatched:
    // the function was rewritten, or a changed caller calls another one (then a round
    // before this one finds the right pairs). Returns whether anything was matched.
    bool ByDoubtfulCalls() {
        bool found = false;
        for (const auto& [a, b] : doubtful_) {
            if (match_.counterpart1[a] >= 0 || match_.counterpart2[b] >= 0) continue;
            found = Pair(a, b) || found;
        }
        doubtful_.clear();
        return found;
    }

    // Whether two functions a call pairs can be one at once: small ones always (thunks and
    // stubs look alike), others when they share enough.
    bool Plausible(std::size_t a, std::size_t b) {
        if (f1_[a].endItem - f1_[a].firstItem < kSmallFunction ||
            f2_[b].endItem - f2_[b].firstItem < kSmallFunction)
            return true;
        // Lines equal in place are shared lines too: most pairs need no sorting.
        const Function& f = f1_[a];
        const Function& g = f2_[b];
        const std::uint32_t n = std::min(f.endItem - f.firstItem, g.endItem - g.firstItem);
        std::uint32_t inPlace = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            const ListItem& x = l1_.items[f.firstItem + k];
            inPlace +=
                !IsFiller(l1_.Kind(x)) && x.Key() == l2_.items[g.firstItem + k].Key() ? 1 : 0;
        }
        const auto most = std::max(f.endItem - f.firstItem, g.endItem - g.firstItem);  // at least
        return static_cast<double>(inPlace) >= kMinSimilarityByCall * most ||
               SharedShare(Exact1(a), Exact2(b), kMinSimilarityByCall) >= kMinSimilarityByCall ||
               SharedShare(Loose1(a), Loose2(b), kMinLooseSimilarityByCall) >=
                   kMinLooseSimilarityByCall;
    }

    // Between two matched pairs that keep their order, unmatched functions that share enough
    // of their lines, or their place. The pairs that bound the gaps are those in order with the
    // most others: one moved function must not make every gap after it out of order. Returns
    // whether anything was matched.
    bool ByNeighbours(Evidence evidence) {
        const std::vector<bool> inOrder = InOrder(match_.counterpart1);
        bool found = false;
        std::size_t b0 = 0;  // first file-2 function of the current gap
        std::size_t a0 = 0;
        for (std::size_t a = 0; a <= f1_.size(); ++a) {
            const bool end = a == f1_.size();
            if (!end && !inOrder[a]) continue;
            const std::size_t b =
                end ? f2_.size() : static_cast<std::size_t>(match_.counterpart1[a]);
            found = MatchGap(a0, a, b0, b, evidence) || found;
            a0 = a + 1;
            b0 = b + 1;
        }
        return found;
    }

    // The pairs of a gap that keep their order and share the most lines in sum, each pair
    // sharing enough.
    bool MatchGap(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1,
                  Evidence evidence) {
        std::vector<std::size_t> left, right;
        for (std::size_t a = a0; a < a1; ++a)
            if (match_.counterpart1[a] < 0) left.push_back(a);
        for (std::size_t b = b0; b < b1; ++b)
            if (match_.counterpart2[b] < 0) right.push_back(b);
        if (left.empty() || right.empty() || left.size() * right.size() > kMaxGapPairs)
            return false;
        const std::size_t n = left.size(), m = right.size();
        std::vector<double> share(n * m, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < m; ++k)
                share[i * m + k] = Shared(left[i], right[k], evidence);
        // Shares too small to pair count as none: below kMinSimilarityInGap, or below
        // kMinSimilarityBestInGap for two that are each other's one best (so those below it
        // need not be counted: they are none either way, and no better share ties with them).
        std::vector<double> bestOfRow(n, 0.0), bestOfColumn(m, 0.0);
        std::vector<std::uint32_t> rowTies(n, 0), columnTies(m, 0);
        const auto note = [](double s, double& top, std::uint32_t& ties) {
            if (s > top) {
                top = s;
                ties = 1;
            } else if (s == top) {
                ++ties;
            }
        };
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < m; ++k) {
                note(share[i * m + k], bestOfRow[i], rowTies[i]);
                note(share[i * m + k], bestOfColumn[k], columnTies[k]);
            }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < m; ++k) {
                double& s = share[i * m + k];
                const bool eachOthersBest = s == bestOfRow[i] && rowTies[i] == 1 &&
                                            s == bestOfColumn[k] && columnTies[k] == 1;
                if (s < (eachOthersBest ? kMinSimilarityBestInGap : kMinSimilarityInGap)) s = 0.0;
            }
        // best[i][k]: the largest sum over left[0, i) and right[0, k).
        std::vector<double> best((n + 1) * (m + 1), 0.0);
        const auto at = [m](std::size_t i, std::size_t k) { return i * (m + 1) + k; };
        for (std::size_t i = 1; i <= n; ++i) {
            for (std::size_t k = 1; k <= m; ++k) {
                double b = std::max(best[at(i - 1, k)], best[at(i, k - 1)]);
                const double s = share[(i - 1) * m + k - 1];
                if (s > 0.0) b = std::max(b, best[at(i - 1, k - 1)] + s);
                best[at(i, k)] = b;
            }
        }
        bool found = false;
        for (std::size_t i = n, k = m; i > 0 && k > 0;) {
            const double s = share[(i - 1) * m + k - 1];
            if (s > 0.0 && best[at(i, k)] == best[at(i - 1, k - 1)] + s) {
                found = Pair(left[i - 1], right[k - 1]) || found;
                --i, --k;
            } else if (best[at(i, k)] == best[at(i - 1, k)]) {
                --i;
            } else {
                --k;
            }
        }
        return found;
    }

    double Shared(std::size_t a, std::size_t b, Evidence evidence) {
        switch (evidence) {
            case Evidence::Exact:
                return SharedShare(Exact1(a), Exact2(b), kMinSimilarityBestInGap);
            case Evidence::Loose:
                return SharedShare(Loose1(a), Loose2(b), kMinSimilarityBestInGap);
            case Evidence::Place:
                return f1_[a].rva == f2_[b].rva && f1_[a].endRva == f2_[b].endRva ? 1.0 : 0.0;
        }
        return 0.0;
    }

    const std::vector<std::uint64_t>& Exact1(std::size_t a) {
        if (!exact1_[a]) exact1_[a] = SortedValues(side1_, f1_[a], false);
        return *exact1_[a];
    }
    const std::vector<std::uint64_t>& Exact2(std::size_t b) {
        if (!exact2_[b]) exact2_[b] = SortedValues(side2_, f2_[b], false);
        return *exact2_[b];
    }
    const std::vector<std::uint64_t>& Loose1(std::size_t a) {
        if (!loose1_[a]) loose1_[a] = SortedValues(side1_, f1_[a], true);
        return *loose1_[a];
    }
    const std::vector<std::uint64_t>& Loose2(std::size_t b) {
        if (!loose2_[b]) loose2_[b] = SortedValues(side2_, f2_[b], true);
        return *loose2_[b];
    }

    // Per unmatched function of one side large enough: its best loose match among the other
    // side's, found through the values they share; -1 where none is good enough or two are
    // equally good.
    template <typename Own, typename Other>
    std::vector<std::int64_t> BestLoose(std::span<const std::size_t> own,
                                        std::span<const std::size_t> other, Own&& ownValues,
                                        Other&& otherValues) {
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> holders;  // into `other`
        for (std::uint32_t k = 0; k < other.size(); ++k) {
            const std::vector<std::uint64_t>& values = otherValues(other[k]);
            for (std::size_t v = 0; v < values.size(); ++v) {
                if (v > 0 && values[v] == values[v - 1]) continue;
                std::vector<std::uint32_t>& list = holders[values[v]];
                if (list.size() <= kMaxFunctionsPerValue) list.push_back(k);
            }
        }
        std::vector<std::int64_t> best(own.size(), -1);
        std::unordered_map<std::uint32_t, std::uint32_t> shared;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranked;  // (shared values, k)
        for (std::size_t i = 0; i < own.size(); ++i) {
            const std::vector<std::uint64_t>& values = ownValues(own[i]);
            shared.clear();
            for (std::size_t v = 0; v < values.size(); ++v) {
                if (v > 0 && values[v] == values[v - 1]) continue;
                const auto it = holders.find(values[v]);
                if (it == holders.end() || it->second.size() > kMaxFunctionsPerValue) continue;
                for (const std::uint32_t k : it->second) ++shared[k];
            }
            ranked.assign(shared.begin(), shared.end());
            for (auto& [k, count] : ranked) std::swap(k, count);
            const std::size_t n = std::min(kCandidates, ranked.size());
            std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(n),
                              ranked.end(), std::greater<>());
            double top = kMinSimilarityAnywhere, second = 0.0;
            for (std::size_t c = 0; c < n; ++c) {
                const double s = SharedShare(values, otherValues(other[ranked[c].second]), top);
                if (s >= top) {
                    second = top;
                    top = s;
                    best[i] = ranked[c].second;
                } else {
                    second = std::max(second, s);
                }
            }
            if (best[i] >= 0 && second >= top) best[i] = -1;
        }
        return best;
    }

    // Unmatched functions anywhere that are each other's best loose match. Returns whether
    // anything was matched.
    bool Anywhere() {
        std::vector<std::size_t> left, right;
        for (std::size_t a = 0; a < f1_.size(); ++a)
            if (match_.counterpart1[a] < 0 && Loose1(a).size() >= kMinLinesAnywhere)
                left.push_back(a);
        for (std::size_t b = 0; b < f2_.size(); ++b)
            if (match_.counterpart2[b] < 0 && Loose2(b).size() >= kMinLinesAnywhere)
                right.push_back(b);
        if (left.empty() || right.empty()) return false;
        const auto values1 = [this](std::size_t a) -> const std::vector<std::uint64_t>& {
            return Loose1(a);
        };
        const auto values2 = [this](std::size_t b) -> const std::vector<std::uint64_t>& {
            return Loose2(b);
        };
        const std::vector<std::int64_t> best1 = BestLoose(left, right, values1, values2);
        const std::vector<std::int64_t> best2 = BestLoose(right, left, values2, values1);
        bool found = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (best1[i] < 0 ||
                best2[static_cast<std::size_t>(best1[i])] != static_cast<std::int64_t>(i))
                continue;
            const std::size_t a = left[i], b = right[static_cast<std::size_t>(best1[i])];
            if (SharedShare(Exact1(a), Exact2(b), kMinExactSimilarityAnywhere) <
                kMinExactSimilarityAnywhere)
                continue;
            found = Pair(a, b) || found;
        }
        return found;
    }

    const CodeSide& side1_;
    const CodeSide& side2_;
    const Listing& l1_;
    const Listing& l2_;
    std::span<const Function> f1_, f2_;
    std::vector<CodePointer> byTarget1_, byTarget2_;  // the sides' pointers, by target
    // Per function, once asked for: its exact and its loose values, sorted.
    std::vector<std::optional<std::vector<std::uint64_t>>> exact1_, exact2_, loose1_, loose2_;
    DiffBudget& budget_;
    AlignedProgress* progress_;
    FunctionMatch match_;
    std::deque<std::size_t> queue_;
    std::vector<std::pair<std::size_t, std::size_t>> doubtful_;  // calls' pairs held back
};

}  // namespace

std::vector<MatchedRun> AlignFunctionPair(const Listing& listing1, const Function& f1,
                                          const Listing& listing2, const Function& f2,
                                          DiffBudget& budget) {
    const std::uint32_t n1 = f1.endItem - f1.firstItem;
    const std::uint32_t n2 = f2.endItem - f2.firstItem;
    bool same = n1 == n2;
    for (std::uint32_t k = 0; same && k < n1; ++k)
        same = listing1.items[f1.firstItem + k].Key() == listing2.items[f2.firstItem + k].Key();
    if (same)
        return n1 == 0 ? std::vector<MatchedRun>{}
                       : std::vector<MatchedRun>{{f1.firstItem, f2.firstItem, n1}};
    const std::vector<std::uint64_t> keys1 = Keys(listing1, f1);
    const std::vector<std::uint64_t> keys2 = Keys(listing2, f2);
    std::vector<MatchedRun> runs = AlignSequences(keys1, keys2, budget);
    for (MatchedRun& run : runs) {
        run.first1 += f1.firstItem;
        run.first2 += f2.firstItem;
    }
    return runs;
}

double Similarity(const Listing& listing1, const Function& f1, const Listing& listing2,
                  const Function& f2) {
    return SharedShare(SortedKeys(listing1, f1), SortedKeys(listing2, f2));
}

std::vector<bool> InOrder(const std::vector<std::int32_t>& counterpart1) {
    std::vector<std::size_t> tails, previous(counterpart1.size(), SIZE_MAX);
    for (std::size_t a = 0; a < counterpart1.size(); ++a) {
        if (counterpart1[a] < 0) continue;
        const auto it =
            std::lower_bound(tails.begin(), tails.end(), counterpart1[a],
                             [&](std::size_t t, std::int32_t v) { return counterpart1[t] < v; });
        const std::size_t k = static_cast<std::size_t>(it - tails.begin());
        if (k > 0) previous[a] = tails[k - 1];
        if (it == tails.end()) {
            tails.push_back(a);
        } else {
            *it = a;
        }
    }
    std::vector<bool> inOrder(counterpart1.size(), false);
    for (std::size_t a = tails.empty() ? SIZE_MAX : tails.back(); a != SIZE_MAX; a = previous[a])
        inOrder[a] = true;
    return inOrder;
}

FunctionMatch MatchFunctions(const CodeSide& side1, const CodeSide& side2, DiffBudget& budget,
                             AlignedProgress* progress) {
    return Matcher(side1, side2, budget, progress).Run();
}

}  // namespace ferlo::aligned
