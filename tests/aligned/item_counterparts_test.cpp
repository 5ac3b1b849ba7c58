/*
 * Turns random matched runs into a plain table with one entry per item and holds every answer of
 * ItemCounterparts against it. RandomParts makes the runs; the test then fills the table and
 * builds the counterparts from the same runs, once for each direction. File 1 positions ascend
 * from part to part while File 2 positions are shuffled, so the two directions meet the runs in
 * different orders. The reference searches are slow linear scans over the table, simple enough to
 * show what the bounds of AtOrBefore and AtOrAfter mean.
 */
#include "engine/aligned/align/item_counterparts.h"

#include <gtest/gtest.h>

#include <random>

namespace ferlo::aligned {
namespace {

constexpr std::size_t kItems = 400;

// Runs as functions give them: ascending in File 1 within each part, the parts' File 2 sides
// in another order (moved functions), gaps and runs of one item between.
std::vector<std::vector<MatchedRun>> RandomParts(std::uint32_t seed) {
    // The seed settles the engine's numbers, so the seed printed by a failing assertion is enough
    // to repeat its case.
    std::mt19937 engine(seed);
    const auto random = [&engine] { return static_cast<std::uint32_t>(engine()); };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;  // File 1 start, length
    for (std::uint32_t at = 0; at < kItems;) {
        // At least 1 and at most 40 items, cut to what is left, so the blocks cover File 1
        // exactly.
        const std::uint32_t length = std::min<std::uint32_t>(1 + random() % 40, kItems - at);
        blocks.emplace_back(at, length);
        at += length;
    }
    std::vector<std::size_t> order(blocks.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), engine);
    std::vector<std::uint32_t> at2(blocks.size());
    std::uint32_t next2 = 0;
    for (const std::size_t k : order) {
        // File 2 starts are handed out in shuffled order, with 0 to 2 unmatched items left behind
        // each block.
        at2[k] = next2;
        next2 += blocks[k].second + random() % 3;
    }
    std::vector<std::vector<MatchedRun>> parts;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        std::vector<MatchedRun>& runs = parts.emplace_back();
        for (std::uint32_t i = 0; i < blocks[k].second;) {
            const std::uint32_t gap = random() % 3, length = random() % 6;
            // Stopping here keeps the subtraction below from wrapping around. A block of one item
            // with a gap of 1 gets no run at all, so empty parts occur too.
            if (i + gap >= blocks[k].second) break;
            const std::uint32_t n = std::min(length, blocks[k].second - i - gap);
            // n may be 0, so empty runs are among the input; they must answer for no item.
            runs.push_back({blocks[k].first + i + gap, at2[k] + i + gap, n});
            i += gap + n;
        }
    }
    return parts;
}

// Every query against a table of one entry per item (-1: not aligned).
TEST(ItemCounterparts, AnswerAsATableOfOneEntryPerItem) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const std::vector<std::vector<MatchedRun>> parts = RandomParts(seed);
        const std::vector<std::span<const MatchedRun>> spans(parts.begin(), parts.end());
        for (const bool fromFile2 : {false, true}) {
            // Large enough for File 2 at its longest: 400 blocks of one item, each followed by a
            // gap of 2, end at 1200.
            std::vector<long> table(3 * kItems, -1);
            for (const auto& runs : parts)
                for (const MatchedRun& run : runs)
                    for (std::uint32_t k = 0; k < run.length; ++k)
                        table[fromFile2 ? run.first2 + k : run.first1 + k] =
                            fromFile2 ? run.first1 + k : run.first2 + k;
            const ItemCounterparts counterparts(spans, fromFile2);
            for (std::size_t i = 0; i < table.size(); ++i) {
                const auto of = counterparts.Of(i);
                ASSERT_EQ(of ? static_cast<long>(*of) : -1, table[i]) << seed << " " << i;
                for (const std::size_t reach : {0u, 1u, 7u, 1000u}) {
                    const std::size_t floor = i > reach ? i - reach : 0;
                    std::optional<std::size_t> before, after;
                    // Goes down from i to floor, both included; with reach 0 only item i itself is
                    // looked at.
                    for (std::size_t k = i + 1; k-- > floor;)
                        if (table[k] >= 0) {
                            before = k;
                            break;
                        }
                    // The upper bound is excluded, so reach 0 leaves nothing to find, even where
                    // item i is aligned.
                    for (std::size_t k = i; k < std::min(table.size(), i + reach); ++k)
                        if (table[k] >= 0) {
                            after = k;
                            break;
                        }
                    const auto found = counterparts.AtOrBefore(i, floor);
                    ASSERT_EQ(found ? std::optional(found->item) : std::nullopt, before)
                        << seed << " " << i << " " << reach;
                    if (found) {
                        ASSERT_EQ(static_cast<long>(found->counterpart), table[found->item]);
                    }
                    ASSERT_EQ(counterparts.AtOrAfter(i, std::min(table.size(), i + reach)), after)
                        << seed << " " << i << " " << reach;
                }
            }
        }
    }
}

}  // namespace
}  // namespace ferlo::aligned
