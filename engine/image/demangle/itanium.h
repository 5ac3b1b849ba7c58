#pragma once
// Names mangled by the Itanium C++ ABI, as GCC, clang and mingw-w64 write them, made
// readable as c++filt writes them: _ZNK6Circle4areaEv is "Circle::area() const".

#include <optional>
#include <string>
#include <string_view>

namespace ferlo::image {

// The readable form of `name` ("_Z..." or, with the leading underscore of 32-bit mingw
// symbols, "__Z..."); none when it is no such name or cannot be read. A text longer than
// kMaxDemangledBytes is cut and ends in kDemangleCutMark.
std::optional<std::string> DemangleItanium(std::string_view name);

}  // namespace ferlo::image
