// The line store across block boundaries: lines longer than a block, empty lines, stores
// taken over whole or line by line, copies.

#include "engine/foundation/line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

// Lines of every length from 0 to well past a block, so that many lines start a block.
std::vector<std::string> MixedLines(std::size_t count, char fill) {
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t length = k % 97 == 0 ? (k % 5) * 400'000 : k % 61;
        lines.push_back(std::to_string(k) + std::string(length, fill));
    }
    return lines;
}

LineStore StoreOf(const std::vector<std::string>& lines) {
    LineStore store;
    for (const std::string& line : lines) store.Append(line);
    return store;
}

TEST(LineStore, KeepsEveryLineAcrossBlocks) {
    const std::vector<std::string> lines = MixedLines(3000, 'a');
    const LineStore store = StoreOf(lines);
    EXPECT_EQ(store, lines);
    EXPECT_EQ(store.back(), lines.back());
    const LineStore copy = store;
    EXPECT_EQ(copy, store);
    EXPECT_EQ(std::vector<std::string>(store.begin(), store.end()), lines);
}

TEST(LineStore, AppendStoreKeepsTheOrderWhetherCopiedOrTakenOver) {
    // A small second store is copied line by line, a large one has its blocks taken over.
    for (const std::size_t secondCount : {3u, 20u, 3000u}) {
        const std::vector<std::string> first = MixedLines(500, 'b');
        const std::vector<std::string> second = MixedLines(secondCount, 'c');
        LineStore store = StoreOf(first);
        LineStore other = StoreOf(second);
        store.AppendStore(std::move(other));
        store.Append("after");
        std::vector<std::string> expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        expected.push_back("after");
        EXPECT_EQ(store, expected) << secondCount;
        EXPECT_TRUE(other.empty());
    }
}

TEST(LineStore, ASmallStoreOfSeveralBlocksIsCopiedBlockByBlock) {
    // Under the size that is taken over, but over several blocks; and one of empty lines only.
    const std::vector<std::string> several = [] {
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < 1500; ++k) lines.push_back(std::string(k % 181, 'd'));
        return lines;
    }();
    const std::vector<std::string> empty(4, "");
    for (const std::size_t firstCount : {0u, 1u, 500u}) {
        for (const std::vector<std::string>* second : {&several, &empty}) {
            const std::vector<std::string> first = MixedLines(firstCount, 'b');
            LineStore store = StoreOf(first);
            store.AppendStore(StoreOf(*second));
            store.Append("after");
            std::vector<std::string> expected = first;
            expected.insert(expected.end(), second->begin(), second->end());
            expected.push_back("after");
            EXPECT_EQ(store, expected) << firstCount << " " << second->size();
        }
    }
}

TEST(LineStore, ClearForgetsEverything) {
    LineStore store{"one", "", "three"};
    EXPECT_EQ(store, (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(store.TextBytes(), 8u);
    store.Clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.TextBytes(), 0u);
    store.Append("again");
    EXPECT_EQ(store[0], "again");
}

}  // namespace
}  // namespace ferlo
