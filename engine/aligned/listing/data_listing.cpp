#include "engine/aligned/listing/data_listing.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "engine/aligned/parallel.h"
#include "engine/foundation/hex_text.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kMinBlock = 8;
constexpr std::uint32_t kMaxBlock = 64;
constexpr std::uint32_t kBytesPerRow = 16;
constexpr std::uint32_t kMinRelativeTable = 2;  // words in a row that make a jump table
constexpr std::uint32_t kMaxPieces = 8;  // a large section is listed in at most so many pieces

// A gear table for the rolling hash that picks block ends.
constexpr std::array<std::uint32_t, 256> MakeGear() {
    std::array<std::uint32_t, 256> gear{};
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& g : gear) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        g = static_cast<std::uint32_t>(x);
    }
    return gear;
}
constexpr auto kGear = MakeGear();

std::int32_t RelativeAt(const SectionBytes& s, std::uint32_t pos) {
    std::uint32_t w = 0;
    for (std::uint32_t k = 4; k-- > 0;) w = w << 8 | s.bytes[pos + k];
    return static_cast<std::int32_t>(w);
}

// How many words from `rva` on point into code relative to `rva`, as a switch's table of
// relative jump targets does; stops at a relocated word and at the section's end.
std::uint32_t RelativeWords(const SectionBytes& s, const DataContext& context, std::uint32_t rva) {
    const auto inCode = [&context](std::uint64_t at) {
        return std::any_of(context.codeRanges.begin(), context.codeRanges.end(),
                           [at](const RvaRange& r) { return at - r.rva < r.size; });
    };
    const std::span<const std::uint32_t> relocs = context.relocations.rvas;
    const std::uint32_t pos = rva - s.rva;
    const std::uint64_t size = s.bytes.size();
    const auto reloc = std::lower_bound(relocs.begin(), relocs.end(), rva);
    const std::uint64_t end =
        std::min(size, reloc == relocs.end() ? size : std::uint64_t{*reloc} - s.rva);
    std::uint32_t count = 0;
    while (pos + 4ull * (count + 1) <= end &&
           inCode(std::uint64_t{rva} + static_cast<std::uint64_t>(static_cast<std::int64_t>(
                                           RelativeAt(s, pos + 4 * count)))))
        ++count;
    return count;
}

// The section's relative jump tables, ascending: from each place referred to that is not
// inside the table before, the words that point into code relative to it, when enough do.
std::vector<RvaRange> JumpTables(const SectionBytes& s, const DataContext& context) {
    std::vector<RvaRange> tables;
    const std::span<const std::uint32_t> objects = context.objectStarts;
    for (auto it = std::lower_bound(objects.begin(), objects.end(), s.rva);
         it != objects.end() && *it - s.rva < s.bytes.size(); ++it) {
        if (!tables.empty() && *it < tables.back().rva + tables.back().size) continue;
        const std::uint32_t words = RelativeWords(s, context, *it);
        if (words >= kMinRelativeTable) tables.push_back({*it, 4 * words});
    }
    return tables;
}

bool InTable(std::span<const RvaRange> tables, std::uint32_t rva) {
    const auto after =
        std::upper_bound(tables.begin(), tables.end(), rva,
                         [](std::uint32_t value, const RvaRange& t) { return value < t.rva; });
    return after != tables.begin() && (after - 1)->Contains(rva);
}

class DataLister {
  public:
    DataLister(const SectionBytes& section, const AddressSpace& space, const DataContext& context,
               std::span<const RvaRange> tables, std::uint32_t start)
        : pos_(start),
          s_(section),
          space_(space),
          relocs_(context.relocations),
          skipped_(context.skipped),
          objects_(context.objectStarts),
          rvaWords_(context.rvaWords),
          tables_(tables) {
        listing_.sectionRva = section.rva;
        listing_.sectionSize = static_cast<std::uint32_t>(section.bytes.size());
        nextReloc_ = static_cast<std::size_t>(
            std::lower_bound(relocs_.rvas.begin(), relocs_.rvas.end(), section.rva) -
            relocs_.rvas.begin());
    }

