// Both demanglers on any name: the input as it is, and behind each scheme's prefix ("_Z",
// "?"), so that the grammar is reached at once. A readable name never outgrows the bound.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/image/demangle/demangle.h"
#include "engine/image/demangle/demangle_limits.h"

namespace {

void Check(std::string_view name) {
    const std::optional<std::string> text = ferlo::image::Demangle(name);
    if (text &&
        text->size() > ferlo::image::kMaxDemangledBytes + ferlo::image::kDemangleCutMark.size())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input);
    Check("_Z" + std::string(input));
    Check("?" + std::string(input));
    return 0;
}
