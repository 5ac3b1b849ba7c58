#pragma once
// The summary bar above the panes: what the command line's summary says, one entry a part
// (functions changed, added, removed, moved; each differing section; header fields; build
// noise), each leading to its first difference when it has one.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/aligned/result/aligned_result.h"
#include "ui/core/result_model.h"

namespace ferlo::core {

struct SummaryEntry {
    std::string text;
    std::optional<std::size_t> hunk;  // of the model; nothing: it only informs
    friend bool operator==(const SummaryEntry&, const SummaryEntry&) = default;
};

// An Aligned mode result over its model (AlignedModel): the model's hunks are the result's in
// their order, then one for each change without a hunk of its own.
std::vector<SummaryEntry> AlignedSummary(const aligned::AlignedResult& result,
                                         const ResultModel& model);
// A Normal or Hard mode result: its regions, leading to the first.
std::vector<SummaryEntry> RegionSummary(const ResultModel& model);

}  // namespace ferlo::core
