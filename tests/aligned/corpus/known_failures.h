#pragma once
// known_failures.txt read: the cases of the corpus whose aligned comparison is known to go
// wrong today, each with the ways it goes wrong.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace ferlo::test {

using KnownFailures = std::map<std::string, std::set<std::string>>;  // case -> ways

// The list in `path`, or nullopt (with the line at fault in `error`) when a line names no
// way or names a case twice.
std::optional<KnownFailures> ReadKnownFailures(const std::filesystem::path& path,
                                               std::string& error);

}  // namespace ferlo::test
