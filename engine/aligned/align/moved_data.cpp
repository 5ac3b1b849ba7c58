#include "engine/aligned/align/moved_data.h"

#include <algorithm>
#include <utility>

#include "engine/aligned/parallel.h"

namespace ferlo::aligned {
namespace {

// Blocks shorter than this say too little about where they came from.
constexpr std::uint32_t kMinDistinctBytes = 8;

// Occurrences of the unpaired blocks' values: an open-addressing table, filled once.
class ValueTable {
  public:
    struct Entry {
        std::uint64_t key = 0;
        std::uint32_t count1 = 0, count2 = 0;
        std::uint32_t item1 = 0, item2 = 0;
    };

    explicit ValueTable(std::size_t values) {
        std::size_t capacity = 16;
        while (capacity < 2 * values) capacity *= 2;
        slots_.resize(capacity);
        mask_ = capacity - 1;
    }

    Entry& At(std::uint64_t key) {
        std::size_t k = Home(key);
        while (Used(slots_[k]) && slots_[k].key != key) k = (k + 1) & mask_;
        slots_[k].key = key;
        return slots_[k];
    }
    Entry* Find(std::uint64_t key) { return const_cast<Entry*>(std::as_const(*this).Find(key)); }
    const Entry* Find(std::uint64_t key) const {
        for (std::size_t k = Home(key); Used(slots_[k]); k = (k + 1) & mask_)
            if (slots_[k].key == key) return &slots_[k];
        return nullptr;
    }
    std::span<const Entry> Entries() const { return slots_; }

  private:
    static bool Used(const Entry& e) { return (e.count1 | e.count2) != 0; }
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    }
    std::vector<Entry> slots_;
    std::size_t mask_ = 0;
};

bool Distinct(const Listing& l, const SectionBytes& s, std::size_t i) {
    if (l.Kind(i) != ItemKind::Bytes || l.Length(i) < kMinDistinctBytes) return false;
    const ByteSpan bytes = ClampedSubspan(s.bytes, l.items[i].rva - s.rva, l.Length(i));
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
}

// Items are looked at in pieces of this many at once.
constexpr std::size_t kItemsPerPiece = std::size_t{1} << 16;
constexpr std::size_t kMostPieces = 64;

// The items of `l` for which `keep(i)` holds, in order, looked at in pieces at once.
template <typename Keep>
std::vector<std::uint32_t> ItemsWhere(const Listing& l, Keep keep) {
    const std::size_t n = l.items.size();
    const std::size_t pieces = PiecesOf(n, kItemsPerPiece, kMostPieces);
    std::vector<std::vector<std::uint32_t>> found(pieces);
    OnThreads(pieces, [&](std::size_t p) {
        for (auto i = static_cast<std::uint32_t>(n * p / pieces); i < n * (p + 1) / pieces; ++i)
            if (keep(i)) found[p].push_back(i);
    });
    std::vector<std::uint32_t> out;
    for (const std::vector<std::uint32_t>& piece : found)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

std::vector<bool> Paired(std::size_t items, std::span<const MatchedRun> runs, bool file1) {
    std::vector<bool> paired(items, false);
    for (const MatchedRun& r : runs)
        std::fill_n(paired.begin() + (file1 ? r.first1 : r.first2), r.length, true);
    return paired;
}

}  // namespace

std::vector<MatchedRun> MovedDataRuns(const Listing& l1, const SectionBytes& s1, const Listing& l2,
                                      const SectionBytes& s2, std::span<const MatchedRun> runs) {
    std::vector<bool> taken1 = Paired(l1.items.size(), runs, true);
    std::vector<bool> taken2 = Paired(l2.items.size(), runs, false);
    // The unpaired blocks' values, then how often each occurs among the paired items too (a
    // value equal to a block's is a block of the same bytes: only blocks are looked up).
    const std::vector<std::uint32_t> unpaired1 =
        ItemsWhere(l1, [&](std::uint32_t i) { return !taken1[i] && Distinct(l1, s1, i); });
    const std::vector<std::uint32_t> unpaired2 =
        ItemsWhere(l2, [&](std::uint32_t j) { return !taken2[j] && Distinct(l2, s2, j); });
    if (unpaired1.empty() || unpaired2.empty()) return {};
    ValueTable values(unpaired1.size() + unpaired2.size());
    for (const std::uint32_t i : unpaired1) {
        ValueTable::Entry& e = values.At(l1.items[i].Key());
        ++e.count1;
        e.item1 = i;
    }
    for (const std::uint32_t j : unpaired2) {
        ValueTable::Entry& e = values.At(l2.items[j].Key());
        ++e.count2;
        e.item2 = j;
    }
    // The paired blocks of an unpaired block's value, found at once; counted after.
    const auto countPaired = [&](const Listing& l, const std::vector<bool>& taken, bool file1) {
        const ValueTable& table = values;
        for (const std::uint32_t i : ItemsWhere(l, [&](std::uint32_t i) {
                 return taken[i] && l.Kind(i) == ItemKind::Bytes &&
                        l.Length(i) >= kMinDistinctBytes && table.Find(l.items[i].Key()) != nullptr;
             })) {
            ValueTable::Entry* e = values.Find(l.items[i].Key());
            ++(file1 ? e->count1 : e->count2);
        }
    };
    countPaired(l1, taken1, true);
    countPaired(l2, taken2, false);
    std::vector<MatchedRun> seeds;
    for (const ValueTable::Entry& e : values.Entries())
        if (e.count1 == 1 && e.count2 == 1) seeds.push_back({e.item1, e.item2, 1});
    std::sort(seeds.begin(), seeds.end(),
              [](const MatchedRun& x, const MatchedRun& y) { return x.first1 < y.first1; });
    // Each seed grown over the unpaired items of equal value on both sides of it.
    const auto free = [&](std::uint32_t i, std::uint32_t j) {
        return !taken1[i] && !taken2[j] && l1.items[i].Key() == l2.items[j].Key();
    };
    std::vector<MatchedRun> moved;
    for (const MatchedRun& seed : seeds) {
        if (taken1[seed.first1] || taken2[seed.first2]) continue;
        std::uint32_t i = seed.first1, j = seed.first2;
        while (i > 0 && j > 0 && free(i - 1, j - 1)) --i, --j;
        std::uint32_t length = 0;
        while (i + length < l1.items.size() && j + length < l2.items.size() &&
               free(i + length, j + length)) {
            taken1[i + length] = true;
            taken2[j + length] = true;
            ++length;
        }
        moved.push_back({i, j, length});
    }
    std::sort(moved.begin(), moved.end(),
              [](const MatchedRun& x, const MatchedRun& y) { return x.first1 < y.first1; });
    return moved;
}

}  // namespace ferlo::aligned
