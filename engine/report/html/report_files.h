#pragma once
// Report pages written to files, for compare --html and the window's export.

#include <filesystem>
#include <string_view>

#include "engine/aligned/result/aligned_result.h"
#include "engine/report/report.h"

namespace ferlo::html {

// The page of a Normal or Hard mode result; `backHref` links back to a folder's index (empty
// for none). False when the file cannot be written.
bool WriteListingReport(const std::filesystem::path& out, std::string_view path1,
                        std::string_view path2, bool hard, LineList lines1, LineList lines2,
                        std::string_view backHref = {});

// The page of an Aligned mode result; a long one goes on to "OUT-2.html", "OUT-3.html" ...
// beside `out`, each page linked to its neighbours.
bool WriteAlignedReport(const std::filesystem::path& out, std::string_view path1,
                        std::string_view path2, const aligned::AlignedResult& result,
                        std::string_view backHref = {});

}  // namespace ferlo::html
