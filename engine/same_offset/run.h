#pragma once
// The comparison as the worker thread runs it.

#include <cstdint>

#include "engine/same_offset/job.h"

namespace ferlo {

std::int32_t Run(CompareJob& job);
std::int32_t CompareAllSections(CompareJob& job);
std::int32_t CompareSectionPair(CompareJob& job, std::int32_t index1, std::int32_t index2);

// Worker procedure: Run, then the release store of the code into `status` as the last act.
void CompareThreadProc(CompareJob& job, StatusWord& status);

}  // namespace ferlo
