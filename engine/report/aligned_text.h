#pragma once
// The aligned comparison's result as text: the two paths, the summary, then each hunk's header
// line and its two sides in the layout of the other modes' export. The command line prints and
// exports it, the window exports it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {

std::string AlignedText(std::string_view path1, std::string_view path2, const AlignedResult& result,
                        std::string_view lineEnd);

// The same text in pieces, in order, to be written one after the other: a large result's
// text is made in pieces at once, and needs no copy into one string.
std::vector<std::string> AlignedTextPieces(std::string_view path1, std::string_view path2,
                                           const AlignedResult& result, std::string_view lineEnd);

}  // namespace ferlo::aligned
