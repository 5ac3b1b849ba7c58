#include "engine/aligned/listing/code_listing.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <utility>

#include "engine/aligned/listing/instruction_set.h"
#include "engine/aligned/parallel.h"
#include "engine/foundation/hex_text.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint64_t kPaddingKey = 0x50414444494E47ull;  // every padding run is equal
constexpr std::uint32_t kMaxLooseBytes = 16;                // a "db" item holds at most this many
constexpr std::uint32_t kProgressEvery = 1u << 14;
constexpr std::uint32_t kBytesPerItemGuess = 3;  // x86 code averages a little more
// Sections larger than a piece are listed in up to kMaxPieces pieces at once; a piece goes on
// past its end until its items meet the next piece's (at most kSyncSlack bytes further).
constexpr std::uint32_t kPieceBytes = 1u << 19;
constexpr std::uint32_t kMaxPieces = 8;
constexpr std::uint32_t kSyncSlack = 1u << 12;
// In-flow padding runs are listed again in pieces of this many at once.
constexpr std::size_t kRunsPerPiece = 256;
constexpr std::size_t kMaxRunPieces = 64;
// Compilers align a loop head that code falls into to 8 bytes or more.
constexpr std::uint32_t kLoopAlignment = 8;

// Whether the item before items[index] is code that goes on into it.
bool FallsInto(const Listing& listing, std::size_t index) {
    if (index == 0) return false;
    const ItemKind kind = listing.Kind(index - 1);
    return (kind == ItemKind::Instruction || kind == ItemKind::Vector) &&
           !listing.Terminator(listing.items[index - 1]);
}

class CodeLister {
  public:
    // `padding`: runs of filler bytes are listed as padding; without, as their instructions.
    CodeLister(const SectionBytes& section, const AddressSpace& space, const CodeHints& hints,
               AlignedProgress* progress, bool padding = true)
        : s_(section),
          space_(space),
          starts_(hints.starts),
          tables_(hints.tables),
          relocs_(hints.relocations),
          progress_(progress),
          padding_(padding),
          isa_(InstructionSetFor(section.is64, section.a64)) {
        listing_.sectionRva = section.rva;
        listing_.sectionSize = static_cast<std::uint32_t>(section.bytes.size());
    }

    // Lists from `begin` until an item reaches `end`.
    Listing Run(std::uint32_t begin, std::uint32_t end) {
        const auto size = static_cast<std::uint32_t>(s_.bytes.size());
        listing_.Reserve((end - begin) / kBytesPerItemGuess);
        // Walks from `begin` on: the starts and relocated places before it are passed.
        nextKnown_ = static_cast<std::size_t>(
            std::lower_bound(starts_.begin(), starts_.end(), s_.rva + begin) - starts_.begin());
        nextReloc_ = static_cast<std::size_t>(
            std::lower_bound(relocs_.rvas.begin(), relocs_.rvas.end(), s_.rva + begin) -
            relocs_.rvas.begin());
        nextTable_ = static_cast<std::size_t>(
            std::upper_bound(
                tables_.begin(), tables_.end(), s_.rva + begin,
                [](std::uint32_t rva, const RvaRange& t) { return rva < TableEnd(t); }) -
            tables_.begin());
        std::uint32_t pos = begin;
        std::uint32_t sinceProgress = 0;
        while (pos < end) {
            if (++sinceProgress == kProgressEvery) {
                sinceProgress = 0;
                if (progress_ != nullptr) {
                    if (progress_->Cancelled()) break;
                    progress_->pos.fetch_add(kProgressEvery, std::memory_order_relaxed);
                }
            }
            pos += Step(pos, size);
        }
        std::sort(listing_.callTargets.begin(), listing_.callTargets.end());
        listing_.callTargets.erase(
            std::unique(listing_.callTargets.begin(), listing_.callTargets.end()),
            listing_.callTargets.end());
        return std::move(listing_);
    }

  private:
    // The next restart point after `rva`: a known start or a call target found ahead.
    std::uint32_t NextStart(std::uint32_t rva) {
        while (nextKnown_ < starts_.size() && starts_[nextKnown_] <= rva) ++nextKnown_;
        while (!ahead_.empty() && ahead_.top() <= rva) ahead_.pop();
        std::uint32_t next = 0xFFFFFFFFu;
        if (nextKnown_ < starts_.size()) next = starts_[nextKnown_];
        if (!ahead_.empty()) next = std::min(next, ahead_.top());
        return next;
    }

