// Data that refers to things: pointer words compared by what they point at, wherever it went.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/aligned/tiny_program.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using test::Op;
using test::TinyProgram;

AlignedResult Compare(const TinyProgram& a, const TinyProgram& b) {
    const auto file1 = ferlo::test::LoadBytes(test::BuildTiny(a), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(test::BuildTiny(b), "b.exe");
    return CompareAligned(*file1, *file2, {}, nullptr);
}

// The data hunks: kind and place ("changed g_vt").
std::string DataHunks(const AlignedResult& r) {
    std::string text;
    for (const AlignedHunk& h : r.hunks)
        if (!h.code)
            text += (text.empty() ? "" : " ") + std::string(HunkKindName(h.kind)) + " " + h.where;
    return text;
}

struct TwinCase {
    const char* name;
    std::vector<Op> body;   // of two unnamed functions, each calling a helper at the end
    const char* helperOfB;  // twin_a calls helper_a
    bool swapFunctions;     // File 2 has them the other way round
    bool swapPointers;      // File 2's table points at the other one
    const char* dataHunks;
};

// Two unnamed functions of equal values (their calls aside), each reached only through a
// table in .data. When File 2 has them the other way round, whichever way the matching pairs
// them, a table slot points at the same code as before: no data hunk. A slot pointed at the
// other one is a change, even when the two do the same.
class Twins : public ::testing::TestWithParam<TwinCase> {};

TEST_P(Twins, APointerToCodeThatDoesTheSameIsTheSamePointer) {
    const TwinCase& c = GetParam();
    TinyProgram a = test::BaseProgram();
    a.relocated = true;
    for (const auto& [name, helper] : {std::pair{"twin_a", "helper_a"}, {"twin_b", c.helperOfB}}) {
        std::vector<Op> ops = c.body;
        ops.push_back({Op::Call, helper});
        ops.push_back({Op::Ret});
        a.functions.push_back({name, ops, false});
    }
    a.globals.push_back({"g_vt", 0, 1, "twin_a"});
    a.globals.push_back({"g_vt2", 0, 1, "twin_b"});
    TinyProgram b = a;
    if (c.swapFunctions) std::swap(b.functions[5], b.functions[6]);
    if (c.swapPointers) std::swap(b.globals[3].pointsTo, b.globals[4].pointsTo);
    const AlignedResult r = Compare(a, b);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(DataHunks(r), c.dataHunks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Twins,
    ::testing::Values(
        TwinCase{"straight code", {{Op::Add, "", 4}}, "helper_b", true, false, ""},
        // A branch inside the code goes as far in both.
        TwinCase{
            "a branch inside", {{Op::Skip, "", 1}, {Op::Add, "", 4}}, "helper_b", true, false, ""},
        // Code that calls another helper is not the code pointed at before: of the slots
        // swapped, one is aligned with its like, the other stands apart.
        TwinCase{"pointing at the other",
                 {{Op::Add, "", 4}},
                 "helper_b",
                 false,
                 true,
                 "deleted g_vt inserted g_vt2"},
        TwinCase{"pointing at the other of equal code",
                 {{Op::Add, "", 4}},
                 "helper_a",
                 false,
                 true,
                 "deleted g_vt inserted g_vt2"}),
    CaseName<TwinCase>);

}  // namespace
}  // namespace ferlo::aligned
