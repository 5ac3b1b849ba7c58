/*
 * Writes a comparison to an HTML file: it opens the file, fills in the page head and hands both to
 * the page writer for a line listing or an aligned result. An existing file is overwritten. The
 * result is false when the file cannot be opened, and otherwise whatever the page writer returns.
 */
#include "cli/html_report.h"

#include <fstream>

#include "engine/folder/pair_summary.h"
#include "engine/html/aligned_page.h"
#include "engine/html/listing_page.h"

namespace ferlo::cli {

bool WriteListingReport(const std::filesystem::path& out, std::string_view path1,
                        std::string_view path2, bool hard, const LineStore& lines1,
                        const LineStore& lines2, std::string_view backHref) {
    // Binary mode keeps line ends as written, where Windows would turn each '\n' into "\r\n".
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    html::PageHead head{.title = "Comparison",
                        .path1 = path1,
                        .path2 = path2,
                        .method = hard ? "Hard" : "Normal",
                        .summary = {},
                        .backHref = backHref,
                        .lists = {}};
    // The summary is counted from the first listing alone; when that is empty, the head carries no
    // summary.
    if (!lines1.empty())
        head.summary.push_back(folder::ListingSummary(folder::CountListing(lines1)));
    return html::WriteListingPage(file, head, lines1, lines2);
}

bool WriteAlignedReport(const std::filesystem::path& out, std::string_view path1,
                        std::string_view path2, const aligned::AlignedResult& result,
                        std::string_view backHref) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    // A result that counts as the same gets a fixed sentence instead of its counts.
    const std::string summary = result.Same()
                                    ? "same but for build noise"
                                    : folder::AlignedSummary(aligned::CountResult(result));
    return html::WriteAlignedPage(file,
                                  {.title = "Comparison",
                                   .path1 = path1,
                                   .path2 = path2,
                                   .method = "Aligned",
                                   .summary = {summary},
                                   .backHref = backHref,
                                   .lists = {}},
                                  result);
}

}  // namespace ferlo::cli