    // Lists on from where the lister stands (at first `start`) until an item reaches `end`.
    void RunTo(std::uint32_t end) {
        const auto size = static_cast<std::uint32_t>(s_.bytes.size());
        while (pos_ < end) pos_ += Step(pos_, size);
    }
    // Lists one item more.
    void StepOnce() { pos_ += Step(pos_, static_cast<std::uint32_t>(s_.bytes.size())); }
    // Where the next item starts (the end of the last).
    std::uint32_t Pos() const { return pos_; }
    const Listing& Items() const { return listing_; }
    Listing Take() { return std::move(listing_); }

  private:
    std::uint32_t Step(std::uint32_t pos, std::uint32_t size) {
        const std::uint32_t rva = s_.rva + pos;
        while (nextSkip_ < skipped_.size() &&
               std::uint64_t{skipped_[nextSkip_].rva} + skipped_[nextSkip_].size <= rva)
            ++nextSkip_;
        std::uint64_t limit = size - pos;
        if (nextSkip_ < skipped_.size()) {
            const RvaRange& skip = skipped_[nextSkip_];
            if (skip.rva <= rva) {
                const auto length = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(limit, std::uint64_t{skip.rva} + skip.size - rva));
                Push(pos, length, ItemKind::Skipped, 0x534B4950ull);
                return length;
            }
            limit = std::min<std::uint64_t>(limit, skip.rva - rva);
        }
        while (nextReloc_ < relocs_.rvas.size() && relocs_.rvas[nextReloc_] < rva) ++nextReloc_;
        if (nextReloc_ < relocs_.rvas.size()) {
            const std::uint32_t reloc = relocs_.rvas[nextReloc_];
            if (reloc == rva) {
                const auto width = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(limit, relocs_.widths[nextReloc_]));
                return Word(pos, width, 0);
            }
            limit = std::min<std::uint64_t>(limit, reloc - rva);
        }
        while (nextRvaWord_ < rvaWords_.size() && rvaWords_[nextRvaWord_] < rva) ++nextRvaWord_;
        if (nextRvaWord_ < rvaWords_.size()) {
            const std::uint32_t word = rvaWords_[nextRvaWord_];
            if (word != rva) {
                limit = std::min<std::uint64_t>(limit, word - rva);
            } else if (limit >= 4) {
                return Word(pos, 4, space_.imageBase);
            }
        }
        if (rva - tableStart_ < tableSize_) return RelativeWord(pos);
        while (nextTable_ < tables_.size() && tables_[nextTable_].rva < rva) ++nextTable_;
        if (nextTable_ < tables_.size()) {
            const RvaRange& table = tables_[nextTable_];
            if (table.rva == rva) {
                tableStart_ = rva;
                tableSize_ = table.size;
                return RelativeWord(pos);
            }
            limit = std::min<std::uint64_t>(limit, table.rva - rva);  // a block ends there
        }
        // A place referred to starts a block: an object inserted before it moves it whole.
        while (nextObject_ < objects_.size() && objects_[nextObject_] <= rva) ++nextObject_;
        if (nextObject_ < objects_.size())
            limit = std::min<std::uint64_t>(limit, objects_[nextObject_] - rva);
        const std::uint8_t* at = s_.bytes.data() + pos;
        std::uint32_t zeros = 0;
        while (zeros < limit && at[zeros] == 0) ++zeros;
        if (zeros >= kMinZeroRun) {
            Push(pos, zeros, ItemKind::Bytes, ZeroRunKey(zeros));
            return zeros;
        }
        const auto length =
            BlockLength(at, static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, kMaxBlock)));
        Push(pos, length, ItemKind::Bytes,
             HashBytes(0x44415441ull, {reinterpret_cast<const char*>(at), length}));
        return length;
    }

    // A block ends where non-zero bytes follow a zero (a string's start after the previous
    // string's end and its padding), before a run of zeros long enough to be an item of its
    // own (fill), where the rolling hash says so, or at the longest block.
    static std::uint32_t BlockLength(const std::uint8_t* at, std::uint32_t limit) {
        std::uint32_t h = 0;
        for (std::uint32_t n = 1; n <= limit; ++n) {
            const std::uint8_t b = at[n - 1];
            if (b == 0 && n > 1 && n - 1 + kMinZeroRun <= limit &&
                std::all_of(at + n, at + n - 1 + kMinZeroRun,
                            [](std::uint8_t z) { return z == 0; }))
                return n - 1;
            h = (h << 1) + kGear[b];
            if (n == limit) return n;
            const bool stringEnd = b == 0 && at[n] != 0;
            if (stringEnd || (n >= kMinBlock && (h >> 26) == 0)) return n;
        }
        return limit;
    }

    std::uint32_t RelativeWord(std::uint32_t pos) {
        const auto target = static_cast<std::uint32_t>(
            tableStart_ + static_cast<std::uint32_t>(RelativeAt(s_, pos)));
        Push(pos, 4, ItemKind::DataWord, HashWord(0x52454Cull, 4));
        listing_.AddSlot({target, SlotRole::Word, false});
        return 4;
    }

    // A word holding an address: a virtual address, or an RVA when `base` is the image base.
    std::uint32_t Word(std::uint32_t pos, std::uint32_t width, std::uint64_t base) {
        std::uint64_t value = 0;
        for (std::uint32_t k = width; k-- > 0;) value = value << 8 | s_.bytes[pos + k];
        value += base;
        if (width < 4 || !space_.Contains(value)) {
            Push(pos, width, ItemKind::DataWord, HashWord(0x574F5244ull, value));
            return width;
        }
        ListItem& item = Push(pos, width, ItemKind::DataWord, HashWord(0x574F5244ull, width));
        listing_.AddSlot(
            {static_cast<std::uint32_t>(value - space_.imageBase), SlotRole::Word, false});
        if (const ImportSlot* import = space_.ImportAt(listing_.slots.back().target)) {
            listing_.slots.back().import = true;
            item.SetKey(HashWord(item.Key(), import->nameHash));
        }
        return width;
    }

    ListItem& Push(std::uint32_t pos, std::uint32_t length, ItemKind kind, std::uint64_t key) {
        return listing_.Append(s_.rva + pos, length, kind, key);
    }

    std::uint32_t pos_;
    const SectionBytes& s_;
    const AddressSpace& space_;
    RelocationView relocs_;
    std::span<const RvaRange> skipped_;
    std::span<const std::uint32_t> objects_;
    std::span<const std::uint32_t> rvaWords_;
    std::span<const RvaRange> tables_;  // relative jump tables, ascending
    Listing listing_;
    std::uint32_t tableStart_ = 0;
    std::uint32_t tableSize_ = 0;
    std::size_t nextTable_ = 0;
    std::size_t nextReloc_ = 0;
    std::size_t nextRvaWord_ = 0;
    std::size_t nextObject_ = 0;
    std::size_t nextSkip_ = 0;
};

