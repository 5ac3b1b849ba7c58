#pragma once
// Text where the program meets its process: the command line, the file names it opens and
// what it prints. Inside, paths are UTF-8; on Windows the command line is taken as UTF-16
// (the narrow one has passed through the code page, which loses what it cannot hold), files
// are opened by their wide names and text on the console is in the console's code page.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo::cli {

// The program's arguments as UTF-8, argv[0] included; on POSIX the bytes as given.
class Utf8Arguments {
  public:
    Utf8Arguments(int argc, char** argv);
    int Count() const { return static_cast<int>(pointers_.size()); }
    const char* const* Values() const { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

// The file a UTF-8 path names.
std::filesystem::path PathFromUtf8(const std::string& utf8);

// UTF-8 text as the console shows it: on Windows in its output code page (a character it
// cannot hold becomes '?'), elsewhere unchanged.
std::string ForConsole(std::string_view utf8);

// "ferlo-cli: PATH: MESSAGE" on standard error, for a failure that concerns one file.
void ReportFileError(std::string_view path, std::string_view message);

}  // namespace ferlo::cli
