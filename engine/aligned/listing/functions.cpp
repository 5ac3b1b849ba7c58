#include "engine/aligned/listing/functions.h"

#include <algorithm>
#include <cstdint>

#include "engine/aligned/parallel.h"

namespace ferlo::aligned {

namespace {

// Listings of at least this many items are gone through in kPieces pieces at once.
constexpr std::size_t kAtOnceFrom = std::size_t{1} << 16;
constexpr std::size_t kPieces = 8;

// [begin, end) of piece p of `count` things, in `pieces` pieces (one for few things).
template <typename Work>
void InPieces(std::size_t count, Work&& work) {
    const std::size_t pieces = count < kAtOnceFrom ? 1 : kPieces;
    OnThreads(pieces,
              [&](std::size_t p) { work(p, count * p / pieces, count * (p + 1) / pieces); });
}

// Per piece: whether it joins the one before it. A piece opened only by the end of the code
// before it joins when a jump (or a jump table's word) crosses its start without leaving the
// known starts' region it lies in: a function's blocks may follow its returns, and compilers
// align loop heads and cold blocks inside a function too. Jumps to known starts or call
// targets (`hard`, sorted) are tail calls and cross nothing.
std::vector<bool> JoinsBefore(const Listing& listing, std::span<const Function> pieces,
                              const std::vector<bool>& soft, std::span<const std::uint32_t> hard) {
    std::vector<std::uint32_t> region(pieces.size(), 0);
    for (std::size_t k = 1; k < pieces.size(); ++k) region[k] = region[k - 1] + (soft[k] ? 0 : 1);
    const auto pieceAt = [&](std::uint32_t rva) {
        const auto it =
            std::upper_bound(pieces.begin(), pieces.end(), rva,
                             [](std::uint32_t value, const Function& f) { return value < f.rva; });
        return static_cast<std::size_t>(it - pieces.begin());  // one past the holder; 0: none
    };
    // Starts crossed, as a difference; counted for the pieces in parts at once, then summed.
    std::vector<std::vector<std::int32_t>> counted(kPieces);
    InPieces(pieces.size(), [&](std::size_t part, std::size_t first, std::size_t last) {
        std::vector<std::int32_t>& crossings = counted[part];
        crossings.assign(pieces.size() + 1, 0);
        for (std::size_t k = first; k < last; ++k) {
            for (std::uint32_t i = pieces[k].firstItem; i < pieces[k].endItem; ++i) {
                if (listing.SlotCount(i) == 0) continue;
                for (const Slot& slot : listing.SlotsOf(i)) {
                    if ((slot.role != SlotRole::Branch && slot.role != SlotRole::Word) ||
                        std::binary_search(hard.begin(), hard.end(), slot.target))
                        continue;
                    const std::size_t holder = pieceAt(slot.target);
                    if (holder == 0 || region[holder - 1] != region[k]) continue;
                    const std::size_t t = holder - 1;
                    ++crossings[std::min(k, t) + 1];
                    --crossings[std::max(k, t) + 1];
                }
            }
        }
    });
    std::vector<std::int32_t> crossings(pieces.size() + 1, 0);
    for (const std::vector<std::int32_t>& part : counted)
        for (std::size_t k = 0; k < part.size(); ++k) crossings[k] += part[k];
    std::vector<bool> joins(pieces.size(), false);
    std::int32_t open = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        open += crossings[k];
        joins[k] = soft[k] && open > 0;
    }
    return joins;
}

// An item that opens a function: at a known start or call target, or behind code which does
// not go on, padding or none between (`soft`). `name`: the start whose name the function takes
// (the first of its address with one), or none (starts.size() or more).
struct Opening {
    std::uint32_t item = 0;
    std::size_t name = SIZE_MAX;
    bool soft = false;
    bool table = false;  // the start of a table among the code
};

// Whether `item` branches (a call, jump or loop), back (before itself) if asked.
bool Branches(const Listing& listing, const ListItem& item, bool back) {
    if (listing.SlotCount(item) == 0) return false;
    const Slot& slot = listing.SlotsOf(item)[0];
    return slot.role == SlotRole::Branch && (!back || slot.target < item.rva);
}

// Per start: the furthest end of it and the starts before it (0 where none is known).
std::vector<std::uint32_t> Reach(std::span<const NamedStart> starts) {
    std::vector<std::uint32_t> reach(starts.size(), 0);
    std::uint32_t furthest = 0;
    for (std::size_t k = 0; k < starts.size(); ++k)
        reach[k] = furthest = std::max(furthest, starts[k].endRva);
    return reach;
}

// The openings among items [begin, end) of `listing`; `reach` as Reach(starts) gives it.
std::vector<Opening> Openings(const Listing& listing, std::span<const NamedStart> starts,
                              std::span<const std::uint32_t> reach,
                              std::span<const RvaRange> tables, std::uint32_t begin,
                              std::uint32_t end) {
    const std::vector<ListItem>& items = listing.items;
    std::vector<Opening> out;
    if (begin >= end) return out;
    const std::uint32_t from = items[begin].rva;
    std::size_t nextStart = static_cast<std::size_t>(
        std::lower_bound(starts.begin(), starts.end(), from,
                         [](const NamedStart& s, std::uint32_t rva) { return s.rva < rva; }) -
        starts.begin());
    std::size_t nextCall = static_cast<std::size_t>(
        std::lower_bound(listing.callTargets.begin(), listing.callTargets.end(), from) -
        listing.callTargets.begin());
    const auto tableEnd = [](const RvaRange& t) { return std::uint64_t{t.rva} + t.size; };
    std::size_t nextTable = static_cast<std::size_t>(
        std::lower_bound(tables.begin(), tables.end(), from,
                         [&](const RvaRange& t, std::uint32_t rva) { return tableEnd(t) < rva; }) -
        tables.begin());
    for (std::uint32_t i = begin; i < end; ++i) {
        const std::uint32_t rva = items[i].rva;
        Opening o{i, SIZE_MAX, false};
        bool begins = i == 0;
        bool known = false;
        while (nextStart < starts.size() && starts[nextStart].rva <= rva) {
            if (starts[nextStart].rva == rva) {
                known = true;
                if (o.name == SIZE_MAX || starts[o.name].name.empty()) o.name = nextStart;
            }
            ++nextStart;
        }
        // Inside a known function's extent a call target opens none.
        const bool inside = !known && nextStart > 0 && rva < reach[nextStart - 1];
        begins = begins || known;
        while (nextCall < listing.callTargets.size() && listing.callTargets[nextCall] <= rva) {
            begins = begins || (listing.callTargets[nextCall] == rva && !inside);
            ++nextCall;
        }
        // A table's first item, and whatever follows a table, open units of their own.
        while (nextTable < tables.size() && tableEnd(tables[nextTable]) <= rva) {
            begins = begins || tableEnd(tables[nextTable]) == rva;
            ++nextTable;
        }
        if (nextTable < tables.size() && tables[nextTable].rva == rva) {
            begins = true;
            o.table = true;
        }
        // Code that does not go on closes a function when padding follows it, and also when
        // none does after a return or after a call that a jump back follows (as a function
        // ends that grows its stack and starts again; some compilers lay functions end to
        // end; other jumps without padding behind them are mostly the small blocks that
        // unwind a frame, one after the other).
        const bool closed =
            !IsFiller(listing.Kind(i)) && i >= 1 &&
            (listing.Returns(items[i - 1]) ||
             (i >= 2 && listing.Terminator(items[i - 1]) && Branches(listing, items[i - 1], true) &&
              !listing.Terminator(items[i - 2]) && Branches(listing, items[i - 2], false)) ||
             (i >= 2 && listing.Kind(i - 1) == ItemKind::Padding &&
              listing.Terminator(items[i - 2])));
        if (begins || closed) {
            o.soft = !begins;
            out.push_back(o);
        }
    }
    return out;
}

}  // namespace

