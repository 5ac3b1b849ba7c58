#pragma once
// Finding text over both panes: row by row, the left line before the right one, without
// regard to ASCII letter case, wrapping around at either end.

#include <cstddef>
#include <optional>
#include <string_view>

#include "ui/core/navigation.h"
#include "ui/core/result_model.h"

namespace ferlo::core {

struct Place {
    std::size_t row = 0;
    Side side = Side::Left;
};

struct FindHit {
    Place place;
    std::size_t column = 0;  // where the text starts in the line
    bool wrapped = false;
};

// The next line after `from` (forward) or before it (backward) that holds `text`, coming
// back to `from` itself last; nothing when no line holds it or `text` is empty. Fillers and
// arrow rows never match.
std::optional<FindHit> FindText(const ResultModel& model, std::string_view text, Place from,
                                Direction direction);

}  // namespace ferlo::core