    // Whether a known start or a call target found ahead is at `rva`; before NextStart(rva).
    bool StartsHere(std::uint32_t rva) {
        while (nextKnown_ < starts_.size() && starts_[nextKnown_] < rva) ++nextKnown_;
        while (!ahead_.empty() && ahead_.top() < rva) ahead_.pop();
        return (nextKnown_ < starts_.size() && starts_[nextKnown_] == rva) ||
               (!ahead_.empty() && ahead_.top() == rva);
    }

    static std::uint64_t TableEnd(const RvaRange& table) {
        return std::uint64_t{table.rva} + table.size;
    }

    // The table holding `rva`, or none; the tables are walked forward with the listing.
    const RvaRange* TableAt(std::uint32_t rva) {
        while (nextTable_ < tables_.size() && TableEnd(tables_[nextTable_]) <= rva) ++nextTable_;
        return nextTable_ < tables_.size() && tables_[nextTable_].Contains(rva)
                   ? &tables_[nextTable_]
                   : nullptr;
    }

    // Whether a table starts or ends at `rva`, after TableAt(rva): loose bytes never join
    // across it.
    bool TableEdge(std::uint32_t rva) const {
        return (nextTable_ < tables_.size() && tables_[nextTable_].rva == rva) ||
               (nextTable_ > 0 && TableEnd(tables_[nextTable_ - 1]) == rva);
    }

    std::uint32_t NextReloc(std::uint32_t rva) {
        while (nextReloc_ < relocs_.rvas.size() && relocs_.rvas[nextReloc_] < rva) ++nextReloc_;
        return nextReloc_ < relocs_.rvas.size() ? relocs_.rvas[nextReloc_] : 0xFFFFFFFFu;
    }

    // Lists one item at `pos`; returns its length.
    std::uint32_t Step(std::uint32_t pos, std::uint32_t size) {
        const std::uint32_t rva = s_.rva + pos;
        const bool atStart = StartsHere(rva);
        const std::uint64_t toStart = std::uint64_t{NextStart(rva)} - rva;
        const std::uint32_t reloc = NextReloc(rva);
        const std::uint64_t toReloc = std::uint64_t{reloc} - rva;
        const RvaRange* table = TableAt(rva);
        const bool edge = TableEdge(rva);
        const std::uint64_t toTable = table ? TableEnd(*table) - rva
                                      : nextTable_ < tables_.size()
                                          ? std::uint64_t{tables_[nextTable_].rva} - rva
                                          : ~std::uint64_t{0};
        // Bytes this item may take: up to the next restart point, table edge and the
        // section's end.
        const auto room =
            static_cast<std::uint32_t>(std::min<std::uint64_t>({size - pos, toStart, toTable}));
        if (toReloc == 0)
            return DataWord(pos, std::min<std::uint32_t>(room, relocs_.widths[nextReloc_]));
        if (table)
            return Loose(pos,
                         static_cast<std::uint32_t>(
                             std::min<std::uint64_t>({room, toReloc, kMaxLooseBytes})),
                         !edge);
        const std::uint8_t* at = s_.bytes.data() + pos;
        // A function's first instruction is no padding, nor are zero bytes that code runs
        // into (another byte may end the last of them).
        const bool mayPad = padding_ && !atStart;
        const bool zerosPad = *at != 0x00 || !FallsInto(listing_, listing_.items.size());
        const std::uint32_t padding =
            mayPad && zerosPad
                ? isa_->PaddingRun(s_.bytes.subspan(pos, std::min<std::uint64_t>(room, toReloc)))
                : 0;
        if (padding > 0) return Padding(pos, padding);

        const bool follows = FallsInto(listing_, listing_.items.size()) &&
                             listing_.Kind(listing_.items.size() - 1) == ItemKind::Instruction;
        std::swap(current_, previous_);
        CodeInstruction& ins = *current_;
        isa_->Decode(s_.bytes.subspan(pos, room), space_.imageBase + rva, ins);
        // What the decoder leaves out by design (x86: AMD's XOP and FMA4, the APX forms) is
        // measured and listed by its bytes.
        if (ins.length < 0) {
            if (const auto vector = isa_->Measure(s_.bytes.subspan(pos, room)))
                return Vector(pos, *vector);
        }
        if (ins.length <= 0) return Loose(pos, 1, !edge);
        if (follows) isa_->Follow(*previous_, ins);
        const auto len = static_cast<std::uint32_t>(ins.length);
        // A relocated word inside the instruction that is not one of its operands (it runs
        // past the end, or the text does not show its value): the listing is out of step with
        // the code here, so the bytes before the word are no instruction.
        if (toReloc < len && !ShowsRelocatedWords(pos, len, ins))
            return Loose(pos, static_cast<std::uint32_t>(toReloc), !edge);
        if (mayPad && ins.padding) return Padding(pos, len);
        return Instruction(pos, len, ins);
    }

