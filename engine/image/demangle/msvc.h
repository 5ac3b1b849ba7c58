#pragma once
// Names mangled as Microsoft's C++ compilers write them (?area@Circle@@QEBANXZ), made
// readable in the words of their own tools: "public: double __cdecl Circle::area(void) const".

#include <optional>
#include <string>
#include <string_view>

namespace ferlo::image {

// The readable form of `name` ("?..."); none when it is no such name or cannot be read. A
// text longer than kMaxDemangledBytes is cut and ends in kDemangleCutMark.
std::optional<std::string> DemangleMsvc(std::string_view name);

}  // namespace ferlo::image
