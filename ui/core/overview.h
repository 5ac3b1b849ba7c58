#pragma once
// The overview strip beside the scroll bar: the kinds of the rows over the whole result, one
// mark per stretch of strip pixels of one kind, and the row a click on the strip stands for.

#include <cstddef>
#include <vector>

#include "ui/core/result_model.h"

namespace ferlo::core {

struct OverviewMark {
    int top = 0;  // first pixel row of the strip
    int height = 1;
    RowKind kind = RowKind::Changed;
};

// Pixel y of a strip `height` pixels tall stands for rows [y * rows / height,
// (y + 1) * rows / height) (at least one row). It shows the kind its difference rows share,
// changed when they are of several kinds, and nothing when it holds only header and end rows.
// A Normal or Hard mode result (regions closed by arrow rows, every other row a difference)
// marks the pixel where each region starts instead, in the region's kind.
// Touching pixels of one kind make one mark, so there are never more marks than pixels.
std::vector<OverviewMark> OverviewMarks(const ResultModel& model, int height);

// The frame around the part of the result the panes show (`visible` rows from `first`), in
// pixel rows [top, bottom) of the strip; at least two pixels tall.
struct StripFrame {
    int top = 0;
    int bottom = 0;
};
StripFrame ViewFrame(std::size_t rows, int height, int first, int visible);

// The row a click at pixel `y` of the strip stands for.
std::size_t RowAtStrip(std::size_t rows, int height, int y);

}  // namespace ferlo::core
