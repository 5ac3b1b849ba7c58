#include "engine/aligned/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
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

// A failed allocation on any thread, nested or not, reaches the caller's thread once every
// thread is out.
TEST(OnThreads, APiecesExceptionReachesTheCaller) {
    constexpr std::size_t kCount = 10000, kFailing = 17;
    const auto work = [&](std::size_t k) {
        if (k == kFailing) throw std::bad_alloc();
    };
    EXPECT_THROW(OnThreads(kCount, work), std::bad_alloc);
    EXPECT_THROW(OnThreads(4, [&](std::size_t) { OnThreads(kCount, work); }), std::bad_alloc);
    EXPECT_THROW(OnBothSides([] {}, [] { throw std::bad_alloc(); }), std::bad_alloc);
    Background failing([] { throw std::bad_alloc(); });
    EXPECT_THROW(failing.Wait(), std::bad_alloc);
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
