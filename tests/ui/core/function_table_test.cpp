// The function table: its cells as the command line's table writes them, sorted by each
// column either way (stable), filtered by status and by a text in the name.
#include "ui/core/function_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferlo::core {
namespace {

using aligned::AlignedHunk;
using aligned::ChangeClass;
using aligned::FunctionChange;
using aligned::FunctionStatus;

// Each side that exists counts as 10 lines, so `changed` sets the similarity in tenths: 1 changed
// line of 10 gives 90 %. A side without an address gets no lines and no changes, and its end is
// just its size, which the sample passes as 0.
FunctionChange Function(std::string name, FunctionStatus status, std::optional<std::uint64_t> va1,
                        std::uint64_t size1, std::optional<std::uint64_t> va2, std::uint64_t size2,
                        std::uint32_t changed, std::optional<ChangeClass> change) {
    FunctionChange f;
    f.name = std::move(name);
    f.status = status;
    f.va1 = va1;
    f.va2 = va2;
    f.end1 = va1.value_or(0) + size1;
    f.end2 = va2.value_or(0) + size2;
    f.score.lines1 = va1 ? 10 : 0;
    f.score.lines2 = va2 ? 10 : 0;
    f.score.changed1 = va1 ? changed : 0;
    f.score.changed2 = va2 ? changed : 0;
    f.score.change = change;
    return f;
}

struct Sample {
    Sample() {
        result.functions = {
            Function("main", FunctionStatus::Changed, 0x1000, 120, 0x1000, 132, 5,
                     ChangeClass::Logic),
            Function("Helper_b", FunctionStatus::Added, std::nullopt, 0, 0x2000, 12, 10,
                     ChangeClass::Logic),
            Function("helper_a", FunctionStatus::Moved, 0x3000, 32, 0x3400, 32, 0, std::nullopt),
            Function("mainly", FunctionStatus::Changed, 0x4000, 40, 0x4000, 40, 1,
                     ChangeClass::Constants),
        };
        AlignedHunk data;  // no function's
        AlignedHunk first, second;
        // The hunks run against the order of the functions: hunk 1 belongs to function 3 and hunk
        // 2 to function 0. A table that mixed up the two indices would fail the test.
        first.function = 3;
        second.function = 0;
        result.hunks = {data, first, second};
    }
    aligned::AlignedResult result;
};

// Reads the cells in the order the table currently shows, so sorting and filtering are visible in
// the result.
std::vector<std::string> Column(const FunctionTable& table, FunctionColumn column) {
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < table.RowCount(); ++row)
        cells.push_back(table.Cell(row, column));
    return cells;
}

using Cells = std::vector<std::string>;

TEST(FunctionTable, CellsAreTheCommandLinesAndRowsLeadToTheFirstHunk) {
    const Sample sample;
    const FunctionTable table(sample.result);
    ASSERT_EQ(table.RowCount(), 4u);
    EXPECT_EQ(Column(table, FunctionColumn::Status),
              (Cells{"changed", "added", "moved", "changed"}));
    // Sizes are end minus start in decimal, and a side the function lacks shows "-".
    EXPECT_EQ(Column(table, FunctionColumn::Size1), (Cells{"120", "-", "32", "40"}));
    EXPECT_EQ(Column(table, FunctionColumn::Size2), (Cells{"132", "12", "32", "40"}));
    // main has 5 of 10 lines changed on both sides, so 50 %. Helper_b exists on one side only,
    // with all 10 lines changed, so 0 %. helper_a moved without a change and stays at 100 %.
    EXPECT_EQ(Column(table, FunctionColumn::Similarity), (Cells{"50 %", "0 %", "100 %", "90 %"}));
    EXPECT_EQ(Column(table, FunctionColumn::Class), (Cells{"logic", "logic", "-", "constants"}));
    // main is function 0 and its hunk is third in the list, hence index 2. Helper_b has no hunk,
    // so its row leads nowhere.
    EXPECT_EQ(table.HunkOf(0), std::optional<std::size_t>(2));
    EXPECT_EQ(table.HunkOf(1), std::nullopt);
    EXPECT_EQ(table.HunkOf(3), std::optional<std::size_t>(1));
}

TEST(FunctionTable, SortsByEachColumnEitherWayKeepingTiesInOrder) {
    const Sample sample;
    struct Case {
        FunctionColumn column;
        bool descending;
        Cells names;
    };
    // Names compare by character code, so "Helper_b" comes before "helper_a". Sizes and
    // percentages sort as numbers: 32, 40, 120 and not "120" first, with the missing side before
    // them. Status and class do not sort by their text: changed precedes added, and logic precedes
    // constants. Ties keep the result's order, as with main and Helper_b, both logic.
    const Case cases[] = {
        {FunctionColumn::Name, false, {"Helper_b", "helper_a", "main", "mainly"}},
        {FunctionColumn::Name, true, {"mainly", "main", "helper_a", "Helper_b"}},
        {FunctionColumn::Status, false, {"main", "mainly", "Helper_b", "helper_a"}},
        {FunctionColumn::Size1, false, {"Helper_b", "helper_a", "mainly", "main"}},
        {FunctionColumn::Size2, true, {"main", "mainly", "helper_a", "Helper_b"}},
        {FunctionColumn::Similarity, false, {"Helper_b", "main", "mainly", "helper_a"}},
        {FunctionColumn::Class, false, {"helper_a", "main", "Helper_b", "mainly"}},
    };
    for (const Case& c : cases) {
        // A new table for each case, so ties fall back to the result's order and not to that of
        // the previous sort.
        FunctionTable table(sample.result);
        table.SortBy(c.column, c.descending);
        EXPECT_EQ(Column(table, FunctionColumn::Name), c.names)
            << FunctionHeading(c.column) << (c.descending ? " descending" : "");
    }
}

TEST(FunctionTable, FiltersByStatusAndByTextInTheNameWithinTheOrder) {
    const Sample sample;
    FunctionTable table(sample.result);
    table.SortBy(FunctionColumn::Name, true);
    table.Filter(FunctionStatus::Changed, "");
    EXPECT_EQ(Column(table, FunctionColumn::Name), (Cells{"mainly", "main"}));
    // A new filter replaces the last one and does not narrow it: with no status given, the added
    // and the moved function both show. The text ignores case, unlike the sort by name.
    table.Filter(std::nullopt, "HELPER");
    EXPECT_EQ(Column(table, FunctionColumn::Name), (Cells{"helper_a", "Helper_b"}));
    table.SortBy(FunctionColumn::Name, false);  // the filter stays
    EXPECT_EQ(Column(table, FunctionColumn::Name), (Cells{"Helper_b", "helper_a"}));
    // Row numbers count the rows shown: row 0 is now Helper_b, which has no hunk, while in the
    // unsorted table it was main.
    EXPECT_EQ(table.HunkOf(0), std::nullopt);
    // The sample has no removed function, so the table becomes empty; a table built without a
    // result has no rows either.
    table.Filter(FunctionStatus::Removed, "");
    EXPECT_EQ(table.RowCount(), 0u);
    EXPECT_EQ(FunctionTable().RowCount(), 0u);
}

}  // namespace
}  // namespace ferlo::core
