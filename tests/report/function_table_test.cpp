// The table of changed functions in the aligned text: one row per function in the result's
// order, columns evened out (numbers on the right), "-" where a side has no function, the
// name last; a changed function never reads 100 %.

#include "engine/report/function_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/report/aligned_text.h"

namespace ferlo::aligned {
namespace {

FunctionChange Function(std::string name, FunctionStatus status, std::optional<std::uint64_t> va1,
                        std::optional<std::uint64_t> va2, ChangeScore score) {
    FunctionChange f;
    f.name = std::move(name);
    f.status = status;
    f.va1 = va1;
    f.va2 = va2;
    f.end1 = va1.value_or(0) + 0x30;
    f.end2 = va2.value_or(0) + 0x1234;
    f.score = score;
    return f;
}

AlignedResult Sample() {
    AlignedResult r;
    r.functions = {
        Function("parse_record", FunctionStatus::Changed, 0x401560, 0x401570,
                 {12, 14, 3, 5, 5, ChangeClass::Logic}),
        Function("checksum_tail", FunctionStatus::Added, std::nullopt, 0x401600,
                 {0, 1000, 0, 1000, 1000, ChangeClass::Logic}),
        Function("trace_step", FunctionStatus::Removed, 0x401700, std::nullopt,
                 {9, 0, 9, 0, 9, ChangeClass::Logic}),
        // One line in a hundred thousand is still a change.
        Function("big", FunctionStatus::Changed, 0x402000, 0x402000,
                 {100000, 100000, 1, 1, 1, ChangeClass::RegistersAndOffsets}),
        Function("sub_00403000", FunctionStatus::Moved, 0x403000, 0x403100,
                 {4, 4, 0, 0, 0, std::nullopt}),
    };
    return r;
}

TEST(FunctionTable, OneRowPerFunctionInReadableColumns) {
    const std::vector<std::string> expected = {
        "status   lines  similarity  class                       File 1    size 1  File 2    "
        "size 2  name",
        "changed      5        69 %  logic                       00401560      48  00401570    "
        "4660  parse_record",
        "added     1000         0 %  logic                       -              -  00401600    "
        "4660  checksum_tail",
        "removed      9         0 %  logic                       00401700      48  -           "
        "   -  trace_step",
        "changed      1        99 %  registers and offsets only  00402000      48  00402000    "
        "4660  big",
        "moved        0       100 %  -                           00403000      48  00403100    "
        "4660  sub_00403000",
    };
    EXPECT_EQ(FunctionTable(Sample()), expected);
}

TEST(FunctionTable, NoFunctionsNoTable) {
    EXPECT_TRUE(FunctionTable(AlignedResult{}).empty());
}

// The table stands behind the summary line, before the sections' lines.
TEST(FunctionTable, FollowsTheSummaryInTheText) {
    AlignedResult r = Sample();
    r.sections = {{".text", SectionStatus::Differs, true, 0, false, "code", false}};
    const std::string text = AlignedText("a", "b", r, "\n");
    const std::size_t summary =
        text.find("Summary: 2 functions changed, 1 added, 1 removed, 1 moved\n");
    const std::size_t table = text.find("\nstatus   lines  similarity");
    const std::size_t section = text.find("\n.text: code differs\n");
    ASSERT_NE(summary, std::string::npos) << text;
    EXPECT_LT(summary, table);
    EXPECT_LT(table, section);
    EXPECT_EQ(text.find("changed parse_record ("), std::string::npos) << "the old line";
}

}  // namespace
}  // namespace ferlo::aligned
