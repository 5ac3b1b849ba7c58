#include "engine/same_offset/section_compare.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/same_offset/listing.h"
#include "engine/same_offset/region_listing.h"

namespace ferlo {

namespace {

// Equal stretches are skipped with memcmp over blocks that double from kFirstBlock up to
// kLargestBlock, so a nearby difference costs little and a long equal stretch runs at
// memcmp's own speed. The block holding the difference is halved with memcmp down to
// kWordScan bytes, which are then searched word by word.
constexpr std::uint64_t kNearScan = 64;
constexpr std::uint64_t kFirstBlock = 256;
constexpr std::uint64_t kLargestBlock = 256 * 1024;
constexpr std::uint64_t kWordScan = 64;

constexpr std::uint64_t kLowBytes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t LoadWord(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Index of the lowest-addressed byte of a word that has a bit set in `marks` (non-zero).
std::uint64_t FirstMarkedByte(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::uint64_t>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<std::uint64_t>(std::countl_zero(marks)) / 8;
    }
}

// Word-by-word search of [from, to) for the first differing byte.
std::uint64_t ScanMismatch(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t from,
                           std::uint64_t to) {
    for (; to - from >= 8; from += 8) {
        const std::uint64_t diff = LoadWord(a + from) ^ LoadWord(b + from);
        if (diff != 0) return from + FirstMarkedByte(diff);
    }
    while (from < to && a[from] == b[from]) ++from;
    return from;
}

}  // namespace

std::uint64_t FirstMismatch(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t from,
                            std::uint64_t to) {
    if (from >= to) return to;  // a listing may resume past the end of the walk
    const std::uint64_t nearEnd = std::min(to, from + kNearScan);
    const std::uint64_t nearHit = ScanMismatch(a, b, from, nearEnd);
    if (nearHit < nearEnd || nearEnd == to) return nearHit;
    from = nearEnd;
    std::uint64_t block = kFirstBlock;
    while (to - from >= block) {
        if (std::memcmp(a + from, b + from, static_cast<std::size_t>(block)) != 0) {
            while (block > kWordScan) {
                block /= 2;
                if (std::memcmp(a + from, b + from, static_cast<std::size_t>(block)) == 0) {
                    from += block;
                }
            }
            return ScanMismatch(a, b, from, from + block);
        }
        from += block;
        block = std::min(block * 2, kLargestBlock);
    }
    return ScanMismatch(a, b, from, to);
}

std::uint64_t FirstMatch(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t from,
                         std::uint64_t to) {
    if (from >= to) return to;
    for (; to - from >= 8; from += 8) {
        const std::uint64_t diff = LoadWord(a + from) ^ LoadWord(b + from);
        // The lowest zero byte of `diff` is marked exactly (marks above it may be false).
        const std::uint64_t zeros = (diff - kLowBytes) & ~diff & kHighBits;
        if (zeros != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return from + FirstMarkedByte(zeros);
            } else {
                break;  // false marks can precede the true one in this byte order
            }
        }
    }
    while (from < to && a[from] != b[from]) ++from;
    return from;
}

std::uint64_t RegionEnd(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t start,
                        std::uint64_t count) {
    std::uint64_t p = start + 1;
    for (;;) {
        p = FirstMatch(a, b, p, count);
        if (count - p < ResyncLength) return count;
        const std::uint64_t q = FirstMismatch(a, b, p, p + ResyncLength);
        if (q == p + ResyncLength) return q;
        p = q + 1;
    }
}

std::int32_t CompareSectionBytes(CompareJob& job, std::span<const std::uint8_t> bytes1,
                                 std::span<const std::uint8_t> bytes2, std::uint32_t addressBase,
                                 std::uint32_t count, std::int32_t architecture) {
    count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>({count, bytes1.size(), bytes2.size()}));
    job.progressRange.store(count, std::memory_order_relaxed);
    const bool a64 = static_cast<std::uint32_t>(architecture) == kA64Architecture;
    const std::uint32_t decoderArchitecture = a64 ? kA64Architecture : architecture == 1 ? 64 : 0;
    const std::uint8_t* a = bytes1.data();
    const std::uint8_t* b = bytes2.data();
    std::uint64_t i = 0;
    while ((i = FirstMismatch(a, b, i, count)) < count) {
        if (job.Cancelled()) return CmpCancelled;
        const std::uint64_t end = RegionEnd(a, b, i, count);
        const std::uint64_t total = job.diffTotal + (end - i);
        job.diffTotal = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
        job.progressPos.store(static_cast<std::uint32_t>(end), std::memory_order_relaxed);
        if (job.scanMode != 0 && job.diffTotal > NormalModeLimit) return CmpTooManyDifferences;

        // A64 regions start on a whole word, so that every listed word is an instruction's.
        const auto start = static_cast<std::uint32_t>(i < ResyncLength ? 0 : i - ResyncLength) &
                           (a64 ? ~std::uint32_t{3} : ~std::uint32_t{0});
        const auto stop = static_cast<std::uint32_t>(end);
        const RegionStops stops = ListAndPairRegion(job, bytes1, bytes2, start, stop, addressBase,
                                                    decoderArchitecture, job.threadBudget);
        if (stops.stop1 == 0 || stops.stop2 == 0) return CmpDisasmFailed;
        i = stops.stop1;
    }
    return CmpOk;
}

}  // namespace ferlo
