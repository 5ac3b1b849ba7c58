/*
 * Compares imports as lists of names, DLL by DLL. Group joins the descriptors of one DLL under a
 * key, and CompareImports hands each DLL's two lists to CompareModule, with a null pointer for a
 * side that lacks it. There Shared marks the names both lists have, and GapPlaces files the others
 * by the shared name they follow. Gaps of equal size on both sides become renames; everything else
 * is removed or added.
 */
#include "engine/aligned/tables/import_compare.h"

#include <map>
#include <string>
#include <unordered_map>

#include "engine/aligned/tables/table_frame.h"
#include "engine/foundation/printable_name.h"

namespace ferlo::aligned {
namespace {

// One DLL's functions in one file, in table order: what each names ("CreateFileW", "#23").
struct ModuleImports {
    std::string dll;  // as the first descriptor of the DLL spells it
    std::vector<std::string> names;
};

// The modules by (delay, lower-case DLL name), descriptors of one DLL joined, in table order.
struct Grouped {
    std::vector<std::pair<std::string, ModuleImports>> modules;
    // Holds positions in `modules` rather than pointers, so it stays valid while that vector
    // grows.
    std::unordered_map<std::string, std::size_t> index;
};

// USER32.dll loaded with delay becomes d:user32.dll. The prefix keeps the two kinds of import
// apart and is what CompareImports reads to word its lines. Only A to Z are folded, whatever the
// locale.
std::string KeyOf(const image::ImportModule& m) {
    std::string key = m.delay ? "d:" : "i:";
    for (const char c : m.dll) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return key;
}

Grouped Group(const std::vector<image::ImportModule>& imports) {
    Grouped g;
    for (const image::ImportModule& m : imports) {
        const std::string key = KeyOf(m);
        // `emplace` leaves an existing key alone, so a repeated descriptor finds the first one's
        // position and adds its functions there. The size passed in is the index that `push_back`
        // fills next.
        auto [it, fresh] = g.index.emplace(key, g.modules.size());
        if (fresh) g.modules.push_back({key, {m.dll, {}}});
        ModuleImports& module = g.modules[it->second].second;
        for (const image::ImportFunction& f : m.functions)
            module.names.push_back(f.name ? *f.name : "#" + std::to_string(f.ordinal.value_or(0)));
    }
    return g;
}

// For each name of `mine`, whether the other list has it too: the k-th occurrence of a name
// is shared when the other list has k of it.
std::vector<bool> Shared(const std::vector<std::string>& mine,
                         const std::vector<std::string>& other) {
    std::unordered_map<std::string_view, std::size_t> count;
    // Counts are used up as names match: A, A against a single A gives true, false.
    for (const std::string& n : other) ++count[n];
    std::vector<bool> shared(mine.size(), false);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const auto it = count.find(mine[i]);
        if (it != count.end() && it->second > 0) {
            --it->second;
            shared[i] = true;
        }
    }
    return shared;
}

// Where the names not shared stand: behind which shared name (the how-many-th of it; none at
// the start), and how many others not shared stand there before them.
using Gap = std::pair<std::string_view, std::size_t>;
// Where one name that is not shared stands: its gap and its index in that gap's list. Shared names
// keep the default value, which must not be read as a place.
struct GapPlace {
    Gap gap;
    std::size_t position = 0;
};

std::vector<GapPlace> GapPlaces(const std::vector<std::string>& names,
                                const std::vector<bool>& shared,
                                std::map<Gap, std::vector<std::size_t>>& gaps) {
    std::vector<GapPlace> places(names.size());
    std::unordered_map<std::string_view, std::size_t> seen;
    // Stands for the start of the list. Real anchors count from 1, so even an empty name could not
    // be mistaken for it.
    Gap anchor{"", 0};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (shared[i]) {
            // For A, x, B, y, z with A and B shared, x is first behind A, y first behind B and z
            // second behind B.
            anchor = {names[i], ++seen[names[i]]};
            continue;
        }
        std::vector<std::size_t>& here = gaps[anchor];
        places[i] = {anchor, here.size()};
        here.push_back(i);
    }
    return places;
}

void CompareModule(const ModuleImports* m1, const ModuleImports* m2, const std::string& lead,
                   std::vector<TableChange>& out) {
    // A DLL missing on one side is read as an empty list. It is static so that the references
    // below bind to something that lasts.
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& names1 = m1 != nullptr ? m1->names : kNone;
    const std::vector<std::string>& names2 = m2 != nullptr ? m2->names : kNone;
    const auto full = [](const ModuleImports* m, const std::string& name) {
        return PrintableName(m->dll) + "!" + PrintableName(name);
    };
    // Without functions the loops below would write nothing, so the DLL itself is named.
    if (m1 == nullptr && names2.empty()) {
        out.push_back(Added(TableKind::Imports, lead + "added: ", PrintableName(m2->dll)));
        return;
    }
    if (m2 == nullptr && names1.empty()) {
        out.push_back(Removed(TableKind::Imports, lead + "removed: ", PrintableName(m1->dll)));
        return;
    }
    const std::vector<bool> shared1 = Shared(names1, names2), shared2 = Shared(names2, names1);
    std::map<Gap, std::vector<std::size_t>> gaps1, gaps2;
    const std::vector<GapPlace> places1 = GapPlaces(names1, shared1, gaps1);
    // Only the gaps of File 2 are needed; its places are dropped.
    GapPlaces(names2, shared2, gaps2);
    std::vector<bool> renamed2(names2.size(), false);
    for (std::size_t i = 0; i < names1.size(); ++i) {
        if (shared1[i]) continue;
        const std::string before = full(m1, names1[i]);
        const auto come = gaps2.find(places1[i].gap);
        // Renames need as many names gone as come: x, y against p, q gives x to p and y to q, but
        // x against p, q is one removal and two additions. The lookup in `gaps1` always finds its
        // gap, as GapPlaces filed this name there.
        if (come == gaps2.end() || come->second.size() != gaps1[places1[i].gap].size()) {
            out.push_back(Removed(TableKind::Imports, lead + "removed: ", before));
            continue;
        }
        const std::size_t j = come->second[places1[i].position];
        // Keeps the name out of the added lines below. `position` is a valid index because the two
        // gaps are equally long.
        renamed2[j] = true;
        out.push_back(Changed(TableKind::Imports, lead + "renamed: ", before, full(m2, names2[j])));
    }
    for (std::size_t j = 0; j < names2.size(); ++j)
        if (!shared2[j] && !renamed2[j])
            out.push_back(Added(TableKind::Imports, lead + "added: ", full(m2, names2[j])));
}

}  // namespace

std::vector<TableChange> CompareImports(const std::vector<image::ImportModule>& imports1,
                                        const std::vector<image::ImportModule>& imports2) {
    const Grouped g1 = Group(imports1), g2 = Group(imports2);
    std::vector<TableChange> out;
    const auto lead = [](const std::string& key) {
        return std::string(key[0] == 'd' ? "delay import " : "import ");
    };
    // File 1's DLLs come first, in its table order, then those only File 2 has. A DLL that went
    // from ordinary to delay loading has two keys, so its functions appear as removed under one
    // and added under the other.
    for (const auto& [key, m1] : g1.modules) {
        const auto it = g2.index.find(key);
        CompareModule(&m1, it == g2.index.end() ? nullptr : &g2.modules[it->second].second,
                      lead(key), out);
    }
    for (const auto& [key, m2] : g2.modules)
        if (g1.index.find(key) == g1.index.end()) CompareModule(nullptr, &m2, lead(key), out);
    return out;
}

}  // namespace ferlo::aligned