    bool ShowsRelocatedWords(std::uint32_t pos, std::uint32_t len,
                             const CodeInstruction& ins) const {
        const std::span<const CodeNumber> numbers = ins.Numbers();
        for (std::size_t r = nextReloc_;
             r < relocs_.rvas.size() && relocs_.rvas[r] < s_.rva + pos + len; ++r) {
            const std::uint32_t at = relocs_.rvas[r] - s_.rva;
            const std::uint32_t width = relocs_.widths[r];
            if (at + width > pos + len) return false;
            std::uint64_t value = 0;
            for (std::uint32_t k = width; k-- > 0;) value = value << 8 | s_.bytes[at + k];
            const bool shown =
                std::any_of(numbers.begin(), numbers.end(),
                            [value](const CodeNumber& n) { return n.value == value; });
            if (!shown) return false;
        }
        return true;
    }

    ListItem& Push(std::uint32_t pos, std::uint32_t length, ItemKind kind, std::uint64_t key) {
        return listing_.Append(s_.rva + pos, length, kind, key);
    }

    std::uint32_t Padding(std::uint32_t pos, std::uint32_t length) {
        if (!listing_.items.empty()) {
            const ListItem& last = listing_.items.back();
            if (listing_.Kind(last) == ItemKind::Padding && listing_.End(last) == s_.rva + pos &&
                !StartsAt(s_.rva + pos)) {
                listing_.Lengthen(length);
                return length;
            }
        }
        Push(pos, length, ItemKind::Padding, kPaddingKey);
        return length;
    }

    bool StartsAt(std::uint32_t rva) const {
        return std::binary_search(starts_.begin(), starts_.end(), rva);
    }

    // `join`: the bytes may lengthen loose bytes listed just before them.
    std::uint32_t Loose(std::uint32_t pos, std::uint32_t length, bool join = true) {
        if (join && !listing_.items.empty()) {
            ListItem& last = listing_.items.back();
            if (listing_.Kind(last) == ItemKind::Bytes && listing_.End(last) == s_.rva + pos &&
                listing_.Length(last) + length <= kMaxLooseBytes) {
                last.SetKey(HashBytes(last.Key(), Chars(pos, length)));
                listing_.Lengthen(length);
                return length;
            }
        }
        Push(pos, length, ItemKind::Bytes, HashBytes(0x4259544553ull, Chars(pos, length)));
        return length;
    }

    std::string_view Chars(std::uint32_t pos, std::uint32_t length) const {
        return {reinterpret_cast<const char*>(s_.bytes.data() + pos), length};
    }

    std::uint32_t DataWord(std::uint32_t pos, std::uint32_t width) {
        std::uint64_t value = 0;
        for (std::uint32_t k = width; k-- > 0;) value = value << 8 | s_.bytes[pos + k];
        if (width < 4 || !space_.Contains(value)) {
            Push(pos, width, ItemKind::DataWord, HashWord(0x574F5244ull, value));
            return width;
        }
        Push(pos, width, ItemKind::DataWord, HashWord(0x574F5244ull, width));
        AddSlot({static_cast<std::uint32_t>(value - space_.imageBase), SlotRole::Word, false});
        return width;
    }

    void AddSlot(const Slot& slot) { listing_.AddSlot(slot); }

