#include "engine/aligned/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace ferlo::aligned {
namespace {

// Each piece runs exactly once, however many pieces there are against the threads.
TEST(OnThreads, RunsEachPieceOnce) {
    for (const std::size_t count : {0u, 1u, 2u, 1000u}) {
        std::vector<std::atomic<int>> runs(count);
        OnThreads(count, [&](std::size_t k) { runs[k].fetch_add(1); });
        for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(runs[k].load(), 1) << count << " " << k;
    }
}

// Long vectors are sorted in pieces that are then merged: the pieces' ends (counts that do
// not divide evenly, equal values across them) must not show.
TEST(SortAtOnce, SortsLikeOneSort) {
    for (const std::size_t count : {0u, 5u, 65535u, 65536u, 100003u}) {
        std::vector<std::uint32_t> values(count);
        std::uint32_t x = 12345;
        for (std::uint32_t& v : values) {
            x = x * 1103515245u + 12345u;
            v = (x >> 8) % 5000;  // many equal values
        }
        std::vector<std::uint32_t> expected = values;
        std::sort(expected.begin(), expected.end());
        SortAtOnce(values);
        EXPECT_EQ(values, expected) << count;
    }
}

}  // namespace
}  // namespace ferlo::aligned
