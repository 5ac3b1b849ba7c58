#pragma once
// What a pane shows of one row beside the line's kind tint: the gutter (the kind's marker and
// the line's address in the chosen form), the line's text without its leading address and
// the parts of that text that differ from the other side's line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/operand_diff.h"
#include "ui/core/result_model.h"

namespace ferlo::core {

// "~ 00401000": the marker, a blank and the address (nothing for a line without one).
std::string GutterText(const ResultModel& model, std::size_t row, Side side, AddressForm form);

// The label above a pane's gutter: which file and which address form ("File 1: VA").
std::string GutterLabel(Side side, AddressForm form);

// The widest address the side's gutter shows in the form: 16 digits for a PE32+ image's
// VAs, else 8; the gutter is this plus the marker and two blanks wide.
int AddressDigits(const ResultModel& model, Side side, AddressForm form);
inline constexpr int kGutterExtraChars = 3;

// Where the text after the leading address and its blank starts (0 for a line without one).
std::size_t TextStart(std::string_view line);

// The spans of a changed row's shown text (from TextStart on) that differ from the other
// side's line, to be tinted with OperandTint; none for a row of another kind.
std::vector<TextSpan> ShownDifferingSpans(const ResultModel& model, std::size_t row, Side side);

}  // namespace ferlo::core
