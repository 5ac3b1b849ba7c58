#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/aligned/result/hunks.h"

namespace ferlo::aligned {
namespace {

// Two data listings of `count` words, each holding one address: the same ones, but at the
// items of `changed` in File 2. No section is mapped, so every address stands for itself.
struct Words {
    Listing l1, l2;
    Words(std::uint32_t count, const std::vector<std::uint32_t>& changed) {
        for (Listing* l : {&l1, &l2}) {
            for (std::uint32_t i = 0; i < count; ++i) {
                l->Append(0x1000 + 4 * i, 4, ItemKind::DataWord, 7);
                const bool moved = l == &l2 && std::count(changed.begin(), changed.end(), i) > 0;
                l->AddSlot({0x90000 + 16 * i + (moved ? 4u : 0u), SlotRole::Word, false});
            }
        }
    }
};

struct StretchCase {
    std::uint32_t count;  // words in each listing
    std::uint32_t begin;  // the range compared and aligned starts here in both
    std::vector<std::uint32_t> changed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;  // items [begin, end)
};

// Items that only point elsewhere differ on their own, neighbours together, short runs and
// long ones alike (those of many items compare their slots in pieces at once).
TEST(DifferingStretches, AlignedWordsThatPointElsewhere) {
    const std::vector<StretchCase> cases = {
        {100, 0, {5, 6, 50, 99}, {{5, 7}, {50, 51}, {99, 100}}},
        {70000,
         0,
         {0, 5, 6, 15000, 40000, 69999},
         {{0, 1}, {5, 7}, {15000, 15001}, {40000, 40001}, {69999, 70000}}},
        {70000, 30, {29, 30, 65000, 65001, 65002}, {{30, 31}, {65000, 65003}}},
        {70000, 0, {}, {}},
    };
    const AddressMap map;
    for (const StretchCase& c : cases) {
        const Words w(c.count, c.changed);
        std::vector<MatchedRun> runs;  // the range aligned whole, in runs of up to 1000 items
        for (std::uint32_t i = c.begin; i < c.count; i += 1000)
            runs.push_back({i, i, std::min(1000u, c.count - i)});
        const std::vector<Stretch> found =
            DifferingStretches(w.l1, {c.begin, c.count}, w.l2, {c.begin, c.count}, runs, map);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
        for (const Stretch& s : found) {
            EXPECT_EQ(s.items1.begin, s.items2.begin);
            EXPECT_EQ(s.items1.end, s.items2.end);
            got.emplace_back(s.items1.begin, s.items1.end);
        }
        EXPECT_EQ(got, c.expected) << c.count << " words from " << c.begin;
    }
}

}  // namespace
}  // namespace ferlo::aligned
