#pragma once
// The fixed lines and texts of a Normal or Hard mode result: what closes a region, what evens
// out its shorter side, and the two instruction texts the pairing treats apart. The listing
// writes them, the result lines keep them, the export, the pages and the views read them.

#include <string_view>

namespace ferlo {

// The line that closes each region, in File 1's list and in File 2's.
inline constexpr std::string_view kArrowLine1 =
    "---------------------------------------------------->";
inline constexpr std::string_view kArrowLine2 =
    "<----------------------------------------------------";
// The line that evens out the shorter side of a region, before the clean-up.
inline constexpr std::string_view kFillerLine = " ";

// The text of two zero bytes; a row in which both lines hold it is dropped.
inline constexpr std::string_view kZeroFillText = "add byte ptr [eax], al";
// The text of a byte that starts no instruction.
inline constexpr std::string_view kUndecodableText = "???";

}  // namespace ferlo
