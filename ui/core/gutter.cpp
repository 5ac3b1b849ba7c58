#include "ui/core/gutter.h"

#include <optional>

#include "ui/core/line_marker.h"

namespace ferlo::core {

std::string GutterText(const ResultModel& model, std::size_t row, Side side, AddressForm form) {
    std::string text(1, KindMarker(model.SideKind(row, side)));
    text += ' ';
    if (const std::optional<std::uint64_t> address = LineAddress(model.Text(row, side))) {
        text += AddressText(*address, model.Layout(side), form);
    }
    return text;
}

int AddressDigits(const ResultModel& model, Side side, AddressForm form) {
    return form == AddressForm::VA && model.Layout(side).imageBase > 0xFFFFFFFFu ? 16 : 8;
}

std::size_t TextStart(std::string_view line) {
    if (!LineAddress(line)) return 0;
    const std::size_t space = line.find(' ');
    return space == std::string_view::npos ? line.size() : space + 1;
}

}  // namespace ferlo::core
