#pragma once
// The tints of the line kinds: translucent over the pane's own background, so that they
// read on light and dark themes alike; the operands that differ get a stronger one.

#include <QColor>

#include "ui/core/result_model.h"

namespace ferlo {

// No colour (alpha 0) for kinds shown plain.
QColor LineTint(core::LineKind kind);
QColor OperandTint(core::LineKind kind);
// The overview strip's mark of rows of that kind.
QColor MarkColour(core::RowKind kind);
QColor CaretBand(bool focused);
QColor CaretFrame(bool focused);
QColor MatchColour();

}  // namespace ferlo
