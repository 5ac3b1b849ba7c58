/*
 * Builds the strings and spans a pane draws for one row, reading the stored line anew on each
 * call. The address at the start of a line goes to the gutter in the chosen form, and the rest is
 * shown as text, so positions found in the whole line are shifted to match.
 */
#include "ui/core/gutter.h"

#include <array>
#include <optional>

#include "ui/core/line_marker.h"

namespace ferlo::core {

std::string GutterText(const ResultModel& model, std::size_t row, Side side, AddressForm form) {
    std::string text(1, KindMarker(model.SideKind(row, side)));
    text += ' ';
    if (const std::optional<std::uint64_t> address = LineAddress(model.Text(row, side))) {
        // Adds nothing when the address has no file offset, leaving the marker and blank.
        text += AddressText(*address, model.Layout(side), form);
    }
    return text;
}

std::string GutterLabel(Side side, AddressForm form) {
    constexpr std::array<std::string_view, 3> kForms{"VA", "RVA", "file offset"};
    std::string label = side == Side::Left ? "File 1: " : "File 2: ";
    label += kForms[static_cast<std::size_t>(form)];
    return label;
}

int AddressDigits(const ResultModel& model, Side side, AddressForm form) {
    return form == AddressForm::VA && model.Layout(side).imageBase > 0xFFFFFFFFu ? 16 : 8;
}

std::size_t TextStart(std::string_view line) {
    if (!LineAddress(line)) return 0;
    const std::size_t space = line.find(' ');
    return space == std::string_view::npos ? line.size() : space + 1;
}

std::vector<TextSpan> ShownDifferingSpans(const ResultModel& model, std::size_t row, Side side) {
    std::vector<TextSpan> shown;
    if (model.SideKind(row, side) != LineKind::Changed) return shown;
    const std::string_view left = model.Text(row, Side::Left);
    const std::string_view right = model.Text(row, Side::Right);
    const std::size_t start = TextStart(side == Side::Left ? left : right);
    const DifferingSpans spans = DiffOperands(left, right);
    for (const TextSpan& span : side == Side::Left ? spans.left : spans.right) {
        // Spans count from the start of the whole line: after "00401000 " start is 9, so a span at
        // 13 moves to 4. Those beginning inside the address are dropped.
        if (span.start >= start) shown.push_back({span.start - start, span.length});
    }
    return shown;
}

}  // namespace ferlo::core