std::vector<Function> SplitFunctions(const Listing& listing, std::span<const NamedStart> starts,
                                     std::span<const RvaRange> tables) {
    const std::vector<ListItem>& items = listing.items;
    std::vector<Function> functions;
    if (items.empty()) return functions;
    std::vector<std::uint32_t> hard;  // known starts and call targets
    for (const NamedStart& s : starts) hard.push_back(s.rva);
    hard.insert(hard.end(), listing.callTargets.begin(), listing.callTargets.end());
    std::sort(hard.begin(), hard.end());
    // The items that open a function, found in pieces of the listing at once.
    std::vector<std::vector<Opening>> found(kPieces);
    const std::vector<std::uint32_t> reach = Reach(starts);
    InPieces(items.size(), [&](std::size_t part, std::size_t first, std::size_t last) {
        found[part] = Openings(listing, starts, reach, tables, static_cast<std::uint32_t>(first),
                               static_cast<std::uint32_t>(last));
    });
    std::vector<bool> soft;  // per function: opened only by the end of the code before it
    for (const std::vector<Opening>& part : found) {
        for (const Opening& o : part) {
            if (!functions.empty()) functions.back().endItem = o.item;
            Function f;
            f.firstItem = o.item;
            f.rva = items[o.item].rva;
            if (o.name < starts.size() && !o.table) {
                f.name = starts[o.name].name;
                f.source = starts[o.name].source;
            }
            f.table = o.table;
            functions.push_back(std::move(f));
            soft.push_back(o.soft);
        }
    }
    functions.back().endItem = static_cast<std::uint32_t>(items.size());
    const std::vector<bool> joins = JoinsBefore(listing, functions, soft, hard);
    std::vector<Function> merged;  // kept to the end: no more room than it needs
    merged.reserve(static_cast<std::size_t>(std::count(joins.begin(), joins.end(), false)));
    for (std::size_t k = 0; k < functions.size(); ++k) {
        if (joins[k]) {
            merged.back().endItem = functions[k].endItem;
        } else {
            merged.push_back(std::move(functions[k]));
        }
    }
    functions = {};
    InPieces(merged.size(), [&](std::size_t, std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            Function& f = merged[k];
            const ListItem& end = items[f.endItem - 1];
            f.endRva = listing.End(end);
            std::uint64_t h = 0x46554E43ull;
            for (std::uint32_t i = f.firstItem; i < f.endItem; ++i)
                if (!IsFiller(listing.Kind(i))) h = HashWord(h, items[i].Key());
            f.hash = h;
        }
    });
    return merged;
}

std::optional<std::uint32_t> ThunkSlot(const Listing& listing, const Function& function) {
    std::optional<std::uint32_t> slot;
    for (std::uint32_t i = function.firstItem; i < function.endItem; ++i) {
        if (IsFiller(listing.Kind(i))) continue;
        const ListItem& item = listing.items[i];
        if (slot || listing.Kind(i) != ItemKind::Instruction || !listing.Terminator(item) ||
            listing.Returns(item) || listing.SlotCount(i) != 1)
            return std::nullopt;
        const Slot& s = listing.SlotsOf(i)[0];
        if (!s.import || s.role != SlotRole::Memory) return std::nullopt;
        slot = s.target;
    }
    return slot;
}

std::size_t FunctionOfItem(std::span<const Function> functions, std::uint32_t item) {
    const auto it = std::upper_bound(
        functions.begin(), functions.end(), item,
        [](std::uint32_t value, const Function& f) { return value < f.firstItem; });
    if (it == functions.begin()) return functions.size();
    const Function& f = *(it - 1);
    return item < f.endItem ? static_cast<std::size_t>(it - 1 - functions.begin())
                            : functions.size();
}

}  // namespace ferlo::aligned
