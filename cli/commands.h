#pragma once
// Each function adds one subcommand to the program; its callback stores the process
// exit status in `exitStatus` (0 success / no difference, 1 differences, 2 trouble).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/aligned/result/function_order.h"

namespace ferlo::cli {

void AddSectionsCommand(CLI::App& app, int& exitStatus);
void AddDisasmCommand(CLI::App& app, int& exitStatus);
void AddCompareCommand(CLI::App& app, int& exitStatus);
void AddInfoCommand(CLI::App& app, int& exitStatus);

// compare --aligned: runs the aligned comparison and prints it; returns the exit status.
struct AlignedCompareRequest {
    std::string file1;
    std::string file2;
    bool json = false;
    std::string out;
    std::uint32_t context = 0;
    std::string html;                     // a report page; empty for none
    std::vector<std::string> symbolDirs;  // folders to look for the PDBs in
    std::string pdb1;                     // each file's PDB when given; empty to search
    std::string pdb2;
    aligned::FunctionOrder order = aligned::FunctionOrder::Change;
    bool functionsOnly = false;  // the text is the function table alone
};
int RunAlignedCompare(const AlignedCompareRequest& request);

}  // namespace ferlo::cli
