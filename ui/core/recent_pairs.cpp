/*
 * Keeps the list free of duplicates by erasing equal pairs before inserting the new one.
 */
#include "ui/core/recent_pairs.h"

#include <algorithm>

namespace ferlo::core {

void RememberPair(std::vector<FilePair>& recent, FilePair pair) {
    std::erase(recent, pair);
    recent.insert(recent.begin(), std::move(pair));
    if (recent.size() > kRecentPairLimit) recent.resize(kRecentPairLimit);
}

}  // namespace ferlo::core
