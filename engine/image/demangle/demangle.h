#pragma once
// Readable names for mangled C++ symbols: Itanium names (_Z..., as GCC, clang and mingw-w64
// write them) and Microsoft ones (?...). Pure functions of the name, bounded in time and
// output however the name is built.

#include <optional>
#include <string>
#include <string_view>

namespace ferlo::image {

// The readable form of a mangled name; none for a name that is not mangled or cannot be read.
std::optional<std::string> Demangle(std::string_view name);

// Demangle(name), or the name itself.
std::string ReadableName(std::string_view name);

}  // namespace ferlo::image
