/*
 * Compares two managed assemblies method by method and appends what differs to one AlignedResult.
 * Methods are paired by return type and name, their IL listings aligned by line keys, pairs whose
 * branches lead elsewhere taken out again, and the gaps between the remaining pairs become hunks.
 * Methods without a partner are then matched by listing hash as renames, and what is still left is
 * reported whole as added or removed. Metadata facts and a few header values follow. Hunks refer
 * to functions and lines by index into the result, so those lists may only grow while this runs.
 */
#include "engine/aligned/clr/assembly_compare.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/aligned/clr/il_listing.h"
#include "engine/aligned/result/explanation.h"
#include "engine/foundation/hex_text.h"
#include "engine/image/pdb/pdb_search.h"

namespace ferlo::aligned::clr {

namespace {

using image::clr::Assembly;
using image::clr::MethodInfo;

// Methods longer than this on both sides are aligned by their equal ends only; what lies
// between is one hunk.
constexpr std::size_t kMaxAlignCells = 4'000'000;
// A method's flags: compared where both files have the method; one file's alone is the
// method added or removed, shown as a function.
constexpr std::string_view kMethodFact = "method attributes";

// The key need not be unique within an assembly, which is why PairMethods keeps a list of methods
// for each key.
std::string MethodKey(const MethodInfo& m) {
    return m.returns + " " + m.name;
}

// Pairs of equal keys in order (a longest common subsequence), as index pairs.
std::vector<std::pair<std::uint32_t, std::uint32_t>> AlignKeys(const IlListing& a,
                                                               const IlListing& b) {
    const std::size_t n = a.lines.size(), m = b.lines.size();
    std::size_t head = 0;
    while (head < n && head < m && a.lines[head].key == b.lines[head].key) ++head;
    // The tail stops where the head ended, so no line is paired twice. With two equal lines
    // against three, the head takes two, the tail is held to 0 and the third line is left as
    // inserted.
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           a.lines[n - 1 - tail].key == b.lines[m - 1 - tail].key)
        ++tail;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::size_t i = 0; i < head; ++i)
        pairs.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i));
    const std::size_t rows = n - head - tail, cols = m - head - tail;
    // The bound is on the product of the two middles: 2000 by 2000 lines is still aligned, 2001 by
    // 2000 is not and stays one gap. At four bytes a cell the table takes about 16 MB at most.
    if (rows && cols && rows * cols <= kMaxAlignCells) {
        std::vector<std::uint32_t> len((rows + 1) * (cols + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
            return len[i * (cols + 1) + j];
        };
        // Each cell holds the longest common subsequence of the lines from i and from j to the end
        // of the middle. The extra last row and column stay 0 as the base case, and filling from
        // the end lets the walk below go forward and emit its pairs in ascending order.
        for (std::size_t i = rows; i-- > 0;)
            for (std::size_t j = cols; j-- > 0;)
                at(i, j) = a.lines[head + i].key == b.lines[head + j].key
                               ? at(i + 1, j + 1) + 1
                               : std::max(at(i + 1, j), at(i, j + 1));
        std::size_t i = 0, j = 0;
        while (i < rows && j < cols) {
            if (a.lines[head + i].key == b.lines[head + j].key) {
                pairs.emplace_back(static_cast<std::uint32_t>(head + i),
                                   static_cast<std::uint32_t>(head + j));
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                // A tie skips the line of a first. For P Q against Q P both neighbours hold 1, so
                // P is passed over and Q is paired, leaving P deleted before it and inserted after
                // it.
                ++i;
            } else {
                ++j;
            }
        }
    }
    // Counted down so that the pairs stay ascending, which the gap walk in CompareBodies relies
    // on.
    for (std::size_t k = tail; k > 0; --k)
        pairs.emplace_back(static_cast<std::uint32_t>(n - k), static_cast<std::uint32_t>(m - k));
    return pairs;
}

