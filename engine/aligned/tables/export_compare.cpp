/*
 * Pairs the exports of two images in two rounds and writes a line for each difference. PairByKey
 * matches equal names or, for nameless entries, equal ordinals; PairRenamed then matches what is
 * left by target and after that by ordinal. Both rounds fill `pair1`, while `taken2` marks the
 * entries of File 2 in use and must be filled from the first round before the second starts.
 * CompareExports then reads renames, targets and removals off the pairs, additions off `taken2`,
 * and puts the ordinal changes into one last line.
 */
#include "engine/aligned/tables/export_compare.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/foundation/printable_name.h"

namespace ferlo::aligned {
namespace {

using image::ExportEntry;

// The largest size_t, which no index into a table can reach.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string NameOf(const ExportEntry& e) {
    return e.name ? PrintableName(*e.name) : "#" + std::to_string(e.ordinal);
}

// What an entry refers to, as a line shows it: its forwarder, or its place.
std::string TargetOf(const ExportEntry& e, const TableFrame& frame, bool file1) {
    if (e.forwarder) return "forwarded to " + PrintableName(*e.forwarder);
    return file1 ? frame.Place1(e.rva) : frame.Place2(e.rva);
}

// Once either side is a forwarder the RVAs are not consulted: both must forward, and to the same
// text.
bool SameTarget(const ExportEntry& e1, const ExportEntry& e2, const TableFrame& frame) {
    if (e1.forwarder || e2.forwarder)
        return e1.forwarder && e2.forwarder && *e1.forwarder == *e2.forwarder;
    return frame.Counterparts(e1.rva, e2.rva);
}

// Pairs the entries of one name (or, without a name, one ordinal) in table order: the k-th of
// File 1 with the k-th of File 2. pair1[i] is File 2's index for File 1's entry i, or kNone.
std::vector<std::size_t> PairByKey(const std::vector<ExportEntry>& e1,
                                   const std::vector<ExportEntry>& e2) {
    // The string_view keys point into the names of `e2`, so that vector must stay unchanged while
    // the map is in use.
    std::unordered_map<std::string_view, std::vector<std::size_t>> named;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> unnamed;
    // Walking backwards leaves the lowest index at the back of each list, so `pop_back` hands them
    // out in table order. A name at 2 and 5 is stored as 5, 2: File 1's first entry of that name
    // gets 2, its second gets 5.
    for (std::size_t j = e2.size(); j-- > 0;)
        (e2[j].name ? named[*e2[j].name] : unnamed[e2[j].ordinal]).push_back(j);
    std::vector<std::size_t> pair1(e1.size(), kNone);
    for (std::size_t i = 0; i < e1.size(); ++i) {
        std::vector<std::size_t>* candidates = nullptr;
        if (e1[i].name) {
            const auto it = named.find(*e1[i].name);
            if (it != named.end()) candidates = &it->second;
        } else {
            const auto it = unnamed.find(e1[i].ordinal);
            if (it != unnamed.end()) candidates = &it->second;
        }
        // An empty list means File 2 has fewer entries of this key than File 1; the surplus stays
        // kNone for PairRenamed.
        if (candidates == nullptr || candidates->empty()) continue;
        pair1[i] = candidates->back();
        candidates->pop_back();
    }
    return pair1;
}

// File 1's entries left without a partner paired with File 2's: first by what they refer to,
// then by ordinal. `taken2` marks File 2's entries already paired.
void PairRenamed(const std::vector<ExportEntry>& e1, const std::vector<ExportEntry>& e2,
                 const TableFrame& frame, std::vector<std::size_t>& pair1,
                 std::vector<bool>& taken2) {
    // An entry is listed twice, by its target and by its ordinal, so taking it through one map
    // leaves a stale index in the other.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> byRva, byOrdinal;
    std::unordered_map<std::string_view, std::vector<std::size_t>> byForwarder;
    for (std::size_t j = e2.size(); j-- > 0;) {
        if (taken2[j]) continue;
        if (e2[j].forwarder) {
            byForwarder[*e2[j].forwarder].push_back(j);
        } else {
            byRva[e2[j].rva].push_back(j);
        }
        byOrdinal[e2[j].ordinal].push_back(j);
    }
    // Drops the indices already taken through another map, then claims the next one in table
    // order. Marking it in `taken2` also keeps it out of the caller's added lines.
    const auto take = [&](std::vector<std::size_t>& candidates) -> std::optional<std::size_t> {
        while (!candidates.empty() && taken2[candidates.back()]) candidates.pop_back();
        if (candidates.empty()) return std::nullopt;
        const std::size_t j = candidates.back();
        candidates.pop_back();
        taken2[j] = true;
        return j;
    };
    // The target pass covers all of File 1 before ordinals are tried, so a mere ordinal match
    // cannot take a partner that a later entry refers to. If File 2's z has x's ordinal but y's
    // target, y pairs with z and x is left without a partner by that ordinal.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < e1.size(); ++i) {
            if (pair1[i] != kNone) continue;
            std::vector<std::size_t>* candidates = nullptr;
            if (pass == 1) {
                const auto it = byOrdinal.find(e1[i].ordinal);
                if (it != byOrdinal.end()) candidates = &it->second;
            } else if (e1[i].forwarder) {
                const auto it = byForwarder.find(*e1[i].forwarder);
                if (it != byForwarder.end()) candidates = &it->second;
            } else if (const auto mapped = frame.map.Translate(e1[i].rva)) {
                // The RVA is carried over into File 2 before the lookup. One without a counterpart
                // finds nothing here and waits for the ordinal pass.
                const auto it = byRva.find(*mapped);
                if (it != byRva.end()) candidates = &it->second;
            }
            if (candidates == nullptr) continue;
            if (const auto j = take(*candidates)) pair1[i] = *j;
        }
    }
}

