#include "ui/qt/line_colours.h"

#include "ui/core/line_colours.h"

namespace ferlo {

namespace {

QColor ToColour(core::Tint tint) {
    return QColor(tint.red, tint.green, tint.blue, tint.alpha);
}

}  // namespace

QColor LineTint(core::LineKind kind) {
    return ToColour(core::LineTint(kind));
}

QColor OperandTint(core::LineKind kind) {
    return ToColour(core::OperandTint(kind));
}

QColor MarkColour(core::RowKind kind) {
    return ToColour(core::MarkTint(kind));
}

QColor CaretBand(bool focused) {
    return ToColour(core::CaretBand(focused));
}

QColor CaretFrame(bool focused) {
    return ToColour(core::CaretFrame(focused));
}

QColor MatchColour() {
    return ToColour(core::MatchTint());
}

}  // namespace ferlo
