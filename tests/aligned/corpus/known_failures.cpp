/*
 * Parses a text list of case names, each followed by its ways, into a map, and gives up at the
 * first bad line.
 */
#include "tests/aligned/corpus/known_failures.h"

#include <fstream>
#include <sstream>

namespace ferlo::test {

std::optional<KnownFailures> ReadKnownFailures(const std::filesystem::path& path,
                                               std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    KnownFailures failures;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line; blank and comment-only
        // lines then yield no name.
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string name;
        if (!(fields >> name)) continue;
        std::set<std::string> ways;
        for (std::string way; fields >> way;) ways.insert(way);
        // emplace leaves an existing entry alone and returns false, which exposes a repeated name.
        if (ways.empty() || !failures.emplace(name, ways).second) {
            error = path.string() + " line " + std::to_string(number) +
                    ": want a case named once and the ways it goes wrong";
            return std::nullopt;
        }
    }
    return failures;
}

}  // namespace ferlo::test
