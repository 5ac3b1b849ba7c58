#pragma once
// Each function adds one subcommand to the program; its callback stores the process
// exit status in `exitStatus` (0 success / no difference, 1 differences, 2 trouble).

#include <CLI/CLI.hpp>

namespace ferlo::cli {

void AddSectionsCommand(CLI::App& app, int& exitStatus);
void AddDisasmCommand(CLI::App& app, int& exitStatus);
void AddCompareCommand(CLI::App& app, int& exitStatus);
void AddInfoCommand(CLI::App& app, int& exitStatus);

}  // namespace ferlo::cli