    std::uint32_t Vector(std::uint32_t pos, const VectorShape& shape) {
        // The bytes with the address field left out, then the slot.
        std::uint64_t key = HashBytes(0x564543ull, Chars(pos, shape.dispOffset));
        std::optional<Slot> slot;
        if (shape.dispSize == 4 && (shape.ripRelative || shape.absolute)) {
            std::uint32_t disp = 0;
            for (std::uint32_t k = 4; k-- > 0;)
                disp = disp << 8 | s_.bytes[pos + shape.dispOffset + k];
            const std::uint64_t va = shape.ripRelative
                                         ? space_.imageBase + s_.rva + pos + shape.length +
                                               static_cast<std::uint64_t>(static_cast<std::int64_t>(
                                                   static_cast<std::int32_t>(disp)))
                                         : disp;
            if (space_.Contains(va))
                slot = Slot{static_cast<std::uint32_t>(va - space_.imageBase), SlotRole::Memory,
                            false};
            else
                key = HashWord(key, disp);
        } else {
            key = HashBytes(key, Chars(pos + shape.dispOffset, shape.dispSize));
        }
        const std::uint32_t tail = shape.dispOffset + shape.dispSize;
        key = HashBytes(key, Chars(pos + tail, shape.length - tail));
        if (slot) {
            if (const ImportSlot* import = space_.ImportAt(slot->target)) {
                slot->import = true;
                key = HashWord(key, import->nameHash);
            }
        }
        Push(pos, shape.length, ItemKind::Vector, key);
        if (slot) AddSlot(*slot);
        return shape.length;
    }

    std::uint32_t Instruction(std::uint32_t pos, std::uint32_t length, const CodeInstruction& ins) {
        // The relocated words inside the instruction (at most two address fields).
        std::array<std::uint64_t, 2> words{};
        std::size_t wordCount = 0;
        for (std::size_t r = nextReloc_;
             r < relocs_.rvas.size() && relocs_.rvas[r] < s_.rva + pos + length &&
             wordCount < words.size();
             ++r) {
            const std::uint32_t at = relocs_.rvas[r] - s_.rva;
            if (at + relocs_.widths[r] > pos + length) break;
            std::uint64_t v = 0;
            for (std::uint32_t k = relocs_.widths[r]; k-- > 0;) v = v << 8 | s_.bytes[at + k];
            words[wordCount++] = v;
        }
        const LineValue value = ValueOf(ins.text, ins.Numbers(), space_,
                                        std::span<const std::uint64_t>(words.data(), wordCount));
        ListItem& item = Push(pos, length, ItemKind::Instruction, value.key);
        listing_.SetEnds(ins.flow != Flow::Goes, ins.flow == Flow::Returns);
        const std::uint32_t rva = item.rva;
        for (std::uint8_t k = 0; k < value.slotCount; ++k) {
            AddSlot(value.slots[k]);
            const Slot& slot = value.slots[k];
            const std::uint32_t target = slot.target;
            if (slot.role == SlotRole::Branch && ins.call && target - s_.rva < s_.bytes.size()) {
                listing_.callTargets.push_back(target);
                if (target > rva) ahead_.push(target);
            }
        }
        return length;
    }

    const SectionBytes& s_;
    const AddressSpace& space_;
    std::span<const std::uint32_t> starts_;
    std::span<const RvaRange> tables_;
    RelocationView relocs_;
    AlignedProgress* progress_;
    bool padding_;
    std::unique_ptr<InstructionSet> isa_;
    // The instruction decoded last and the one before it (InstructionSet::Follow).
    std::array<CodeInstruction, 2> decoded_;
    CodeInstruction* current_ = &decoded_[0];
    CodeInstruction* previous_ = &decoded_[1];
    Listing listing_;
    std::size_t nextKnown_ = 0;
    std::size_t nextReloc_ = 0;
    std::size_t nextTable_ = 0;
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> ahead_;
};

// The instruction `item` (one of `listing`'s) is, decoded again; its text is valid until the
// next Decode on `isa`.
CodeInstruction DecodeItem(InstructionSet& isa, const SectionBytes& section,
                           std::uint64_t imageBase, const Listing& listing, const ListItem& item) {
    CodeInstruction ins;
    isa.Decode(ClampedSubspan(section.bytes, item.rva - section.rva, listing.Length(item)),
               imageBase + item.rva, ins);
    return ins;
}

void AppendHexBytes(std::string& out, ByteSpan bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (k > 0) out += ' ';
        AppendHex(out, bytes[k], 2);
    }
}

// Where `before`'s items, from `from` on, meet an equal instruction of `after`: indices
// into both; none when they do not meet.
std::optional<std::pair<std::size_t, std::size_t>> MeetingPoint(const Listing& before,
                                                                const Listing& after,
                                                                std::uint32_t from) {
    const auto it = std::lower_bound(
        before.items.begin(), before.items.end(), from,
        [](const ListItem& item, std::uint32_t value) { return item.rva < value; });
    for (auto i = it; i != before.items.end(); ++i) {
        const std::size_t j = after.ItemAt(i->rva);
        if (j == after.items.size()) continue;
        const ListItem& other = after.items[j];
        if (other.rva == i->rva && after.Length(other) == before.Length(*i) &&
            after.Kind(other) == ItemKind::Instruction && before.Kind(*i) == ItemKind::Instruction)
            return std::pair{static_cast<std::size_t>(i - before.items.begin()), j};
    }
    return std::nullopt;
}