struct Renumbered {
    std::string name;
    std::uint32_t ordinal1, ordinal2;
};

// The exports whose ordinals changed, in one line: an export added early in a DLL whose
// ordinals follow the names renumbers every one behind it. The first few are named.
TableChange OrdinalsChanged(const std::vector<Renumbered>& renumbered) {
    constexpr std::size_t kNamed = 3;
    // Expects at least one element; CompareExports calls it only then. A single change gets the
    // shorter form, without a name beside each number.
    if (renumbered.size() == 1)
        return Changed(TableKind::Exports, "export ordinal of " + renumbered[0].name + ": ",
                       std::to_string(renumbered[0].ordinal1),
                       std::to_string(renumbered[0].ordinal2));
    std::string side1, side2;
    for (std::size_t k = 0; k < std::min(kNamed, renumbered.size()); ++k) {
        const std::string sep = k == 0 ? "" : ", ";
        side1 += sep + renumbered[k].name + " " + std::to_string(renumbered[k].ordinal1);
        side2 += sep + renumbered[k].name + " " + std::to_string(renumbered[k].ordinal2);
    }
    if (renumbered.size() > kNamed) {
        side1 += ", ...";
        side2 += ", ...";
    }
    return Changed(TableKind::Exports,
                   "export ordinals of " + std::to_string(renumbered.size()) + " exports: ", side1,
                   side2);
}

}  // namespace

std::vector<TableChange> CompareExports(const image::ExportTable& exports1,
                                        const image::ExportTable& exports2,
                                        const TableFrame& frame) {
    std::vector<TableChange> out;
    const std::vector<ExportEntry>& e1 = exports1.entries;
    const std::vector<ExportEntry>& e2 = exports2.entries;
    if (exports1.dllName != exports2.dllName)
        out.push_back(Changed(TableKind::Exports, "export DLL name: ",
                              PrintableName(exports1.dllName), PrintableName(exports2.dllName)));
    std::vector<std::size_t> pair1 = PairByKey(e1, e2);
    std::vector<bool> taken2(e2.size(), false);
    std::vector<bool> byKey(e1.size(), false);
    for (std::size_t i = 0; i < e1.size(); ++i) {
        // Has to be recorded before PairRenamed adds its own pairs to `pair1`; afterwards the two
        // kinds could not be told apart, and this is what marks a rename.
        byKey[i] = pair1[i] != kNone;
        if (byKey[i]) taken2[pair1[i]] = true;
    }
    PairRenamed(e1, e2, frame, pair1, taken2);
    std::vector<Renumbered> renumbered;
    for (std::size_t i = 0; i < e1.size(); ++i) {
        const ExportEntry& a = e1[i];
        if (pair1[i] == kNone) {
            out.push_back(Removed(TableKind::Exports, "export removed: ", NameOf(a)));
            continue;
        }
        const ExportEntry& b = e2[pair1[i]];
        const std::string name = NameOf(a);
        // Covers a nameless export given a name as well: #5 paired with foo by target or ordinal
        // reads as #5 renamed to foo.
        if (!byKey[i])
            out.push_back(Changed(TableKind::Exports, "export renamed: ", name, NameOf(b)));
        // Collected rather than written at once, so that many shifted ordinals end in one line.
        // The tests for name, ordinal and target are independent, and one pair can fail several.
        if (a.ordinal != b.ordinal) renumbered.push_back({name, a.ordinal, b.ordinal});
        if (!SameTarget(a, b, frame))
            out.push_back(Changed(TableKind::Exports, "export target of " + name + ": ",
                                  TargetOf(a, frame, true), TargetOf(b, frame, false)));
    }
    // What neither round claimed is new.
    for (std::size_t j = 0; j < e2.size(); ++j)
        if (!taken2[j]) out.push_back(Added(TableKind::Exports, "export added: ", NameOf(e2[j])));
    if (!renumbered.empty()) out.push_back(OrdinalsChanged(renumbered));
    return out;
}

}  // namespace ferlo::aligned
