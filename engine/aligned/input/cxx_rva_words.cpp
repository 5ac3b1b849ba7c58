#include "engine/aligned/input/cxx_rva_words.h"

#include <algorithm>
#include <optional>
#include <set>

namespace ferlo::aligned {
namespace {

// FuncInfo of __CxxFrameHandler3: the magic (its top three bits are flags), then maxState,
// the unwind map, the try block count and map, the IP-to-state count and map, the unwind
// help's frame offset, and from the second magic on the throw list.
constexpr std::uint32_t kMagicMask = 0x1FFFFFFFu;
constexpr std::uint32_t kFirstMagic = 0x19930520u;
constexpr std::uint32_t kListMagic = 0x19930521u;  // and later: the throw list
constexpr std::uint32_t kLastMagic = 0x19930522u;
constexpr std::uint32_t kUnwindMapEntry = 8;     // toState, action
constexpr std::uint32_t kTryBlockEntry = 20;     // tryLow, tryHigh, catchHigh, count, handlers
constexpr std::uint32_t kHandlerEntry = 20;      // adjectives, type, catch object, handler, frame
constexpr std::uint32_t kIpToStateEntry = 8;     // ip, state
constexpr std::uint32_t kBaseClassEntry = 28;    // type, contained, 3 displacements, attributes,
                                                 // class hierarchy
constexpr std::uint32_t kLocatorSize = 24;       // signature 1, 2 offsets, type, hierarchy, self
constexpr std::uint32_t kMaxEntries = 1u << 16;  // per table
constexpr std::size_t kMaxWords = std::size_t{1} << 22;
constexpr std::size_t kMaxSteps = std::size_t{1} << 23;  // entries gone through in all

class Finder {
  public:
    explicit Finder(std::span<const SectionBytes> sections) : sections_(sections) {}

    std::optional<std::uint32_t> U32(std::uint32_t rva) const {
        const auto it = std::upper_bound(
            sections_.begin(), sections_.end(), rva,
            [](std::uint32_t value, const SectionBytes& s) { return value < s.rva; });
        if (it == sections_.begin()) return std::nullopt;
        const SectionBytes& s = *(it - 1);
        return ReadU32(s.bytes, std::uint64_t{rva} - s.rva);
    }

    // The word at `rva` as an RVA word when it holds one (not zero: none there); its value.
    std::optional<std::uint32_t> Word(std::uint32_t rva) {
        const auto value = U32(rva);
        if (!value || *value == 0 || !U32(*value) || words_.size() >= kMaxWords)
            return std::nullopt;
        words_.push_back(rva);
        return value;
    }

    // `count` entries of `size` bytes from `first` on, each table once; hostile tables that
    // overlap one another cost no more than kMaxSteps entries in all.
    template <typename Each>
    void Entries(std::uint32_t first, std::uint32_t count, std::uint32_t size, Each&& each) {
        if (!walked_.insert(first).second) return;
        for (std::uint32_t k = 0; k < std::min(count, kMaxEntries) && steps_ < kMaxSteps;
             ++k, ++steps_) {
            const std::uint64_t at = first + std::uint64_t{k} * size;
            if (at + size > 0xFFFFFFFFu || !U32(static_cast<std::uint32_t>(at + size - 4))) return;
            each(static_cast<std::uint32_t>(at));
        }
    }

    void Handlers(std::uint32_t first, std::uint32_t count) {
        Entries(first, count, kHandlerEntry, [this](std::uint32_t at) {
            Word(at + 4);   // the type caught (none: catch all)
            Word(at + 12);  // the catch block
        });
    }

