#include "engine/aligned/align/sequence_diff.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/aligned/case_name.h"
#include "tests/aligned/runs_text.h"

namespace ferlo::aligned {
namespace {

std::vector<std::uint64_t> Keys(const std::string& letters) {
    return {letters.begin(), letters.end()};
}

struct DiffCase {
    const char* name;
    const char* a;
    const char* b;
    const char* runs;
};

class SequenceDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(SequenceDiff, KeepsTheEqualRuns) {
    const DiffCase& c = GetParam();
    DiffBudget budget{1'000'000, false};
    EXPECT_EQ(Runs(AlignSequences(Keys(c.a), Keys(c.b), budget)), c.runs) << c.name;
    EXPECT_FALSE(budget.exhausted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceDiff,
    ::testing::Values(DiffCase{"equal", "abcdef", "abcdef", "0:0+6"},
                      DiffCase{"both empty", "", "", ""}, DiffCase{"one empty", "abc", "", ""},
                      DiffCase{"inserted in the middle", "abcdef", "abcXYdef", "0:0+3 3:5+3"},
                      DiffCase{"deleted at the start", "Xabc", "abc", "1:0+3"},
                      DiffCase{"one line changed", "abcdef", "abcXef", "0:0+3 4:4+2"},
                      DiffCase{"nothing shared", "abc", "xyz", ""},
                      // Two blocks swapped: the longer one stays aligned, the other does not.
                      DiffCase{"blocks swapped", "abcdeXYZ", "XYZabcde", "0:3+5"},
                      // Repeated lines between unique anchors stay in order.
                      DiffCase{"repeated lines", "aPPPbPPc", "aPPbPPPc", "0:0+3 4:3+1 5:5+3"}),
    CaseName<DiffCase>);

TEST(SequenceDiffBudget, AnExhaustedBudgetLeavesTheRestUnmatched) {
    std::vector<std::uint64_t> a, b;
    for (std::uint64_t k = 0; k < 10000; ++k) {
        a.push_back(k * 2);
        b.push_back(k * 2 + (k % 3 == 0 ? 1 : 0));
    }
    DiffBudget budget{100, false};
    const auto runs = AlignSequences(a, b, budget);
    EXPECT_TRUE(budget.exhausted);
    std::size_t matched = 0;
    for (const MatchedRun& r : runs) matched += r.length;
    EXPECT_LT(matched, 6667u);
}

// Long sequences have their parts aligned in pieces at once: the same runs, the same budget.
TEST(SequenceDiffLong, PartsAlignedInPiecesKeepEveryEqualRun) {
    std::vector<std::uint64_t> a, b;
    for (std::uint64_t k = 0; k < 50000; ++k) {
        a.push_back(k % 7 == 0 ? 1 : k * 2);  // a repeated line among unique ones
        b.push_back(k % 1000 == 500 ? k * 2 + 1 : a.back());
    }
    DiffBudget budget{100'000'000, false};
    const auto runs = AlignSequences(a, b, budget);
    EXPECT_FALSE(budget.exhausted);
    EXPECT_LT(budget.steps, 100'000'000u);
    ASSERT_EQ(runs.size(), 51u);
    std::size_t matched = 0;
    for (const MatchedRun& r : runs) {
        EXPECT_EQ(r.first1, r.first2);
        matched += r.length;
    }
    EXPECT_EQ(matched, 49950u);

    // One step short of what the pieces spent together, though each piece alone has enough.
    DiffBudget small{100'000'000 - budget.steps - 1, false};
    AlignSequences(a, b, small);
    EXPECT_TRUE(small.exhausted);
}

// A long alignment whose budget runs out in each of its four pieces: each piece matches what
// its copy of the budget allows when spent on the piece whole, however the piece's parts are
// shared out between threads (the count is that of aligning each piece on one thread).
TEST(SequenceDiffLong, AnExhaustedBudgetLeavesTheRestUnmatched) {
    std::vector<std::uint64_t> a, b;
    for (std::uint64_t k = 0; k < 100000; ++k) {
        a.push_back(k % 50 == 0 ? k : 1 + k % 3);  // unique anchors among repeated lines
        b.push_back(k % 50 == 0 ? k : 1 + (k + k / 50) % 3);
    }
    DiffBudget budget{230'000, false};
    const auto runs = AlignSequences(a, b, budget);
    EXPECT_TRUE(budget.exhausted);
    std::size_t matched = 0;
    for (const MatchedRun& r : runs) matched += r.length;
    EXPECT_EQ(matched, 50867u);
}

// Occurrences are counted only so far: a line found more often than that on both sides must
// not count as found once.
TEST(SequenceDiffLong, ALineFoundVeryOftenIsNoAnchor) {
    constexpr std::uint64_t kOften = 65537;
    std::vector<std::uint64_t> a{1}, b(kOften, 7);
    a.insert(a.end(), kOften, 7);
    b.push_back(1);
    DiffBudget budget{100'000'000, false};
    EXPECT_EQ(Runs(AlignSequences(a, b, budget)), "0:65537+1");
}

// Records as a data section lists them: a size, an identity hash, two pointers, a string
// offset that changed, a field that grows by one per record slot, a tail. Three records
// inserted in front move the others three slots on, and the per-slot field of each old record
// then recurs once in the new file one slot on: a chain of unique lines as long as the
// hashes' chain. Weighed anchors keep the hashes, which the equal lines around them back.
TEST(SequenceDiffWeighed, RecordsFollowTheirHashesNotAFieldThatCoincidesBySlot) {
    constexpr std::uint64_t kSize = 1, kPointer = 2, kTail = 3;
    const auto records = [](std::uint64_t first, std::uint64_t count, std::uint64_t slotBase,
                            std::uint64_t stringBase, std::vector<std::uint64_t>& out) {
        for (std::uint64_t k = 0; k < count; ++k)
            out.insert(out.end(), {kSize, 1000 + first + k, kPointer, kPointer,
                                   stringBase + first + k, slotBase + out.size() / 7, kTail});
    };
    constexpr std::uint64_t kRecords = 40, kInserted = 3;
    std::vector<std::uint64_t> a, b;
    records(0, kRecords, 5001, 3000, a);  // slot fields 5001, 5002, ...
    records(kRecords, kInserted, 5000, 4000, b);
    records(0, kRecords, 5000, 4000, b);  // record k has 5003 + k, as record k + 2 of File 1
    DiffBudget budget{1'000'000, false};
    budget.exactLines = 0;  // aligned by anchors, as a large section is
    budget.weighedAnchors = true;
    std::vector<std::uint32_t> record2(a.size(), 0);  // per line of File 1: its record in File 2
    for (const MatchedRun& r : AlignSequences(a, b, budget))
        for (std::uint32_t k = 0; k < r.length; ++k) record2[r.first1 + k] = 1 + (r.first2 + k) / 7;
    for (std::uint32_t k = 0; k < kRecords; ++k)
        EXPECT_EQ(record2[7 * k + 1], 1 + k + kInserted) << "the hash of record " << k;
    EXPECT_FALSE(budget.exhausted);
}

}  // namespace
}  // namespace ferlo::aligned
