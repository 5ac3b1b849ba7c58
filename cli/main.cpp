// ferlo-cli: the command-line client of the comparison engine.

#include <CLI/CLI.hpp>

#include "cli/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Compare two PE files section by section and show the x86 code that differs."};
    app.set_version_flag("--version", std::string("ferlo-cli ") + FERLO_VERSION);
    app.require_subcommand(1);
    int exitStatus = 0;
    ferlo::cli::AddSectionsCommand(app, exitStatus);
    ferlo::cli::AddDisasmCommand(app, exitStatus);
    ferlo::cli::AddCompareCommand(app, exitStatus);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return exitStatus;
}
