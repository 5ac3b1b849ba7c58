// ferlo-cli: the command-line client of the comparison engine.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <new>

#include "cli/commands.h"
#include "cli/process_text.h"
#include "engine/foundation/out_of_memory.h"
#include "ferlo_version.h"

namespace {

// Output cut short (a full disk, a device that refuses it) is trouble, never a result.
bool StandardOutputWritten() {
    std::cout.flush();
    return std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ferlo::cli::Utf8Arguments arguments(argc, argv);
    CLI::App app{"Compare two PE files section by section and show the x86 code that differs."};
    app.set_version_flag("--version", std::string("ferlo-cli ") + FERLO_VERSION);
    app.require_subcommand(1);
    // Options start with '-' on every platform; "/path" is a file (subcommands inherit this).
    app.allow_windows_style_options(false);
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        return "ferlo-cli: " + CLI::FailureMessage::simple(failed, error);
    });
    int exitStatus = 0;
    ferlo::cli::AddSectionsCommand(app, exitStatus);
    ferlo::cli::AddDisasmCommand(app, exitStatus);
    ferlo::cli::AddCompareCommand(app, exitStatus);
    ferlo::cli::AddInfoCommand(app, exitStatus);
    try {
        app.parse(arguments.Count(), arguments.Values());
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    } catch (const std::bad_alloc&) {
        // Anywhere a command's own work left a failed allocation to its caller: the result
        // did not fit, whatever was written of it already.
        std::cerr << "ferlo-cli: " << ferlo::kOutOfMemoryMessage << '\n';
        return 2;
    }
    if (!StandardOutputWritten()) {
        std::cerr << "ferlo-cli: cannot write to standard output\n";
        return 2;
    }
    return exitStatus;
}
