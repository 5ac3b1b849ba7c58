#include "engine/image/demangle/demangle.h"

#include "engine/image/demangle/itanium.h"
#include "engine/image/demangle/msvc.h"

namespace ferlo::image {

std::optional<std::string> Demangle(std::string_view name) {
    if (name.starts_with('?')) return DemangleMsvc(name);
    return DemangleItanium(name);
}

std::string ReadableName(std::string_view name) {
    std::optional<std::string> readable = Demangle(name);
    return readable ? std::move(*readable) : std::string(name);
}

}  // namespace ferlo::image
