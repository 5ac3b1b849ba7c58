#include <iostream>

#include "cli/commands.h"

namespace ferlo::cli {

// Placeholder until the command lands.
void AddDisasmCommand(CLI::App& app, int& exitStatus) {
    app.add_subcommand("disasm", "(not built yet)")->callback([&exitStatus] {
        std::cerr << "ferlo-cli: disasm is not built yet\n";
        exitStatus = 2;
    });
}

}  // namespace ferlo::cli
