#pragma once
// Moving between differences: from the row the user is on to the first row of the next or
// the previous hunk, wrapping around at either end.

#include <cstddef>
#include <optional>

#include "ui/core/result_model.h"

namespace ferlo::core {

enum class Direction : std::uint8_t { Forward, Backward };

struct HunkStep {
    std::size_t hunk = 0;
    bool wrapped = false;  // went past the last hunk to the first, or the reverse
};

// Forward: the first hunk that starts after `row`. Backward: the last hunk that starts
// before it (so from inside a hunk, its own start). Nothing when there are no hunks.
std::optional<HunkStep> StepHunk(const ResultModel& model, std::size_t row, Direction direction);

}  // namespace ferlo::core
