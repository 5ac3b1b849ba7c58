#include "engine/aligned/align/address_map.h"

#include <algorithm>

#include "engine/aligned/align/same_code.h"
#include "engine/aligned/listing/data_listing.h"

namespace ferlo::aligned {
namespace {

// How many items a look back for an aligned neighbour may pass (data; code stays in its
// function as well).
constexpr std::uint32_t kDataLookBack = 64;
constexpr std::uint32_t kCodeLookBack = 512;
// A place at most this far before an object start is attributed to that object when nothing
// around it has a counterpart (a loop's pointer set one element before a table).
constexpr std::uint32_t kJustOutside = 16;
// Work allowed per place for aligning the places behind a section's raw bytes.
constexpr std::uint64_t kTailSteps = 256;

// The last aligned item in [floor, item] that tells where it stands.
std::optional<AlignedItem> TellingAtOrBefore(const ItemCounterparts& counterpart, const Listing& l,
                                             std::size_t item, std::size_t floor) {
    for (auto a = counterpart.AtOrBefore(item, floor); a;
         a = a->item > floor ? counterpart.AtOrBefore(a->item - 1, floor) : std::nullopt)
        if (TellsPlace(l, a->item)) return a;
    return std::nullopt;
}

// The first aligned item in [item, end) that tells where it stands.
std::optional<std::size_t> TellingAtOrAfter(const ItemCounterparts& counterpart, const Listing& l,
                                            std::size_t item, std::size_t end) {
    for (auto a = counterpart.AtOrAfter(item, end); a; a = counterpart.AtOrAfter(*a + 1, end))
        if (TellsPlace(l, *a)) return a;
    return std::nullopt;
}

// Referred-to places of `objects` (sorted) in [begin, end), and as their values the distance
// from each to the next (the last: to `end`).
void TailObjects(std::span<const std::uint32_t> objects, std::uint32_t begin, std::uint32_t end,
                 std::vector<std::uint32_t>& places, std::vector<std::uint64_t>& sizes) {
    for (auto it = std::lower_bound(objects.begin(), objects.end(), begin);
         it != objects.end() && *it < end; ++it)
        places.push_back(*it);
    for (std::size_t k = 0; k < places.size(); ++k)
        sizes.push_back(
            HashWord(0x5441494Cull, (k + 1 < places.size() ? places[k + 1] : end) - places[k]));
}

// Pairs the places behind the raw bytes: by equal distances to the next, in order; then,
// between two pairs, those left over when both sides have equally many.
void MapTail(MappedSection& s) {
    const std::uint32_t begin1 = s.rva1 + s.listing1->sectionSize;
    const std::uint32_t begin2 = s.rva2 + s.listing2->sectionSize;
    std::vector<std::uint32_t> places2;
    std::vector<std::uint64_t> sizes1, sizes2;
    TailObjects(s.objects1, begin1, s.rva1 + s.size1, s.tail1, sizes1);
    TailObjects(s.objects2, begin2, s.rva2 + s.size2, places2, sizes2);
    s.tailCounterpart.assign(s.tail1.size(), -1);
    if (s.tail1.empty() || places2.empty()) return;
    DiffBudget budget{kTailSteps * (sizes1.size() + sizes2.size()), false};
    std::vector<MatchedRun> runs = AlignSequences(sizes1, sizes2, budget);
    runs.push_back(
        {static_cast<std::uint32_t>(sizes1.size()), static_cast<std::uint32_t>(sizes2.size()), 0});
    std::uint32_t end1 = 0, end2 = 0;  // behind the run before
    for (const MatchedRun& run : runs) {
        if (run.first1 - end1 == run.first2 - end2) {
            for (std::uint32_t k = 0; k < run.first1 - end1; ++k)
                s.tailCounterpart[end1 + k] = places2[end2 + k];
        } else {
            // Unequally many: those as far from the pair before (or the tail's start) as
            // one of the other side's are that one; a place no longer referred to leaves
            // its neighbours where they were.
            const std::uint32_t from1 = end1 > 0 ? s.tail1[end1 - 1] : begin1;
            const std::uint32_t from2 = end2 > 0 ? places2[end2 - 1] : begin2;
            std::uint32_t j = end2;
            for (std::uint32_t k = end1; k < run.first1; ++k) {
                const std::uint32_t offset = s.tail1[k] - from1;
                while (j < run.first2 && places2[j] - from2 < offset) ++j;
                if (j < run.first2 && places2[j] - from2 == offset)
                    s.tailCounterpart[k] = places2[j];
            }
        }
        for (std::uint32_t k = 0; k < run.length; ++k)
            s.tailCounterpart[run.first1 + k] = places2[run.first2 + k];
        end1 = run.first1 + run.length;
        end2 = run.first2 + run.length;
    }
}

}  // namespace

void AddressMap::Add(MappedSection section) {
    if (section.listing1 != nullptr && section.listing2 != nullptr && section.functions1.empty())
        MapTail(section);
    section.functionCounterpart2.assign(section.functions2.size(), -1);
    for (std::size_t f = 0; f < section.functionCounterpart.size(); ++f) {
        const std::int32_t g = section.functionCounterpart[f];
        if (g >= 0 && static_cast<std::size_t>(g) < section.functions2.size())
            section.functionCounterpart2[static_cast<std::size_t>(g)] =
                static_cast<std::int32_t>(f);
    }
    sections_.push_back(std::move(section));
}

std::optional<std::uint32_t> AddressMap::ByObjectOrder(const MappedSection& s, std::size_t item,
                                                       std::uint32_t rva) {
    if (!std::binary_search(s.objects1.begin(), s.objects1.end(), rva)) return std::nullopt;
    const Listing& l1 = *s.listing1;
    const Listing& l2 = *s.listing2;
    // The runs around the item: the gap [end of the run before, start of the run after).
    const auto next = std::upper_bound(
        s.runs.begin(), s.runs.end(), item,
        [](std::size_t value, const MatchedRun& run) { return value < run.first1; });
    const std::size_t begin1 = next == s.runs.begin() ? 0 : (next - 1)->first1 + (next - 1)->length;
    const std::size_t begin2 = next == s.runs.begin() ? 0 : (next - 1)->first2 + (next - 1)->length;
    const std::size_t end1 = next == s.runs.end() ? l1.items.size() : next->first1;
    const std::size_t end2 = next == s.runs.end() ? l2.items.size() : next->first2;
    if (begin2 >= end2) return std::nullopt;
    const auto span = [](const Listing& l, std::size_t b, std::size_t e) {
        return RvaRange{l.items[b].rva, l.End(l.items[e - 1]) - l.items[b].rva};
    };
    const RvaRange gap1 = span(l1, begin1, end1), gap2 = span(l2, begin2, end2);
    const auto first1 = std::lower_bound(s.objects1.begin(), s.objects1.end(), gap1.rva);
    const auto last1 = std::lower_bound(s.objects1.begin(), s.objects1.end(), gap1.rva + gap1.size);
    const auto first2 = std::lower_bound(s.objects2.begin(), s.objects2.end(), gap2.rva);
    const auto last2 = std::lower_bound(s.objects2.begin(), s.objects2.end(), gap2.rva + gap2.size);
    if (last1 - first1 != last2 - first2) return std::nullopt;
    return first2[std::lower_bound(first1, last1, rva) - first1];
}

namespace {

// The items of the object a place of File 1 falls in (from the last place referred to at or
// before it up to the next one), and where the next object starts.
struct ObjectItems {
    std::size_t first = 0, end = 0;
    std::optional<std::uint32_t> next;
};

ObjectItems ObjectOf(const MappedSection& s, std::uint32_t rva) {
    const Listing& l1 = *s.listing1;
    const auto next = std::upper_bound(s.objects1.begin(), s.objects1.end(), rva);
    const std::uint32_t start = next == s.objects1.begin() ? s.rva1 : std::max(*(next - 1), s.rva1);
    ObjectItems out{l1.ItemAt(start), l1.items.size(), std::nullopt};
    if (next != s.objects1.end()) {
        out.end = std::min(l1.ItemAt(*next), l1.items.size());
        out.next = *next;
    }
    return out;
}

}  // namespace

std::optional<std::uint32_t> AddressMap::ByObject(const MappedSection& s, std::size_t item,
                                                  std::uint32_t rva) {
    const Listing& l1 = *s.listing1;
    const Listing& l2 = *s.listing2;
    const ObjectItems object = ObjectOf(s, rva);
    if (const auto before = TellingAtOrBefore(s.counterpart, l1, item, object.first))
        return l2.items[before->counterpart].rva + (rva - l1.items[before->item].rva);
    if (const auto after = TellingAtOrAfter(s.counterpart, l1, item + 1, object.end))
        return l2.items[*s.counterpart.Of(*after)].rva - (l1.items[*after].rva - rva);
    return std::nullopt;
}

bool AddressMap::ReckonedAlike(std::uint32_t rva1, std::uint32_t rva2) const {
    for (const MappedSection& s : sections_) {
        if (rva1 - s.rva1 >= s.size1) continue;
        if (s.listing1 == nullptr || s.listing2 == nullptr || !s.functions1.empty()) return false;
        const Listing& l1 = *s.listing1;
        const std::size_t i = l1.ItemAt(rva1);
        if (i == l1.items.size() || s.counterpart.Of(i)) return false;
        if (const auto byObject = ByObject(s, i, rva1)) return *byObject == rva2;
        // Nothing of its object has a counterpart: just before an object whose start has
        // one, it may be reckoned from that object.
        const ObjectItems object = ObjectOf(s, rva1);
        if (!object.next || *object.next - rva1 > kJustOutside || object.end == l1.items.size() ||
            l1.items[object.end].rva != *object.next)
            return false;
        const auto counterpart = s.counterpart.Of(object.end);
        return counterpart && s.listing2->items[*counterpart].rva - (*object.next - rva1) == rva2;
    }
    return false;
}

std::optional<std::uint32_t> AddressMap::Translate(std::uint32_t rva) const {
    for (const MappedSection& s : sections_) {
        if (rva - s.rva1 >= std::max({s.size1, s.span1, 1u})) continue;
        if (rva - s.rva1 >= s.size1) return s.rva2 + s.size2 + (rva - s.rva1 - s.size1);
        if (s.listing1 == nullptr || s.listing2 == nullptr) return s.rva2 + (rva - s.rva1);
        const Listing& l1 = *s.listing1;
        const Listing& l2 = *s.listing2;
        std::size_t i = l1.ItemAt(rva);
        if (i == l1.items.size()) {  // past the listed bytes
            const auto place = std::upper_bound(s.tail1.begin(), s.tail1.end(), rva);
            if (place == s.tail1.begin()) return s.rva2 + (rva - s.rva1);
            const std::int64_t counterpart =
                s.tailCounterpart[static_cast<std::size_t>(place - 1 - s.tail1.begin())];
            if (counterpart < 0) return std::nullopt;
            return static_cast<std::uint32_t>(counterpart) + (rva - *(place - 1));
        }
        // The nearest item at or before `rva` with a counterpart, within its function.
        std::uint32_t floor = 0;
        std::optional<std::uint32_t> byFunction;
        if (!s.functions1.empty()) {
            const std::size_t f = FunctionOfItem(s.functions1, static_cast<std::uint32_t>(i));
            if (f < s.functions1.size()) {
                const Function& function = s.functions1[f];
                floor = function.firstItem;
                const std::int32_t g = s.functionCounterpart[f];
                if (g >= 0)
                    byFunction =
                        s.functions2[static_cast<std::size_t>(g)].rva + (rva - function.rva);
                if (byFunction && rva == function.rva) return byFunction;
            }
            if (i > kCodeLookBack)
                floor = std::max(floor, static_cast<std::uint32_t>(i - kCodeLookBack));
        } else {
            if (!s.counterpart.Of(i))
                if (const auto byOrder = ByObjectOrder(s, i, rva)) return byOrder;
            floor = i > kDataLookBack ? static_cast<std::uint32_t>(i - kDataLookBack) : 0;
        }
        if (const auto aligned = s.counterpart.AtOrBefore(i, floor))
            return l2.items[aligned->counterpart].rva + (rva - l1.items[aligned->item].rva);
        return byFunction;
    }
    return rva;
}

std::optional<std::uint32_t> AddressMap::FunctionBack(std::uint32_t rva) const {
    for (const MappedSection& s : sections_) {
        if (rva - s.rva2 >= s.size2) continue;
        if (s.listing2 == nullptr || s.functions2.empty()) return std::nullopt;
        const std::size_t g =
            FunctionOfItem(s.functions2, static_cast<std::uint32_t>(s.listing2->ItemAt(rva)));
        if (g >= s.functions2.size() || s.functions2[g].rva != rva) return std::nullopt;
        const std::int32_t f = s.functionCounterpart2[g];
        if (f < 0) return std::nullopt;
        return s.functions1[static_cast<std::size_t>(f)].rva;
    }
    return std::nullopt;
}

std::vector<std::uint64_t> ResolvedKeys(const Listing& listing, std::uint32_t begin,
                                        std::uint32_t end, const AddressMap& map, bool file1) {
    constexpr std::uint64_t kNoCounterpart = 1ull << 32;  // above every RVA
    std::vector<std::uint64_t> keys;
    keys.reserve(end - begin);
    for (std::uint32_t i = begin; i < end; ++i) {
        std::uint64_t key = listing.items[i].Key();
        for (const Slot& slot : listing.SlotsOf(i)) {
            if (slot.import) continue;  // the name is in the key
            std::uint64_t target =
                slot.role == SlotRole::Branch ? map.BranchLanding(slot.target, file1) : slot.target;
            if (file1) {
                const auto mapped = map.Translate(static_cast<std::uint32_t>(target));
                target = mapped ? *mapped : kNoCounterpart + i;
            }
            key = HashWord(key, target);
        }
        keys.push_back(key);
    }
    return keys;
}

bool AddressMap::SamePlace(const Slot& slot1, const Slot& slot2) const {
    if (slot1.import || slot2.import) return slot1.import && slot2.import;  // names in the value
    const std::optional<std::uint32_t> mapped = Translate(slot1.target);
    if (mapped && *mapped == slot2.target) return true;
    if (slot1.role == SlotRole::Branch)
        return slot2.role == SlotRole::Branch && AtOneLabel(slot1.target, slot2.target);
    return ReckonedAlike(slot1.target, slot2.target);
}

bool AddressMap::SameTarget(const Slot& slot1, const Slot& slot2) const {
    if (SamePlace(slot1, slot2)) return true;
    const auto pointer = [](const Slot& s) {
        return !s.import && (s.role == SlotRole::Word || s.role == SlotRole::Immediate);
    };
    if (!pointer(slot1) || !pointer(slot2) || !SameCode(*this, slot1.target, slot2.target))
        return false;
    // A counterpart that does the same is the one pointed at before: another place doing the
    // same is another function, however alike.
    const std::optional<std::uint32_t> mapped = Translate(slot1.target);
    return !mapped || !SameCode(*this, slot1.target, *mapped);
}

std::optional<CodeItem> AddressMap::CodeAt(std::uint32_t rva, bool file1) const {
    std::size_t item = 0;
    const MappedSection* s = CodeHolding(rva, file1, item);
    if (s == nullptr) return std::nullopt;
    return CodeItem{file1 ? s->listing1 : s->listing2, item};
}

namespace {

// The first aligned item at or after `item` when the items before it are unaligned and all in
// its function, at most kCodeLookBack on; none otherwise.
std::optional<std::size_t> AlignedAhead(const ItemCounterparts& counterpart,
                                        std::span<const Function> functions, std::size_t item) {
    const std::size_t function = FunctionOfItem(functions, static_cast<std::uint32_t>(item));
    if (function >= functions.size()) return std::nullopt;
    return counterpart.AtOrAfter(
        item, std::min<std::size_t>(functions[function].endItem, item + kCodeLookBack));
}

}  // namespace

const MappedSection* AddressMap::CodeHolding(std::uint32_t rva, bool file1,
                                             std::size_t& item) const {
    for (const MappedSection& s : sections_) {
        const Listing* l = file1 ? s.listing1 : s.listing2;
        if (rva - (file1 ? s.rva1 : s.rva2) >= (file1 ? s.size1 : s.size2)) continue;
        if (s.functions1.empty() || l == nullptr) return nullptr;
        item = l->ItemAt(rva);
        return item < l->items.size() && l->items[item].rva == rva ? &s : nullptr;
    }
    return nullptr;
}

std::uint32_t AddressMap::BranchLanding(std::uint32_t rva, bool file1) const {
    std::size_t item = 0;
    const MappedSection* s = CodeHolding(rva, file1, item);
    if (s == nullptr) return rva;
    const auto ahead = file1 ? AlignedAhead(s->counterpart, s->functions1, item)
                             : AlignedAhead(s->counterpart2, s->functions2, item);
    return ahead ? (file1 ? s->listing1 : s->listing2)->items[*ahead].rva : rva;
}

bool AddressMap::AtOneLabel(std::uint32_t rva1, std::uint32_t rva2) const {
    std::size_t i1 = 0, i2 = 0;
    const MappedSection* s = CodeHolding(rva1, true, i1);
    if (s == nullptr || CodeHolding(rva2, false, i2) != s) return false;
    const std::optional<std::size_t> c1 = s->counterpart.Of(i1), c2 = s->counterpart2.Of(i2);
    if (c1 && !c2) return AlignedAhead(s->counterpart2, s->functions2, i2) == c1;
    if (c2 && !c1) return AlignedAhead(s->counterpart, s->functions1, i1) == c2;
    return false;
}

bool AddressMap::SameSlots(const Listing& l1, const ListItem& x, const Listing& l2,
                           const ListItem& y) const {
    if (l1.SlotCount(x) != l2.SlotCount(y)) return false;
    if (l1.SlotCount(x) == 0) return true;
    const std::span<const Slot> slots1 = l1.SlotsOf(x), slots2 = l2.SlotsOf(y);
    for (std::size_t s = 0; s < slots1.size(); ++s)
        if (!SameTarget(slots1[s], slots2[s]) &&
            (slots1[s].role == SlotRole::Branch || slots1[s].import || slots2[s].import ||
             !EndOfUsedObject(l1, static_cast<std::size_t>(&x - l1.items.data()), slots1[s].target,
                              slots2[s].target)))
            return false;
    return true;
}

bool AddressMap::EndOfUsedObject(const Listing& l1, std::size_t item, std::uint32_t rva1,
                                 std::uint32_t rva2) const {
    const auto code = std::find_if(sections_.begin(), sections_.end(), [&](const MappedSection& s) {
        return s.listing1 == &l1 && !s.functions1.empty();
    });
    if (code == sections_.end()) return false;
    const std::size_t f = FunctionOfItem(code->functions1, static_cast<std::uint32_t>(item));
    if (f >= code->functions1.size()) return false;
    const Function& function = code->functions1[f];
    // The nearest place before rva1 the function refers to other than through a branch.
    std::optional<std::uint32_t> used;
    for (std::size_t i = function.firstItem; i < function.endItem; ++i)
        for (const Slot& slot : l1.SlotsOf(i))
            if (slot.role != SlotRole::Branch && !slot.import && slot.target < rva1 &&
                (!used || slot.target > *used))
                used = slot.target;
    if (!used) return false;
    // No other object between the one used and the place: it is that object's end.
    const auto data = std::find_if(sections_.begin(), sections_.end(), [&](const MappedSection& s) {
        return *used - s.rva1 < s.size1 && rva1 - s.rva1 <= s.size1;
    });
    if (data == sections_.end()) return false;
    const auto after = std::upper_bound(data->objects1.begin(), data->objects1.end(), *used);
    if (after != data->objects1.end() && *after < rva1) return false;
    const std::optional<std::uint32_t> mapped = Translate(*used);
    return mapped && rva2 - *mapped == rva1 - *used;
}

}  // namespace ferlo::aligned
