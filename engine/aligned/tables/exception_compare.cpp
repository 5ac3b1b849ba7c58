/*
 * Pairs the unwind entries of two images by where their functions map, and turns what differs into
 * lines. CompareExceptions writes the entries gone, then runs one EntryComparer over the pairs,
 * then writes the entries come, all into one vector in that order. A pair is compared from the
 * outside in: range, unwind info, chained entry, handler, and the handler's data only when the
 * handlers match. For functions listed in `changed`, entries gone or come are left out and a pair
 * tells its handler alone.
 */
#include "engine/aligned/tables/exception_compare.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/aligned/tables/function_entries.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/printable_name.h"

namespace ferlo::aligned {
namespace {

using image::UnwindEntry;

// Begin, end, handler and target, in the order Scope prints them. The scopes start at word 1 of
// the data, so 9 words hold (9 - 1) / 4 = 2 scopes.
constexpr std::uint32_t kScopeWords = 4;
constexpr std::uint8_t kHandlerFlags = 0x18;  // UNW_FLAG_EHANDLER, UHANDLER in the info's byte

std::string InfoText(const UnwindEntry& e) {
    return "prolog " + Hex(e.prologSize, 1) + "h, " + std::to_string(e.codeCount) + " codes " +
           Hex(e.codesHash & 0xFFFFFFFFu, 8) + ", frame " + Hex(e.frame, 2) + ", flags " +
           Hex(e.versionAndFlags, 2);
}

// Serves one pair at a time: Compare sets `name_` first and Change reads it, so nothing may call
// Change before that. The models, the frame and the output vector are held by reference and must
// outlive the comparer.
class EntryComparer {
  public:
    EntryComparer(const image::ImageModel& m1, const image::ImageModel& m2, const TableFrame& frame,
                  std::vector<TableChange>& out)
        : m1_(m1), m2_(m2), frame_(frame), out_(out) {}

    // `derived`: the function changed; only its handler is told.
    void Compare(const UnwindEntry& a, const UnwindEntry& b, bool derived) {
        // The name is taken from File 1's side, so every line about the pair carries it even where
        // File 2 names the function otherwise.
        name_ = PrintableName(frame_.names1.Describe(a.begin));
        if (derived) {
            // An info size of 0 marks info that was not read, so an absent handler there proves
            // nothing and is not compared.
            if (a.infoSize != 0 && b.infoSize != 0 && !SamePlace(a.handler, b.handler))
                Change("unwind handler of ", Place(a.handler, true), Place(b.handler, false));
            return;
        }
        // Tested before the return for unread info, so a changed length is told even when one
        // side's info is missing.
        if (!SameEnd(a.begin, a.end, b.begin, b.end, frame_))
            Change("unwind range of ", Hex(a.end - a.begin, 1) + "h bytes",
                   Hex(b.end - b.begin, 1) + "h bytes");
        if (a.infoSize == 0 || b.infoSize == 0) return;  // unread: the reader said so
        // A handler come or gone is told by the handler's line, not its flag.
        const std::uint8_t mask = a.handler.has_value() != b.handler.has_value()
                                      ? static_cast<std::uint8_t>(~kHandlerFlags)
                                      : 0xFF;
        // With a handler on one side only, flags 09 and 01 both give 01 under the mask E7, and
        // only the handler's line appears. When both or neither have a handler the mask is FF and
        // each flag bit counts.
        if ((a.versionAndFlags & mask) != (b.versionAndFlags & mask) ||
            a.prologSize != b.prologSize || a.frame != b.frame || a.codeCount != b.codeCount ||
            a.codesHash != b.codesHash)
            Change("unwind info of ", InfoText(a), InfoText(b));
        if (!SamePlace(a.chained, b.chained))
            Change("unwind chain of ", Place(a.chained, true), Place(b.chained, false));
        if (!SamePlace(a.handler, b.handler)) {
            Change("unwind handler of ", Place(a.handler, true), Place(b.handler, false));
            return;
        }
        // The handlers match here, so a handler in `a` means one in `b` too. Data of two different
        // handlers need not share a layout, which is why a handler change returns before this.
        if (a.handler) CompareData(a, b);
    }

  private:
    void Change(const std::string& what, std::string value1, std::string value2) {
        out_.push_back(Changed(TableKind::Exceptions, what + name_ + ": ", std::move(value1),
                               std::move(value2)));
    }

    // Two absent places are the same and one absent is a difference; only two present ones are put
    // to the address map.
    bool SamePlace(std::optional<std::uint32_t> a, std::optional<std::uint32_t> b) const {
        if (!a || !b) return !a && !b;
        return frame_.Counterparts(*a, *b);
    }

    std::string Place(std::optional<std::uint32_t> rva, bool file1) const {
        if (!rva) return "none";
        return file1 ? frame_.Place1(*rva) : frame_.Place2(*rva);
    }

    // A word of handler data that is an RVA or a number: an RVA inside the image maps to its
    // counterpart, anything else is itself.
    bool SameWord(std::uint32_t a, std::uint32_t b) const { return frame_.Counterparts(a, b); }

    // Looks in File 1's sections, so it may be asked only about words of File 1. An RVA outside
    // every section is not code.
    bool InCode(std::uint32_t rva) const {
        const std::optional<std::size_t> s = m1_.SectionOfRva(rva);
        return s && m1_.sections[*s].executable;
    }

