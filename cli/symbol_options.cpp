/*
 * Gathers the PDB search settings from the command line and the environment into one value, and
 * prints warnings in the console's encoding.
 */
#include "cli/symbol_options.h"

#include <iostream>

#include "cli/process_text.h"
#include "engine/foundation/environment.h"

namespace ferlo::cli {

image::SymbolSearch SymbolSearchFor(const std::vector<std::string>& folders,
                                    const std::string& pdb) {
    image::SymbolSearch search;
    for (const std::string& folder : folders) search.folders.push_back(PathFromUtf8(folder));
    // An empty path leaves `forced` as it was constructed, so no PDB is imposed.
    if (!pdb.empty()) search.forced = PathFromUtf8(pdb);
    search.ntSymbolPath = EnvironmentValue("_NT_SYMBOL_PATH");
    return search;
}

void ReportWarning(std::string_view text) {
    std::cerr << "ferlo-cli: warning: " << ForConsole(text) << '\n';
}

}  // namespace ferlo::cli
