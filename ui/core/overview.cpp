/*
 * Turns the rows of a result into coloured stretches of the strip and strip positions back into
 * rows. OverviewMarks and RowAtStrip share one integer mapping from pixel to row, so a click lands
 * on a row its pixel stands for. An empty result or a strip without height is turned away before
 * any division.
 */
#include "ui/core/overview.h"

#include <algorithm>
#include <optional>

namespace ferlo::core {

namespace {

std::size_t FirstRowOf(int pixel, std::size_t rows, int height) {
    // Multiplied in 64 bits before dividing: 10 rows on 4 pixels start at rows 0, 2, 5 and 7.
    return static_cast<std::size_t>(static_cast<unsigned long long>(pixel) * rows /
                                    static_cast<unsigned long long>(height));
}

bool IsDifference(RowKind kind) {
    return kind != RowKind::HunkHeader && kind != RowKind::HunkEnd;
}

// Normal and Hard mode close each region with its arrow row; their results are nothing but
// differing rows, so marking rows would fill the strip.
bool ClosedByArrows(const ResultModel& model) {
    const std::vector<Hunk>& hunks = model.Hunks();
    // `end` is exclusive, so the closing row is `end - 1`; the first hunk decides for the whole
    // model.
    return !hunks.empty() && model.KindOf(hunks.front().end - 1) == RowKind::HunkEnd;
}

}  // namespace

std::vector<OverviewMark> OverviewMarks(const ResultModel& model, int height) {
    std::vector<OverviewMark> marks;
    const std::size_t rows = model.RowCount();
    if (rows == 0 || height <= 0) return marks;
    const bool regions = ClosedByArrows(model);
    const std::vector<Hunk>& hunks = model.Hunks();
    std::size_t hunk = 0;  // the first region that starts in or after this pixel
    for (int pixel = 0; pixel < height; ++pixel) {
        const std::size_t first = FirstRowOf(pixel, rows, height);
        // With fewer rows than pixels both bounds can be equal, and the pixel still needs one row:
        // 2 rows on 4 pixels give row 0 to pixels 0 and 1.
        const std::size_t end = std::max(first + 1, FirstRowOf(pixel + 1, rows, height));
        std::optional<RowKind> shown;
        const auto take = [&shown](RowKind kind) {
            shown = !shown || *shown == kind ? kind : RowKind::Changed;
        };
        if (regions) {
            // A region marks the pixels its first row stands in.
            while (hunk < hunks.size() && hunks[hunk].first < first) ++hunk;
            // `hunk` itself stays put, since on a tall strip the next pixel can cover the same
            // starting row again.
            for (std::size_t h = hunk; h < hunks.size() && hunks[h].first < end; ++h) {
                if (model.KindOf(hunks[h].first) != RowKind::HunkEnd) take(hunks[h].kind);
            }
        } else {
            for (std::size_t row = first; row < end && row < rows; ++row) {
                if (IsDifference(model.KindOf(row))) take(model.KindOf(row));
            }
        }
        if (!shown) continue;
        if (!marks.empty() && marks.back().kind == *shown &&
            marks.back().top + marks.back().height == pixel) {
            ++marks.back().height;
        } else {
            marks.push_back({pixel, 1, *shown});
        }
    }
    return marks;
}

StripFrame ViewFrame(std::size_t rows, int height, int first, int visible) {
    if (rows == 0 || height <= 0) return {};
    const double scale = height / static_cast<double>(rows);
    const int top = std::clamp(static_cast<int>(first * scale), 0, height - 1);
    // For 1000 rows on 100 pixels, 40 visible rows from row 500 give the frame [50, 54).
    const int shown = std::max(2, static_cast<int>(visible * scale));
    return {top, std::min(top + shown, height)};
}

std::size_t RowAtStrip(std::size_t rows, int height, int y) {
    if (rows == 0 || height <= 0) return 0;
    return std::min(rows - 1, FirstRowOf(std::clamp(y, 0, height - 1), rows, height));
}

}  // namespace ferlo::core
