/*
 * Loads input files and reports those that failed, taking a length of zero as the sign of failure.
 */
#include "cli/input_files.h"

#include "cli/process_text.h"

namespace ferlo::cli {

std::unique_ptr<LoadedFile> LoadOrReport(const std::string& path) {
    std::unique_ptr<LoadedFile> file = LoadFile(PathFromUtf8(path));
    // An empty file counts as a failure too, so a returned file has at least one byte.
    if (file->length != 0) return file;
    ReportFileError(path, "cannot read (missing, empty, unreadable or 4 GiB or larger)");
    return nullptr;
}

void ReportUnopened(std::string_view path1, const LoadedFile& file1, std::string_view path2,
                    const LoadedFile& file2) {
    if (file1.length == 0) ReportFileError(path1, kOpenFailed);
    if (file2.length == 0) ReportFileError(path2, kOpenFailed);
}

}  // namespace ferlo::cli
