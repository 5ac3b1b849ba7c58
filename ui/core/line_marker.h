#pragma once
// The marker column beside each line, so that a line's kind does not rest on its colour
// alone.

#include "ui/core/result_model.h"

namespace ferlo::core {

// '~' changed, '+' inserted, '-' deleted, '>' moved, '@' hunk header, blank for fillers and
// hunk ends.
char KindMarker(LineKind kind);

// The next form of the address column: VA, RVA, file offset, then VA again.
AddressForm NextAddressForm(AddressForm form);

}  // namespace ferlo::core
