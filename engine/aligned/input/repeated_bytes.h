#pragma once
// Sections whose bytes sections before them map already. A section table may map one block
// of the file any number of times; listed each time, the work would grow with the headers
// rather than with the file.

#include <cstdint>
#include <span>
#include <vector>

namespace ferlo::aligned {

struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Per range, in order: whether more than half of its bytes lie in ranges before it that are
// no repeats themselves. The ranges that are no repeats add up to less than twice the bytes
// they cover together.
std::vector<bool> RepeatedRanges(std::span<const FileRange> ranges);

}  // namespace ferlo::aligned