// Pairs whose branch targets do not land on each other's counterparts are no pairs.
void DropMisdirectedBranches(const IlListing& a, const IlListing& b,
                             std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
    // Dropping a pair can take away the counterpart another branch relied on, so the check runs
    // again until a round drops nothing. Each repeated round has removed at least one pair, so the
    // loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::int64_t> counterpart(a.lines.size() + 1, -1);
        for (const auto& [i, j] : pairs) counterpart[i] = j;
        // The slot one past the last line stands for the end of the listing, so a target there
        // agrees only with the end of the other listing.
        counterpart[a.lines.size()] = static_cast<std::int64_t>(b.lines.size());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
        for (const auto& [i, j] : pairs) {
            const IlLine& x = a.lines[i];
            const IlLine& y = b.lines[j];
            bool same = x.targets.size() == y.targets.size();
            for (std::size_t t = 0; same && t < x.targets.size(); ++t) {
                // A target without a line index agrees only with another one without.
                if (!x.targets[t] || !y.targets[t]) {
                    same = x.targets[t] == y.targets[t];
                } else {
                    same = counterpart[*x.targets[t]] == static_cast<std::int64_t>(*y.targets[t]);
                }
            }
            if (same) {
                kept.emplace_back(i, j);
            } else {
                changed = true;
            }
        }
        pairs = std::move(kept);
    }
}

// Keeps references only, so both sides and the result must outlive it.
class Comparer {
  public:
    Comparer(const ManagedSide& a, const ManagedSide& b, AlignedResult& result)
        : a_(a), b_(b), r_(result) {}

    void Run() {
        PairMethods();
        CompareFacts();
        CompareNoise();
    }

  private:
    std::uint64_t Va(const ManagedSide& side, const MethodInfo& m) const {
        return side.model.imageBase + m.rva;
    }

    // At least one of the two methods must be given; the name is taken from file 1's when both
    // are. The index is returned rather than a reference, because a later push_back may move the
    // elements.
    std::uint32_t AddFunction(const MethodInfo* m1, const MethodInfo* m2, FunctionStatus status) {
        FunctionChange f;
        const MethodInfo& m = m1 ? *m1 : *m2;
        f.name = f.rawName = m.name;
        f.source = "metadata";
        const auto end = [](std::uint64_t va, const MethodInfo& method) {
            return va + (method.body ? method.body->size : 0);
        };
        // The comma sequences the two assignments, so the start address is set before the end is
        // computed from it. A method without a body ends where it starts.
        if (m1) f.va1 = Va(a_, *m1), f.end1 = end(*f.va1, *m1);
        if (m2) f.va2 = Va(b_, *m2), f.end2 = end(*f.va2, *m2);
        f.status = status;
        r_.functions.push_back(std::move(f));
        return static_cast<std::uint32_t>(r_.functions.size() - 1);
    }

    // Lines and lineKinds must grow together, one kind for each line. An empty span gives a range
    // of length 0 at the current end.
    LineRange AppendLines(const IlListing& listing, std::size_t first, std::size_t end) {
        LineRange range{static_cast<std::uint32_t>(r_.lines.size()),
                        static_cast<std::uint32_t>(end - first)};
        for (std::size_t i = first; i < end; ++i) {
            r_.lines.Append(listing.lines[i].text);
            r_.lineKinds.push_back(LineKind::Instruction);
        }
        return range;
    }

    HunkSide Side(const ManagedSide& side, const MethodInfo& m, const IlListing& listing,
                  std::size_t first, std::size_t end) const {
        // IL code begins after the method header, 12 bytes for a fat one and 1 for a tiny one. For
        // a fat method at 0x402050, the line at IL offset 6 is at 0x402062.
        const std::uint64_t base = Va(side, m) + (m.body && m.body->fat ? 12 : 1);
        const auto offsetOf = [&](std::size_t i) -> std::uint64_t {
            // Exception clauses and the position past the last line have no instruction offset of
            // their own, so they map to the end of the code.
            if (i >= listing.lines.size() || listing.lines[i].kind == IlLineKind::Clause)
                return m.body ? m.body->code.size() : 0;
            return listing.lines[i].offset;
        };
        // An empty span gets equal start and end, which marks the place in this file where the
        // other file's lines would go.
        return {".text", base + offsetOf(first),
                base + (end > first ? offsetOf(end) : offsetOf(first))};
    }

