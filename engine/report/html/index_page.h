#pragma once
// The index page of a folder comparison: the totals and one row per pair, linking to the
// page of each differing pair.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo::html {

struct IndexRow {
    std::string relative;   // raw bytes
    std::string status;     // the status in words
    std::string statusKey;  // the status' key, for the row's style
    std::string summary;    // raw bytes
    std::string href;       // a link of ours to the pair's page; empty for none
};

struct IndexHead {
    std::string_view dir1;  // raw bytes
    std::string_view dir2;
    std::string_view method;
    std::vector<std::string> totals;  // lines
};

bool WriteIndexPage(std::ostream& out, const IndexHead& head, const std::vector<IndexRow>& rows);

}  // namespace ferlo::html
