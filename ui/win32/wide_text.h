#pragma once
// UTF-8 (the window logic's text) to and from UTF-16 (every Win32 call).

#include <string>
#include <string_view>

namespace ferlo::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// Listing text is ASCII (8-bit at most): one UTF-16 unit per byte, no conversion.
std::wstring WidenBytes(std::string_view bytes);

}  // namespace ferlo::win32