    // The operand changes of two equally long runs whose lines differ in operands only.
    std::optional<std::vector<OperandChange>> Operands(const IlListing& x, std::size_t i1,
                                                       const IlListing& y, std::size_t i2,
                                                       std::size_t count) const {
        std::vector<OperandChange> changes;
        for (std::size_t k = 0; k < count; ++k) {
            const IlLine& p = x.lines[i1 + k];
            const IlLine& q = y.lines[i2 + k];
            // One line that differs in more than its operand rejects the whole run, and ClassOf
            // then rates the run as a logic change.
            if (p.mnemonic != q.mnemonic || p.operandKind != q.operandKind) return std::nullopt;
            OperandKind what;
            switch (p.operandKind) {
                case IlOperandKind::Constant:
                    what = OperandKind::Constant;
                    break;
                case IlOperandKind::Call:
                    what = OperandKind::CallTarget;
                    break;
                case IlOperandKind::String:
                    what = OperandKind::String;
                    break;
                case IlOperandKind::Branch:
                    what = OperandKind::JumpTarget;
                    break;
                default:
                    return std::nullopt;
            }
            OperandChange c{what, p.operand, q.operand, false};
            if (what == OperandKind::JumpTarget) {
                // The displayed target is the text after the mnemonic. Without a space, npos + 1
                // wraps to 0 and the whole text is taken.
                c.from = p.text.substr(p.text.find(' ') + 1);
                c.to = q.text.substr(q.text.find(' ') + 1);
            }
            // The same replacement repeated over several lines is listed once.
            if (std::find(changes.begin(), changes.end(), c) == changes.end())
                changes.push_back(std::move(c));
        }
        if (changes.empty()) return std::nullopt;
        return changes;
    }

    // The smallest enumerator wins, so the outcome depends on the order in which ChangeClass
    // declares its values. A run without an operand explanation is Logic, as is one in which a
    // jump target changed unless another operand's class ranks lower.
    static ChangeClass ClassOf(const std::optional<std::vector<OperandChange>>& operands) {
        if (!operands) return ChangeClass::Logic;
        ChangeClass c = ChangeClass::RegistersAndOffsets;
        for (const OperandChange& o : *operands) {
            const ChangeClass k = o.what == OperandKind::CallTarget   ? ChangeClass::Calls
                                  : o.what == OperandKind::JumpTarget ? ChangeClass::Logic
                                                                      : ChangeClass::Constants;
            c = std::min(c, k);
        }
        return c;
    }

    void CompareBodies(const MethodInfo& m1, const MethodInfo& m2) {
        const IlListing x = ListMethod(a_.assembly, m1);
        const IlListing y = ListMethod(b_.assembly, m2);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs = AlignKeys(x, y);
        DropMisdirectedBranches(x, y, pairs);
        // The two ends act as a last pair, so lines after the final real pair are handled by the
        // same loop.
        pairs.emplace_back(static_cast<std::uint32_t>(x.lines.size()),
                           static_cast<std::uint32_t>(y.lines.size()));
        std::optional<std::uint32_t> function;
        ChangeScore score;
        score.lines1 = static_cast<std::uint32_t>(x.lines.size());
        score.lines2 = static_cast<std::uint32_t>(y.lines.size());
        std::size_t i = 0, j = 0;
        for (const auto& [pi, pj] : pairs) {
            if (pi > i || pj > j) {
                // The function is added at the first gap only, so a method whose lines all pair up
                // leaves nothing in the result.
                if (!function) function = AddFunction(&m1, &m2, FunctionStatus::Changed);
                AlignedHunk h;
                h.kind = pi == i   ? HunkKind::Inserted
                         : pj == j ? HunkKind::Deleted
                                   : HunkKind::Changed;
                h.function = function;
                h.where = m1.name + "+" +
                          (i < x.lines.size() ? "IL_" + Hex(x.lines[i].offset, 4) : "end");
                h.file1 = Side(a_, m1, x, i, pi);
                h.file2 = Side(b_, m2, y, j, pj);
                h.lines1 = AppendLines(x, i, pi);
                h.lines2 = AppendLines(y, j, pj);
                // Operands can be compared line by line only when both sides of the gap have the
                // same number of lines.
                if (pi - i == pj - j) h.operands = Operands(x, i, y, j, pi - i);
                if (h.operands) h.explanation = ExplanationText(*h.operands);
                h.change = ClassOf(h.operands);
                score.changed1 += static_cast<std::uint32_t>(pi - i);
                score.changed2 += static_cast<std::uint32_t>(pj - j);
                // A gap counts by its longer side: 2 lines replaced by 5 add 5, not 7.
                score.linesChanged += static_cast<std::uint32_t>(std::max(pi - i, pj - j));
                score.change = score.change ? std::min(*score.change, h.change) : h.change;
                r_.hunks.push_back(std::move(h));
            }
            i = pi + 1;
            j = pj + 1;
        }
        if (function) r_.functions[*function].score = score;
    }

