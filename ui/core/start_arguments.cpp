/*
 * Turns the command line into absolute UTF-8 paths or an exit status. The count is tested before
 * help, so "--help" with two paths ends with 2, not 0.
 */
#include "ui/core/start_arguments.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/core/utf8_path.h"

namespace ferlo::core {

StartArguments ParseStartArguments(const std::vector<std::string>& arguments) {
    const bool help = std::any_of(arguments.begin(), arguments.end(), [](const std::string& text) {
        return text == "--help" || text == "-h";
    });
    if (arguments.size() > 2) return {{}, 2};
    if (help) return {{}, 0};
    StartArguments start;
    for (const std::string& argument : arguments) {
        std::error_code error;
        const std::filesystem::path path = PathFromUtf8(argument);
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        // A path that cannot be made absolute stays as typed. Otherwise "." and ".." are folded as
        // text, without asking the disk: "/a/b/../c" becomes "/a/c".
        start.paths.push_back(Utf8FromPath(error ? path : absolute.lexically_normal()));
    }
    return start;
}

}  // namespace ferlo::core
