#pragma once
// The Itanium C++ ABI's mangled-name grammar read into a Tree: <mangled-name> after its "_Z"
// (encodings, special names, clone suffixes), with substitutions, template parameters, packs,
// lambdas and the expressions that templates carry. Recursion stays under
// kMaxDemangleDepth and every node is made from at least one byte of the name, so the work
// is linear in its length.

#include <optional>
#include <string_view>

#include "engine/image/demangle/itanium_tree.h"

namespace ferlo::image::itanium {

// The root of `text` (what follows "_Z") read into `tree`, which is cleared first; none when
// the text is no mangled name or reaches a bound.
std::optional<NodeId> ParseMangledName(std::string_view text, Tree& tree);

}  // namespace ferlo::image::itanium