// `next`'s items from `first` on appended to `out`, their slots with them.
void Append(Listing& out, const Listing& next, std::size_t first) {
    out.AppendFrom(next, first, next.items.size());
    out.callTargets.insert(out.callTargets.end(), next.callTargets.begin(), next.callTargets.end());
}

// Places from a section's start up to and including its end, a bit per byte: looked up in
// one step, where a sorted list of millions of targets would take a sort and searches.
class SectionPlaces {
  public:
    explicit SectionPlaces(const Listing& listing)
        : begin_(listing.sectionRva), bits_(listing.sectionSize / 64 + 1) {}

    // Places outside are never asked for.
    void Add(std::uint32_t rva) {
        const std::uint32_t k = rva - begin_;
        if (k / 64 < bits_.size()) bits_[k / 64] |= std::uint64_t{1} << (k % 64);
    }
    void Add(std::span<const std::uint32_t> rvas) {
        for (const std::uint32_t rva : rvas) Add(rva);
    }
    bool Has(std::uint32_t rva) const {
        const std::uint32_t k = rva - begin_;
        return k / 64 < bits_.size() && (bits_[k / 64] >> (k % 64) & 1u) != 0;
    }

  private:
    std::uint32_t begin_;
    std::vector<std::uint64_t> bits_;
};

SectionPlaces BranchTargets(const Listing& listing) {
    SectionPlaces targets(listing);
    for (const Slot& slot : listing.slots)
        if (slot.role == SlotRole::Branch) targets.Add(slot.target);
    return targets;
}

// Per item: whether a jump or a jump table's word of the code around it crosses the item's
// end, from before the item to at or after its end or back, with no hard start (`hard`, sorted:
// known starts and call targets) between source and target: the item lies inside a function.
std::vector<bool> CrossedInside(const Listing& listing, std::span<const std::uint32_t> hard) {
    const auto region = [&](std::uint32_t rva) {
        return std::upper_bound(hard.begin(), hard.end(), rva) - hard.begin();
    };
    const std::size_t n = listing.items.size();
    std::vector<std::int32_t> open(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (listing.SlotCount(i) == 0) continue;
        const std::uint32_t source = listing.items[i].rva;
        for (const Slot& slot : listing.SlotsOf(i)) {
            if ((slot.role != SlotRole::Branch && slot.role != SlotRole::Word) ||
                std::binary_search(hard.begin(), hard.end(), slot.target) ||
                region(source) != region(slot.target))
                continue;
            // The items from the one after the lower end up to the one before the higher.
            const std::uint32_t low = std::min(source, slot.target);
            const std::uint32_t high = std::max(source, slot.target);
            const std::size_t first = listing.ItemAt(low) + 1;
            const std::size_t last = listing.ItemAt(high);
            if (first < last && last < n) {
                ++open[first];
                --open[last];
            }
        }
    }
    std::vector<bool> crossed(n, false);
    std::int32_t count = 0;
    for (std::size_t i = 0; i < n; ++i) crossed[i] = (count += open[i]) > 0;
    return crossed;
}

// Whether items[index] branches to `rva`.
bool JumpsTo(const Listing& listing, std::size_t index, std::uint32_t rva) {
    const std::span<const Slot> slots = listing.SlotsOf(index);
    return std::any_of(slots.begin(), slots.end(), [rva](const Slot& slot) {
        return slot.role == SlotRole::Branch && slot.target == rva;
    });
}

// `listing` with the padding items `runs` (ascending indices) listed again as the
// instructions they are: the runs listed at once, then the listing copied with them spliced in
// (Listing::Joined).
Listing RunsAsInstructions(Listing listing, const std::vector<std::size_t>& runs,
                           const SectionBytes& section, const AddressSpace& space,
                           const CodeHints& hints) {
    if (runs.empty()) return listing;
    std::vector<Listing> relisted(runs.size());
    const std::size_t pieces = PiecesOf(runs.size(), kRunsPerPiece, kMaxRunPieces);
    OnThreads(pieces, [&](std::size_t p) {
        for (std::size_t k = runs.size() * p / pieces; k < runs.size() * (p + 1) / pieces; ++k) {
            const std::uint32_t begin = listing.items[runs[k]].rva - section.rva;
            const std::uint32_t end = listing.End(listing.items[runs[k]]) - section.rva;
            relisted[k] = CodeLister(section, space, hints, nullptr, false).Run(begin, end);
        }
    });
    std::vector<ItemSpan> spans;
    spans.reserve(2 * runs.size() + 1);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        spans.push_back({&listing, copied, runs[k]});
        spans.push_back({&relisted[k], 0, relisted[k].items.size()});
        copied = runs[k] + 1;
    }
    spans.push_back({&listing, copied, listing.items.size()});
    Listing out = Listing::Joined(spans, listing.sectionRva, listing.sectionSize);
    out.callTargets = std::move(listing.callTargets);
    return out;
}

