#pragma once
// The files a command reads: loaded from their UTF-8 paths, and those that could not be read
// named on standard error.

#include <memory>
#include <string>
#include <string_view>

#include "engine/foundation/loaded_file.h"

namespace ferlo::cli {

// What a comparison says of a file it could not read.
inline constexpr const char* kOpenFailed = "Failed to open File.";

// The file at `path`, or nullptr after "ferlo-cli: PATH: cannot read (...)" on standard
// error: missing, empty, unreadable or too large all end there.
std::unique_ptr<LoadedFile> LoadOrReport(const std::string& path);

// "ferlo-cli: PATH: Failed to open File." on standard error for each of the two files that
// could not be read, File 1's first.
void ReportUnopened(std::string_view path1, const LoadedFile& file1, std::string_view path2,
                    const LoadedFile& file2);

}  // namespace ferlo::cli
