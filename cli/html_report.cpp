#include "cli/html_report.h"

#include <fstream>

#include "engine/folder/pair_compare.h"
#include "engine/html/listing_page.h"

namespace ferlo::cli {

bool WriteListingReport(const std::filesystem::path& out, std::string_view path1,
                        std::string_view path2, bool hard, const LineStore& lines1,
                        const LineStore& lines2, std::string_view backHref) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    html::PageHead head{.title = "Comparison",
                        .path1 = path1,
                        .path2 = path2,
                        .method = hard ? "Hard" : "Normal",
                        .summary = {},
                        .backHref = backHref};
    if (!lines1.empty()) head.summary.push_back(folder::ListingSummary(lines1));
    return html::WriteListingPage(file, head, lines1, lines2);
}

}  // namespace ferlo::cli