// Whether the padding items[index] is two bytes or more of nops that end at a multiple of
// kLoopAlignment: alignment of the block behind it.
bool AlignsBlock(const Listing& listing, const SectionBytes& section, std::size_t index) {
    const ListItem& item = listing.items[index];
    return section.bytes[item.rva - section.rva] != 0xCC && listing.Length(index) >= 2 &&
           listing.End(item) % kLoopAlignment == 0;
}

// Padding pads only between functions and, nops of two bytes or more, as alignment before a
// branch target. A run that code falls into and that ends at no function start (a known
// start, a call target) nor at an aligned branch target is listed again as the instructions
// it is: an int3 or a nop in the flow of a function is a line of it. Compilers put an int3
// behind a call that does not return and a one-byte nop behind a call the unwinder must see
// inside a region, wherever the branch target after them lies; they align loop heads with
// nops only, and with one instruction where one byte is missing.
Listing PaddingOnlyWhereItPads(Listing listing, const SectionBytes& section,
                               const AddressSpace& space, const CodeHints& hints) {
    const std::span<const std::uint32_t> starts = hints.starts;
    const SectionPlaces branches = BranchTargets(listing);
    const auto has = [](std::span<const std::uint32_t> sorted, std::uint32_t rva) {
        return std::binary_search(sorted.begin(), sorted.end(), rva);
    };
    const std::uint32_t sectionEnd = listing.sectionRva + listing.sectionSize;
    std::vector<std::size_t> inFlow;
    for (std::size_t i = 0; i < listing.items.size(); ++i) {
        if (listing.Kind(i) != ItemKind::Padding || !FallsInto(listing, i)) continue;
        const std::uint32_t end = listing.End(listing.items[i]);
        const bool pads = end == sectionEnd || has(starts, end) || has(listing.callTargets, end) ||
                          (AlignsBlock(listing, section, i) && branches.Has(end));
        if (!pads) inFlow.push_back(i);
    }
    return RunsAsInstructions(std::move(listing), inFlow, section, space, hints);
}

// Padding between two blocks of code of one function, behind code that does not go on: a
// jump of the function crosses it (CrossedInside) and the jump before it does not lead over
// it (a tail jump into the function behind). Dead bytes, listed as the instructions they are
// unless its nops align the block behind; data behind (a jump table) and a function start
// leave padding padding.
Listing DeadPaddingAsCode(Listing listing, const SectionBytes& section, const AddressSpace& space,
                          const CodeHints& hints) {
    std::vector<std::uint32_t> hard(hints.starts.begin(), hints.starts.end());
    hard.insert(hard.end(), listing.callTargets.begin(), listing.callTargets.end());
    SortAtOnce(hard);
    listing.Index();  // CrossedInside looks up both ends of every jump
    const std::vector<bool> inside = CrossedInside(listing, hard);
    const auto code = [&](std::size_t i) {
        return listing.Kind(i) == ItemKind::Instruction || listing.Kind(i) == ItemKind::Vector;
    };
    std::vector<std::size_t> dead;
    for (std::size_t i = 1; i + 1 < listing.items.size(); ++i) {
        if (listing.Kind(i) != ItemKind::Padding || !inside[i] || !code(i - 1) || !code(i + 1) ||
            !listing.Terminator(listing.items[i - 1]))
            continue;
        const std::uint32_t end = listing.End(listing.items[i]);
        if (!std::binary_search(hard.begin(), hard.end(), end) && !JumpsTo(listing, i - 1, end) &&
            !AlignsBlock(listing, section, i))
            dead.push_back(i);
    }
    return RunsAsInstructions(std::move(listing), dead, section, space, hints);
}

