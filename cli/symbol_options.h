#pragma once
// Where the commands that name functions look for PDB files: the folders and the PDB given
// on the command line, and the local folders of _NT_SYMBOL_PATH.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image_model.h"
#include "engine/image/pdb/pdb_search.h"

namespace ferlo::cli {

// `folders` and `pdb` are UTF-8 as given (`pdb` empty for none); _NT_SYMBOL_PATH is read here.
image::SymbolSearch SymbolSearchFor(const std::vector<std::string>& folders,
                                    const std::string& pdb);

// "ferlo-cli: warning: TEXT" on standard error.
void ReportWarning(std::string_view text);

}  // namespace ferlo::cli
