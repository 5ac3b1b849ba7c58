#pragma once
// The two renderings of an aligned comparison's result: the text (summary, then each hunk's
// header line and its two sides in the layout of the other modes) and the JSON document.

#include <string>
#include <string_view>

#include "engine/aligned/aligned_result.h"

namespace ferlo::cli {

std::string AlignedText(std::string_view path1, std::string_view path2,
                        const aligned::AlignedResult& result, std::string_view lineEnd);

std::string AlignedJson(std::string_view path1, std::string_view path2,
                        const aligned::AlignedResult& result);

}  // namespace ferlo::cli