// The places something reaches: known starts, call, branch and jump-table targets, addresses
// code takes (an immediate; in 64-bit code a RIP-relative operand, as lea takes a callback's)
// and the code relocated words of data point at. A 32-bit memory operand into code reads a
// table there (a switch's index table), which reaches nothing.
SectionPlaces ReachedPlaces(const Listing& listing, const CodeHints& hints, bool is64) {
    SectionPlaces reached(listing);
    reached.Add(hints.starts);
    reached.Add(listing.callTargets);
    reached.Add(hints.pointed);
    for (const Slot& slot : listing.slots)
        if (slot.role != SlotRole::Memory || is64) reached.Add(slot.target);
    return reached;
}

// Bytes that nothing reaches and that follow code which does not go on, or data, are code
// only when they read as code. A run of them is data when it holds bytes that are no
// instruction or an instruction compilers do not write (InstructionSet::Plausible), or when it
// runs into padding, data or the section's end without a jump, return or call at its end
// (an index table behind a jump table reads as a row of adds).
Listing UnreachedAsData(Listing listing, const SectionBytes& section, const AddressSpace& space,
                        const CodeHints& hints) {
    const SectionPlaces reached = ReachedPlaces(listing, hints, section.is64);
    const std::unique_ptr<InstructionSet> isa = InstructionSetFor(section.is64, section.a64);
    const auto isReached = [&](std::size_t i) { return reached.Has(listing.items[i].rva); };
    const auto inTable = [&](std::size_t i) {
        const std::uint32_t rva = listing.items[i].rva;
        const auto it =
            std::upper_bound(hints.tables.begin(), hints.tables.end(), rva,
                             [](std::uint32_t value, const RvaRange& t) { return value < t.rva; });
        return it != hints.tables.begin() && (it - 1)->Contains(rva);
    };
    const auto code = [&](std::size_t i) {
        const ItemKind kind = listing.Kind(i);
        return (kind == ItemKind::Instruction || kind == ItemKind::Vector ||
                kind == ItemKind::Bytes) &&
               !inTable(i);
    };
    const std::size_t n = listing.items.size();
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // item ranges listed as data
    for (std::size_t i = 1; i < n;) {
        const bool entry =
            code(i) && !isReached(i) && (!code(i - 1) || listing.Terminator(listing.items[i - 1]));
        if (!entry) {
            ++i;
            continue;
        }
        // The run goes on through padding that code falls into before a branch target (a loop
        // head's alignment), not before a function.
        const auto inRun = [&](std::size_t k) {
            if (code(k)) return true;
            if (listing.Kind(k) != ItemKind::Padding || !FallsInto(listing, k)) return false;
            const std::uint32_t end = listing.End(listing.items[k]);
            return !std::binary_search(hints.starts.begin(), hints.starts.end(), end) &&
                   !std::binary_search(listing.callTargets.begin(), listing.callTargets.end(), end);
        };
        std::size_t j = i;
        bool data = false;
        for (; j < n && inRun(j) && (j == i || !isReached(j)); ++j) {
            const ItemKind kind = listing.Kind(j);
            data =
                data || kind == ItemKind::Bytes ||
                (kind == ItemKind::Instruction &&
                 !isa->Plausible(
                     DecodeItem(*isa, section, space.imageBase, listing, listing.items[j]).text));
        }
        if (!data && (j == n || !isReached(j))) {
            // Cut by padding, data or the end: code ends with a way out there.
            const ListItem& last = listing.items[j - 1];
            data = !listing.Terminator(last) &&
                   !DecodeItem(*isa, section, space.imageBase, listing, last).call;
        }
        if (data) runs.emplace_back(i, j);
        i = j;
    }
    if (runs.empty()) return listing;
    std::vector<Listing> relisted(runs.size());
    std::vector<ItemSpan> spans;
    spans.reserve(2 * runs.size() + 1);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const auto [first, last] = runs[k];
        const std::uint32_t begin = listing.items[first].rva;
        const std::uint32_t end = listing.End(listing.items[last - 1]);
        const RvaRange run{begin, end - begin};
        relisted[k] =
            CodeLister(section, space, {hints.starts, {&run, 1}, hints.relocations, {}}, nullptr)
                .Run(begin - section.rva, end - section.rva);
        spans.push_back({&listing, copied, first});
        spans.push_back({&relisted[k], 0, relisted[k].items.size()});
        copied = last;
    }
    spans.push_back({&listing, copied, listing.items.size()});
    Listing out = Listing::Joined(spans, listing.sectionRva, listing.sectionSize);
    out.callTargets = std::move(listing.callTargets);
    return out;
}

}  // namespace