    // Each entry owns a run of words in its model's shared `unwindData`. `subspan` does not check
    // bounds, so `firstData` and `dataCount` must stay within that vector.
    void CompareData(const UnwindEntry& a, const UnwindEntry& b) {
        const std::span<const std::uint32_t> d1 =
            std::span(m1_.unwindData).subspan(a.firstData, a.dataCount);
        const std::span<const std::uint32_t> d2 =
            std::span(m2_.unwindData).subspan(b.firstData, b.dataCount);
        // Without words on both sides, or with a scope table on one side only, there is nothing to
        // match word by word, so only the sizes are told.
        if (d1.empty() || d2.empty() || a.scopeTable != b.scopeTable) {
            if (d1.size() != d2.size() || a.scopeTable != b.scopeTable)
                Change("unwind handler data of ", std::to_string(d1.size()) + " words",
                       std::to_string(d2.size()) + " words");
            return;
        }
        if (!a.scopeTable) {
            // A number, or an RVA: equal is equal (a number may fall among the code); an RVA
            // of code (a funclet) by its counterpart; one of data (a C++ FuncInfo, an LSDA) is
            // compared where that data lies, with its section's bytes.
            const bool data = m1_.SectionOfRva(d1[0]) && !InCode(d1[0]);
            // Both spans hold at least one word here, as the empty case has returned. Just the
            // first word is compared, and one that points into File 1's data sections gives no
            // line whatever File 2 holds.
            if (d1[0] != d2[0] && !data && !SameWord(d1[0], d2[0]))
                Change("unwind handler data of ", Word(d1[0], true), Word(d2[0], false));
            return;
        }
        // The subtraction cannot wrap, since neither span is empty. The division drops an
        // incomplete last record, which keeps the subspans below in bounds.
        const std::size_t scopes1 = (d1.size() - 1) / kScopeWords;
        const std::size_t scopes2 = (d2.size() - 1) / kScopeWords;
        if (scopes1 != scopes2) {
            Change("unwind scopes of ", std::to_string(scopes1), std::to_string(scopes2));
            return;
        }
        for (std::size_t k = 0; k < scopes1; ++k) {
            const auto s1 = d1.subspan(1 + kScopeWords * k, kScopeWords);
            const auto s2 = d2.subspan(1 + kScopeWords * k, kScopeWords);
            const bool endSame =
                SameWord(s1[1], s2[1]) || (s1[1] > 0 && SameWord(s1[1] - 1, s2[1] - 1));
            // A scope's end is one past its last byte and may already belong to code that moved
            // elsewhere, so the last byte is tried as well: ends 1020 and 1128 also match when
            // 101F maps to 1127. The `> 0` test keeps File 1's end from wrapping.
            if (SameWord(s1[0], s2[0]) && endSame && SameWord(s1[2], s2[2]) &&
                SameWord(s1[3], s2[3]))
                continue;
            Change("unwind scope " + std::to_string(k + 1) + " of ", Scope(s1, true),
                   Scope(s2, false));
        }
    }

    // The value is looked up in the image it came from; outside every section it is shown as a
    // plain number.
    std::string Word(std::uint32_t value, bool file1) const {
        const image::ImageModel& m = file1 ? m1_ : m2_;
        if (!m.SectionOfRva(value)) return Hex(value, 1) + "h";
        return file1 ? frame_.Place1(value) : frame_.Place2(value);
    }

    std::string Scope(std::span<const std::uint32_t> s, bool file1) const {
        return Word(s[0], file1) + "-" + Word(s[1], file1) + ", handler " + Word(s[2], file1) +
               ", target " + Word(s[3], file1);
    }

    const image::ImageModel& m1_;
    const image::ImageModel& m2_;
    const TableFrame& frame_;
    std::vector<TableChange>& out_;
    std::string name_;
};

}  // namespace

std::vector<TableChange> CompareExceptions(const image::ImageModel& model1,
                                           const image::ImageModel& model2, const TableFrame& frame,
                                           std::span<const std::uint32_t> changed) {
    const std::vector<UnwindEntry>& e1 = model1.unwind;
    const std::vector<UnwindEntry>& e2 = model2.unwind;
    const auto begins = [](const std::vector<UnwindEntry>& entries) {
        std::vector<std::uint32_t> out;
        for (const UnwindEntry& e : entries) out.push_back(e.begin);
        return out;
    };
    // `begins` keeps table order, so the indices in the pairing can be used directly on `e1` and
    // `e2`.
    const EntryPairing pairing = PairEntries(begins(e1), begins(e2), frame.map);
    const ChangedFunctions derived(frame.names1, changed);
    std::vector<TableChange> out;
    for (const std::size_t i : pairing.removed)
        if (!derived.Holds(e1[i].begin))
            out.push_back(Removed(TableKind::Exceptions,
                                  "unwind entry removed: ", frame.Place1(e1[i].begin)));
    EntryComparer comparer(model1, model2, frame, out);
    for (const auto& [i, j] : pairing.pairs)
        comparer.Compare(e1[i], e2[j], derived.Holds(e1[i].begin));
    // `back` is the start of the function in File 1, which lets an entry of File 2 be tested
    // against File 1's list of changed functions.
    for (const auto& [j, back] : pairing.added)
        if (!derived.Holds(back))
            out.push_back(
                Added(TableKind::Exceptions, "unwind entry added: ", frame.Place2(e2[j].begin)));
    return out;
}

}  // namespace ferlo::aligned
