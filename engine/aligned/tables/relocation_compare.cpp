/*
 * Reports relocated places that differ between two images as change lines. If just one image has
 * relocations, a single line with both counts is the whole result. Otherwise sections are paired
 * by name, and pairs marked `apart` on both sides go on to a comparison of offsets. Offsets from
 * the section's start are compared rather than RVAs, so a section that merely moved yields no
 * lines.
 */
#include "engine/aligned/tables/relocation_compare.h"

#include <algorithm>
#include <string>

#include "engine/aligned/input/section_pairing.h"

namespace ferlo::aligned {
namespace {

// The relocated places of section `s`, as offsets into it.
std::vector<std::uint32_t> OffsetsIn(const ImageSide& side, const SideSection& s) {
    std::vector<std::uint32_t> offsets;
    // The binary search needs `relocRvas` sorted ascending. It starts at the first place not below
    // `s.rva`, so the subtraction in the loop cannot wrap.
    for (auto it = std::lower_bound(side.relocRvas.begin(), side.relocRvas.end(), s.rva);
         it != side.relocRvas.end() && *it - s.rva < s.virtualSize; ++it)
        offsets.push_back(*it - s.rva);
    return offsets;
}

void CompareApart(const ImageSide& a, const SideSection& s1, const ImageSide& b,
                  const SideSection& s2, const TableFrame& frame, std::vector<TableChange>& out) {
    if (!std::equal(s1.bytes.bytes.begin(), s1.bytes.bytes.end(), s2.bytes.bytes.begin(),
                    s2.bytes.bytes.end()))
        return;
    const std::vector<std::uint32_t> offsets1 = OffsetsIn(a, s1), offsets2 = OffsetsIn(b, s2);
    std::vector<std::uint32_t> removed, added;
    // `set_difference` needs both lists ascending, as OffsetsIn leaves them. Offsets {10h, 1Ch}
    // against {1Ch, 20h} give 10h as removed and, with the lists swapped below, 20h as added.
    std::set_difference(offsets1.begin(), offsets1.end(), offsets2.begin(), offsets2.end(),
                        std::back_inserter(removed));
    std::set_difference(offsets2.begin(), offsets2.end(), offsets1.begin(), offsets1.end(),
                        std::back_inserter(added));
    for (const std::uint32_t offset : removed)
        out.push_back(Removed(TableKind::Relocations, "relocation removed at ",
                              frame.Place1(s1.rva + offset)));
    for (const std::uint32_t offset : added)
        out.push_back(
            Added(TableKind::Relocations, "relocation added at ", frame.Place2(s2.rva + offset)));
}

}  // namespace

std::vector<TableChange> CompareRelocations(const ImageSide& a, const ImageSide& b,
                                            const TableFrame& frame) {
    std::vector<TableChange> out;
    // True when exactly one side is empty; two empty sides fall through and produce no lines.
    if (a.relocRvas.empty() != b.relocRvas.empty()) {
        const auto count = [](const ImageSide& side) {
            return side.relocRvas.empty() ? std::string("none")
                                          : std::to_string(side.relocRvas.size());
        };
        out.push_back(Changed(TableKind::Relocations, "relocated places: ", count(a), count(b)));
        return out;
    }
    std::vector<std::string> names1, names2;
    for (const SideSection& s : a.sections) names1.push_back(s.name);
    for (const SideSection& s : b.sections) names2.push_back(s.name);
    for (const SectionPairing& p : PairSectionsByName(names1, names2)) {
        if (!p.index1 || !p.index2) continue;
        const SideSection& s1 = a.sections[*p.index1];
        const SideSection& s2 = b.sections[*p.index2];
        if (s1.apart && s2.apart) CompareApart(a, s1, b, s2, frame, out);
    }
    return out;
}

}  // namespace ferlo::aligned
