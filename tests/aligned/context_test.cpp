// Context lines of aligned code hunks: equal lines only, each shown once. Hunks closer than
// twice the context read as one: the lines between them shown whole, once.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/aligned/tiny_program.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using test::Op;
using test::TinyProgram;

constexpr std::uint32_t kPushes = 12;

// main calls `run`: twelve pushes of 1..12, a read of g_alpha and a return, then `tail`
// behind it.
TinyProgram Program() {
    TinyProgram p;
    p.functions.push_back({"main", {{Op::Call, "run"}, {Op::Call, "tail"}, {Op::Ret}}});
    std::vector<Op> ops;
    for (std::uint32_t k = 0; k < kPushes; ++k) ops.push_back({Op::Push, "", k + 1});
    ops.push_back({Op::Load, "g_alpha"});
    ops.push_back({Op::Ret});
    p.functions.push_back({"run", ops});
    p.functions.push_back({"tail", {{Op::Push, "", 100}, {Op::Ret}}});
    p.globals = {{"g_alpha", 1}, {"g_beta", 2}};
    return p;
}

// The pushes of `run` at `indices` given other values.
std::function<void(std::vector<Op>&)> Pushes(std::vector<std::uint32_t> indices) {
    return [indices](std::vector<Op>& ops) {
        for (const std::uint32_t k : indices) ops[k].value += 1000;
    };
}

struct ContextCase {
    const char* name;
    std::function<void(std::vector<Op>&)> change;  // of `run`'s ops
    std::uint32_t context;
    const char* shape;  // per hunk "before/after" context lines, on each side alike
};

void PrintTo(const ContextCase& c, std::ostream* out) {
    *out << c.name;
}

std::string_view Address(std::string_view line) {
    return line.substr(0, line.find(' '));
}

class AlignedContext : public ::testing::TestWithParam<ContextCase> {};

TEST_P(AlignedContext, ComesFromEqualLinesBetweenTheHunksOnce) {
    const ContextCase& c = GetParam();
    TinyProgram changed = Program();
    c.change(changed.functions[1].ops);
    const auto file1 = ferlo::test::LoadBytes(test::BuildTiny(Program()), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(test::BuildTiny(changed), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {c.context}, nullptr);
    ASSERT_EQ(r.code, AlignedCode::Ok);

    std::string shape;
    std::set<std::string_view> changedLines[2], shown[2];
    for (const AlignedHunk& h : r.hunks) {
        for (std::uint32_t k = 0; k < h.lines1.count; ++k)
            changedLines[0].insert(Address(r.lines[h.lines1.first + k]));
        for (std::uint32_t k = 0; k < h.lines2.count; ++k)
            changedLines[1].insert(Address(r.lines[h.lines2.first + k]));
    }
    for (const AlignedHunk& h : r.hunks) {
        EXPECT_EQ(h.before1.count, h.before2.count);
        EXPECT_EQ(h.after1.count, h.after2.count);
        shape += (shape.empty() ? "" : " ") + std::to_string(h.before1.count) + "/" +
                 std::to_string(h.after1.count);
        for (int side = 0; side < 2; ++side)
            for (const LineRange& range :
                 {side == 0 ? h.before1 : h.before2, side == 0 ? h.after1 : h.after2})
                for (std::uint32_t k = 0; k < range.count; ++k) {
                    const std::string_view line = r.lines[range.first + k];
                    EXPECT_FALSE(changedLines[side].contains(Address(line))) << line;
                    EXPECT_TRUE(shown[side].insert(Address(line)).second) << "twice: " << line;
                }
    }
    EXPECT_EQ(shape, c.shape);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignedContext,
    ::testing::Values(ContextCase{"one hunk", Pushes({5}), 2, "2/2"},
                      ContextCase{"no context asked for", Pushes({3, 5}), 0, "0/0 0/0"},
                      // Not past the function: nothing before its first line, nothing of `tail`
                      // after its return.
                      ContextCase{"at the function's ends", Pushes({0, 11}), 3, "0/3 3/2"},
                      ContextCase{"next to each other is one hunk", Pushes({4, 5}), 2, "2/2"},
                      ContextCase{"one line apart", Pushes({3, 5}), 2, "2/1 0/2"},
                      ContextCase{"closer than twice the context", Pushes({2, 6}), 2, "2/2 1/2"},
                      ContextCase{"twice the context apart", Pushes({2, 7}), 2, "2/2 2/2"},
                      ContextCase{"far apart", Pushes({1, 9}), 2, "1/2 2/2"},
                      ContextCase{"three close together", Pushes({2, 4, 6}), 3, "2/1 0/1 0/3"},
                      // The read stands beside the read it became, the new line a hunk of its own
                      // right before it: neither shows the other's line as context.
                      ContextCase{"an inserted line beside a changed one",
                                  [](std::vector<Op>& ops) {
                                      ops[kPushes].target = "g_beta";
                                      ops.insert(ops.begin() + kPushes, {Op::Add, "", 9});
                                  },
                                  2, "2/0 0/1"}),
    CaseName<ContextCase>);

}  // namespace
}  // namespace ferlo::aligned
