#pragma once
// An Aligned mode result as both views show it: each hunk a header row (its kind, where it
// lies, both files' addresses), its explanation in a header row of its own when it has one,
// and its two sides row by row, the shorter
// side filled; a moved function one row naming both places. The list beside the panes names
// each changed function (at its first hunk) and each other hunk, then what has no hunk of
// its own — sections added or removed, header fields changed (build noise left out) — which
// follows the hunks as one row each.

#include "engine/aligned/result/aligned_result.h"
#include "engine/foundation/line_store.h"
#include "ui/core/result_model.h"

namespace ferlo::core {

// Fills `left` and `right` (emptied first) with the rows and returns the model over them; the
// stores must outlive the model. The layouts build on each file's own image base, as the
// aligned lines' addresses do.
ResultModel AlignedModel(const aligned::AlignedResult& result, LineStore& left, LineStore& right,
                         ImageLayout layout1, ImageLayout layout2);

}  // namespace ferlo::core
