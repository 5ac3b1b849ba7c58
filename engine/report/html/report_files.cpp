/*
 * Writes comparison results to report files, each through ReplaceFileAtomically. A Normal or Hard
 * result becomes one page. An Aligned result is split by SplitIntoPages and written page by page,
 * and PagePath names both the file to write and, through PageLink, the links to it, so the two
 * agree.
 */
#include "engine/report/html/report_files.h"

#include <cctype>
#include <string>
#include <vector>

#include "engine/folder/pair_summary.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/replaced_file.h"
#include "engine/report/html/aligned_page.h"
#include "engine/report/html/listing_page.h"

namespace ferlo::html {

bool WriteListingReport(const std::filesystem::path& out, std::string_view path1,
                        std::string_view path2, bool hard, LineList lines1, LineList lines2,
                        std::string_view backHref) {
    PageHead head{.title = "Comparison",
                  .path1 = path1,
                  .path2 = path2,
                  .method = hard ? "Hard" : "Normal",
                  .summary = {},
                  .backHref = backHref,
                  .lists = {}};
    // With no result lines the summary stays empty.
    if (!lines1.empty())
        head.summary.push_back(folder::ListingSummary(folder::CountListing(lines1)));
    return ReplaceFileAtomically(
        out, [&](std::ostream& file) { return WriteListingPage(file, head, lines1, lines2); });
}

namespace {

// "report-3.html" beside "report.html" for the third page of one result.
std::filesystem::path PagePath(const std::filesystem::path& first, std::size_t index) {
    // The first page keeps the caller's path. Later ones count from 1 in their names, so index 2
    // of "report.html" gives "report-3.html".
    if (index == 0) return first;
    std::filesystem::path name = first.stem();
    name += "-";
    name += std::to_string(index + 1);
    name += first.extension();
    return first.parent_path() / name;
}

// A link to a page beside this one: its name, with every byte but letters, digits and . _ -
// written as %XX.
std::string PageLink(const std::filesystem::path& page) {
    // The name is taken as UTF-8, so a character outside ASCII is handled as several bytes, each
    // judged on its own. "my report.html" becomes "my%20report.html".
    const std::u8string name = page.filename().u8string();
    std::string link;
    for (const char8_t byte : name) {
        // std::isalnum is defined only for EOF and values that fit an unsigned char, hence the
        // cast.
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) != 0 || c == '.' || c == '_' || c == '-') {
            link.push_back(static_cast<char>(c));
        } else {
            link += '%';
            AppendHex(link, c, 2);
        }
    }
    return link;
}

}  // namespace

bool WriteAlignedReport(const std::filesystem::path& out, std::string_view path1,
                        std::string_view path2, const aligned::AlignedResult& result,
                        std::string_view backHref) {
    const std::string summary = result.Same()
                                    ? "same but for build noise"
                                    : folder::AlignedSummary(aligned::CountResult(result));
    const PageHead head{.title = "Comparison",
                        .path1 = path1,
                        .path2 = path2,
                        .method = "Aligned",
                        .summary = {summary},
                        .backHref = backHref,
                        .lists = {}};
    const std::vector<std::size_t> pages = SplitIntoPages(result);
    // Blocks on the pages already written. With pages of 3 and 2 blocks, the second page gets
    // blocksBefore 3 and blocks 2, so its numbering can carry on from the first.
    std::size_t before = 0;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        // The first page has no previous link and the last has no next link; a result of one page
        // has neither.
        const PagePart part{
            .index = k,
            .count = pages.size(),
            .blocksBefore = before,
            .blocks = pages[k],
            .previous = k == 0 ? std::string() : PageLink(PagePath(out, k - 1)),
            .next = k + 1 == pages.size() ? std::string() : PageLink(PagePath(out, k + 1))};
        const auto page = [&](std::ostream& file) {
            return WriteAlignedPage(file, head, result, part);
        };
        // Stops at the first page that cannot be written. Pages written before it stay on disk.
        if (!ReplaceFileAtomically(PagePath(out, k), page)) return false;
        before += pages[k];
    }
    return true;
}

}  // namespace ferlo::html