    // Reports a method that exists in one file only, as a function with a single hunk. An empty
    // listing still gets both, with line counts of 0.
    void WholeMethod(const ManagedSide& side, const MethodInfo& m, bool added) {
        const IlListing listing = ListMethod(side.assembly, m);
        const std::uint32_t f = added ? AddFunction(nullptr, &m, FunctionStatus::Added)
                                      : AddFunction(&m, nullptr, FunctionStatus::Removed);
        AlignedHunk h;
        h.kind = added ? HunkKind::Inserted : HunkKind::Deleted;
        h.function = f;
        h.where = m.name;
        HunkSide present = Side(side, m, listing, 0, listing.lines.size());
        (added ? h.file2 : h.file1) = present;
        (added ? h.lines2 : h.lines1) = AppendLines(listing, 0, listing.lines.size());
        // The reference stays valid because nothing is added to the functions after this point in
        // the method.
        ChangeScore& score = r_.functions[f].score;
        (added ? score.lines2 : score.lines1) = static_cast<std::uint32_t>(listing.lines.size());
        (added ? score.changed2 : score.changed1) =
            static_cast<std::uint32_t>(listing.lines.size());
        score.linesChanged = static_cast<std::uint32_t>(listing.lines.size());
        score.change = ChangeClass::Logic;
        r_.hunks.push_back(std::move(h));
    }

    // Pairs by key first, then by body among the rest, so a rename is considered only for methods
    // that no key could match.
    void PairMethods() {
        std::unordered_map<std::string, std::vector<std::size_t>> byKey;
        for (std::size_t k = 0; k < b_.assembly.methods.size(); ++k)
            byKey[MethodKey(b_.assembly.methods[k])].push_back(k);
        std::vector<bool> taken(b_.assembly.methods.size(), false);
        std::vector<std::size_t> unpaired1;
        for (const MethodInfo& m1 : a_.assembly.methods) {
            auto found = byKey.find(MethodKey(m1));
            std::optional<std::size_t> partner;
            // The indices under a key ascend, so methods sharing one pair up in list order. With
            // three in file 1 and two in file 2, the first two find partners and the third stays
            // unpaired.
            if (found != byKey.end())
                for (std::size_t k : found->second)
                    if (!taken[k]) {
                        partner = k;
                        break;
                    }
            if (!partner) {
                // Rows count from 1, and the number is used below as an index into the methods, so
                // that list must be in row order without gaps.
                unpaired1.push_back(m1.row - 1);
                continue;
            }
            taken[*partner] = true;
            CompareBodies(m1, b_.assembly.methods[*partner]);
        }
        // Renames: a body found once on each side among the unpaired methods.
        std::map<std::uint64_t, std::vector<std::size_t>> hashes1, hashes2;
        for (std::size_t k : unpaired1) {
            const IlListing l = ListMethod(a_.assembly, a_.assembly.methods[k]);
            // Methods with no lines are left out, since an empty listing is no evidence that two
            // methods are the same.
            if (!l.lines.empty()) hashes1[l.hash].push_back(k);
        }
        for (std::size_t k = 0; k < taken.size(); ++k) {
            if (taken[k]) continue;
            const IlListing l = ListMethod(b_.assembly, b_.assembly.methods[k]);
            if (!l.lines.empty()) hashes2[l.hash].push_back(k);
        }
        std::vector<bool> renamed1(a_.assembly.methods.size(), false);
        for (const auto& [hash, ones] : hashes1) {
            const auto other = hashes2.find(hash);
            // The hash must occur exactly once among the unpaired methods of each side. If two
            // removed methods share a body, there is no telling which one an added method came
            // from, so all of them are reported whole.
            if (ones.size() != 1 || other == hashes2.end() || other->second.size() != 1) continue;
            const MethodInfo& m1 = a_.assembly.methods[ones[0]];
            const MethodInfo& m2 = b_.assembly.methods[other->second[0]];
            // Both sides are marked, so the loops below do not also report the pair as removed and
            // added. A rename becomes a metadata table entry and gets no function or hunk.
            renamed1[ones[0]] = true;
            taken[other->second[0]] = true;
            r_.tables.push_back({TableKind::Metadata, TableChangeKind::Changed,
                                 "method renamed: ", MethodKey(m1), MethodKey(m2)});
        }
        for (std::size_t k : unpaired1)
            if (!renamed1[k]) WholeMethod(a_, a_.assembly.methods[k], false);
        for (std::size_t k = 0; k < taken.size(); ++k)
            if (!taken[k]) WholeMethod(b_, b_.assembly.methods[k], true);
    }

