#pragma once
// A result larger than the memory, in the words every mode gives it: the comparison's result
// code carries it, and the window and the command line show it as it is.

namespace ferlo {

inline constexpr const char* kOutOfMemoryMessage =
    "Not enough memory for the result,please try Normal mode.";

}  // namespace ferlo
