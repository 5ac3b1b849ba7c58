#pragma once
// truth.txt read into rows: one pair of the corpus per row (File 1 the base build, File 2 the
// row's variant) with the exit status and the functions it changes, adds and removes.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferlo::test {

struct TruthRow {
    std::string variant;
    int exitStatus = 0;
    std::set<std::string> changed, added, removed;

    // changed, added and removed together: what an aligned comparison must report.
    std::set<std::string> Reported() const;
};

// The rows of `path`, or nullopt (with the line at fault in `error`) when a row is malformed.
std::optional<std::vector<TruthRow>> ReadTruth(const std::filesystem::path& path,
                                               std::string& error);

}  // namespace ferlo::test
