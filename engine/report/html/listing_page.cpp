/*
 * Turns the two parallel result lists into page blocks in one pass. An arrow row ends the current
 * block, and the next ordinary row opens a new one under the address of its first line.
 */
#include "engine/report/html/listing_page.h"

#include <algorithm>

#include "engine/same_offset/result_lines.h"

namespace ferlo::html {

namespace {

constexpr std::size_t kAddressWidth = 8;

// "at 0040106B": the region's first address as the text output shows it.
std::string RegionTitle(std::string_view left, std::string_view right) {
    // A filler carries no address, so a region that starts with an inserted line takes its title
    // from the right side.
    const std::string_view line = left == kFillerLine ? right : left;
    return "at " + std::string(line.substr(0, std::min(kAddressWidth, line.size())));
}

RowKind KindOf(std::string_view left, std::string_view right) {
    if (left == kFillerLine) return RowKind::Inserted;
    if (right == kFillerLine) return RowKind::Deleted;
    return RowKind::Changed;
}

}  // namespace

bool WriteListingPage(std::ostream& out, const PageHead& head, LineList lines1, LineList lines2) {
    const std::size_t rows = std::min(lines1.size(), lines2.size());
    PageWriter page(out);
    page.Begin(head, lines1.Regions());
    bool open = false;
    std::string buffer1;
    std::string buffer2;
    for (std::size_t k = 0; k < rows; ++k) {
        // Each side has its own buffer, since `left` is still in use after `right` is fetched.
        const std::string_view left = lines1.Line(k, buffer1);
        const std::string_view right = lines2.Line(k, buffer2);
        if (left == kArrowLine1) {
            if (open) page.EndBlock();
            open = false;
            continue;
        }
        if (!open) page.BeginBlock(RegionTitle(left, right), std::nullopt);
        open = true;
        page.Row(KindOf(left, right), left, right);
    }
    // Closes a last region that no arrow row ended.
    if (open) page.EndBlock();
    return page.End();
}

}  // namespace ferlo::html
