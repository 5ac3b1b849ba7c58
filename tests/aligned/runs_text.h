#pragma once
// Aligned runs written as "a:b+n" each, for readable case tables.

#include <string>
#include <vector>

#include "engine/aligned/align/sequence_diff.h"

namespace ferlo::aligned {

inline std::string Runs(const std::vector<MatchedRun>& runs) {
    std::string text;
    for (const MatchedRun& r : runs)
        text += (text.empty() ? "" : " ") + std::to_string(r.first1) + ":" +
                std::to_string(r.first2) + "+" + std::to_string(r.length);
    return text;
}

}  // namespace ferlo::aligned
