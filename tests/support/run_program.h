#pragma once
// Runs a shell command line for end-to-end tests of the command-line program.

#include <filesystem>
#include <string>

namespace ferlo::test {

struct Outcome {
    int status = -1;  // the exit status; -1 when the command did not end normally
    std::string out;  // what it wrote to standard output
};

// `command` is a whole shell command line, already quoted; redirect standard error in it
// (for example "2>&1 >/dev/null") to capture that instead.
Outcome RunCommand(const std::string& command);

// A path in single quotes for a shell command line.
std::string Quoted(const std::filesystem::path& path);

}  // namespace ferlo::test
