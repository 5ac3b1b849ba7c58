#pragma once
// The pairs of files compared last, newest first.

#include <cstddef>
#include <string>
#include <vector>

namespace ferlo::core {

inline constexpr std::size_t kRecentPairLimit = 10;

struct FilePair {
    std::string file1;  // UTF-8
    std::string file2;
    friend bool operator==(const FilePair&, const FilePair&) = default;
};

// Puts `pair` first, dropping an earlier entry of the same pair and whatever falls beyond
// the limit.
void RememberPair(std::vector<FilePair>& recent, FilePair pair);

}  // namespace ferlo::core
