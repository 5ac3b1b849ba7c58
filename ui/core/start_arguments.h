#pragma once
// The desktop program's command line: ferlo [FILE1 [FILE2]]. One file sets File 1; two set
// both and compare them at once.

#include <optional>
#include <string>
#include <vector>

namespace ferlo::core {

inline constexpr const char* kStartUsage =
    "Usage: ferlo [FILE1 [FILE2]]\n"
    "Compares the two files at once when both are given.\n";

struct StartArguments {
    // The paths made absolute (UTF-8), as browsing gives them; a path that is no file shows
    // the usual message when it is compared.
    std::vector<std::string> paths;
    // Set when the program prints kStartUsage and ends with this status instead: 0 for
    // --help or -h (on standard output), 2 for more than two paths (on standard error).
    std::optional<int> exitStatus;
};

// `arguments`: UTF-8, without the program's name (and without the toolkit's own options).
StartArguments ParseStartArguments(const std::vector<std::string>& arguments);

}  // namespace ferlo::core
