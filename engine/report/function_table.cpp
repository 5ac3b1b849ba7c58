/*
 * Turns the functions of an aligned result into text rows with evened-out columns, working in two
 * passes because a column's width is known only once every cell has been made.
 */
#include "engine/report/function_table.h"

#include <algorithm>
#include <array>

#include "engine/foundation/hex_text.h"

namespace ferlo::aligned {
namespace {

constexpr std::size_t kColumns = 9;
constexpr std::string_view kGap = "  ";

struct Column {
    const char* heading;
    bool right;  // numbers, evened out on the right
};
// The order here is the order of the cells in RowOf; a new column has to be added in both places
// and in kColumns.
constexpr std::array<Column, kColumns> kTable = {{
    {"status", false},
    {"lines", true},
    {"similarity", true},
    {"class", false},
    {"File 1", false},
    {"size 1", true},
    {"File 2", false},
    {"size 2", true},
    {"name", false},
}};

using Row = std::array<std::string, kColumns>;

std::string Start(const std::optional<std::uint64_t>& va) {
    return va ? Hex(*va, 8) : "-";
}

// The end lies just past the last byte, so 00401560 to 00401596 gives 54. A function without an
// address in this file shows a dash.
std::string Size(const std::optional<std::uint64_t>& va, std::uint64_t end) {
    return va ? std::to_string(end - *va) : "-";
}

Row RowOf(const FunctionChange& f) {
    return {FunctionStatusName(f.status),
            std::to_string(f.score.linesChanged),
            std::to_string(f.score.Similarity(100)) + " %",
            f.score.change ? ChangeClassName(*f.score.change) : "-",
            Start(f.va1),
            Size(f.va1, f.end1),
            Start(f.va2),
            Size(f.va2, f.end2),
            f.name};
}

}  // namespace

std::vector<std::string> FunctionTable(const AlignedResult& result) {
    if (result.functions.empty()) return {};
    std::vector<Row> rows;
    rows.reserve(result.functions.size() + 1);
    Row heading;
    for (std::size_t c = 0; c < kColumns; ++c) heading[c] = kTable[c].heading;
    rows.push_back(heading);
    for (const FunctionChange& f : result.functions) rows.push_back(RowOf(f));
    // The heading row takes part too, so no width is below its heading and the padding below
    // cannot underflow.
    std::array<std::size_t, kColumns> widths{};
    for (const Row& row : rows)
        for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], row[c].size());
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (c > 0) line += kGap;
            const std::size_t pad = widths[c] - row[c].size();
            // In "lines", 5 wide, the value 12 gets three spaces in front.
            if (kTable[c].right) line.append(pad, ' ');
            line += row[c];
            // The last column gets no padding, which keeps trailing spaces off the rows.
            if (!kTable[c].right && c + 1 < kColumns) line.append(pad, ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace ferlo::aligned
