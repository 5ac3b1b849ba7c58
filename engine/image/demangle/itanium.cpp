#include "engine/image/demangle/itanium.h"

#include "engine/image/demangle/itanium_parser.h"
#include "engine/image/demangle/itanium_printer.h"

namespace ferlo::image {

std::optional<std::string> DemangleItanium(std::string_view name) {
    if (name.starts_with("__Z")) name.remove_prefix(1);
    if (!name.starts_with("_Z") || name.size() == 2) return std::nullopt;
    // One tree per thread, kept between names so that its arrays are not allocated anew.
    thread_local itanium::Tree tree;
    const std::optional<itanium::NodeId> root = itanium::ParseMangledName(name.substr(2), tree);
    if (!root) return std::nullopt;
    return itanium::PrintName(tree, *root);
}

}  // namespace ferlo::image
