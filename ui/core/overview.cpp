#include "ui/core/overview.h"

#include <algorithm>
#include <optional>

namespace ferlo::core {

namespace {

std::size_t FirstRowOf(int pixel, std::size_t rows, int height) {
    return static_cast<std::size_t>(static_cast<unsigned long long>(pixel) * rows /
                                    static_cast<unsigned long long>(height));
}

bool IsDifference(RowKind kind) {
    return kind != RowKind::HunkHeader && kind != RowKind::HunkEnd;
}

}  // namespace

std::vector<OverviewMark> OverviewMarks(const ResultModel& model, int height) {
    std::vector<OverviewMark> marks;
    const std::size_t rows = model.RowCount();
    if (rows == 0 || height <= 0) return marks;
    for (int pixel = 0; pixel < height; ++pixel) {
        const std::size_t first = FirstRowOf(pixel, rows, height);
        const std::size_t end = std::max(first + 1, FirstRowOf(pixel + 1, rows, height));
        std::optional<RowKind> shown;
        for (std::size_t row = first; row < end && row < rows; ++row) {
            const RowKind kind = model.KindOf(row);
            if (!IsDifference(kind)) continue;
            shown = !shown || *shown == kind ? kind : RowKind::Changed;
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
    const int shown = std::max(2, static_cast<int>(visible * scale));
    return {top, std::min(top + shown, height)};
}

std::size_t RowAtStrip(std::size_t rows, int height, int y) {
    if (rows == 0 || height <= 0) return 0;
    return std::min(rows - 1, FirstRowOf(std::clamp(y, 0, height - 1), rows, height));
}

}  // namespace ferlo::core
