#pragma once
// A parsed Itanium name written out as c++filt writes it: declarators inside out
// ("void (*)(int)", "int (&) [3]"), packs expanded, template arguments with "> >". Stops at
// kMaxDemangledBytes (the text then ends in the cut mark) and after kMaxDemangleVisits
// nodes, so names whose substitutions repeat each other cost linear work.

#include <optional>
#include <string>

#include "engine/image/demangle/itanium_tree.h"

namespace ferlo::image::itanium {

// The text of `root`; none when a template parameter names no argument or the printing
// nests deeper than the bound.
std::optional<std::string> PrintName(const Tree& tree, NodeId root);

}  // namespace ferlo::image::itanium
