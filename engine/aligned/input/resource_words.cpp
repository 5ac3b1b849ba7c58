#include "engine/aligned/input/resource_words.h"

#include <algorithm>
#include <set>
#include <utility>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kDirectorySize = 16;  // the entry counts are its last two words
constexpr std::uint32_t kEntrySize = 8;       // name or ID, then OffsetToData
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kDataEntrySize = 16;  // OffsetToData (an RVA), Size, CodePage, Reserved
// Type, name and language make three levels; hostile trees get no more than this.
constexpr int kMaxDepth = 8;
constexpr std::uint32_t kMaxEntries = 1u << 16;

}  // namespace

std::vector<std::uint32_t> ResourceRvaWords(ByteSpan tree, std::uint32_t treeRva) {
    std::vector<std::uint32_t> words;
    std::set<std::uint32_t> walked;                              // directory offsets
    std::vector<std::pair<std::uint32_t, int>> pending{{0, 0}};  // offset, depth
    std::uint32_t entries = 0;
    while (!pending.empty() && entries < kMaxEntries) {
        const auto [offset, depth] = pending.back();
        pending.pop_back();
        if (!walked.insert(offset).second) continue;
        const auto named = ReadU16(tree, std::uint64_t{offset} + 12);
        const auto ids = ReadU16(tree, std::uint64_t{offset} + 14);
        if (!named || !ids) continue;
        const std::uint32_t count = std::uint32_t{*named} + *ids;
        for (std::uint32_t k = 0; k < count && entries < kMaxEntries; ++k, ++entries) {
            const std::uint64_t entry = std::uint64_t{offset} + kDirectorySize + kEntrySize * k;
            const auto target = ReadU32(tree, entry + 4);
            if (!target) break;
            const std::uint32_t at = *target & ~kSubdirectory;
            if ((*target & kSubdirectory) != 0) {
                if (depth + 1 < kMaxDepth) pending.emplace_back(at, depth + 1);
            } else if (InBounds(tree, at, kDataEntrySize) &&
                       treeRva + std::uint64_t{at} <= 0xFFFFFFFFu) {
                words.push_back(treeRva + at);
            }
        }
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

}  // namespace ferlo::aligned
