#pragma once
// The aligned comparison's result as a JSON document; its text is the engine's AlignedText.

#include <string>
#include <string_view>

#include "engine/aligned/result/aligned_result.h"

namespace ferlo::cli {

std::string AlignedJson(std::string_view path1, std::string_view path2,
                        const aligned::AlignedResult& result);

}  // namespace ferlo::cli
