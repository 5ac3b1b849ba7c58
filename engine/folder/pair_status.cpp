/*
 * Turns a pair status into its display words or JSON key, and sums outcomes into totals from which
 * the exit status follows. The status value itself is the index into both the word table and the
 * counters.
 */
#include "engine/folder/pair_status.h"

#include <numeric>

namespace ferlo::folder {

namespace {

struct StatusWords {
    const char* text;
    const char* key;
};

// Rows follow the order of PairStatus; a row left out at the end would still compile and leave
// null pointers.
constexpr std::array<StatusWords, kPairStatusCount> kWords{{
    {"identical", "identical"},
    {"same but for build noise", "noise"},
    {"differs", "differs"},
    {"only in DIR1", "only1"},
    {"only in DIR2", "only2"},
    {"not comparable", "not-comparable"},
    {"not PE", "not-pe"},
    {"cannot be read", "unreadable"},
}};

}  // namespace

const char* PairStatusText(PairStatus status) {
    return kWords[static_cast<std::size_t>(status)].text;
}

const char* PairStatusKey(PairStatus status) {
    return kWords[static_cast<std::size_t>(status)].key;
}

void FolderTotals::Add(const PairOutcome& outcome) {
    ++byStatus[static_cast<std::size_t>(outcome.status)];
    if (outcome.differs) ++differing;
}

std::size_t FolderTotals::Pairs() const {
    return std::accumulate(byStatus.begin(), byStatus.end(), std::size_t{0});
}

int FolderTotals::ExitStatus() const {
    // Checked first, so one unreadable pair gives 2 even when others differ.
    if (Count(PairStatus::Unreadable) != 0) return 2;
    return differing != 0 ? 1 : 0;
}

}  // namespace ferlo::folder
