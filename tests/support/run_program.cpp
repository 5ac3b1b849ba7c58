/*
 * Runs a shell command through popen() and returns its collected standard output with its exit
 * status.
 */
#include "tests/support/run_program.h"

#include <sys/wait.h>

#include <cstdio>

namespace ferlo::test {

Outcome RunCommand(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    // Without a pipe the outcome stays at its default, status -1 and no output, as for a command
    // that a signal ends.
    if (pipe == nullptr) return outcome;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, got);
    const int wait = pclose(pipe);
    outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return outcome;
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace ferlo::test
