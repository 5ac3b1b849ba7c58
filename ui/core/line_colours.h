#pragma once
// The tints of the line kinds, for every view: translucent colours laid over the pane's own
// background, so that they read on light and dark themes alike; the operands that differ
// get a stronger one.

#include <cstdint>

#include "ui/core/result_model.h"

namespace ferlo::core {

struct Tint {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;  // of 255; 0: the kind is shown plain
    friend bool operator==(const Tint&, const Tint&) = default;
};

Tint LineTint(LineKind kind);
Tint OperandTint(LineKind kind);
// A mark of the overview strip: its rows' kind in the right pane's hue (a deletion's red for
// the filler there), opaque.
Tint MarkTint(RowKind kind);

// The caret's row, the current difference or the line found: a band over the row and the
// frame around it, stronger in the pane that has the focus.
Tint CaretBand(bool focused);
Tint CaretFrame(bool focused);
// The text a find matched, over the line's own tints.
Tint MatchTint();

// `tint` laid over an opaque background (0xRRGGBB), as 0xRRGGBB.
std::uint32_t BlendOver(Tint tint, std::uint32_t background);

}  // namespace ferlo::core
