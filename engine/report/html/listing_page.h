#pragma once
// The report page of a Normal or Hard mode result: one block per difference region.

#include <iosfwd>

#include "engine/report/html/html_page.h"
#include "engine/report/report.h"

namespace ferlo::html {

// `lines1` / `lines2` are the job's result lists (regions closed by the arrow pair, a filler
// opposite a line found on one side only). False when the stream failed.
bool WriteListingPage(std::ostream& out, const PageHead& head, LineList lines1, LineList lines2);

}  // namespace ferlo::html