    // Facts are matched by key and compared by text. The first pass over file 1 finds the removed
    // and changed ones and records its keys; the second finds those that only file 2 has.
    void CompareFacts() {
        std::map<std::string, const image::clr::MetadataFact*> facts2;
        // emplace keeps the first fact where a key occurs twice in file 2.
        for (const image::clr::MetadataFact& f : b_.assembly.facts) facts2.emplace(f.key, &f);
        std::map<std::string, bool> seen;
        for (const image::clr::MetadataFact& f : a_.assembly.facts) {
            seen[f.key] = true;
            const auto other = facts2.find(f.key);
            if (other == facts2.end()) {
                if (f.kind == kMethodFact) continue;  // the method is a removed function
                r_.tables.push_back({TableKind::Metadata, TableChangeKind::Removed,
                                     f.kind + " removed: ", f.text, ""});
            } else if (other->second->text != f.text) {
                r_.tables.push_back({TableKind::Metadata, TableChangeKind::Changed,
                                     f.kind + " changed: ", f.text, other->second->text});
            }
        }
        for (const image::clr::MetadataFact& f : b_.assembly.facts)
            if (!seen.count(f.key) && f.kind != kMethodFact)
                r_.tables.push_back(
                    {TableKind::Metadata, TableChangeKind::Added, f.kind + " added: ", "", f.text});
    }

    void Noise(const char* field, std::string v1, std::string v2) {
        if (v1 == v2) return;
        r_.headers.push_back({field, std::move(v1), std::move(v2), false, true});
    }

    void CompareNoise() {
        const auto guid = [](const std::optional<std::array<std::uint8_t, 16>>& g) {
            // A missing GUID reads as "none", so an MVID present in one file only still gives a
            // row.
            return g ? image::GuidText(*g) : std::string("none");
        };
        Noise("MVID", guid(a_.assembly.mvid), guid(b_.assembly.mvid));
        // Only the size goes into the text: two signatures of 128 bytes with different contents
        // give no row, while 128 bytes against none does.
        const auto signature = [](const ManagedSide& s) {
            const image::clr::ClrRange& r = s.assembly.clr.header.strongNameSignature;
            return r.size ? std::to_string(r.size) + " bytes" : std::string("none");
        };
        // The signature's bytes change with every build; its presence does not.
        if (signature(a_) != signature(b_))
            r_.headers.push_back(
                {"StrongNameSignature", signature(a_), signature(b_), false, false});
    }

    const ManagedSide& a_;
    const ManagedSide& b_;
    AlignedResult& r_;
};

}  // namespace

// Appends to whatever the result already holds; the function and line indices continue from there.
void CompareAssemblies(const ManagedSide& a, const ManagedSide& b, AlignedResult& result) {
    Comparer(a, b, result).Run();
}

}  // namespace ferlo::aligned::clr
