#pragma once
// Whether a decoded instruction is one compilers write into user-mode code. Bytes that are
// data decode, now and then, as instructions only system code or another era's code holds:
// port input and output, halts, interrupt flags, far calls and returns, segment loads, BCD
// arithmetic, descriptor tables, software interrupts other than the debug break and the
// fail-fast and assertion traps.

#include <string_view>

namespace ferlo::aligned {

// `text`: the decoder's text of one instruction.
bool PlausibleInstruction(std::string_view text);

}  // namespace ferlo::aligned
