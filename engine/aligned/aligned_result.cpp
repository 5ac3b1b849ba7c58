/*
 * Turns the result enumerators into text and decides whether a whole comparison found no
 * difference. The three name tables are indexed by the enumerator's value, so each must keep the
 * order of its enum.
 */
#include "engine/aligned/aligned_result.h"

#include <algorithm>

namespace ferlo::aligned {

const char* AlignedMessage(AlignedCode code) {
    switch (code) {
        case AlignedCode::Ok:
            return "Ok";
        case AlignedCode::NotImage:
            return "Aligned mode compares PE32 and PE32+ images only.";
        case AlignedCode::KindsDiffer:
            return "One file is PE32, the other PE32+.";
        case AlignedCode::Cancelled:
            return "The comparison was cancelled.";
    }
    return "Unknown result.";
}

const char* HunkKindName(HunkKind kind) {
    constexpr const char* kNames[] = {"changed", "inserted", "deleted", "moved"};
    return kNames[static_cast<std::size_t>(kind)];
}

const char* FunctionStatusName(FunctionStatus status) {
    constexpr const char* kNames[] = {"changed", "added", "removed", "moved"};
    return kNames[static_cast<std::size_t>(status)];
}

const char* SectionStatusName(SectionStatus status) {
    constexpr const char* kNames[] = {"same", "differs", "added", "removed"};
    return kNames[static_cast<std::size_t>(status)];
}

// A result whose only entry is a header change with noise set still counts as the same, while one
// function or one hunk is enough to make it differ. Empty lists count as equal.
bool AlignedResult::Same() const {
    const bool sectionsSame =
        std::all_of(sections.begin(), sections.end(),
                    [](const SectionResult& s) { return s.status == SectionStatus::Same; });
    const bool headersSame =
        std::all_of(headers.begin(), headers.end(), [](const HeaderChange& h) { return h.noise; });
    return sectionsSame && headersSame && functions.empty() && hunks.empty();
}

}  // namespace ferlo::aligned
