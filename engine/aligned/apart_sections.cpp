/*
 * Fills in the summary of two sections judged by the tables they hold or, for debug data, by their
 * bytes. The table changes must be complete before the call, because the status is read off that
 * list.
 */
#include "engine/aligned/apart_sections.h"

#include <algorithm>
#include <string>

namespace ferlo::aligned {
namespace {

bool Holds(const SideSection& s, TableKind table) {
    return std::find(s.tables.begin(), s.tables.end(), table) != s.tables.end();
}

}  // namespace

void SummarizeApart(const SideSection& s1, const SideSection& s2,
                    const std::vector<TableChange>& tables, SectionResult& section) {
    // One side flagged as debug is enough for this path, which returns before any table is looked
    // at.
    if (s1.debug || s2.debug) {
        const bool same = s1.virtualSize == s2.virtualSize &&
                          std::equal(s1.bytes.bytes.begin(), s1.bytes.bytes.end(),
                                     s2.bytes.bytes.begin(), s2.bytes.bytes.end());
        section.comparedBy = same ? "bytes" : "not compared";
        section.status = same ? SectionStatus::Same : SectionStatus::Differs;
        section.noise = !same;
        return;
    }
    // Side 1's kinds come first, and a name already in the text is skipped, so a table held by
    // both sides is named once.
    for (const SideSection* s : {&s1, &s2})
        for (const TableKind table : s->tables) {
            const std::string name = TableKindName(table);
            if (section.comparedBy.find(name) != std::string::npos) continue;
            if (!section.comparedBy.empty()) section.comparedBy += ", ";
            section.comparedBy += name;
        }
    const bool differs = std::any_of(tables.begin(), tables.end(), [&](const TableChange& c) {
        return Holds(s1, c.table) || Holds(s2, c.table);
    });
    section.status = differs ? SectionStatus::Differs : SectionStatus::Same;
}

}  // namespace ferlo::aligned
