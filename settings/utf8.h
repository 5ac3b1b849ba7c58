#pragma once
// The UTF-16 units a UTF-8 text stands for, as the settings count them (engine/foundation/utf8.h
// tells well-formed text from other bytes).

#include <cstddef>
#include <string>
#include <string_view>

namespace ferlo {

// The first maxUnits UTF-16 units of the text. A byte that starts no valid sequence stands for
// one unit of its own value.
std::u16string Utf16Units(std::string_view text, std::size_t maxUnits = std::u16string::npos);

// UTF-8 of UTF-16 units; a surrogate without its partner becomes U+FFFD.
std::string Utf8FromUnits(std::u16string_view units);

// Length in bytes of the longest prefix of the text that holds at most maxUnits UTF-16 units,
// never cutting a sequence.
std::size_t Utf8PrefixForUnits(std::string_view text, std::size_t maxUnits);

}  // namespace ferlo
