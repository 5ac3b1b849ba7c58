/*
 * Runs the program through the shell with its input and error streams redirected to files, and
 * collects the exit status and both outputs. The text helpers work on exact bytes, so line endings
 * can be compared.
 */
#include "tests/cli/cli_run.h"

#include <fstream>
#include <iterator>

#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo::test {

CliRun RunCli(const std::string& arguments, std::string_view input) {
    // Standard input and error through files of this run's own, since ctest runs tests side
    // by side.
    const TempDir streams;
    const std::filesystem::path in = streams.Path() / "stdin";
    const std::filesystem::path err = streams.Path() / "stderr";
    // The temporary stream is closed at the end of this statement, so the input is complete on
    // disk before the command starts.
    std::ofstream(in, std::ios::binary) << input;
    const Outcome outcome = RunCommand(Quoted(FERLO_CLI_PATH) + " " + arguments + " <" +
                                       Quoted(in) + " 2>" + Quoted(err));
    return {outcome.status, outcome.out, ReadText(err)};
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WithCrLf(std::string_view text) {
    std::string crlf;
    for (const char c : text) {
        // Each LF gets a CR, even one that already has it.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

}  // namespace ferlo::test
