// The byte-walk searches against their plain byte-by-byte definitions.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/same_offset/section_compare.h"

namespace ferlo {
namespace {

// Holds FirstMismatch, FirstMatch and RegionEnd against simple loops that serve as their
// definition, on random buffer pairs from MakePair. In each round the first mismatch found also
// becomes the start handed to RegionEnd, since a region begins at a differing byte. The fixed seed
// makes a failing round repeatable. A second test runs the searches on small buffers of exact
// size, where the answer lies at the very end.
std::uint64_t NaiveFirstMismatch(const std::vector<std::uint8_t>& a,
                                 const std::vector<std::uint8_t>& b, std::uint64_t from,
                                 std::uint64_t to) {
    while (from < to && a[from] == b[from]) ++from;
    // Equals `to` when the whole range agrees; an empty range returns `from` without reading a
    // byte.
    return from;
}

std::uint64_t NaiveFirstMatch(const std::vector<std::uint8_t>& a,
                              const std::vector<std::uint8_t>& b, std::uint64_t from,
                              std::uint64_t to) {
    while (from < to && a[from] != b[from]) ++from;
    return from;
}

// The region end as written: the first p > start with 16 agreeing bytes p..p+15 below count.
std::uint64_t NaiveRegionEnd(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                             std::uint64_t start, std::uint64_t count) {
    // The sixteen agreeing bytes belong to the region. With start 10, count 100 and differences at
    // 10 and 20 only, every window from p = 11 to 20 contains byte 20, so p = 21 is the first hit
    // and the result is 37. When fewer than 16 bytes follow the start, the loop does not run and
    // the region ends at count.
    for (std::uint64_t p = start + 1; p + 15 < count; ++p) {
        bool agree = true;
        for (std::uint64_t k = p; k < p + 16 && agree; ++k) agree = a[k] == b[k];
        if (agree) return p + 16;
    }
    return count;
}

// Two buffers that agree except where a few stretches of chosen density differ.
void MakePair(std::mt19937& random, std::size_t size, std::vector<std::uint8_t>& a,
              std::vector<std::uint8_t>& b) {
    std::uniform_int_distribution<int> byte(0, 255);
    a.resize(size);
    for (auto& value : a) value = static_cast<std::uint8_t>(byte(random) & 3);
    b = a;
    // For size 0, size - 1 would wrap round to the largest value, so the range becomes 0 to 0 and
    // the loop below is skipped.
    std::uniform_int_distribution<std::size_t> where(0, size == 0 ? 0 : size - 1);
    std::uniform_int_distribution<int> density(1, 8);
    const int stretches = static_cast<int>(random() % 6);
    for (int s = 0; s < stretches && size > 0; ++s) {
        const std::size_t begin = where(random);
        // A stretch is 1 to 200 bytes long, cut at the end of the buffer.
        const std::size_t end = std::min(size, begin + 1 + random() % 200);
        const int every = density(random);
        for (std::size_t k = begin; k < end; ++k) {
            // With `every` at 1 each byte of the stretch is flipped, with 8 about one in eight.
            // Stretches may overlap, and a byte flipped twice agrees again.
            if (static_cast<int>(random() % static_cast<unsigned>(every)) == 0) b[k] ^= 1;
        }
    }
}

TEST(ByteWalk, SearchesEqualTheirByteByByteDefinitions) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    for (int round = 0; round < 2000; ++round) {
        // The test for 100 must come first, as its multiples are also multiples of 4: 20 rounds
        // get the large size, 480 the middle one and 1500 fewer than 300 bytes, empty buffers
        // included.
        const std::size_t size = round % 100 == 0 ? 700000 + random() % 5000
                                 : round % 4 == 0 ? 9000 + random() % 5000
                                                  : random() % 300;
        MakePair(random, size, a, b);
        const std::uint64_t from = size == 0 ? 0 : random() % size;
        ASSERT_EQ(FirstMismatch(a.data(), b.data(), from, size),
                  NaiveFirstMismatch(a, b, from, size))
            << "round " << round;
        ASSERT_EQ(FirstMatch(a.data(), b.data(), from, size), NaiveFirstMatch(a, b, from, size))
            << "round " << round;
        const std::uint64_t start = NaiveFirstMismatch(a, b, from, size);
        if (start < size) {
            ASSERT_EQ(RegionEnd(a.data(), b.data(), start, size), NaiveRegionEnd(a, b, start, size))
                << "round " << round;
        }
    }
}

TEST(ByteWalk, NoByteAtOrBeyondTheEndIsRead) {
    // Heap blocks of exact size: ASan reports any read past them.
    for (std::size_t size = 1; size < 80; ++size) {
        std::vector<std::uint8_t> a(size, 0x90);
        std::vector<std::uint8_t> b(size, 0x90);
        EXPECT_EQ(FirstMismatch(a.data(), b.data(), 0, size), size);
        // The last byte is now the only difference, so a search from there has nothing left to
        // find and must answer with size.
        b[size - 1] = 0;
        EXPECT_EQ(FirstMismatch(a.data(), b.data(), 0, size), size - 1);
        EXPECT_EQ(RegionEnd(a.data(), b.data(), size - 1, size), size);
        EXPECT_EQ(FirstMatch(a.data(), b.data(), size - 1, size), size);
    }
}

}  // namespace
}  // namespace ferlo