// Items [first, last) of one piece's listing, taken into the joined listing.
struct Segment {
    Listing part;
    std::size_t first, last;
};

// The segments one after the other in one listing, each piece freed once it is taken.
Listing Joined(const SectionBytes& section, std::vector<Segment>& segments) {
    Listing out;
    out.sectionRva = section.rva;
    out.sectionSize = static_cast<std::uint32_t>(section.bytes.size());
    std::size_t items = 0, slots = 0;
    for (const Segment& g : segments) {
        items += g.last - g.first;
        slots += g.part.FirstSlot(g.last) - g.part.FirstSlot(g.first);
    }
    out.Reserve(items);
    out.slots.reserve(slots);
    for (Segment& g : segments) {
        out.AppendFrom(g.part, g.first, g.last);
        g.part = {};
    }
    return out;
}

}  // namespace

bool TellsPlace(const Listing& listing, std::size_t item) {
    constexpr std::uint32_t kMinTelling = 8;
    if (listing.Kind(item) == ItemKind::DataWord) return listing.SlotCount(item) != 0;
    const std::uint32_t length = listing.Length(item);
    return length >= kMinTelling && listing.items[item].Key() != ZeroRunKey(length);
}

Listing ListDataSection(const SectionBytes& section, const AddressSpace& space,
                        const DataContext& context, std::uint32_t pieceBytes) {
    // Large sections are listed in pieces at once, each from its own start. A piece's listing
    // is taken from the first place where the listing before it, going on past the piece's
    // start, stands where the piece has an item, outside a jump table: every other choice of
    // the lister follows from the place alone, so from there on both go on alike and the
    // pieces joined are the listing of the section listed whole.
    const auto size = static_cast<std::uint32_t>(section.bytes.size());
    const std::uint32_t pieces =
        std::clamp<std::uint32_t>(size / std::max(pieceBytes, 1u), 1, kMaxPieces);
    const auto bound = [&](std::uint32_t k) {
        return static_cast<std::uint32_t>(std::uint64_t{size} * k / pieces);
    };
    const std::vector<RvaRange> tables = JumpTables(section, context);
    std::vector<DataLister> listers;
    listers.reserve(pieces);
    for (std::uint32_t k = 0; k < pieces; ++k)
        listers.emplace_back(section, space, context, tables, bound(k));
    OnThreads(pieces,
              [&](std::size_t k) { listers[k].RunTo(bound(static_cast<std::uint32_t>(k) + 1)); });
    if (pieces == 1) {
        Listing listing = listers[0].Take();
        listing.Index();
        return listing;
    }
    std::vector<Segment> segments;
    DataLister* current = &listers[0];
    std::size_t from = 0;  // the first item of current's listing not yet taken
    for (std::uint32_t k = 1; k < pieces; ++k) {
        const DataLister& next = listers[k];
        const std::vector<ListItem>& ahead = next.Items().items;
        std::optional<std::size_t> meet;
        for (;;) {
            const std::uint32_t rva = section.rva + current->Pos();
            const auto it = std::lower_bound(
                ahead.begin(), ahead.end(), rva,
                [](const ListItem& item, std::uint32_t value) { return item.rva < value; });
            if (it != ahead.end() && it->rva == rva && !InTable(tables, rva)) {
                meet = static_cast<std::size_t>(it - ahead.begin());
                break;
            }
            if (current->Pos() >= next.Pos()) break;  // past the piece: it is listed anew
            current->StepOnce();
        }
        if (!meet) continue;
        const std::size_t last = current->Items().items.size();
        segments.push_back({current->Take(), from, last});
        current = &listers[k];
        from = *meet;
    }
    current->RunTo(size);
    const std::size_t last = current->Items().items.size();
    segments.push_back({current->Take(), from, last});
    Listing listing = Joined(section, segments);
    listing.Index();
    return listing;
}

void AppendDataLines(const SectionBytes& section, std::uint64_t imageBase, std::uint32_t rva,
                     std::uint32_t size, LineStore& out, const RowNote& note) {
    std::string line;
    const ByteSpan bytes = ClampedSubspan(section.bytes, rva - section.rva, size);
    for (std::size_t row = 0; row < bytes.size(); row += kBytesPerRow) {
        const ByteSpan part =
            bytes.subspan(row, std::min<std::size_t>(kBytesPerRow, bytes.size() - row));
        line.clear();
        AppendHex(line, imageBase + rva + row, 8);
        line += ' ';
        for (std::size_t k = 0; k < kBytesPerRow; ++k) {
            if (k < part.size()) {
                AppendHex(line, part[k], 2);
                line += ' ';
            } else {
                line += "   ";
            }
        }
        line += ' ';
        for (const std::uint8_t b : part)
            line += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        if (note) {
            const std::string text = note(static_cast<std::uint32_t>(rva + row),
                                          static_cast<std::uint32_t>(part.size()));
            if (!text.empty()) line += "  " + text;
        }
        out.Append(line);
    }
}

}  // namespace ferlo::aligned