    void FuncInfo(std::uint32_t rva) {
        const auto magic = U32(rva);
        if (!magic || (*magic & kMagicMask) < kFirstMagic || (*magic & kMagicMask) > kLastMagic ||
            !U32(rva + 28) || !walked_.insert(rva).second)
            return;
        const std::uint32_t states = *U32(rva + 4);
        const std::uint32_t tries = *U32(rva + 12);
        const std::uint32_t ips = *U32(rva + 20);
        if (const auto map = Word(rva + 8))
            Entries(*map, states, kUnwindMapEntry, [this](std::uint32_t at) { Word(at + 4); });
        if (const auto map = Word(rva + 16)) {
            Entries(*map, tries, kTryBlockEntry, [this](std::uint32_t at) {
                if (const auto handlers = Word(at + 16)) Handlers(*handlers, *U32(at + 12));
            });
        }
        if (const auto map = Word(rva + 24))
            Entries(*map, ips, kIpToStateEntry, [this](std::uint32_t at) { Word(at); });
        if ((*magic & kMagicMask) >= kListMagic) {
            if (const auto list = Word(rva + 32)) {
                const auto count = U32(*list);
                const auto array = count ? Word(*list + 4) : std::nullopt;
                if (array) Handlers(*array, *count);
            }
        }
    }

    // A complete object locator at `rva`: signature 1 and its own RVA last.
    void Locator(std::uint32_t rva) {
        Word(rva + 12);
        const auto hierarchy = Word(rva + 16);
        Word(rva + 20);
        if (!hierarchy || !walked_.insert(*hierarchy).second) return;
        const auto count = U32(*hierarchy + 8);
        const auto bases = count ? Word(*hierarchy + 12) : std::nullopt;
        if (!bases) return;
        Entries(*bases, *count, 4, [this](std::uint32_t at) {
            const auto base = Word(at);
            if (base && walked_.insert(*base).second && U32(*base + kBaseClassEntry - 4)) {
                Word(*base);       // the type
                Word(*base + 24);  // its class hierarchy
            }
        });
    }

    std::vector<std::uint32_t> Take() {
        std::sort(words_.begin(), words_.end());
        words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
        return std::move(words_);
    }

  private:
    std::span<const SectionBytes> sections_;
    std::vector<std::uint32_t> words_;
    std::set<std::uint32_t> walked_;  // tables gone through, FuncInfos, hierarchies
    std::size_t steps_ = 0;
};

}  // namespace

std::vector<std::uint32_t> CxxRvaWords(std::span<const SectionBytes> sections,
                                       std::span<const RvaRange> readOnly,
                                       std::span<const image::UnwindEntry> unwind,
                                       std::span<const std::uint32_t> unwindData) {
    Finder find(sections);
    for (const image::UnwindEntry& e : unwind) {
        if ((!e.handler && !e.chained) || (e.infoRva & 1u) != 0) continue;
        // The handler's RVA follows the codes (an even count of 16-bit slots), then its data;
        // or the RUNTIME_FUNCTION it continues: begin, end and unwind info.
        const std::uint32_t field = e.infoRva + 4 + 2 * ((e.codeCount + 1u) & ~1u);
        find.Word(field);
        if (e.chained) {
            find.Word(field + 4);
            find.Word(field + 8);
            continue;
        }
        const std::uint32_t words =
            e.firstData <= unwindData.size()
                ? std::min<std::uint32_t>(
                      e.dataCount, static_cast<std::uint32_t>(unwindData.size() - e.firstData))
                : 0;
        // A scope table: a count, then begin, end, handler (or a number) and target each.
        for (std::uint32_t k = e.scopeTable ? 1 : 0; k < words; ++k) find.Word(field + 4 + 4 * k);
        if (!e.scopeTable && words > 0) find.FuncInfo(unwindData[e.firstData]);
    }
    for (const SectionBytes& s : sections) {
        for (const RvaRange& r : readOnly) {
            if (r.rva != s.rva) continue;
            const std::uint32_t size =
                std::min<std::uint32_t>(r.size, static_cast<std::uint32_t>(s.bytes.size()));
            for (std::uint32_t pos = 0; pos + kLocatorSize <= size; pos += 4) {
                if (ReadU32(s.bytes, pos) == 1u && ReadU32(s.bytes, pos + 20) == s.rva + pos)
                    find.Locator(s.rva + pos);
            }
        }
    }
    return find.Take();
}

}  // namespace ferlo::aligned
