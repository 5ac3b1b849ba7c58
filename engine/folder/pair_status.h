#pragma once
// What a folder comparison says about one pair of files, and what the whole run ends with.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "engine/aligned/result/result_counts.h"

namespace ferlo::folder {

enum class PairStatus : std::uint8_t {
    Identical,      // same bytes
    BuildNoise,     // differs only in the fields that record the build
    Differs,        // the method found differences; the summary counts them
    OnlyFirst,      // in the first folder only
    OnlySecond,     // in the second folder only
    NotComparable,  // the method refused the pair; the summary is its message
    NotPe,          // no PE image on either side: compared by bytes
    Unreadable,     // a file of the pair could not be read
};
inline constexpr std::size_t kPairStatusCount = 8;

// The table's words: "identical", "same but for build noise", "differs", "only in DIR1", ...
const char* PairStatusText(PairStatus status);
// The JSON document's: "identical", "noise", "differs", "only1", "only2", "not-comparable",
// "not-pe", "unreadable".
const char* PairStatusKey(PairStatus status);

// What Normal or Hard mode counted in a differing pair: its regions and their lines.
struct ListingCounts {
    std::size_t regions = 0;
    std::size_t lines = 0;
};

struct PairOutcome {
    PairStatus status = PairStatus::Identical;
    bool differs = false;  // counts as a difference for the exit status
    std::string summary;   // one line; empty when there is nothing to add to the status
    // A differing pair's counts, by the method that compared it; none for the other statuses.
    std::variant<std::monostate, ListingCounts, aligned::ResultCounts> counts;
};

// How many pairs ended in each status.
struct FolderTotals {
    std::array<std::size_t, kPairStatusCount> byStatus{};
    std::size_t differing = 0;  // pairs that count as a difference

    void Add(const PairOutcome& outcome);
    std::size_t Count(PairStatus status) const {
        return byStatus[static_cast<std::size_t>(status)];
    }
    std::size_t Pairs() const;
    // 0 when every pair is identical or the same but for build noise, 1 when something
    // differs or is in one folder only, 2 when a pair could not be read.
    int ExitStatus() const;
};

}  // namespace ferlo::folder
