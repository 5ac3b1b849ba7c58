#include <iostream>

#include "cli/commands.h"

namespace ferlo::cli {

// Placeholder until the command lands.
void AddCompareCommand(CLI::App& app, int& exitStatus) {
    app.add_subcommand("compare", "(not built yet)")->callback([&exitStatus] {
        std::cerr << "ferlo-cli: compare is not built yet\n";
        exitStatus = 2;
    });
}

}  // namespace ferlo::cli
