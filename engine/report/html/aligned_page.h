#pragma once
// The report page of an Aligned mode result: the functions, sections and header fields that
// changed (build noise apart) under the summary, then one block per hunk with its kind, its
// place, the addresses in both files, its explanation and its lines side by side.

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "engine/aligned/result/aligned_result.h"
#include "engine/report/html/html_page.h"

namespace ferlo::html {

// The rows a page holds at most, unless one hunk alone has more.
inline constexpr std::size_t kRowsPerPage = 10000;

// How many hunks each page of the result holds, in order: consecutive hunks up to
// `rowsPerPage` rows (lines and context); at least one page.
std::vector<std::size_t> SplitIntoPages(const aligned::AlignedResult& result,
                                        std::size_t rowsPerPage = kRowsPerPage);

// One page of the result: `part` names its hunks (blocksBefore, blocks) and its neighbours;
// the lists under the summary are on the first page only (`head.lists` is filled here).
// False when the stream failed.
bool WriteAlignedPage(std::ostream& out, PageHead head, const aligned::AlignedResult& result,
                      const PagePart& part);

}  // namespace ferlo::html