Listing ListCodeSection(const SectionBytes& section, const AddressSpace& space,
                        const CodeHints& hints, AlignedProgress* progress) {
    const auto size = static_cast<std::uint32_t>(section.bytes.size());
    const std::uint32_t pieces = std::clamp<std::uint32_t>(size / kPieceBytes, 1, kMaxPieces);
    const auto bound = [&](std::uint32_t k) {
        return static_cast<std::uint32_t>(std::uint64_t{size} * k / pieces);
    };
    std::vector<Listing> parts(pieces);
    OnThreads(pieces, [&](std::size_t k) {
        const auto piece = static_cast<std::uint32_t>(k);
        const std::uint32_t end =
            piece + 1 == pieces ? size
                                : std::min<std::uint32_t>(size, bound(piece + 1) + kSyncSlack);
        parts[k] = CodeLister(section, space, hints, progress).Run(bound(piece), end);
    });
    Listing out = std::move(parts[0]);
    std::size_t items = out.items.size(), slots = out.slots.size();
    for (std::uint32_t k = 1; k < pieces; ++k) {
        items += parts[k].items.size();
        slots += parts[k].slots.size();
    }
    out.items.reserve(items);
    out.slots.reserve(slots);
    for (std::uint32_t k = 1; k < pieces; ++k) {
        const std::uint32_t start = section.rva + bound(k);
        const auto meet = MeetingPoint(out, parts[k], start);
        if (meet) {
            out.Truncate(meet->first);
            Append(out, parts[k], meet->second);
        }
        parts[k] = {};  // taken: a large section's pieces are not kept twice
        if (meet) continue;
        // The pieces never met: list on from where the earlier one ended.
        const std::uint32_t resume =
            out.items.empty() ? bound(k) : out.End(out.items.back()) - section.rva;
        const std::uint32_t end =
            k + 1 == pieces ? size : std::min<std::uint32_t>(size, bound(k + 1) + kSyncSlack);
        Append(out, CodeLister(section, space, hints, progress).Run(resume, std::max(resume, end)),
               0);
    }
    std::sort(out.callTargets.begin(), out.callTargets.end());
    out.callTargets.erase(std::unique(out.callTargets.begin(), out.callTargets.end()),
                          out.callTargets.end());
    Listing listing = DeadPaddingAsCode(
        UnreachedAsData(PaddingOnlyWhereItPads(std::move(out), section, space, hints), section,
                        space, hints),
        section, space, hints);
    listing.Index();
    return listing;
}

std::string ItemText(const SectionBytes& section, std::uint64_t imageBase, const Listing& listing,
                     const ListItem& item) {
    const std::uint32_t pos = item.rva - section.rva;
    const std::uint32_t length = listing.Length(item);
    const ByteSpan bytes = ClampedSubspan(section.bytes, pos, length);
    std::string text;
    switch (listing.Kind(item)) {
        case ItemKind::Instruction: {
            text = DecodeItem(*InstructionSetFor(section.is64, section.a64), section, imageBase,
                              listing, item)
                       .text;
            while (!text.empty() && text.back() == ' ') text.pop_back();
            break;
        }
        case ItemKind::Vector: {
            const auto shape = InstructionSetFor(section.is64, section.a64)->Measure(bytes);
            text = shape ? shape->family : "vex";
            text += ' ';
            AppendHexBytes(text, bytes);
            break;
        }
        case ItemKind::DataWord: {
            std::uint64_t value = 0;
            for (std::size_t k = bytes.size(); k-- > 0;) value = value << 8 | bytes[k];
            text = bytes.size() == 8 ? "dq " : "dd ";
            AppendHex(text, value, bytes.size() == 8 ? 16 : 8);
            text += 'h';
            break;
        }
        case ItemKind::Padding:
            text = "padding " + std::to_string(length) + " bytes";
            break;
        case ItemKind::Skipped:
            text = "compared apart " + std::to_string(length) + " bytes";
            break;
        case ItemKind::Bytes:
            text = "db ";
            AppendHexBytes(text, bytes);
            break;
    }
    return text;
}

std::string ItemLine(const SectionBytes& section, std::uint64_t imageBase, const Listing& listing,
                     const ListItem& item) {
    std::string line = Hex(imageBase + item.rva, 8);
    line += ' ';
    line += ItemText(section, imageBase, listing, item);
    return line;
}

}  // namespace ferlo::aligned
