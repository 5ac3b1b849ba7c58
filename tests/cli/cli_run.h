#pragma once
// ferlo-cli run as a user runs it, for the end-to-end tests of its commands: the program
// built beside these tests, a command line and text on standard input in; the exit status
// and what it wrote to each stream out.

#include <filesystem>
#include <string>
#include <string_view>

namespace ferlo::test {

struct CliRun {
    int status = -1;  // the exit status; -1 when the program did not end normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// `arguments` is the command line after the program's name, already quoted for the shell
// (Quoted() from tests/support/run_program.h for a path).
CliRun RunCli(const std::string& arguments, std::string_view input = {});

// The bytes of a file the program wrote ("" when there is none).
std::string ReadText(const std::filesystem::path& path);

// `text` with each line ending in CR LF, as the export files are written.
std::string WithCrLf(std::string_view text);

}  // namespace ferlo::test
