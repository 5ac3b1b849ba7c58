#include <iostream>

#include "cli/commands.h"

namespace ferlo::cli {

// Placeholder until the command lands.
void AddSectionsCommand(CLI::App& app, int& exitStatus) {
    app.add_subcommand("sections", "(not built yet)")->callback([&exitStatus] {
        std::cerr << "ferlo-cli: sections is not built yet\n";
        exitStatus = 2;
    });
}

}  // namespace ferlo::cli
