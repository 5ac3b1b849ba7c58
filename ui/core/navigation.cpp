/*
 * Finds the neighbouring hunk by binary search, which needs the hunks sorted by their first row.
 */
#include "ui/core/navigation.h"

#include <algorithm>

namespace ferlo::core {

std::optional<HunkStep> StepHunk(const ResultModel& model, std::size_t row, Direction direction) {
    const std::vector<Hunk>& hunks = model.Hunks();
    if (hunks.empty()) return std::nullopt;
    // The two searches differ for a row on which a hunk starts: with hunks at rows 0, 10 and 20,
    // row 10 leads forward to index 2 and backward to index 0.
    const auto startsAfter = std::upper_bound(
        hunks.begin(), hunks.end(), row, [](std::size_t r, const Hunk& h) { return r < h.first; });
    if (direction == Direction::Forward) {
        if (startsAfter == hunks.end()) return HunkStep{0, true};
        return HunkStep{static_cast<std::size_t>(startsAfter - hunks.begin()), false};
    }
    const auto startsBefore = std::lower_bound(
        hunks.begin(), hunks.end(), row, [](const Hunk& h, std::size_t r) { return h.first < r; });
    if (startsBefore == hunks.begin()) return HunkStep{hunks.size() - 1, true};
    return HunkStep{static_cast<std::size_t>(startsBefore - hunks.begin()) - 1, false};
}

}  // namespace ferlo::core
