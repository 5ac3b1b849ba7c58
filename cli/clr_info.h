#pragma once
// What `ferlo-cli info` says of a managed image: the CLR header, the metadata version
// string, the streams and the tables' row counts, the assembly and its references; as text
// and as the JSON document's "clr".

#include <ostream>
#include <string>
#include <vector>

#include "engine/image/clr/assembly.h"

namespace ferlo::cli {

// The assembly's identity, its references and counts of what it declares follow the tables.
void PrintClrText(std::ostream& out, const image::clr::Assembly& assembly);
// The "clr" member's value.
void PrintClrJson(std::ostream& out, const image::clr::Assembly& assembly);
// The header's, the metadata's and the declarations' warnings, each marked by where it
// comes from.
std::vector<std::string> ClrWarnings(const image::clr::Assembly& assembly);

}  // namespace ferlo::cli
