#pragma once
// The report page of an Aligned mode result: the functions, sections and header fields that
// changed (build noise apart) under the summary, then one block per hunk with its kind, its
// place, the addresses in both files, its explanation and its lines side by side.

#include <iosfwd>

#include "engine/aligned/aligned_result.h"
#include "engine/html/html_page.h"

namespace ferlo::html {

// `head.lists` is filled here. False when the stream failed.
bool WriteAlignedPage(std::ostream& out, PageHead head, const aligned::AlignedResult& result);

}  // namespace ferlo::html
